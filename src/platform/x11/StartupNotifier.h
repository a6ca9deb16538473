#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Mechanisms.h"

namespace brisko::x11 {

/// The launcher's half of freedesktop.org's startup notification: a "new:" message broadcast
/// on the root window before a program starts, so that the desktop shows its launch feedback,
/// and a "remove:" once its window is there or the wait for it ended. Sending costs no round
/// trip: the atoms and the sender's window are asked for when the notifier is made.
class StartupNotifier : public platform::LaunchFeedback {
public:
    /// screen is the number of the screen whose root window this is; lastPressTime gives the
    /// X server's time of the key press that a start answers (0 for none).
    StartupNotifier(xcb_connection_t* connection, xcb_window_t root, int screen,
                    std::function<xcb_timestamp_t()> lastPressTime = {});
    ~StartupNotifier();
    StartupNotifier(const StartupNotifier&) = delete;
    StartupNotifier& operator=(const StartupNotifier&) = delete;

    std::string name() const override { return "startup notification"; }
    /// Broadcasts "new:" for a fresh id, which carries the key press's time.
    desktop::StartupId begin(const platform::LaunchDescription& launch) override;
    void cancel(const desktop::StartupId& id) override;
    void handOn(const std::string& id) override { handedOn_ = id; }
    /// Broadcasts "remove:" for the id and asks for the window's activation with the id's
    /// "_TIME", so that a window manager that prevents focus stealing lets it have the focus.
    void arrived(const std::string& id, std::uintptr_t window) override;

    /// Broadcasts "new:" for a launch with the given id.
    void announce(const std::string& id, const platform::LaunchDescription& launch);
    /// Broadcasts "remove:" for the id.
    void remove(const std::string& id);

private:
    void broadcast(const std::string& message);
    void resolveAtoms();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    int screen_;
    std::function<xcb_timestamp_t()> lastPressTime_;
    std::string handedOn_;  // announced by whoever started the "--trigger" call
    xcb_window_t window_;
    xcb_intern_atom_cookie_t beginCookie_, moreCookie_, activeCookie_;
    xcb_atom_t begin_ = XCB_ATOM_NONE;
    xcb_atom_t more_ = XCB_ATOM_NONE;
    xcb_atom_t active_ = XCB_ATOM_NONE;
    bool resolved_ = false;
};

/// A message in the protocol's text form: the type, a colon, then " KEY=value" for each field
/// whose value is not empty. A value with a space, a double quote or a backslash is put in
/// double quotes, with the quote and the backslash escaped by a backslash.
std::string StartupMessage(const std::string& type,
                           const std::vector<std::pair<std::string, std::string>>& fields);

/// The message with its terminating NUL, cut into the 20-byte payloads of its client messages
/// (the last one padded with NULs).
std::vector<std::string> StartupMessageChunks(const std::string& message);

/// The X server time of the user's action that a startup id carries in its "_TIME" suffix; 0
/// when it has none.
xcb_timestamp_t StartupIdTime(const std::string& id);

}  // namespace brisko::x11
