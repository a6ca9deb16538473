#pragma once

#include "ProgramNames.h"

// The running copy's interface on the session bus, through which later starts of the program
// (a second start, "--trigger", "--import") reach it. Server and clients take the names from here.

namespace brisko::control_bus {

/// The well-known name the running copy owns: the program's application id.
inline constexpr const char* kService = names::kApplicationId;
inline constexpr const char* kPath = "/org/orvalde/brisko";
inline constexpr const char* kInterface = "org.orvalde.brisko.Control";

/// Show(s activation_token): raise and focus the main window, handing on the token the caller
/// was started with ("" for none).
inline constexpr const char* kShow = "Show";

/// ReloadSlots(): the stored slots were changed from outside ("--import"): read them again and
/// use them from now on, so that the next save keeps them.
inline constexpr const char* kReloadSlots = "ReloadSlots";

/// Trigger(s key, s activation_token): perform the action of key "F1".."F11" as a press would,
/// handing the token the caller was started with ("" for none) to what the action starts.
inline constexpr const char* kTrigger = "Trigger";
/// Status() -> (s session, s key_mechanism, s input_mechanism, as keys): one entry per key F1..F11,
/// "ACTION\tMARK\tTRIGGER" with the action's index and the mark's name (see KeyMarkName).
inline constexpr const char* kStatus = "Status";

/// How long a client waits for the copy's answer: one busy with a dialog still answers at once;
/// one that hangs is not waited for longer.
inline constexpr int kAnswerMs = 10000;

/// The environment variables that carry the activation token a client was started with, the
/// first one set winning: the compositor's (Wayland), then the launcher's (X11).
inline constexpr const char* kActivationTokens[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};

/// The error of a Trigger for anything but "F1".."F11".
inline constexpr const char* kUnknownKeyError = "org.orvalde.brisko.Error.UnknownKey";

}  // namespace brisko::control_bus
