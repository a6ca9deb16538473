#pragma once

#include <QComboBox>

namespace brisko {

/// A drop-down list that the mouse wheel changes only while it has the focus. Otherwise the
/// wheel goes on to what is around it, so that scrolling past the list never changes it.
///
/// To assistive technologies it is a combo box named by its accessible name or its label (Qt
/// names a list after its current entry on Linux), with the entry as its value and a "Show
/// menu" action.
class FocusWheelComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FocusWheelComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace brisko
