// Keys as a compositor's own bindings (Hyprland against a fake of its sockets), what Sway's
// configuration already binds, and the virtual keyboard's layout as XKB compiles it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/wlroots/HyprlandBindings.h"
#include "platform/wlroots/KeymapText.h"
#include "platform/wlroots/SwayIpc.h"

namespace brisko::wlroots {
namespace {

using namespace std::chrono_literals;

int Listen(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 16) != 0)
        throw std::runtime_error("cannot listen on " + path);
    return fd;
}

// Hyprland's two sockets, served from a thread of their own: requests are answered (and
// recorded) one per connection; events go to whoever listens on the event socket.
class FakeHyprland {
public:
    // Creates a unique folder under /tmp and puts both sockets in it, the request socket as
    // .socket.sock and the event socket as .socket2.sock. The serving thread starts last because
    // serve reads both descriptors.
    FakeHyprland() {
        char pattern[] = "/tmp/brisko-hypr-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        requests_ = Listen(folder_ + "/.socket.sock");
        events_ = Listen(folder_ + "/.socket2.sock");
        thread_ = std::thread([this] { serve(); });
    }
    // Setting done_ first lets serve's loop, which wakes at least every 20 ms, leave and be
    // joined. The descriptors are closed only after the join, so the thread never touches a closed
    // one.
    ~FakeHyprland() {
        done_ = true;
        thread_.join();
        for (int fd : {requests_, events_, listener_})
            if (fd >= 0)
                ::close(fd);
        std::filesystem::remove_all(folder_);
    }
    const std::string& folder() const { return folder_; }
    // Returns a copy under the lock, since serve appends to received_ from its own thread.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Writes one newline-terminated line to the client last accepted on the event socket. The
    // assertion fails the test on a short write, and also when no client has connected yet,
    // because write on -1 fails.
    void event(const std::string& line) {
        std::lock_guard lock(mutex_);
        const std::string text = line + "\n";
        ASSERT_EQ(::write(listener_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

private:
    // The bindings list has three entries: F5 with modmask 64, a bare F6 in the default submap,
    // and F5 again in the resize submap. Any request naming ",F7," is refused with "invalid key",
    // and all others get "ok".
    std::string answer(const std::string& request) {
        if (request == "j/binds")
            return R"([{"modmask":64,"submap":"","key":"F5","dispatcher":"exec","arg":"a"},
                       {"modmask":0,"submap":"","key":"F6","dispatcher":"exec","arg":"foot"},
                       {"modmask":0,"submap":"resize","key":"F5","dispatcher":"submap","arg":"reset"}])";
        return request.find(",F7,") != std::string::npos ? "invalid key" : "ok";
    }
    // Each pass polls both listening sockets for 20 ms. A connection on the event socket becomes
    // the new listener_. A connection on the request socket gets one read of up to 4096 bytes,
    // waiting at most 2 s for it. That request is recorded and answered, then the connection is
    // closed, so each connection carries one request.
    void serve() {
        while (!done_) {
            pollfd ready[] = {{requests_, POLLIN, 0}, {events_, POLLIN, 0}};
            if (::poll(ready, 2, 20) <= 0)
                continue;
            if (ready[1].revents & POLLIN) {
                std::lock_guard lock(mutex_);
                listener_ = ::accept(events_, nullptr, nullptr);
            }
            if (!(ready[0].revents & POLLIN))
                continue;
            const int client = ::accept(requests_, nullptr, nullptr);
            char buffer[4096];
            pollfd in{client, POLLIN, 0};
            ::poll(&in, 1, 2000);
            const ssize_t got = ::read(client, buffer, sizeof(buffer));
            // A failed or empty read is recorded as an empty request.
            const std::string request(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
            {
                std::lock_guard lock(mutex_);
                received_.push_back(request);
            }
            const std::string reply = answer(request);
            (void)!::write(client, reply.data(), reply.size());
            ::close(client);
        }
    }

    std::string folder_;
    int requests_ = -1;
    int events_ = -1;
    // Stays -1 until a client connects to the event socket. It is set by the serving thread and
    // read by event, so both use mutex_.
    int listener_ = -1;
    std::mutex mutex_;
    std::vector<std::string> received_;
    // Atomic because the destructor writes it while serve reads it on the other thread.
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// Checks the condition and, between checks, runs Qt events for up to 10 ms so the bindings' socket
// work can progress. Gives up after 10 s.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// F5 is bound only with a modifier or in another submap, so it is unbound and then bound. F6 is
// bare in the default submap, so it is left alone with no request. F7's bind is refused. That
// makes five requests.
TEST(HyprlandBindings, BindsFreeKeysLeavesTheUsersAndBindsAgainAfterAReload) {
    FakeHyprland hyprland;
    const std::string bind5 = "keyword bind ,F5,exec,'/opt/brisko/BRZ' --trigger F5";
    {
        HyprlandBindings keys(hyprland.folder(), "/opt/brisko/BRZ");
        for (int key : {5, 6, 7})
            keys.take(key);
        // F7's bind is the last request, so waiting on its refusal means the other replies are in.
        ASSERT_TRUE(Eventually([&] { return keys.state(7).mark == KeyMark::Refused; }));
        EXPECT_EQ(keys.state(5).mark, KeyMark::Held);
        EXPECT_EQ(keys.state(6).mark, KeyMark::TakenElsewhere);
        EXPECT_EQ(keys.state(6).trigger, "bind = , F6, exec, foot");
        EXPECT_EQ(keys.state(7).trigger, "Hyprland: invalid key");
        // A bare binding left by an earlier run is taken away before the key is bound again.
        EXPECT_EQ(
            hyprland.requests(),
            (std::vector<std::string>{"j/binds", "keyword unbind ,F5", bind5, "keyword unbind ,F7",
                                      "keyword bind ,F7,exec,'/opt/brisko/BRZ' --trigger F7"}));

        // The reload makes the same five requests again, so there are ten in all, and the sixth is
        // the new bindings query.
        hyprland.event("configreloaded>>");
        ASSERT_TRUE(Eventually([&] { return hyprland.requests().size() == 10; }));
        EXPECT_EQ(hyprland.requests()[5], "j/binds");
        EXPECT_EQ(keys.state(5).mark, KeyMark::Held);
        // Once the reload's bindings are made, the end takes Brisko's back, and only those.
        ASSERT_TRUE(Eventually([&] {
            return keys.state(5).mark == KeyMark::Held && keys.state(7).mark == KeyMark::Refused;
        }));
    }
    // keys is destroyed at the closing brace while the fake still runs. Only F5 was held, so there
    // is a single unbind, the eleventh request.
    EXPECT_EQ(hyprland.requests().back(), "keyword unbind ,F5");
    EXPECT_EQ(hyprland.requests().size(), 11u);
}

// No sockets exist under this folder, so take fails and the key is marked as having no service.
TEST(HyprlandBindings, ACompositorThatIsNotThereLeavesTheKeysWithoutService) {
    HyprlandBindings keys("/nonexistent/hypr/x", "/opt/brisko/BRZ");
    EXPECT_FALSE(keys.take(5));
    EXPECT_EQ(keys.state(5).mark, KeyMark::NoService);
    EXPECT_FALSE(keys.available());
}

// $mod+F5 carries a modifier, so it does not count, and the commented F8 line is ignored. F9 is
// bound only inside the resize mode. In the brace block, the bare F10 line is returned rather than
// Shift+F10.
TEST(SwayConfig, OnlyTheDefaultModesBareBindingsOfTheKeyAreTheUsers) {
    const std::string config =
        "set $mod Mod4\n"
        "bindsym $mod+F5 exec a\n"
        "bindsym --release f6 exec b\n"
        "bindcode 73 exec c\n"  // F7
        "# bindsym F8 exec d\n"
        "mode \"resize\" {\n  bindsym F9 mode default\n  bindsym {\n    F9 exec e\n  }\n}\n"
        "bindsym {\n  Shift+F10 exec f\n  F10 exec g\n}\n";
    EXPECT_EQ(sway::BareKeyBinding(config, 5), "");
    EXPECT_EQ(sway::BareKeyBinding(config, 6), "bindsym --release f6 exec b");
    EXPECT_EQ(sway::BareKeyBinding(config, 7), "bindcode 73 exec c");
    EXPECT_EQ(sway::BareKeyBinding(config, 8), "");
    EXPECT_EQ(sway::BareKeyBinding(config, 9), "");
    EXPECT_EQ(sway::BareKeyBinding(config, 10), "F10 exec g");
}

TEST(SwayIpc, MessagesAreCutFromTheStreamAndBrokenStreamsAreNoticed) {
    sway::MessageReader reader;
    const QByteArray two = sway::Encode(0, R"([{"success":true}])") +
                           sway::Encode(0, R"([{"success":false,"error":"nope"}])");
    // Nine bytes are fewer than Sway's 14-byte header (six-byte magic, then length and type), so
    // no message can be cut yet.
    reader.feed(two.left(9));
    EXPECT_FALSE(reader.next());
    reader.feed(two.mid(9));
    EXPECT_TRUE(sway::ParseCommandReply(reader.next()->payload).success);
    EXPECT_EQ(sway::ParseCommandReply(reader.next()->payload).error, "nope");
    EXPECT_FALSE(reader.next());
    // The wrong magic marks the stream as corrupt instead of waiting for more bytes.
    reader.feed("i4-ipc and then some");
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.corrupt());
}

// Control_L (0xffe3), F4 (0xffc1), c and v are checked although they were never added, so the
// keymap holds them alongside the added keysyms.
TEST(KeymapText, EveryKeyGivesItsKeysymAndTheModifiersAreModifiers) {
    KeymapText keymap;
    ASSERT_TRUE(keymap.add({'G', 0xfc /* udiaeresis */, 0x10020ac /* € */, 0x1001e9e /* ẞ */}));
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* compiled = xkb_keymap_new_from_string(
        context, keymap.text().c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(compiled, nullptr) << keymap.text();
    xkb_state* state = xkb_state_new(compiled);
    for (platform::Keysym keysym : {0xffe3u, 0xffc1u, 0x63u, 0x76u, 0x47u, 0xfcu, 0x10020acu}) {
        const auto code = keymap.keycode(keysym);
        ASSERT_TRUE(code);
        EXPECT_EQ(xkb_state_key_get_one_sym(state, *code), keysym) << std::hex << keysym;
    }
    // Pressing Control_L must set exactly the mask modifierMask reports, and XKB must see Ctrl as
    // active.
    xkb_state_update_key(state, *keymap.keycode(0xffe3), XKB_KEY_DOWN);
    EXPECT_EQ(xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
              KeymapText::modifierMask(0xffe3));
    EXPECT_EQ(xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE), 1);
    xkb_state_unref(state);
    xkb_keymap_unref(compiled);
    xkb_context_unref(context);

    // kMaxKeys further keysyms, on top of those already added, exceed the limit. The add fails and
    // the first of them gets no keycode.
    std::vector<platform::Keysym> many;
    for (platform::Keysym k = 0x1000400; many.size() < KeymapText::kMaxKeys; ++k)
        many.push_back(k);
    EXPECT_FALSE(keymap.add(many));
    EXPECT_FALSE(keymap.keycode(0x1000400));
}

}  // namespace
}  // namespace brisko::wlroots

// The Qt application object gives Eventually's event processing, and the bindings' socket
// handling, an event loop to run in.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
