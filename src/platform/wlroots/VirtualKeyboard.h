#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeymapText.h"
#include "platform/Mechanisms.h"

namespace brisko::wlroots {

/// Synthetic keys and typed text through the virtual keyboard that wlroots compositors (Sway,
/// Hyprland) offer their clients, on a connection of its own to the compositor. Its layout
/// holds one keycode for each keysym sent, so any character can be typed whatever the user's
/// layout; it grows as texts need more and is handed to the compositor before the keys that
/// need it. Keys sent before the compositor's globals are known wait for them; without a
/// virtual keyboard they are dropped.
class VirtualKeyboard : public platform::Input {
public:
    /// displayName: as WAYLAND_DISPLAY names the compositor. Does not wait for it.
    explicit VirtualKeyboard(const std::string& displayName);
    ~VirtualKeyboard() override;
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    std::string name() const override { return "Wayland virtual keyboard"; }
    void key(platform::Keysym keysym, bool down) override;
    /// Types the text (line breaks as Return). False when the compositor offers no virtual
    /// keyboard, so that a paste is tried instead.
    bool typeText(const std::string& text) override;
    void flush() override;

    /// Whether the compositor turned out to offer no virtual keyboard (or the connection broke).
    bool unavailable() const;

private:
    struct Connection;
    void ready();
    void send(platform::Keysym keysym, bool down);
    void sendKeymap();

    std::unique_ptr<Connection> connection_;
    KeymapText keymap_;
    bool keymapSent_ = false;
    unsigned modifiers_ = 0;
    std::vector<unsigned> down_;                              // keycodes held down
    std::vector<std::pair<platform::Keysym, bool>> waiting_;  // for the compositor's globals
};

}  // namespace brisko::wlroots
