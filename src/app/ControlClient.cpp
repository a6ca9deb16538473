#include "ControlClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

#include "ControlBus.h"

namespace brisko {

namespace {
// libdbus would otherwise launch a bus of its own (X11 autolaunch) that outlives this process.
bool SessionBusThere() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}
}  // namespace

QString StartupActivationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (!token.isEmpty())
            return token;
    }
    return {};
}

bool AskRunningCopyToShow(const QString& activationToken, std::chrono::milliseconds timeout) {
    if (!SessionBusThere())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(control_bus::kService, control_bus::kPath,
                                                       control_bus::kInterface, control_bus::kShow);
    call << activationToken;
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace brisko
