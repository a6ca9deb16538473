#pragma once

#include <QComboBox>
#include <QWheelEvent>

namespace brisko {

/// A drop-down list that the mouse wheel changes only while it has the focus. Otherwise the
/// wheel goes on to what is around it, so that scrolling past the list never changes it.
class FocusWheelComboBox : public QComboBox {
public:
    explicit FocusWheelComboBox(QWidget* parent = nullptr) : QComboBox(parent) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

}  // namespace brisko
