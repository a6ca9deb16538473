/*
 * Sends power and log-off requests over D-Bus and reports each result through an Answer callback.
 * powerOff and reboot are single logind Manager calls. logOff first lists the names on the session
 * bus. tryManagers then asks the running managers from SessionManagers in table order, moving on
 * only when one lacks the call, and falls back to terminateOwnSession on logind when none is left.
 * Each call sets sent_ for sendRequests. Callbacks capture this, so the object must outlive every
 * answer.
 */
#include "SessionControl.h"

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <cstdlib>

#include "BusCall.h"

namespace brisko::desktop {

namespace {
const char* const kLogind = "org.freedesktop.login1";
const char* const kLogindPath = "/org/freedesktop/login1";
const char* const kLogindManager = "org.freedesktop.login1.Manager";

bool Succeeded(const QDBusMessage& reply) {
    // An error reply, or no reply at all, is never a success.
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The answer of a running service that does not have the call (another version of it).
bool LacksCall(const QDBusMessage& reply) {
    // InvalidArgs counts too, so a service whose method takes other arguments is treated like one
    // without the call.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QString name = reply.errorName();
    return name == "org.freedesktop.DBus.Error.UnknownMethod" ||
           name == "org.freedesktop.DBus.Error.UnknownObject" ||
           name == "org.freedesktop.DBus.Error.UnknownInterface" ||
           name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           name == "org.freedesktop.DBus.Error.InvalidArgs";
}
// An answer that may be left out.
SessionControl::Answer Either(SessionControl::Answer answer) {
    // An empty callback is replaced by one that does nothing, so every later path may call answer
    // without checking it.
    return answer ? std::move(answer) : [](bool) {};
}
}  // namespace

const std::vector<SessionManagerCall>& SessionManagers() {
    using A = SessionManagerCall::Args;
    // Order matters: logOff asks the running managers in this order and stops at the first that
    // gives a real answer.
    static const std::vector<SessionManagerCall> managers = {
        {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
         "Logout", A::UInt1},
        {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", A::None},
        {"org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface", "logout", A::IntZeros},
        {"org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager",
         "Logout", A::BoolFalseTrue},
        {"org.mate.SessionManager", "/org/mate/SessionManager", "org.mate.SessionManager", "Logout",
         A::UInt1},
        {"org.lxqt.session", "/LXQtSession", "org.lxqt.session", "logout", A::None},
    };
    return managers;
}

void SessionControl::logindManagerCall(const char* method, Answer answer) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus the answer comes at once, before this returns, rather than from the
    // event loop.
    if (!bus.isConnected())
        return answer(false);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, method);
    call << true;  // interactive: the desktop may ask the user for permission
    // Marks that a message is pending, for sendRequests.
    sent_ = true;
    CallThen(bus, call, timeoutMs_,
             [answer](const QDBusMessage& reply) { answer(Succeeded(reply)); });
}

void SessionControl::powerOff(Answer answer) {
    logindManagerCall("PowerOff", Either(std::move(answer)));
}

void SessionControl::reboot(Answer answer) {
    logindManagerCall("Reboot", Either(std::move(answer)));
}

void SessionControl::logOff(Answer answer) {
    answer = Either(std::move(answer));
    QDBusConnection session = QDBusConnection::sessionBus();
    // Without a session bus no manager can be asked, so logind ends the session directly.
    if (!session.isConnected())
        return terminateOwnSession(std::move(answer));
    // Only managers that are running are asked: calling a name would otherwise start one.
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    sent_ = true;
    CallThen(session, ask, timeoutMs_, [this, answer](const QDBusMessage& reply) {
        QStringList names;
        // A failed ListNames leaves the list empty, which sends logOff straight to logind.
        if (Succeeded(reply) && !reply.arguments().isEmpty())
            names = reply.arguments().first().toStringList();
        std::vector<const SessionManagerCall*> running;
        for (const SessionManagerCall& manager : SessionManagers()) {
            if (names.contains(QString::fromLatin1(manager.service)))
                running.push_back(&manager);
        }
        tryManagers(std::move(running), 0, answer);
    });
}

void SessionControl::tryManagers(std::vector<const SessionManagerCall*> running, std::size_t next,
                                 Answer answer) {
    // Reached once every running manager lacked the call, or at once when none was running.
    if (next == running.size())
        return terminateOwnSession(std::move(answer));
    const SessionManagerCall& manager = *running[next];
    QDBusMessage call = QDBusMessage::createMethodCall(manager.service, manager.path,
                                                       manager.interface, manager.method);
    call.setAutoStartService(false);  // it may have ended since it was listed
    using A = SessionManagerCall::Args;
    // Each manager's call gets the arguments its table row names; None sends the call bare.
    switch (manager.args) {
        case A::None:
            break;
        case A::UInt1:
            call << 1u;
            break;  // log off without asking again
        case A::IntZeros:
            call << 0 << 0 << 0;
            break;
        case A::BoolFalseTrue:
            call << false << true;
            break;
    }
    CallThen(QDBusConnection::sessionBus(), call, timeoutMs_,
             [this, running = std::move(running), next, answer](const QDBusMessage& reply) {
                 if (Succeeded(reply))
                     return answer(true);
                 // A refusal (the user kept the session, a program objects) or no answer is
                 // the session's answer. Ending the session through logind instead would kill
                 // every program before it could save.
                 if (!LacksCall(reply))
                     return answer(false);
                 tryManagers(running, next + 1, answer);
             });
}

void SessionControl::terminateOwnSession(Answer answer) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return answer(false);
    sent_ = true;
    const char* sessionId = std::getenv("XDG_SESSION_ID");
    // A set, non-empty XDG_SESSION_ID is ended by name in one call; otherwise logind is first
    // asked which session holds this process, taking two calls.
    if (sessionId && *sessionId) {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager,
                                                           "TerminateSession");
        call << QString::fromUtf8(sessionId);
        return CallThen(bus, call, timeoutMs_,
                        [answer](const QDBusMessage& reply) { answer(Succeeded(reply)); });
    }
    QDBusMessage find =
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, "GetSessionByPID");
    find << static_cast<uint>(::getpid());
    CallThen(bus, find, timeoutMs_, [this, answer](const QDBusMessage& found) {
        const QString path = Succeeded(found) && !found.arguments().isEmpty()
                                 ? found.arguments().first().value<QDBusObjectPath>().path()
                                 : QString();
        // No session found for the process gives false.
        if (path.isEmpty())
            return answer(false);
        const QDBusMessage terminate = QDBusMessage::createMethodCall(
            kLogind, path, "org.freedesktop.login1.Session", "Terminate");
        CallThen(QDBusConnection::systemBus(), terminate, timeoutMs_,
                 [answer](const QDBusMessage& reply) { answer(Succeeded(reply)); });
    });
}

void SessionControl::sendRequests() {
    // Nothing is flushed when no request was made since the last call; the flag is cleared so a
    // second call does no work.
    if (!sent_)
        return;
    sent_ = false;
    SendQueued(QDBusConnection::systemBus());
    SendQueued(QDBusConnection::sessionBus());
}

}  // namespace brisko::desktop
