#include "KeycodeMap.h"

#include <xkbcommon/xkbcommon.h>

namespace brisko::wayland {

namespace {
// XKB numbers keys as the kernel does, plus 8.
constexpr xkb_keycode_t kEvdevOffset = 8;
}  // namespace

KeycodeMap::KeycodeMap() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
        // Lower levels first, so that a keysym on two keys takes the one without Shift.
        for (xkb_level_index_t level = 0; level < 2; ++level)
            for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
                if (code < kEvdevOffset)
                    continue;
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
                for (int i = 0; i < count; ++i)
                    keys_.emplace(syms[i], Key{static_cast<int>(code - kEvdevOffset), level == 1});
            }
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
}

std::optional<KeycodeMap::Key> KeycodeMap::find(std::uint32_t keysym) const {
    const auto it = keys_.find(keysym);
    if (it == keys_.end())
        return std::nullopt;
    return it->second;
}

}  // namespace brisko::wayland
