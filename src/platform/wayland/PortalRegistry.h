#pragma once

#include <QDBusConnection>
#include <QString>

namespace brisko::wayland {

/// Declares the program's application id to the portal frontend (its host Registry, offered from
/// xdg-desktop-portal 1.19.4), which later frontends require of programs outside a sandbox before
/// their first portal call. Sent without waiting: calls sent after it on the same connection
/// reach the frontend after it; a frontend without the Registry answers with an error that
/// changes nothing.
void RegisterApplicationId(QDBusConnection bus, const QString& applicationId);

}  // namespace brisko::wayland
