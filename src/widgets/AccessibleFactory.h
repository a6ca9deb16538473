#pragma once

#include <QAccessible>
#include <QString>

namespace brisko {

/// Makes Qt describe every Widget (by its exact class) to assistive technologies through
/// Interface, constructed from the widget. Call it from the widget's constructor: Qt keeps a
/// factory for the whole run, so it is installed once.
template <typename Widget, typename Interface>
void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(Widget::staticMetaObject.className()))
                    return new Interface(static_cast<Widget*>(object));
                return nullptr;
            });
        return true;
    }();
    (void)installed;
}

}  // namespace brisko
