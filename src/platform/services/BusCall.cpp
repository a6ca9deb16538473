#include "BusCall.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

namespace brisko::desktop {

void CallThen(QDBusConnection bus, const QDBusMessage& call, int timeoutMs,
              std::function<void(const QDBusMessage&)> then, QObject* context) {
    // A call that failed at once is reported through the watcher too, from the event loop.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         then(done->reply());
                     });
}

void SendQueued(QDBusConnection bus) {
    if (!bus.isConnected())
        return;
    // Messages on one connection leave in order: once the bus has answered this, everything
    // before it has been written.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping");
    bus.call(ping, QDBus::Block, 1000);
}

}  // namespace brisko::desktop
