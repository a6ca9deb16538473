#include "ControlClient.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <string>

#include "ControlBus.h"

namespace brisko {

bool SessionBusReachable() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    struct stat st {};
    return !runtime.empty() && runtime[0] == '/' && ::stat((runtime + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

QString StartupActivationToken() {
    for (const char* name : control_bus::kActivationTokens) {
        const QString token = qEnvironmentVariable(name);
        if (!token.isEmpty())
            return token;
    }
    return {};
}

bool AskRunningCopyToShow(const QString& activationToken, std::chrono::milliseconds timeout) {
    if (!SessionBusReachable())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(control_bus::kService, control_bus::kPath,
                                                       control_bus::kInterface, control_bus::kShow);
    call << activationToken;
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace brisko
