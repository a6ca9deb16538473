/*
 * Client side of the running copy's session-bus interface. SessionBusReachable checks whether a
 * bus exists without causing one to be launched, and CallRunningCopy uses that check before making
 * a blocking call to the well-known name. StartupActivationToken takes the first non-empty token
 * variable, in the order ControlBus.h lists them.
 */
#include "ControlClient.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <string>

#include "ControlBus.h"

namespace brisko {

bool SessionBusReachable() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    struct stat st {};
    // The runtime directory must be an absolute path, and "<runtime>/bus" must be a socket.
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

QDBusMessage CallRunningCopy(const char* method, const QVariantList& arguments,
                             std::chrono::milliseconds timeout) {
    QDBusConnection bus =
        SessionBusReachable() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
    if (!bus.isConnected())
        return QDBusMessage::createError(QDBusError::Disconnected, "no session bus");
    QDBusMessage call = QDBusMessage::createMethodCall(control_bus::kService, control_bus::kPath,
                                                       control_bus::kInterface, method);
    call.setArguments(arguments);
    // The bus must not activate the service just to answer this call.
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
}

bool AskRunningCopyToShow(const QString& activationToken, std::chrono::milliseconds timeout) {
    return CallRunningCopy(control_bus::kShow, {activationToken}, timeout).type() ==
           QDBusMessage::ReplyMessage;
}

}  // namespace brisko
