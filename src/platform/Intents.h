#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hotkeys/UserRequests.h"

namespace brisko::platform {

/// The state a started program's first window is given.
enum class WindowState { AsItOpens, Normal, Maximised, Minimised };

/// The desktop's settings pages that stand for the control panel and its applets.
enum class SettingsPage { Overview, Display, DateTime, Regional, Multimedia, Software, System };

/// The ways of ending the session.
enum class SessionEnd { LogOff, PowerOff, Reboot };

/// An X keysym: X servers, the portals' keyboards and Wayland keymaps share these numbers.
using Keysym = std::uint32_t;

/// What the program asks of the desktop, in the desktop's own terms (keys are taken through
/// the session's KeySource). The decoder turns the engine's system calls into these; below it
/// nothing sees the engine's vocabulary.
class Intents {
public:
    virtual ~Intents() = default;

    /// Starts a program (a path, or a name found on PATH) with its arguments. False when it
    /// cannot be started.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                              WindowState state) = 0;
    /// Starts the application of a desktop entry (a path or a desktop file id). False when the
    /// entry cannot be launched.
    virtual bool startApplication(const std::string& entry, WindowState state) = 0;
    /// Opens a document, folder or address with the user's preferred application.
    virtual bool open(const std::string& target, WindowState state) = 0;
    /// Toggles the desktop's "show desktop" mode; false (after telling the user) where the
    /// desktop offers none.
    virtual bool showDesktop() = 0;
    virtual bool openSettings(SettingsPage page) = 0;
    virtual bool openApplicationMenu() = 0;
    /// Opens the desktop's file search in the folder.
    virtual bool searchFiles(const std::string& folder) = 0;
    /// Asks the user for a term and opens the service's results for it.
    virtual void searchWeb(SearchService service) = 0;

    /// One synthetic key-down or key-up into the focused program.
    virtual void key(Keysym keysym, bool down) = 0;
    /// Puts the text on the clipboard for a paste that follows. True when the desktop typed it
    /// into the focused program instead, because the paste cannot work there: the keys of that
    /// paste are then to be left out.
    virtual bool putText(const std::string& text) = 0;
    /// Keys will follow: whatever sends them is made ready ahead of the first.
    virtual void prepareKeys() {}

    /// Asks the session to end and returns at once. The session's answer (true: accepted) is
    /// handed to `answered`, if given, from the event loop later, or at once when the request
    /// cannot be made.
    virtual void endSession(SessionEnd how, std::function<void(bool accepted)> answered) = 0;
    /// Shows the engine's message to the user.
    virtual void showMessage(const std::string& text) = 0;
    /// Sends whatever is queued for the display server (before the process may end).
    virtual void flush() = 0;
};

}  // namespace brisko::platform
