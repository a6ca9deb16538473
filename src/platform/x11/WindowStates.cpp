/*
 * Follows started programs until their first new top-level window appears. It then asks the window
 * manager through EWMH client messages to maximise or iconify that window, and ends the start's
 * announcement. place records a Waiting entry with a sorted snapshot of _NET_CLIENT_LIST. On its
 * first call it also selects property changes on the root and installs the native event filter.
 * poll runs from the single-shot timer and, queued by the filter, whenever the client list
 * changes; windowOf scores the new windows for each entry. A found window is checked again after
 * kSettleMs, and its request is made once more if the state did not hold.
 */
#include "WindowStates.h"

#include "StartupNotifier.h"

#include <QCoreApplication>
#include "platform/services/ProcessTable.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace brisko::x11 {

namespace {
// Long enough for a sandboxed application's first start.
constexpr qint64 kGiveUpMs = 10000;
// Time between the first request for a found window and the check whether its state held.
constexpr qint64 kSettleMs = 300;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;
// Equal length and equal letters, ignoring ASCII case: "XTerm" matches "xterm".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Takes ownership of the reply and frees it; a null reply gives an empty string. The bytes are
// kept as they are, NULs included, so WM_CLASS keeps its separator.
std::string PropertyText(xcb_get_property_reply_t* reply) {
    if (!reply)
        return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}
}  // namespace

// The first rule that holds decides. An empty startup id or class name never matches, and a pid of
// 0 or less disables the last rule. Example: started.pid 1200 and a window whose pid is 1300 in
// session 1200 give 1.
int WindowMatch(const desktop::StartedApplication& started, const std::string& startupId,
                const std::string& instance, const std::string& windowClass, std::uint32_t pid,
                std::uint32_t session) {
    if (!started.startupId.empty() && startupId == started.startupId)
        return 3;
    for (const auto& name : started.windowClasses) {
        if (!name.empty() && (SameName(name, instance) || SameName(name, windowClass)))
            return 2;
    }
    const auto own = static_cast<std::uint32_t>(started.pid);
    return started.pid > 0 && (pid == own || session == own) ? 1 : 0;
}

// Every state other than Maximised and Minimised asks nothing.
int StateEffect(platform::WindowState state) {
    switch (state) {
        case platform::WindowState::Maximised:
            return 1;
        case platform::WindowState::Minimised:
            return -1;
        default:
            return 0;
    }
}

WindowStates::WindowStates(xcb_connection_t* connection, xcb_window_t root,
                           StartupNotifier* notifier)
    : connection_(connection), root_(root), notifier_(notifier) {
    // Single shot, so each poll sets the next due time anew through scheduleNext.
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, [this] { poll(); });
    // All deadlines and checks are times in milliseconds on this clock.
    clock_.start();
}

WindowStates::~WindowStates() {
    // place installs the filter when it sets clientListAtom_, so it is removed only in that case.
    if (clientListAtom_ != XCB_ATOM_NONE && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowStates::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Nothing is done while no start waits, or while a poll is already queued, so several changes
    // in a row lead to one look. The filter never consumes an event.
    if (eventType != "xcb_generic_event_t" || waiting_.empty() || lookPending_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask clears the bit that marks an event sent by another client.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == root_ && change->atom == clientListAtom_) {
        // The round trips of the look are made outside the event's delivery.
        lookPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { poll(); }, Qt::QueuedConnection);
    }
    return false;
}

xcb_atom_t WindowStates::atom(const char* name) {
    // Names are cached, but a failed lookup is not, so it costs a round trip again on the next
    // call.
    if (auto it = atoms_.find(name); it != atoms_.end())
        return it->second;
    auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    atoms_.emplace(name, value);
    return value;
}

void WindowStates::place(const desktop::StartedApplication& started, platform::WindowState state) {
    const bool announced = notifier_ && !started.startupId.empty();
    // Nothing is followed when there is no state to apply and no announcement to end.
    if (StateEffect(state) == 0 && !announced)
        return;
    if (clientListAtom_ == XCB_ATOM_NONE) {
        // New windows are seen as changes of the window manager's list on the root window,
        // whose property changes this connection then takes among its events.
        clientListAtom_ = atom("_NET_CLIENT_LIST");
        // Setting the event mask replaces this client's whole selection on the root. The current
        // mask is therefore read and the property-change bit added, keeping the connection's
        // earlier selections.
        auto* attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, root_), nullptr);
        const std::uint32_t mask =
            (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Sorted so that windowOf can test each window with a binary search. A missing list gives an
    // empty snapshot, so every listed window then counts as new.
    std::vector<xcb_window_t> before = clientList();
    std::sort(before.begin(), before.end());
    // Gives up kGiveUpMs after the call.
    waiting_.push_back(
        {started, StateEffect(state), clock_.elapsed() + kGiveUpMs, std::move(before)});
    scheduleNext();
}

void WindowStates::scheduleNext() {
    if (waiting_.empty()) {
        next_.stop();
        return;
    }
    qint64 due = std::numeric_limits<qint64>::max();
    // An entry still looking waits for its deadline, a found one for its check. Example: at 2000
    // ms, a deadline of 10000 and a check at 2300 start the timer for 300 ms. An overdue time
    // gives 0, which means a poll at once.
    for (const Waiting& w : waiting_)
        due = std::min(due, w.window == XCB_WINDOW_NONE ? w.deadline : w.checkAt);
    next_.start(static_cast<int>(std::max<qint64>(0, due - clock_.elapsed())));
}

// Reads up to 4096 window ids; the value length is in bytes, four per id. A root without the
// property gives an empty list.
std::vector<xcb_window_t> WindowStates::clientList() {
    auto cookie =
        xcb_get_property(connection_, 0, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::vector<xcb_window_t> list(windows, windows + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
    return list;
}

// All property requests are sent before any reply is read, so the look costs about one round trip
// however many windows are new. Windows in the entry's snapshot are skipped.
xcb_window_t WindowStates::windowOf(const Waiting& waiting,
                                    const std::vector<xcb_window_t>& clients) {
    struct Asked {
        xcb_window_t window;
        xcb_get_property_cookie_t startupId, windowClass, pid;
    };
    const desktop::StartedApplication& started = waiting.started;
    // With neither a startup id nor class names only the pid can match, so the other two
    // properties are not asked for.
    const bool byName = !started.startupId.empty() || !started.windowClasses.empty();
    std::vector<Asked> asked;
    for (xcb_window_t window : clients) {
        if (std::binary_search(waiting.before.begin(), waiting.before.end(), window))
            continue;
        Asked a{window, {}, {}, {}};
        if (byName) {
            a.startupId = xcb_get_property(connection_, 0, window, atom("_NET_STARTUP_ID"),
                                           XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
            a.windowClass = xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS,
                                             XCB_ATOM_STRING, 0, 256);
        }
        a.pid =
            xcb_get_property(connection_, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
        asked.push_back(a);
    }
    xcb_window_t found = XCB_WINDOW_NONE;
    int best = 0;
    for (const Asked& a : asked) {
        std::string startupId, instance, windowClass;
        if (byName) {
            startupId = PropertyText(xcb_get_property_reply(connection_, a.startupId, nullptr));
            const std::string names =
                PropertyText(xcb_get_property_reply(connection_, a.windowClass, nullptr));
            // WM_CLASS holds "instance\0class\0": "xterm\0XTerm\0" gives instance xterm and class
            // XTerm. A value without a second part leaves the class empty.
            instance = names.substr(0, names.find('\0'));
            if (instance.size() + 1 < names.size())
                windowClass = names.substr(instance.size() + 1);
            windowClass = windowClass.substr(0, windowClass.find('\0'));
        }
        std::uint32_t pid = 0;
        const std::string pidBytes =
            PropertyText(xcb_get_property_reply(connection_, a.pid, nullptr));
        // The pid is one CARDINAL in the client's byte order. A missing or short property leaves
        // 0, which matches no pid.
        if (pidBytes.size() >= 4)
            std::memcpy(&pid, pidBytes.data(), 4);
        // Programs are started in a session of their own, which a launcher script's children
        // keep after the script ended.
        const std::uint32_t session =
            pid && started.pid > 0 ? static_cast<std::uint32_t>(desktop::SessionOfProcess(pid)) : 0;
        const int match = WindowMatch(started, startupId, instance, windowClass, pid, session);
        // Only a higher score replaces the window found, so among equal scores the window that
        // comes first in the list wins. A score of 0 finds nothing.
        if (match > best) {
            best = match;
            found = a.window;
        }
    }
    return found;
}

// Builds a format-32 client message about the window and sends it to the root with the
// substructure masks, as the window manager takes requests. Each one is flushed at once.
void WindowStates::sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                              std::uint32_t d1, std::uint32_t d2, std::uint32_t d3) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

void WindowStates::endAnnouncement(const Waiting& waiting) {
    // Only announced starts send "remove:". poll calls this once per entry, when the window is
    // found or the deadline passes.
    if (notifier_ && !waiting.started.startupId.empty())
        notifier_->remove(waiting.started.startupId);
}

void WindowStates::apply(const Waiting& waiting) {
    // A positive effect adds both maximised states in one _NET_WM_STATE request. Any other effect
    // that reaches here is -1, since poll removes entries of effect 0 before applying; it asks for
    // iconifying with WM_CHANGE_STATE.
    if (waiting.effect > 0) {
        sendToRoot(waiting.window, atom("_NET_WM_STATE"), kStateAdd,
                   atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                   kSourceApplication);
    } else {
        sendToRoot(waiting.window, atom("WM_CHANGE_STATE"), kIconicState);
    }
}

bool WindowStates::hasState(xcb_window_t window, int effect) {
    // A maximised window is judged by the vertical state alone, an iconified one by
    // _NET_WM_STATE_HIDDEN.
    const xcb_atom_t wanted =
        atom(effect > 0 ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_HIDDEN");
    auto cookie =
        xcb_get_property(connection_, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return true;  // the window is gone: nothing more to do
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const bool found = std::find(atoms, atoms + count, wanted) != atoms + count;
    std::free(reply);
    return found;
}

void WindowStates::poll() {
    // Cleared first, so that a list change during this poll queues a new one.
    lookPending_ = false;
    const qint64 now = clock_.elapsed();
    // One look at the window list serves every start that is still waiting.
    std::vector<xcb_window_t> clients;
    // The list is read only when some entry still looks for its window.
    if (std::any_of(waiting_.begin(), waiting_.end(),
                    [](const Waiting& w) { return w.window == XCB_WINDOW_NONE; }))
        clients = clientList();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->window == XCB_WINDOW_NONE) {
            it->window = windowOf(*it, clients);
            if (it->window != XCB_WINDOW_NONE) {
                endAnnouncement(*it);
                // A start that only waited for its window to end the announcement is done.
                if (it->effect == 0) {
                    it = waiting_.erase(it);
                    continue;
                }
                apply(*it);
                // The entry stays, now waiting for its check at now plus kSettleMs.
                it->checkAt = now + kSettleMs;
            } else if (now > it->deadline) {
                endAnnouncement(*it);
                it = waiting_.erase(it);
                continue;
            }
            ++it;
        } else if (now >= it->checkAt) {
            // A program that raises itself right after it appears undoes the request; it is
            // made once more after the program has settled.
            if (!hasState(it->window, it->effect))
                apply(*it);
            // The entry is done after one check, whether or not the request was repeated.
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    // Restarts the timer for the earliest remaining time, or stops it when nothing waits.
    scheduleNext();
}

bool WindowStates::showingDesktop() {
    auto cookie = xcb_get_property(connection_, 0, root_, atom("_NET_SHOWING_DESKTOP"),
                                   XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    bool showing = false;
    // A missing or short property counts as not showing.
    if (reply && xcb_get_property_value_length(reply) >= 4)
        showing = *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) != 0;
    std::free(reply);
    return showing;
}

bool WindowStates::toggleShowingDesktop() {
    // The new value is asked for, not awaited: the result is true even if the window manager
    // ignores it.
    sendToRoot(root_, atom("_NET_SHOWING_DESKTOP"), showingDesktop() ? 0 : 1);
    return true;
}

}  // namespace brisko::x11
