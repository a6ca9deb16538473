#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <chrono>

namespace brisko {

/// Whether a session bus can be reached without starting one: DBUS_SESSION_BUS_ADDRESS is set,
/// or the user's bus socket lies in XDG_RUNTIME_DIR. (libdbus would otherwise launch a bus of its
/// own that outlives the process.)
bool SessionBusReachable();

/// The activation token this process was started with, for the window it will show: the
/// compositor's XDG_ACTIVATION_TOKEN (Wayland) or the launcher's DESKTOP_STARTUP_ID (X11);
/// empty when it was given none.
QString StartupActivationToken();

/// Calls a method of the running copy (ControlBus.h) and waits at most timeout for its answer;
/// never starts a copy, nor a session bus where none is reachable (the answer is then the
/// error org.freedesktop.DBus.Error.Disconnected). Needs a QCoreApplication.
QDBusMessage CallRunningCopy(const char* method, const QVariantList& arguments,
                             std::chrono::milliseconds timeout);

/// Asks the running copy, over the session bus (ControlBus.h), to show its main window with the
/// given activation token, waiting at most timeout for its answer. False when there is no
/// session bus, no copy answers or the time runs out. A process without a session bus never
/// starts one to ask.
bool AskRunningCopyToShow(const QString& activationToken, std::chrono::milliseconds timeout);

}  // namespace brisko
