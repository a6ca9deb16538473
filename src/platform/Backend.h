#pragma once

#include <memory>
#include <string>

#include "Mechanisms.h"

namespace brisko {
class SettingsStore;
}

namespace brisko::platform {

/// The kinds of desktop session.
enum class SessionKind { X11, Wayland };

/// The session: BRISKO_BACKEND ("x11" or "wayland") when set to one of them; otherwise a
/// Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland") even when Qt itself runs
/// through XWayland. Null arguments count as unset.
SessionKind ChooseSession(const char* forced, const char* waylandDisplay, const char* sessionType);

/// One mechanism of each kind, chosen at start and kept for the run, so that the choice can be
/// reported. Mechanisms may refer to those declared before them.
struct Backend {
    SessionKind session = SessionKind::X11;
    std::unique_ptr<KeySource> keys;
    std::unique_ptr<LaunchFeedback> launches;
    std::unique_ptr<Input> input;
    std::unique_ptr<WindowPlacement> windows;
};

/// The mechanisms for the session, from what it offers. The store keeps what a desktop granted
/// (may be null); program is the absolute path of what desktops that start a command for a key
/// run with "--trigger Fn" (the light trigger client, or the program itself). Needs the
/// QGuiApplication to exist.
Backend MakeBackend(SessionKind session, SettingsStore* store = nullptr,
                    const std::string& program = {});

/// Whether one of the portal backends described in the folder (*.portal files, as the portal
/// frontend reads them) serves GlobalShortcuts on GNOME: GNOME 48 and later.
bool GnomePortalOffersGlobalShortcuts(const std::string& portalsFolder);

}  // namespace brisko::platform
