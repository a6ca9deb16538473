#include "ControlService.h"

#include <QDBusMessage>

#include "ControlBus.h"

namespace brisko {

ControlService::ControlService(QObject* parent) : QDBusVirtualObject(parent) {}

ControlService::~ControlService() {
    if (bus_) {
        bus_->unregisterService(control_bus::kService);
        bus_->unregisterObject(control_bus::kPath);
    }
}

bool ControlService::registerOn(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.registerVirtualObject(control_bus::kPath, this))
        return false;
    bus_ = bus;
    // The object first: whoever sees the name finds it.
    return bus.registerService(control_bus::kService);
}

QString ControlService::introspect(const QString& path) const {
    if (path != control_bus::kPath)
        return {};
    return QStringLiteral("  <interface name=\"%1\">\n    <method name=\"%2\"/>\n  </interface>\n")
        .arg(control_bus::kInterface, control_bus::kReloadSlots);
}

bool ControlService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const bool ours =
        message.interface().isEmpty() || message.interface() == control_bus::kInterface;
    if (message.type() != QDBusMessage::MethodCallMessage || !ours ||
        message.member() != control_bus::kReloadSlots)
        return false;
    emit reloadSlotsRequested();
    connection.send(message.createReply());
    return true;
}

}  // namespace brisko
