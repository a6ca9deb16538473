#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>

namespace brisko::desktop {

/// Sends a method call and hands its answer, or an error message when none came within
/// timeoutMs, to `then` from the event loop, always after this has returned. Never waits. With
/// a context, an answer that comes after the context is gone is dropped.
void CallThen(QDBusConnection bus, const QDBusMessage& call, int timeoutMs,
              std::function<void(const QDBusMessage&)> then, QObject* context = nullptr);

/// Waits, without running any events, until what was sent on the bus so far has left the
/// program (the bus answers a call made after it): for a process about to end at once.
void SendQueued(QDBusConnection bus);

}  // namespace brisko::desktop
