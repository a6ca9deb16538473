/*
 * The running copy's side of the session-bus interface. registerOn exports the object and then
 * claims the name. handleMessage answers Show, ReloadSlots, Trigger and Status calls, passing
 * requests on as signals, and Status is answered from a source set beforehand. The destructor
 * undoes the registration on the bus that was used.
 */
#include "ControlService.h"

#include <QDBusMessage>

#include "ControlBus.h"
#include "hotkeys/HotkeySlot.h"

namespace brisko {

ControlService::ControlService(QObject* parent) : QDBusVirtualObject(parent) {}

ControlService::~ControlService() {
    // bus_ is set only after the object has been registered, so a service that was never exported
    // leaves the bus untouched.
    if (bus_) {
        bus_->unregisterService(control_bus::kService);
        bus_->unregisterObject(control_bus::kPath);
    }
}

bool ControlService::registerOn(QDBusConnection bus) {
    // If exporting the object fails, bus_ stays empty and false is returned.
    if (!bus.isConnected() || !bus.registerVirtualObject(control_bus::kPath, this))
        return false;
    // Stored before the name is claimed, so even when claiming fails the destructor still removes
    // the object.
    bus_ = bus;
    // The object first: whoever sees the name finds it.
    return bus.registerService(control_bus::kService);
}

QString ControlService::introspect(const QString& path) const {
    if (path != control_bus::kPath)
        return {};
    // Interface XML is given only for kPath. %1 to %5 are filled in order with the interface,
    // ReloadSlots, Trigger, Status and Show.
    return QStringLiteral(
               "  <interface name=\"%1\">\n"
               "    <method name=\"%5\">\n"
               "      <arg name=\"activation_token\" type=\"s\" direction=\"in\"/>\n"
               "    </method>\n"
               "    <method name=\"%2\"/>\n"
               "    <method name=\"%3\">\n"
               "      <arg name=\"key\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"activation_token\" type=\"s\" direction=\"in\"/>\n"
               "    </method>\n"
               "    <method name=\"%4\">\n"
               "      <arg name=\"session\" type=\"s\" direction=\"out\"/>\n"
               "      <arg name=\"key_mechanism\" type=\"s\" direction=\"out\"/>\n"
               "      <arg name=\"input_mechanism\" type=\"s\" direction=\"out\"/>\n"
               "      <arg name=\"keys\" type=\"as\" direction=\"out\"/>\n"
               "    </method>\n  </interface>\n")
        .arg(control_bus::kInterface, control_bus::kReloadSlots, control_bus::kTrigger,
             control_bus::kStatus, control_bus::kShow);
}

bool ControlService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const bool ours =
        message.interface().isEmpty() || message.interface() == control_bus::kInterface;
    if (message.type() != QDBusMessage::MethodCallMessage || !ours)
        return false;
    if (message.member() == control_bus::kShow) {
        // The answer first: the later start ends as soon as it has it.
        connection.send(message.createReply());
        const QList<QVariant> args = message.arguments();
        // A Show without arguments hands on an empty token.
        emit showRequested(args.isEmpty() ? QString() : args[0].toString());
        return true;
    }
    if (message.member() == control_bus::kReloadSlots) {
        emit reloadSlotsRequested();
        // Unlike Show, this reply follows the signal, so with directly connected receivers the
        // caller is answered after the reload.
        connection.send(message.createReply());
        return true;
    }
    if (message.member() == control_bus::kTrigger) {
        const QList<QVariant> args = message.arguments();
        // A missing or unknown key name gives slot 0, which is answered with the UnknownKey error.
        const int slot = args.isEmpty() ? 0 : SlotOfKeyName(args[0].toString().toStdString());
        if (slot == 0) {
            connection.send(message.createErrorReply(control_bus::kUnknownKeyError,
                                                     QStringLiteral("F1 to F11 only")));
            return true;
        }
        // The answer goes first: the caller waits for nothing that the action does.
        connection.send(message.createReply());
        emit triggerRequested(slot, args.size() > 1 ? args[1].toString() : QString());
        return true;
    }
    // Without a status source, Status is treated like an unknown member and the method returns
    // false.
    if (message.member() == control_bus::kStatus && status_) {
        const Status status = status_();
        QDBusMessage reply = message.createReply();
        // The values are appended in the order of the out arguments in the introspection data.
        reply << status.session << status.keyMechanism << status.inputMechanism << status.keys;
        connection.send(reply);
        return true;
    }
    return false;
}

}  // namespace brisko
