#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

#include "platform/Mechanisms.h"

namespace brisko::x11 {

class StartupNotifier;

/// Window states through the window manager's EWMH hints: the state of a started program's
/// first window, and the desktop's "show desktop" mode.
class WindowStates : public QObject,
                     public QAbstractNativeEventFilter,
                     public platform::WindowPlacement {
public:
    /// The notifier, when given, is told when the window of an announced launch was found or
    /// the wait for it ended.
    WindowStates(xcb_connection_t* connection, xcb_window_t root,
                 StartupNotifier* notifier = nullptr);
    ~WindowStates() override;

    std::string name() const override { return "EWMH window states"; }

    /// Once a started application's first new top-level window appears, it is maximised or
    /// iconified as the state asks; it is found by the
    /// startup id it was handed (_NET_STARTUP_ID), else by one of its window classes
    /// (WM_CLASS), else by its pid. Windows that existed before the call are never taken. A
    /// launch with a startup id is followed even without a state to apply, so that its
    /// announcement ends once its window is there.
    /// Gives up after a few seconds.
    void place(const desktop::StartedApplication& started, platform::WindowState state) override;

    /// Toggles _NET_SHOWING_DESKTOP.
    bool toggleShowingDesktop() override;

    /// The current _NET_SHOWING_DESKTOP value.
    bool showingDesktop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Waiting {
        desktop::StartedApplication started;
        int effect;  // 1 maximise, -1 iconify, 0 only end the announcement
        qint64 deadline;
        std::vector<xcb_window_t> before;       // top-level windows when it was started
        xcb_window_t window = XCB_WINDOW_NONE;  // found and asked once
        qint64 checkAt = 0;                     // when to see whether the state held
    };
    void apply(const Waiting& waiting);
    void endAnnouncement(const Waiting& waiting);
    bool hasState(xcb_window_t window, int effect);
    // Looks for the windows of the waiting starts; runs when the window manager's list of
    // windows changes and when a start's next step is due.
    void poll();
    void scheduleNext();
    std::vector<xcb_window_t> clientList();
    xcb_window_t windowOf(const Waiting& waiting, const std::vector<xcb_window_t>& clients);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
                    std::uint32_t d2 = 0, std::uint32_t d3 = 0);
    xcb_atom_t atom(const char* name);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    StartupNotifier* notifier_;
    std::vector<Waiting> waiting_;
    QTimer next_;  // single shot: the earliest deadline or check
    xcb_atom_t clientListAtom_ = XCB_ATOM_NONE;
    bool lookPending_ = false;
    QElapsedTimer clock_;
    std::map<std::string, xcb_atom_t> atoms_;
};

/// How surely a new window belongs to a started application: 3 by its startup id, 2 by its
/// window class (WM_CLASS instance or class, any case), 1 by its pid or its process's session
/// (a program that a launcher script left running in the background), 0 not at all.
int WindowMatch(const desktop::StartedApplication& started, const std::string& startupId,
                const std::string& instance, const std::string& windowClass, std::uint32_t pid,
                std::uint32_t session = 0);

/// What a state asks of the window: 1 maximise, -1 iconify, 0 nothing.
int StateEffect(platform::WindowState state);

}  // namespace brisko::x11
