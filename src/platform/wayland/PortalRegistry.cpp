/*
 * Sends a fire-and-forget Register call with the application id and empty options to the portal's
 * host Registry; nothing is sent without a connected bus or an id.
 */
#include "PortalRegistry.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace brisko::wayland {

void RegisterApplicationId(QDBusConnection bus, const QString& applicationId) {
    if (!bus.isConnected() || applicationId.isEmpty())
        return;
    auto call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
                                               "/org/freedesktop/portal/desktop",
                                               "org.freedesktop.host.portal.Registry", "Register");
    call << applicationId << QVariantMap{};
    bus.send(call);
}

}  // namespace brisko::wayland
