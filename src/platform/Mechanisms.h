#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

#include "Intents.h"
#include "hotkeys/KeyBindings.h"
#include "platform/services/DesktopEntry.h"

// The four things that vary between desktop sessions, each chosen once at start from what the
// session offers (see Backend.h). Every mechanism says what it is called, for reports.

namespace brisko::platform {

/// How the session's function keys reach the program: X11 grabs, the GlobalShortcuts portal,
/// a desktop's own key bindings.
class KeySource : public QObject {
    Q_OBJECT
public:
    /// What this mechanism is called in reports.
    virtual std::string name() const = 0;
    /// Whether the session lets the program take keys at all through it.
    virtual bool available() const = 0;
    /// Takes the bare function key (1..11). False when it is asked for already, cannot be
    /// taken, or the answer is pending; its state tells which.
    virtual bool take(int functionKey) = 0;
    /// Gives the key back. False when it was not asked for.
    virtual bool release(int functionKey) = 0;
    virtual void releaseAll() = 0;
    /// What the desktop made of the key.
    virtual KeyState state(int functionKey) const = 0;
    /// The name of the key's action, where the desktop shows one. Cheap with an unchanged name.
    virtual void describe(int /*functionKey*/, const std::string& /*description*/) {}
    /// Whether the desktop can show its own settings of the program's shortcuts.
    virtual bool configurable() const { return false; }
    /// Shows the desktop's own settings of the program's shortcuts, where it offers them.
    virtual void configure() {}

signals:
    /// A held key was pressed; emitted from the event loop. The activation token the desktop
    /// gave with the press ("" for none) is for what the press starts: it carries the focus.
    void pressed(int functionKey, const QString& activationToken);
    /// The key's state changed.
    void stateChanged(int functionKey);
};

/// How synthetic keys and typed text reach the focused program.
class Input {
public:
    virtual ~Input() = default;
    virtual std::string name() const = 0;
    /// One key-down or key-up. Keys the session cannot produce are dropped.
    virtual void key(Keysym keysym, bool down) = 0;
    /// Types the text where a paste from the clipboard cannot work; false where the clipboard
    /// and a paste are the way.
    virtual bool typeText(const std::string& /*text*/) { return false; }
    /// Sends what is queued (before the process may end).
    virtual void flush() {}
    /// Sets up what the first key would, ahead of it.
    virtual void prepare() {}
};

/// How a started program's window gets its state, and the desktop its "show desktop" mode.
class WindowPlacement {
public:
    virtual ~WindowPlacement() = default;
    virtual std::string name() const = 0;
    /// Follows a started application to its first new window and gives it the state. Called
    /// for every start, so that a launch's announcement can end when its window appears.
    virtual void place(const desktop::StartedApplication& started, WindowState state) = 0;
    /// False where the session offers no way.
    virtual bool toggleShowingDesktop() = 0;
};

/// What the desktop is told of a program about to start, for its launch feedback.
struct LaunchDescription {
    std::string name;           // as the user knows it
    std::string binary;         // the program's file name
    std::string icon;           // a theme icon name or a path; may be empty
    std::string windowClass;    // the entry's StartupWMClass; may be empty
    std::string applicationId;  // the desktop entry's path; empty for a plain program
};

/// How a start is announced to the desktop and handed the focus.
class LaunchFeedback {
public:
    virtual ~LaunchFeedback() = default;
    virtual std::string name() const = 0;
    /// Announces a program about to start and returns the id to hand it. Every launch begun
    /// here is ended by WindowPlacement::place when it started, or by cancel when it did not.
    virtual desktop::StartupId begin(const LaunchDescription& launch) = 0;
    /// Withdraws a launch whose program did not start.
    virtual void cancel(const desktop::StartupId& /*id*/) {}
    /// A token that hands the focus on without announcing a start (for the desktop's opener,
    /// which may pass a page to a program that runs already); none where the session has none.
    virtual desktop::StartupId activationToken() { return {}; }
    /// The token (or startup id) the desktop gave with a press that reached the program from
    /// outside ("--trigger"): what that press starts is handed it instead of a fresh one. ""
    /// when the press is done.
    virtual void handOn(const std::string& /*token*/) {}
    /// A later start of the program handed on the token its launcher gave it, and this copy
    /// has shown its window (native id window) instead: the launcher's feedback ends here, and
    /// the focus is asked for the window with the time of the user's action that the token
    /// carries.
    virtual void arrived(const std::string& /*token*/, std::uintptr_t /*window*/) {}
};

}  // namespace brisko::platform
