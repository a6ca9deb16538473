/*
 * A check box whose caption wraps. The style draws only the box and its mark, and the caption is
 * then drawn word-wrapped to the right of the mark. heightForWidth measures that same wrapped text
 * with the same flags, so the layout reserves the lines the painting uses. textLeft serves both
 * the measuring and the painting, so they always agree on where the text column starts.
 */
#include "WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace brisko {

namespace {
constexpr int kMargin = 2;  // above and below the text
constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
}  // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // A minimum vertical policy together with height for width lets a layout make the box taller
    // as it narrows, but never shorter than the wrapped text.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::textLeft() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect mark = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    return mark.right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

int WrappingCheckBox::heightForWidth(int width) const {
    const int textWidth = std::max(1, width - textLeft() - kMargin);
    // A very tall bounding rectangle leaves the height open, so only textWidth decides where the
    // lines break.
    const QRect need = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), kFlags, text());
    // A short caption keeps the height of a one-line check box.
    return std::max(QCheckBox::sizeHint().height(), need.height() + 2 * kMargin);
}

QSize WrappingCheckBox::sizeHint() const {
    const QSize line = QCheckBox::sizeHint();
    // Before the first layout width() is 0, so the one-line width is used instead.
    return {line.width(), heightForWidth(width() > 0 ? width() : line.width())};
}

QSize WrappingCheckBox::minimumSizeHint() const {
    // As narrow as its longest word allows.
    int word = 0;
    for (const QString& part : text().split(' ', Qt::SkipEmptyParts))
        word = std::max(word, fontMetrics().horizontalAdvance(part));
    const int width = textLeft() + word + kMargin;
    return {width, heightForWidth(width)};
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The text is cleared so that CE_CheckBox does not draw it in one line under the wrapped copy.
    option.text.clear();
    // The box, its background and the mark, as the style draws them; then the text, wrapped.
    painter.drawControl(QStyle::CE_CheckBox, option);
    const QRect area = rect().adjusted(textLeft(), kMargin, -kMargin, -kMargin);
    style()->drawItemText(&painter, area, kFlags, option.palette, isEnabled(), caption,
                          QPalette::WindowText);
    // The focus frame goes around the text as it is actually laid out in the area, and one pixel
    // wider on each side.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()
                         ->itemTextRect(fontMetrics(), area, kFlags, isEnabled(), caption)
                         .adjusted(-1, -1, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace brisko
