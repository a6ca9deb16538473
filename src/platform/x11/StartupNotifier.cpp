/*
 * Sends the launcher's startup-notification messages as X client messages on the root window. The
 * constructor only queues the intern-atom requests and creates a sender window. resolveAtoms
 * collects the replies on the first broadcast, or in the destructor, so making a notifier costs no
 * round trip. Each message is built as text by StartupMessage and cut into 20-byte pieces by
 * StartupMessageChunks. The first piece goes out with the _NET_STARTUP_INFO_BEGIN type and the
 * rest with _NET_STARTUP_INFO. begin hands out a startup id; arrived ends it and asks the window
 * manager to activate the new window with the time taken from the id.
 */
#include "StartupNotifier.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace brisko::x11 {

namespace {
constexpr std::size_t kChunk = 20;  // the data of one client message of format 8
constexpr const char* kBegin = "_NET_STARTUP_INFO_BEGIN";
constexpr const char* kMore = "_NET_STARTUP_INFO";
constexpr const char* kActiveWindow = "_NET_ACTIVE_WINDOW";

// Queues the request without waiting for it; with only_if_exists 0 the server creates the atom
// when it is new.
xcb_intern_atom_cookie_t Intern(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

// Blocks for the reply. A failed request yields XCB_ATOM_NONE, which makes broadcast and arrived
// send nothing; std::free accepts the null reply.
xcb_atom_t AtomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}
}  // namespace

std::string StartupMessage(const std::string& type,
                           const std::vector<std::pair<std::string, std::string>>& fields) {
    // Example: type "remove" with ID "a b" gives remove: ID="a b", and a value x"y is written as
    // "x\"y".
    std::string message = type + ":";
    for (const auto& [key, value] : fields) {
        // Unset fields leave no key at all, so an empty icon or class is never sent as KEY=.
        if (value.empty())
            continue;
        message += " " + key + "=";
        if (value.find_first_of(" \"\\") == std::string::npos) {
            message += value;
            continue;
        }
        message += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\')
                message += '\\';
            message += c;
        }
        message += '"';
    }
    return message;
}

std::vector<std::string> StartupMessageChunks(const std::string& message) {
    // The NUL ends the message: a value must never carry one of its own.
    std::string text = message.substr(0, message.find('\0'));
    // The NUL counts in the length: a 45-byte message becomes 46 bytes and three chunks, the last
    // holding 6 bytes and 14 NULs. A message of exactly 20 bytes still takes a second, all-NUL
    // chunk, so a receiver always finds the end.
    text += '\0';
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size(); at += kChunk) {
        std::string chunk = text.substr(at, kChunk);
        chunk.resize(kChunk, '\0');
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// rfind takes the last "_TIME", so "a_TIMEx_TIME42" gives 42. At most 10 digits keeps stoull from
// throwing. A value above 32 bits, such as 9999999999, gives 0 like a missing suffix, and so do
// "x_TIME" and "x_TIME4a".
xcb_timestamp_t StartupIdTime(const std::string& id) {
    const std::size_t at = id.rfind("_TIME");
    if (at == std::string::npos)
        return 0;
    const std::string digits = id.substr(at + 5);
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long long time = std::stoull(digits);
    return time > 0xffffffffULL ? 0 : static_cast<xcb_timestamp_t>(time);
}

StartupNotifier::StartupNotifier(xcb_connection_t* connection, xcb_window_t root, int screen,
                                 std::function<xcb_timestamp_t()> lastPressTime)
    : connection_(connection),
      root_(root),
      screen_(screen),
      lastPressTime_(std::move(lastPressTime)),
      window_(xcb_generate_id(connection)),
      beginCookie_(Intern(connection, kBegin)),
      moreCookie_(Intern(connection, kMore)),
      activeCookie_(Intern(connection, kActiveWindow)) {
    // Receivers put a message together by the window that sent it: one of Brisko's own, never
    // mapped.
    const std::uint32_t overrideRedirect = 1;
    // The request is only queued here; it reaches the server with the first flush, which broadcast
    // and arrived make.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
}

StartupNotifier::~StartupNotifier() {
    // Claims the three intern replies, if no broadcast did, so that they do not stay queued on the
    // shared connection.
    resolveAtoms();
    xcb_destroy_window(connection_, window_);
}

void StartupNotifier::resolveAtoms() {
    if (resolved_)
        return;
    // Set before the replies are read because each cookie can be claimed once. A failed lookup is
    // therefore never retried and leaves its atom XCB_ATOM_NONE.
    resolved_ = true;
    begin_ = AtomOf(connection_, beginCookie_);
    more_ = AtomOf(connection_, moreCookie_);
    active_ = AtomOf(connection_, activeCookie_);
}

desktop::StartupId StartupNotifier::begin(const platform::LaunchDescription& launch) {
    // A handed-on id serves one start only and is not announced again; exchange empties it, so the
    // next begin makes a fresh id.
    if (!handedOn_.empty())
        return {std::exchange(handedOn_, {})};
    // With no press time, or a callback that returns 0, the id has no "_TIME" suffix, and arrived
    // then asks for no activation.
    std::string id = desktop::NewStartupId();
    // Window managers read the time of the user's action from the id's "_TIME" suffix.
    if (const xcb_timestamp_t time = lastPressTime_ ? lastPressTime_() : 0)
        id += "_TIME" + std::to_string(time);
    announce(id, launch);
    return {id};
}

// An empty id stands for a start that was never announced; nothing is sent for it.
void StartupNotifier::cancel(const desktop::StartupId& id) {
    if (!id.value.empty())
        remove(id.value);
}

void StartupNotifier::arrived(const std::string& id, std::uintptr_t window) {
    if (id.empty())
        return;
    // The "remove:" goes out even when no activation can be asked for below.
    remove(id);
    const xcb_timestamp_t time = StartupIdTime(id);
    if (!window || !time || active_ == XCB_ATOM_NONE)
        return;
    // The window's own request carries the time of the program's last event, which may be
    // hours old: a window manager that prevents focus stealing would only mark the window.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = active_;
    event.data.data32[0] = 1;  // from an application
    event.data.data32[1] = time;
    // Sent to the root with the substructure masks, so that the window manager, which selects
    // substructure redirect there, receives the request.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

void StartupNotifier::announce(const std::string& id, const platform::LaunchDescription& launch) {
    // Fields whose launch value is empty are dropped by StartupMessage; SCREEN is always present.
    broadcast(StartupMessage("new", {{"ID", id},
                                     {"NAME", launch.name},
                                     {"SCREEN", std::to_string(screen_)},
                                     {"BIN", launch.binary},
                                     {"ICON", launch.icon},
                                     {"WMCLASS", launch.windowClass},
                                     {"APPLICATION_ID", launch.applicationId}}));
}

void StartupNotifier::remove(const std::string& id) {
    broadcast(StartupMessage("remove", {{"ID", id}}));
}

void StartupNotifier::broadcast(const std::string& message) {
    resolveAtoms();
    // Without either atom nothing is sent, since the chunks could not be told apart as first and
    // following.
    if (begin_ == XCB_ATOM_NONE || more_ == XCB_ATOM_NONE)
        return;
    bool first = true;
    for (const std::string& chunk : StartupMessageChunks(message)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window_;
        event.type = first ? begin_ : more_;
        std::memcpy(event.data.data8, chunk.data(), kChunk);
        // Each chunk goes to the root's clients that select property-change events; the whole
        // message is flushed once below.
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
        first = false;
    }
    xcb_flush(connection_);
}

}  // namespace brisko::x11
