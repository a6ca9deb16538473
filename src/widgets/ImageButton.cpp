#include "ImageButton.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "AccessibleFactory.h"

namespace brisko {

namespace {
// What screen readers see of the button: a push button that can be pressed.
class AccessibleImageButton : public QAccessibleWidget {
public:
    explicit AccessibleImageButton(ImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QWidget* w = widget();
        if (t == QAccessible::Name && w->accessibleName().isEmpty()) {
            // A label can name it (the designed navigation's texts); else its hint does.
            const QString byLabel = QAccessibleWidget::text(t);
            return byLabel.isEmpty() ? w->toolTip() : byLabel;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Queued, as Qt's own buttons do it: a click that opens a modal dialog would otherwise
        // hold the screen reader's call until the dialog closes.
        if (action == pressAction())
            QMetaObject::invokeMethod(static_cast<ImageButton*>(widget()), &ImageButton::click,
                                      Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
};

}  // namespace

ImageButton::ImageButton(QWidget* parent) : QWidget(parent) {
    InstallAccessibleFactory<ImageButton, AccessibleImageButton>();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ImageButton::setHint(const QString& hint) {
    if (hint == toolTip())
        return;
    setToolTip(hint);
    // The description follows the hint; a screen reader hears of the change.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void ImageButton::click() {
    if (isEnabled())
        emit clicked();
}

void ImageButton::setPicture(State state, const QPixmap& picture) {
    pictures_[std::size_t(state)] = picture;
    refresh();
}

void ImageButton::setPictures(const QPixmap& normal, const QPixmap& mouseOver,
                              const QPixmap& pressed) {
    pictures_[std::size_t(State::Normal)] = normal;
    pictures_[std::size_t(State::MouseOver)] = mouseOver;
    pictures_[std::size_t(State::Pressed)] = pressed;
    refresh();
}

ImageButton::State ImageButton::state() const {
    if (!isEnabled())
        return State::Disabled;
    if (pressed_)
        return State::Pressed;
    if (released_ && hovered_)
        return State::Released;
    if (hovered_)
        return State::MouseOver;
    return State::Normal;
}

QPixmap ImageButton::currentPicture() const {
    const State s = state();
    const QPixmap& own = pictures_[std::size_t(s)];
    if (!own.isNull())
        return own;
    // A state without its own picture borrows the nearest one that is drawn.
    if (s == State::Released && !pictures_[std::size_t(State::MouseOver)].isNull())
        return pictures_[std::size_t(State::MouseOver)];
    return pictures_[std::size_t(State::Normal)];
}

QSize ImageButton::sizeHint() const {
    const QPixmap picture = currentPicture();
    return picture.isNull() ? size() : picture.deviceIndependentSize().toSize();
}

void ImageButton::refresh() {
    const QPixmap picture = currentPicture();
    if (!picture.isNull()) {
        const QSize wanted = picture.deviceIndependentSize().toSize();
        if (size() != wanted)
            resize(wanted);
    }
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap picture = currentPicture();
    if (!picture.isNull())
        painter.drawPixmap(0, 0, picture);
    // Shown once the keyboard has moved the focus in this window, as Qt's own controls do: a
    // mouse user keeps the designed look.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    // Light and dark together: the ring shows on the dark header, the light faces and the
    // grey of the plain style alike.
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(edge);
    painter.setPen(QPen(QColor(0, 0, 90), 1, Qt::DotLine));
    painter.drawRect(edge.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(edge.adjusted(2, 2, -2, -2));
}

void ImageButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    refresh();
    emit mouseEntered();
}

void ImageButton::leaveEvent(QEvent*) {
    hovered_ = false;
    released_ = false;
    refresh();
    emit mouseLeft();
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        released_ = false;
        refresh();
    }
    emit mousePressed(event->button());
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_ && event->button() == Qt::LeftButton;
    if (wasPressed) {
        pressed_ = false;
        hovered_ = rect().contains(event->position().toPoint());
        released_ = hovered_;
        refresh();
    }
    // A receiver of the release may hide or delete this button (a page switch, a quit).
    QPointer<ImageButton> self(this);
    emit mouseReleased(event->button());
    // A click is a press and release of the left button over the button.
    if (self && wasPressed && released_ && isEnabled())
        emit clicked();
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
            // Pressed while held, acting on the release, as other buttons do.
            if (!event->isAutoRepeat() && isEnabled()) {
                spaceDown_ = pressed_ = true;
                refresh();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat())
                click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void ImageButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (!spaceDown_)
        return;
    spaceDown_ = pressed_ = false;
    refresh();
    click();
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void ImageButton::focusOutEvent(QFocusEvent* event) {
    // A Space held while the focus leaves is no click.
    if (spaceDown_) {
        spaceDown_ = pressed_ = false;
        refresh();
    }
    update();
    QWidget::focusOutEvent(event);
}

void ImageButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            pressed_ = released_ = spaceDown_ = false;
        refresh();
    }
    QWidget::changeEvent(event);
}

}  // namespace brisko
