#include "Backend.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string_view>

#include "ProgramNames.h"
#include "platform/gnome/CustomKeybindings.h"
#include "platform/kde/KWinShowDesktop.h"
#include "platform/kde/PlasmaShortcuts.h"
#include "platform/services/DesktopSettings.h"
#include "platform/wayland/ActivationTokens.h"
#include "platform/wayland/PortalKeyboard.h"
#include "platform/wayland/PortalRegistry.h"
#include "platform/wayland/PortalShortcuts.h"
#include "platform/wlroots/CompositorInput.h"
#include "platform/wlroots/HyprlandBindings.h"
#include "platform/wlroots/SwayBindings.h"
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

// Any entry of XDG_CURRENT_DESKTOP ("ubuntu:GNOME"); not the desktops built on GNOME's parts.
bool OnGnome() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    const QStringList names = QString(value ? value : "").split(':');
    return names.contains("GNOME", Qt::CaseInsensitive);
}

std::string PortalsFolder() {
    const char* folder = std::getenv("XDG_DESKTOP_PORTAL_DIR");
    return folder && *folder ? folder : "/usr/share/xdg-desktop-portal/portals";
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Sway and Hyprland offer neither GlobalShortcuts nor RemoteDesktop through their portals that
// bind a bare key or type (Hyprland's GlobalShortcuts leaves the key to the user's
// configuration): their own IPC binds the keys, their virtual keyboard types. Hyprland's
// bindings start the trigger program; Sway tells of its own.
bool AddWlrootsMechanisms(Backend& backend, const std::string& program,
                          const std::string& display) {
    const std::string sway = Environment("SWAYSOCK");
    const std::string hyprland = Environment("HYPRLAND_INSTANCE_SIGNATURE");
    std::unique_ptr<wlroots::CompositorBindings> keys;
    if (!sway.empty())
        keys = std::make_unique<wlroots::SwayBindings>(sway);
    else if (!hyprland.empty())
        keys = std::make_unique<wlroots::HyprlandBindings>(
            wlroots::HyprlandSocketFolder(Environment("XDG_RUNTIME_DIR"), hyprland), program);
    else
        return false;
    backend.input = std::make_unique<wlroots::CompositorInput>(
        std::make_unique<wlroots::VirtualKeyboard>(display), *keys);
    backend.keys = std::move(keys);
    return true;
}

void AddWaylandMechanisms(Backend& backend, SettingsStore* store, const std::string& program) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Before the first portal call: later frontends refuse a caller that has not said who it is.
    wayland::RegisterApplicationId(bus, names::kApplicationId);
    // The tokens come from the session's compositor, whether Qt draws through it or through
    // XWayland.
    const std::string display = Environment("WAYLAND_DISPLAY");
    backend.launches = std::make_unique<wayland::ActivationTokens>(display);
    if (AddWlrootsMechanisms(backend, program, display))
        return;
    const bool gnome = OnGnome();
    const bool plasma = OnPlasma();
    const bool plasma5 =
        plasma && kde::TakesShortcutsOnlyWithSession(std::getenv("KDE_SESSION_VERSION"));
    // GNOME before 48 offers programs no global shortcuts, only its own key bindings.
    if (gnome && !GnomePortalOffersGlobalShortcuts(PortalsFolder()))
        backend.keys = std::make_unique<gnome::CustomKeybindings>(program, bus);
    else if (plasma5)
        backend.keys = kde::MakePlasma5Shortcuts(bus);
    else
        backend.keys = std::make_unique<wayland::PortalShortcuts>(bus);
    // Plasma 5's RemoteDesktop portal ignores keysyms.
    backend.input = std::make_unique<wayland::PortalKeyboard>(
        bus, store, wayland::PortalKeyboard::kDefaultAnswerMs,
        gnome ? wayland::PortalKeyboard::kGnomeFirstKeyMs : 0, plasma5);
    if (plasma)
        backend.windows = std::make_unique<kde::KWinShowDesktop>(bus);
}
// The values of a key of a *.portal file, separated by ';'.
QStringList PortalFileValues(const QString& text, const QString& key) {
    for (const QString& line : text.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(key + '='))
            return trimmed.mid(key.size() + 1).split(';', Qt::SkipEmptyParts);
    }
    return {};
}
}  // namespace

bool GnomePortalOffersGlobalShortcuts(const std::string& portalsFolder) {
    const QDir folder(QString::fromStdString(portalsFolder));
    for (const QString& name : folder.entryList({"*.portal"}, QDir::Files)) {
        QFile file(folder.filePath(name));
        // A portal file is a few lines; anything larger is not one.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (PortalFileValues(text, "Interfaces")
                .contains("org.freedesktop.impl.portal.GlobalShortcuts") &&
            PortalFileValues(text, "UseIn").contains("gnome", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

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

Backend MakeBackend(SessionKind session, SettingsStore* store, const std::string& program) {
    Backend backend;
    backend.session = session;
    if (session == SessionKind::Wayland)
        AddWaylandMechanisms(backend, store, program);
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
