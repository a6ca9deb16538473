/*
 * Decides whether Plasma takes shortcuts only with a session, and builds the Plasma 5 key source
 * from portal shortcuts backed by a kglobalaccel record.
 */
#include "PlasmaShortcuts.h"

#include <string_view>

#include "KGlobalAccelRecord.h"
#include "platform/wayland/PortalShortcuts.h"

namespace brisko::kde {

bool TakesShortcutsOnlyWithSession(const char* kdeSessionVersion) {
    const std::string_view version = kdeSessionVersion ? kdeSessionVersion : "";
    // A null or empty version counts, as does "5"; "6" or any other value gives false.
    return version.empty() || version == "5";
}

std::unique_ptr<platform::KeySource> MakePlasma5Shortcuts(QDBusConnection bus) {
    wayland::PortalShortcuts::Desktop desktop;
    desktop.shortcutsWithSession = true;
    desktop.sessionToken = kShortcutsComponent;
    desktop.record = std::make_unique<KGlobalAccelRecord>(bus, kShortcutsComponent);
    return std::make_unique<wayland::PortalShortcuts>(
        std::move(bus), wayland::PortalShortcuts::Timing{}, std::move(desktop));
}

}  // namespace brisko::kde
