/*
 * Types keys through a Wayland virtual keyboard on a separate connection of its own. The
 * constructor connects and asks for the globals; Global binds the first seat and the keyboard
 * manager, and GlobalsDone creates the keyboard and calls ready(), which replays the keys queued
 * until then. key() and typeText() both go through send(), which adds unknown keysyms to keymap_,
 * sends the keymap through a memfd before the first key that needs it, tracks held keycodes and
 * modifiers, and marshals the key. The socket notifier dispatches incoming events, and flush()
 * pushes the requests out.
 */
#include "VirtualKeyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <QString>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/wayland/PortalKeyboard.h"
#include "platform/wayland/WaylandClient.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace brisko::wlroots {

namespace {
using wayland::AsProxy;
using wayland::Implementation;
constexpr std::uint32_t kKeymapFormatXkbV1 = 1;
// Keys sent before the globals are known are kept up to this count; any beyond it are dropped.
constexpr std::size_t kMaxWaiting = 4096;

// Key timestamps are steady-clock milliseconds cut to 32 bits, so they wrap around.
std::uint32_t Milliseconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}
}  // namespace

struct VirtualKeyboard::Connection {
    VirtualKeyboard* owner = nullptr;
    const wayland::WaylandClient* wl = nullptr;
    wl_display* display = nullptr;
    wl_proxy* registry = nullptr;
    wl_proxy* globalsDone = nullptr;
    wl_proxy* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* keyboard = nullptr;
    bool globalsKnown = false;
    bool broken = false;
    std::unique_ptr<QSocketNotifier> notifier;

    // The notifier goes first so that no dispatch runs on a half-destroyed connection; the flush
    // sends the destroy requests before the disconnect.
    ~Connection() {
        notifier.reset();
        if (!display)
            return;
        if (keyboard)
            wl->marshal(keyboard, ZWP_VIRTUAL_KEYBOARD_V1_DESTROY, nullptr, 1,
                        WL_MARSHAL_FLAG_DESTROY);
        for (wl_proxy* proxy : {globalsDone, manager, seat, registry}) {
            if (proxy)
                wl->destroy(proxy);
        }
        wl->flush(display);
        wl->disconnect(display);
    }

    // After a failed dispatch the connection is marked broken and its notifier is disabled, so a
    // dead socket does not fire again; unavailable() then reports true.
    void dispatch() {
        if (broken)
            return;
        if (!wayland::DispatchEvents(*wl, display, 0)) {
            broken = true;
            notifier->setEnabled(false);
        }
    }

    static void Global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t) {
        auto* self = static_cast<Connection*>(data);
        const std::string_view which = interface;
        const wl_interface* wanted = nullptr;
        wl_proxy** slot = nullptr;
        // A slot that is already filled is skipped, so only the first seat and the first manager
        // announced are bound, each at version 1.
        if (which == "wl_seat" && !self->seat) {
            wanted = self->wl->seatInterface;
            slot = &self->seat;
        } else if (which == zwp_virtual_keyboard_manager_v1_interface.name && !self->manager) {
            wanted = &zwp_virtual_keyboard_manager_v1_interface;
            slot = &self->manager;
        }
        if (slot)
            *slot = self->wl->marshal(self->registry, WL_REGISTRY_BIND, wanted, 1, 0, name,
                                      wanted->name, 1u, nullptr);
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    // Once the globals are known, the keyboard is created only if both a seat and a manager were
    // bound; otherwise unavailable() turns true and the replay in ready() sends nothing.
    static void GlobalsDone(void* data, wl_callback*, std::uint32_t) {
        auto* self = static_cast<Connection*>(data);
        self->globalsKnown = true;
        self->wl->destroy(self->globalsDone);
        self->globalsDone = nullptr;
        if (self->seat && self->manager)
            self->keyboard = self->wl->marshal(
                self->manager, ZWP_VIRTUAL_KEYBOARD_MANAGER_V1_CREATE_VIRTUAL_KEYBOARD,
                &zwp_virtual_keyboard_v1_interface, 1, 0, self->seat, nullptr);
        self->owner->ready();
    }

    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};
    static constexpr wl_callback_listener kGlobalsDone = {GlobalsDone};
};

VirtualKeyboard::VirtualKeyboard(const std::string& displayName) {
    const wayland::WaylandClient* wl = wayland::OpenWaylandClient();
    // Without a display name, or when the connection fails, connection_ stays empty and the
    // keyboard is unavailable for good.
    wl_display* display = wl && !displayName.empty() ? wl->connect(displayName.c_str()) : nullptr;
    if (!display)
        return;
    connection_ = std::make_unique<Connection>();
    Connection& c = *connection_;
    c.owner = this;
    c.wl = wl;
    c.display = display;
    if (!wayland::AskForGlobals(*wl, display, Connection::kRegistry, Connection::kGlobalsDone, &c,
                                c.registry, c.globalsDone)) {
        connection_.reset();
        return;
    }
    c.notifier = std::make_unique<QSocketNotifier>(wl->fd(display), QSocketNotifier::Read);
    // The lambda keeps a reference to c, which lives as long as connection_; ~Connection destroys
    // the notifier, the lambda's context, before anything else.
    QObject::connect(c.notifier.get(), &QSocketNotifier::activated, c.notifier.get(),
                     [&c] { c.dispatch(); });
}

VirtualKeyboard::~VirtualKeyboard() = default;

bool VirtualKeyboard::unavailable() const {
    return !connection_ || connection_->broken ||
           (connection_->globalsKnown && !connection_->keyboard);
}

void VirtualKeyboard::ready() {
    // std::exchange empties waiting_ while the queued keys are replayed in the order they were
    // sent.
    for (const auto& [keysym, down] : std::exchange(waiting_, {}))
        send(keysym, down);
    flush();
}

void VirtualKeyboard::key(platform::Keysym keysym, bool down) {
    send(keysym, down);
    flush();
}

bool VirtualKeyboard::typeText(const std::string& text) {
    if (unavailable())
        return false;
    std::vector<platform::Keysym> keysyms;
    // '\r' is skipped, so a "\r\n" pair yields only the keysym of '\n'.
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        if (c != '\r')
            keysyms.push_back(wayland::KeysymOfCharacter(c));
    }
    // One layout for the whole text where it fits; otherwise it changes as the text goes.
    const bool known = std::all_of(keysyms.begin(), keysyms.end(),
                                   [this](platform::Keysym k) { return keymap_.keycode(k); });
    // The layout is changed ahead of time only while no key is held. When the new keysyms do not
    // fit in the current layout, it is reset to hold just this text's keysyms, and keymapSent_
    // forces it to be sent again before the next key.
    if (!known && down_.empty()) {
        if (!keymap_.add(keysyms)) {
            keymap_.reset();
            keymap_.add(keysyms);
        }
        keymapSent_ = false;
    }
    for (platform::Keysym keysym : keysyms) {
        send(keysym, true);
        send(keysym, false);
    }
    flush();
    return true;
}

void VirtualKeyboard::send(platform::Keysym keysym, bool down) {
    if (unavailable())
        return;
    Connection& c = *connection_;
    if (!c.globalsKnown) {
        if (waiting_.size() < kMaxWaiting)
            waiting_.emplace_back(keysym, down);
        return;
    }
    // A keysym missing from the layout is added on its own. If it does not fit, the layout is
    // reset to that keysym alone, but only while no key is held down.
    if (!keymap_.keycode(keysym)) {
        if (!keymap_.add({keysym})) {
            if (!down_.empty())
                return;  // a new layout now would leave held keys meaning something else
            keymap_.reset();
            keymap_.add({keysym});
        }
        keymapSent_ = false;
    }
    if (!keymapSent_)
        sendKeymap();
    const unsigned keycode = *keymap_.keycode(keysym);
    // down_ records each keycode once: a second press of a held key adds nothing, and a release of
    // a key that is not held removes nothing.
    const auto held = std::find(down_.begin(), down_.end(), keycode);
    if (down && held == down_.end())
        down_.push_back(keycode);
    else if (!down && held != down_.end())
        down_.erase(held);
    // Wayland's keys are evdev codes: the layout's keycodes less 8.
    c.wl->marshal(c.keyboard, ZWP_VIRTUAL_KEYBOARD_V1_KEY, nullptr, 1, 0, Milliseconds(),
                  keycode - 8, down ? 1u : 0u);
    // Only modifier keysyms change modifiers_: Shift down sets its bit, Shift up clears it; the
    // mask goes out as depressed, with latched, locked and group 0.
    if (const unsigned mask = KeymapText::modifierMask(keysym)) {
        modifiers_ = down ? (modifiers_ | mask) : (modifiers_ & ~mask);
        c.wl->marshal(c.keyboard, ZWP_VIRTUAL_KEYBOARD_V1_MODIFIERS, nullptr, 1, 0, modifiers_, 0u,
                      0u, 0u);
    }
}

void VirtualKeyboard::sendKeymap() {
    Connection& c = *connection_;
    const std::string text = keymap_.text();
    // If the memfd or the write fails, keymapSent_ stays false and the next send() tries again.
    const int fd = ::memfd_create("brisko-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return;
    // The compositor maps the whole size, the text's terminating NUL included.
    const std::size_t size = text.size() + 1;
    if (::write(fd, text.c_str(), size) == static_cast<ssize_t>(size)) {
        c.wl->marshal(c.keyboard, ZWP_VIRTUAL_KEYBOARD_V1_KEYMAP, nullptr, 1, 0, kKeymapFormatXkbV1,
                      fd, static_cast<std::uint32_t>(size));
        keymapSent_ = true;
    }
    // libwayland sent a copy of the descriptor.
    ::close(fd);
}

// Nothing is flushed without a connection or after it broke.
void VirtualKeyboard::flush() {
    if (connection_ && !connection_->broken)
        connection_->wl->flush(connection_->display);
}

}  // namespace brisko::wlroots
