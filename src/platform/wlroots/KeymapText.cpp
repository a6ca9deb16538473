/*
 * Builds an XKB keymap giving each keysym its own keycode. keys_ holds keysyms in keycode order
 * from 9, starting with the fixed base keys, and add appends missing ones all at once or not at
 * all, up to 247. keycode finds a keysym by its position in that list, and text writes keycodes,
 * symbols and modifier maps from the same list. A keycode therefore holds until reset drops the
 * added keys.
 */
#include "KeymapText.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>

namespace brisko::wlroots {

namespace {
// The first keycode, as in X numbering; text declares a minimum of 8.
constexpr unsigned kFirstKeycode = 9;

constexpr platform::Keysym kShiftL = XKB_KEY_Shift_L;
constexpr platform::Keysym kControlL = XKB_KEY_Control_L;
constexpr platform::Keysym kAltL = XKB_KEY_Alt_L;
constexpr platform::Keysym kSuperL = XKB_KEY_Super_L;

const std::vector<platform::Keysym>& BaseKeys() {
    static const std::vector<platform::Keysym> keys = {
        kControlL, kAltL,     kShiftL,        kSuperL,     XKB_KEY_F4,
        XKB_KEY_c, XKB_KEY_v, XKB_KEY_Return, XKB_KEY_Tab, XKB_KEY_BackSpace};
    return keys;
}

std::string KeysymName(platform::Keysym keysym) {
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof(name)) > 0)
        return name;
    // Keysyms that xkbcommon cannot name are written in hexadecimal.
    std::snprintf(name, sizeof(name), "0x%08x", keysym);
    return name;
}

const char* ModifierName(platform::Keysym keysym) {
    switch (keysym) {
        case kShiftL:
            return "Shift";
        case kControlL:
            return "Control";
        case kAltL:
            // Alt and Super map to Mod1 and Mod4, the same bits modifierMask gives them.
            return "Mod1";
        case kSuperL:
            return "Mod4";
        default:
            return nullptr;
    }
}
}  // namespace

KeymapText::KeymapText() : keys_(BaseKeys()) {}

void KeymapText::reset() {
    keys_ = BaseKeys();
}

std::optional<unsigned> KeymapText::keycode(platform::Keysym keysym) const {
    const auto it = std::find(keys_.begin(), keys_.end(), keysym);
    if (it == keys_.end())
        return std::nullopt;
    // The base list has 10 keys, so F4 at index 4 gets keycode 13 and the first added keysym gets
    // 19.
    return kFirstKeycode + static_cast<unsigned>(it - keys_.begin());
}

bool KeymapText::add(const std::vector<platform::Keysym>& keysyms) {
    std::vector<platform::Keysym> added;
    for (platform::Keysym keysym : keysyms) {
        // Keysyms already held or repeated in the input are added once, so [a, a] adds one key.
        if (!keycode(keysym) && std::find(added.begin(), added.end(), keysym) == added.end())
            added.push_back(keysym);
    }
    // All or nothing: when the new keys would pass 247, keys_ is left as it was.
    if (keys_.size() + added.size() > kMaxKeys)
        return false;
    keys_.insert(keys_.end(), added.begin(), added.end());
    return true;
}

unsigned KeymapText::modifierMask(platform::Keysym keysym) {
    switch (keysym) {
        case kShiftL:
            // Bits 0, 2, 3 and 6 are the real modifiers Shift, Control, Mod1 and Mod4, matching
            // the names text maps these keys to.
            return 1u << 0;
        case kControlL:
            return 1u << 2;
        case kAltL:
            return 1u << 3;
        case kSuperL:
            return 1u << 6;
        default:
            return 0;
    }
}

std::string KeymapText::text() const {
    std::string codes;
    std::string symbols;
    std::string modifiers;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // Index 0 after construction gives "<K9> = 9;", "key <K9> { [ Control_L ] };" and
        // "modifier_map Control { <K9> };".
        const std::string key = "<K" + std::to_string(kFirstKeycode + i) + ">";
        codes += "  " + key + " = " + std::to_string(kFirstKeycode + i) + ";\n";
        symbols += "  key " + key + " { [ " + KeysymName(keys_[i]) + " ] };\n";
        if (const char* modifier = ModifierName(keys_[i]))
            modifiers += std::string("  modifier_map ") + modifier + " { " + key + " };\n";
    }
    // Types and compatibility come from XKB's complete sets; only keycodes and symbols are made up
    // here.
    return "xkb_keymap {\n"
           "xkb_keycodes \"brisko\" {\n  minimum = 8;\n  maximum = 255;\n" +
           codes +
           "};\n"
           "xkb_types \"brisko\" { include \"complete\" };\n"
           "xkb_compatibility \"brisko\" { include \"complete\" };\n"
           "xkb_symbols \"brisko\" {\n" +
           symbols + modifiers + "};\n};\n";
}

}  // namespace brisko::wlroots
