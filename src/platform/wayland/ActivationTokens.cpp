/*
 * Keeps its own connection to a Wayland compositor and asks it for xdg-activation tokens. The
 * constructor connects, asks for the registry's globals plus a sync callback, and hands the socket
 * to a QSocketNotifier, so events are read from the Qt event loop without blocking anyone. The
 * registry listener binds the first xdg_activation_v1 global it sees, and the sync callback marks
 * the globals as known. request() pumps events until the globals are known, then creates and
 * commits a token and pumps again until its done event arrives. Both waits share one deadline of
 * waitMs. begin() prefers a token the desktop handed on over a fresh one.
 */
#include "ActivationTokens.h"

#include <QSocketNotifier>

#include <chrono>
#include <string_view>
#include <utility>

#include "WaylandClient.h"
#include "xdg-activation-v1-client-header.h"

namespace brisko::wayland {

namespace {

using Library = WaylandClient;

// Filled by TokenDone through the listener's data pointer; it lives on request()'s stack only
// while that token is awaited.
struct Answer {
    bool done = false;
    std::string token;
};

}  // namespace

struct ActivationTokens::Connection {
    const Library* wl = nullptr;
    wl_display* display = nullptr;
    wl_proxy* registry = nullptr;
    wl_proxy* globalsDone = nullptr;  // the sync callback that follows the registry's globals
    wl_proxy* activation = nullptr;
    // The registry name the bound global came under, so GlobalRemove can tell its removal from
    // that of any other global.
    std::uint32_t activationName = 0;
    // Set by the sync callback that follows the globals; until then a missing activation global
    // may simply not have arrived yet.
    bool globalsKnown = false;
    // Once set, no more events are read and request() returns empty tokens for the rest of the
    // connection's life.
    bool broken = false;
    std::unique_ptr<QSocketNotifier> notifier;

    // Tears down in reverse order of creation. The notifier goes first so no dispatch runs during
    // teardown, then the protocol objects, then a flush sends the destroy requests before the
    // disconnect.
    ~Connection() {
        notifier.reset();
        if (!display)
            return;
        if (activation)
            wl->marshal(activation, XDG_ACTIVATION_V1_DESTROY, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        if (globalsDone)
            wl->destroy(globalsDone);
        if (registry)
            wl->destroy(registry);
        wl->flush(display);
        wl->disconnect(display);
    }

    // The notifier is disabled as well, so a socket in error no longer wakes the event loop.
    void fail() {
        broken = true;
        if (notifier)
            notifier->setEnabled(false);
    }

    // Reads and handles what the compositor sent, waiting at most timeoutMs for something.
    void dispatch(int timeoutMs) {
        // A broken connection reads nothing more, and a failed read breaks it for good.
        if (!broken && !DispatchEvents(*wl, display, timeoutMs))
            fail();
    }

    static void Global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t) {
        auto* self = static_cast<Connection*>(data);
        // Only the first xdg_activation_v1 global is bound, at version 1; later ones and every
        // other interface are ignored.
        if (self->activation || std::string_view(interface) != xdg_activation_v1_interface.name)
            return;
        self->activation =
            self->wl->marshal(self->registry, WL_REGISTRY_BIND, &xdg_activation_v1_interface, 1, 0,
                              name, xdg_activation_v1_interface.name, 1u, nullptr);
        self->activationName = name;
    }
    // Drops the bound activation object when its global goes away, so request() finds none instead
    // of using a dead one; a later global of that interface is then bound again by Global.
    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<Connection*>(data);
        if (self->activation && name == self->activationName) {
            self->wl->marshal(self->activation, XDG_ACTIVATION_V1_DESTROY, nullptr, 1,
                              WL_MARSHAL_FLAG_DESTROY);
            self->activation = nullptr;
        }
    }
    static void GlobalsDone(void* data, wl_callback*, std::uint32_t) {
        auto* self = static_cast<Connection*>(data);
        self->globalsKnown = true;
        // The callback is destroyed and cleared here, so the destructor does not destroy it a
        // second time.
        self->wl->destroy(self->globalsDone);
        self->globalsDone = nullptr;
    }
    static void TokenDone(void* data, xdg_activation_token_v1*, const char* token) {
        auto* answer = static_cast<Answer*>(data);
        answer->done = true;
        // A null token is kept as an empty string, which callers read as no token.
        answer->token = token ? token : "";
    }

    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};
    static constexpr wl_callback_listener kGlobalsDone = {GlobalsDone};
    static constexpr xdg_activation_token_v1_listener kToken = {TokenDone};
};

desktop::StartupId ActivationTokens::begin(const platform::LaunchDescription& launch) {
    // The desktop's own token for the press carries the user's action; a fresh one may not.
    if (!handedOn_.empty())
        return {std::exchange(handedOn_, {}), true};
    return {request(ApplicationIdOfEntry(launch.applicationId)), true};
}

desktop::StartupId ActivationTokens::activationToken() {
    // Same as begin with an empty launch description: the handed-on token if any, else a fresh
    // token requested with no app id, since an empty path gives an empty id.
    return begin({});
}

std::string ApplicationIdOfEntry(const std::string& path) {
    constexpr std::string_view kSuffix = ".desktop";
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // A name that is exactly ".desktop" gives no id. Example: "apps/foo.desktop" gives the name
    // "foo.desktop" (11 chars), and cutting 8 chars leaves "foo"; "foo.txt" gives empty.
    if (name.size() <= kSuffix.size() ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return {};
    return name.substr(0, name.size() - kSuffix.size());
}

// Nothing here blocks: the globals are asked for now, and their answers are read later by the
// notifier or by the first request().
ActivationTokens::ActivationTokens(const std::string& displayName, int waitMs) : waitMs_(waitMs) {
    if (displayName.empty())
        return;
    const Library* wl = OpenWaylandClient();
    wl_display* display = wl ? wl->connect(displayName.c_str()) : nullptr;
    // Without the library or a compositor, connection_ stays null and every request() returns
    // empty.
    if (!display)
        return;
    connection_ = std::make_unique<Connection>();
    Connection& c = *connection_;
    c.wl = wl;
    c.display = display;
    if (!AskForGlobals(*wl, display, Connection::kRegistry, Connection::kGlobalsDone, &c,
                       c.registry, c.globalsDone)) {
        // Resetting runs the Connection destructor, which disconnects the display that was just
        // opened.
        connection_.reset();
        return;
    }
    // The answers, and anything the compositor sends later, are read as they come.
    c.notifier = std::make_unique<QSocketNotifier>(wl->fd(display), QSocketNotifier::Read);
    // The lambda holds the Connection by reference; the Connection owns the notifier and resets it
    // first in its destructor, so the lambda never outlives it.
    QObject::connect(c.notifier.get(), &QSocketNotifier::activated, c.notifier.get(),
                     [&c] { c.dispatch(0); });
}

ActivationTokens::~ActivationTokens() = default;

std::string ActivationTokens::request(const std::string& appId) {
    if (!connection_ || connection_->broken)
        return {};
    Connection& c = *connection_;
    // One deadline covers both the wait for the globals and the wait for the answer, so request()
    // blocks at most waitMs in all. Example: with 40 ms and globals arriving after 15 ms, about 25
    // ms are left for the token.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs_);
    const auto remaining = [&deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped at zero, so a passed deadline gives a 0 ms wait, not a negative one.
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    };
    // The globals may still be unknown if the event loop has not run since construction.
    while (!c.globalsKnown && !c.broken && remaining() > 0)
        c.dispatch(remaining());
    // If the globals are known and there is still no activation object, the compositor offers no
    // tokens.
    if (!c.activation || c.broken)
        return {};

    const Library* wl = c.wl;
    wl_proxy* token = wl->marshal(c.activation, XDG_ACTIVATION_V1_GET_ACTIVATION_TOKEN,
                                  &xdg_activation_token_v1_interface, 1, 0, nullptr);
    if (!token)
        return {};
    Answer answer;
    // The listener's data is the Answer on the stack; the token is destroyed below, before answer
    // goes out of scope.
    wl->addListener(token, Implementation(Connection::kToken), &answer);
    // An empty app id is left unset, not sent as an empty string.
    if (!appId.empty())
        wl->marshal(token, XDG_ACTIVATION_TOKEN_V1_SET_APP_ID, nullptr, 1, 0, appId.c_str());
    wl->marshal(token, XDG_ACTIVATION_TOKEN_V1_COMMIT, nullptr, 1, 0);
    // A do-while dispatches at least once, even when the wait for the globals used up the
    // deadline, and then does so with a zero timeout.
    do {
        c.dispatch(remaining());
    } while (!answer.done && !c.broken && remaining() > 0);
    // A late answer goes to the destroyed token, which libwayland drops.
    wl->marshal(token, XDG_ACTIVATION_TOKEN_V1_DESTROY, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    // The destroy request is sent now, not left buffered until the next read.
    wl->flush(c.display);
    return answer.token;
}

}  // namespace brisko::wayland
