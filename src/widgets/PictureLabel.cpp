#include "PictureLabel.h"

#include <QPainter>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Pictures.h"

namespace brisko {

namespace {
constexpr int kHoldMs = 3000;  // after the last paint
}

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent) {
    idle_.setSingleShot(true);
    idle_.setInterval(kHoldMs);
    connect(&idle_, &QTimer::timeout, this, &PictureLabel::release);
}

void PictureLabel::setDesignedPicture(const QString& name) {
    source_ = name;
    designed_ = true;
    pixmap_ = QPixmap();
    update();
}

void PictureLabel::setPictureFile(const QString& path) {
    Pictures::get(path);  // reports a broken file now
    source_ = path;
    designed_ = false;
    pixmap_ = QPixmap();
    update();
}

void PictureLabel::paintEvent(QPaintEvent*) {
    if (source_.isEmpty())
        return;
    if (pixmap_.isNull())
        pixmap_ = designed_ ? Pictures::designed(source_, size()) : Pictures::get(source_);
    QPainter painter(this);
    painter.drawPixmap(rect(), pixmap_);
    idle_.start();
}

void PictureLabel::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    release();
}

void PictureLabel::release() {
    idle_.stop();
    if (pixmap_.isNull())
        return;
    pixmap_ = QPixmap();
    Pictures::releaseUnused();
#if defined(__GLIBC__)
    // A page's picture is a megabyte: give the pages back rather than keep them for the next.
    malloc_trim(0);
#endif
}

}  // namespace brisko
