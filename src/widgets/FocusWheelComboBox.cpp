/*
 * A drop-down list that passes the mouse wheel on to its surroundings unless it has the focus. It
 * installs, once for the whole run, an accessible interface that reports the current entry as the
 * value and as a fallback name, and adds a show-menu action.
 */
#include "FocusWheelComboBox.h"

#include <QAccessibleWidget>
#include <QWheelEvent>

#include "AccessibleFactory.h"

namespace brisko {

namespace {
class AccessibleList : public QAccessibleWidget {
public:
    explicit AccessibleList(FocusWheelComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* list = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value)
            return list->currentText();
        // Named as set, else by its label, else (as Qt does it) by its entry.
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return list->currentText();
        return own;
    }
    QStringList actionNames() const override {
        return QStringList(showMenuAction()) << QAccessibleWidget::actionNames();
    }
    // Both actions open the list, so a screen reader opens it whichever one it offers.
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

}  // namespace

FocusWheelComboBox::FocusWheelComboBox(QWidget* parent) : QComboBox(parent) {
    InstallAccessibleFactory<FocusWheelComboBox, AccessibleList>();
    // Strong focus means Tab or a click, never the wheel, so scrolling over the list cannot focus
    // it and start changing it.
    setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelComboBox::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event goes on to the parent, such as a scroll area.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

}  // namespace brisko
