#include "Backend.h"

#include <QDBusConnection>

#include <cstdlib>
#include <string_view>

#include "ProgramNames.h"
#include "platform/kde/KWinShowDesktop.h"
#include "platform/kde/PlasmaShortcuts.h"
#include "platform/services/DesktopSettings.h"
#include "platform/wayland/ActivationTokens.h"
#include "platform/wayland/PortalKeyboard.h"
#include "platform/wayland/PortalRegistry.h"
#include "platform/wayland/PortalShortcuts.h"
#include "platform/x11/X11Backend.h"

namespace brisko::platform {

namespace {
// What a session without a mechanism of a kind has instead.
class NoKeys : public KeySource {
public:
    std::string name() const override { return "none"; }
    bool available() const override { return false; }
    bool take(int) override { return false; }
    bool release(int) override { return false; }
    void releaseAll() override {}
    KeyState state(int) const override { return {}; }
};

class NoInput : public Input {
public:
    std::string name() const override { return "none"; }
    void key(Keysym, bool) override {}
};

class NoPlacement : public WindowPlacement {
public:
    std::string name() const override { return "none"; }
    void place(const desktop::StartedApplication&, WindowState) override {}
    bool toggleShowingDesktop() override { return false; }
};

class PlainStartupIds : public LaunchFeedback {
public:
    std::string name() const override { return "none"; }
    desktop::StartupId begin(const LaunchDescription&) override {
        return {desktop::NewStartupId()};
    }
};

bool OnPlasma() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop::CurrentDesktop(value ? value : "") == desktop::Desktop::Kde;
}

void AddWaylandMechanisms(Backend& backend, SettingsStore* store) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Before the first portal call: later frontends refuse a caller that has not said who it is.
    wayland::RegisterApplicationId(bus, names::kApplicationId);
    const bool plasma = OnPlasma();
    const bool plasma5 =
        plasma && kde::TakesShortcutsOnlyWithSession(std::getenv("KDE_SESSION_VERSION"));
    if (plasma5)
        backend.keys = kde::MakePlasma5Shortcuts(bus);
    else
        backend.keys = std::make_unique<wayland::PortalShortcuts>(bus);
    // The tokens come from the session's compositor, whether Qt draws through it or through
    // XWayland.
    const char* display = std::getenv("WAYLAND_DISPLAY");
    backend.launches = std::make_unique<wayland::ActivationTokens>(display ? display : "");
    // Plasma 5's RemoteDesktop portal ignores keysyms.
    backend.input = std::make_unique<wayland::PortalKeyboard>(
        bus, store, wayland::PortalKeyboard::kDefaultAnswerMs, plasma5);
    if (plasma)
        backend.windows = std::make_unique<kde::KWinShowDesktop>(bus);
}
}  // namespace

SessionKind ChooseSession(const char* forced, const char* waylandDisplay, const char* sessionType) {
    const std::string_view force = forced ? forced : "";
    if (force == "x11")
        return SessionKind::X11;
    if (force == "wayland")
        return SessionKind::Wayland;
    if ((waylandDisplay && *waylandDisplay) ||
        (sessionType && std::string_view(sessionType) == "wayland"))
        return SessionKind::Wayland;
    return SessionKind::X11;
}

Backend MakeBackend(SessionKind session, SettingsStore* store) {
    Backend backend;
    backend.session = session;
    if (session == SessionKind::Wayland)
        AddWaylandMechanisms(backend, store);
    else
        x11::AddX11Mechanisms(backend);
    if (!backend.keys)
        backend.keys = std::make_unique<NoKeys>();
    if (!backend.launches)
        backend.launches = std::make_unique<PlainStartupIds>();
    if (!backend.input)
        backend.input = std::make_unique<NoInput>();
    if (!backend.windows)
        backend.windows = std::make_unique<NoPlacement>();
    return backend;
}

}  // namespace brisko::platform
