#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace brisko::wayland {

/// Where a keysym lies on the keyboard: for portal backends that take key codes only (Plasma 5
/// ignores keysyms). Built from the XKB keymap of the default rules (XKB_DEFAULT_LAYOUT and the
/// other XKB_DEFAULT_* variables when set, else the system's default layout).
class KeycodeMap {
public:
    struct Key {
        int evdevCode = 0;
        bool shift = false;  // on the key's second level
    };

    KeycodeMap();
    /// The key that produces the keysym; nullopt when the layout has none.
    std::optional<Key> find(std::uint32_t keysym) const;

private:
    std::map<std::uint32_t, Key> keys_;
};

}  // namespace brisko::wayland
