#pragma once

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "Keymap.h"
#include "platform/Mechanisms.h"

namespace brisko::x11 {

/// System-wide hotkeys as passive grabs of bare keys on the root window.
///
/// Each key is grabbed once per combination of the lock modifiers, so that it works with
/// CapsLock or NumLock on; never with Shift, Ctrl, Alt or Super. The grabber keeps its own
/// table of the keys it holds: grabbing a held id fails at once without talking to the
/// server, so registering a held key again costs nothing. A key that another client holds is
/// retried on request, and by the grabber itself when the focus moves to another window or the
/// keymap changes; all retries of one event-loop turn share one round trip.
/// Every press of a held key (auto-repeat included) is emitted from the event loop, never from
/// inside the native event filter.
class KeyGrabber : public platform::KeySource, public QAbstractNativeEventFilter {
public:
    KeyGrabber(xcb_connection_t* connection, xcb_window_t root, std::unique_ptr<Keymap> keymap);
    ~KeyGrabber() override;

    std::string name() const override { return "X11 key grabs"; }
    bool available() const override { return true; }
    /// False when the key is already held (no server traffic), when no key produces its
    /// keysym, or when another client holds it.
    bool take(int functionKey) override;
    bool release(int functionKey) override;
    void releaseAll() override;
    /// Held (confirmed or awaiting the server's answer), or taken by another client.
    KeyState state(int functionKey) const override;

    /// The keymap the grabs follow; it is refreshed when the keyboard changes.
    const Keymap& keymap() const { return keymap_; }

    /// The X server's time of the last press of a held key (0 before the first): the user's
    /// action that a started program's window may take the focus for.
    xcb_timestamp_t lastPressTime() const { return lastPressTime_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    enum class State { Pending, Held, Blocked };
    struct Entry {
        xcb_keysym_t keysym = 0;
        std::vector<xcb_keycode_t> keycodes;   // every key that produces the keysym
        std::vector<std::uint16_t> modifiers;  // the variants sent, for each key
        std::vector<xcb_void_cookie_t> cookies;
        State state = State::Pending;
        bool retrying = false;  // pending again after another client held the key
    };
    static bool ShowsBlocked(const Entry& entry);

    bool grab(int id, xcb_keysym_t keysym);
    bool holds(int id) const;
    void setState(int id, Entry& entry, State state);
    void sendGrabs(Entry& entry);
    void sendUngrabs(const Entry& entry);
    void discardCookies(Entry& entry);
    void resolvePending();
    void scheduleResolve();
    void regrabAll();
    /// Asks again for every key that another client held at the last attempt.
    void retryBlocked();
    int idForKey(xcb_keycode_t keycode) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::unique_ptr<Keymap> ownKeymap_;
    Keymap& keymap_;
    std::map<int, Entry> entries_;
    bool resolveScheduled_ = false;
    QTimer mappingDebounce_;
    std::uint8_t xkbFirstEvent_ = 0;
    xcb_timestamp_t lastPressTime_ = 0;
    xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE;
};

}  // namespace brisko::x11
