#pragma once

#include <QDBusConnection>

#include <memory>

#include "platform/Mechanisms.h"

namespace brisko::kde {

/// The session token of the program's GlobalShortcuts sessions on Plasma, the same in every run:
/// Plasma 5 names the kglobalaccel component of the shortcuts after it.
inline constexpr const char* kShortcutsComponent = "brisko";

/// Whether the Plasma of that KDE_SESSION_VERSION takes the portal's shortcuts only with
/// CreateSession (Plasma 5: BindShortcuts there registers nothing and opens System Settings).
/// An unset version counts as 5.
bool TakesShortcutsOnlyWithSession(const char* kdeSessionVersion);

/// Keys on Plasma 5 through the GlobalShortcuts portal as Plasma implements it: the shortcuts
/// travel with CreateSession under kShortcutsComponent, and a key counts as held only when
/// kglobalaccel holds the bare key for it.
std::unique_ptr<platform::KeySource> MakePlasma5Shortcuts(QDBusConnection bus);

}  // namespace brisko::kde
