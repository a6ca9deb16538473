#pragma once

#include <QCheckBox>

namespace brisko {

/// A check box whose text wraps onto further lines where one line is too narrow for it, and
/// which is as high as its text needs (height for width). A click anywhere on it toggles it.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    /// Where the text goes in a box of the given width: right of the mark.
    int textLeft() const;
};

}  // namespace brisko
