/*
 * Toggles the desktop on Plasma by asking kglobalaccel to invoke KWin's "Show Desktop" shortcut,
 * and only while the shortcuts service is known to have an owner. The owner is learned from one
 * NameHasOwner call at construction, then followed through a service watcher.
 */
#include "KWinShowDesktop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace brisko::kde {

namespace {
constexpr const char* kKWinShortcuts = "org.kde.kglobalaccel";
constexpr int kAskMs = 10000;
}  // namespace

KWinShowDesktop::KWinShowDesktop(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kKWinShortcuts, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                running_ = !newOwner.isEmpty();
            });
    auto call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "NameHasOwner");
    call << QString(kKWinShortcuts);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAskMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<bool> reply = *w;
        // A failed or timed-out answer leaves running_ unchanged: false unless the watcher has
        // already reported an owner.
        if (!reply.isError())
            running_ = reply.value();
    });
}

// Returns false when the service is not known to run; otherwise it returns whether the message was
// queued, not whether the desktop toggled.
bool KWinShowDesktop::toggleShowingDesktop() {
    if (!running_)
        return false;
    // KWin's own "Show Desktop" shortcut toggles it, on Plasma 5 and 6 alike.
    auto call = QDBusMessage::createMethodCall(kKWinShortcuts, "/component/kwin",
                                               "org.kde.kglobalaccel.Component", "invokeShortcut");
    call << QString("Show Desktop");
    // With auto-start off, the call never starts the service.
    call.setAutoStartService(false);
    return bus_.send(call);
}

}  // namespace brisko::kde
