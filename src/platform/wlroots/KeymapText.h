#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Intents.h"

namespace brisko::wlroots {

/// A keyboard layout made up for synthetic keys: one keycode for each keysym that is to be
/// sent, so that every key the actions send and every character of a text to type can be
/// produced without modifiers (the keysym itself is what a key gives). Control, Alt, Shift and
/// Super act as their modifiers.
class KeymapText {
public:
    /// Holds the keys that the actions send: the modifiers, F4, c, v, Return, Tab.
    KeymapText();

    /// The keycode (X numbering, from 9) of a keysym the layout holds.
    std::optional<unsigned> keycode(platform::Keysym keysym) const;
    /// Adds the keysyms the layout lacks; false (and unchanged) when they do not all fit.
    bool add(const std::vector<platform::Keysym>& keysyms);
    /// Back to the keys that the actions send.
    void reset();
    /// The layout in XKB's text format.
    std::string text() const;
    /// The modifier bit (XKB's real modifiers) that a key holds down; 0 for other keys.
    static unsigned modifierMask(platform::Keysym keysym);

    static constexpr std::size_t kMaxKeys = 247;  // keycodes 9..255

private:
    std::vector<platform::Keysym> keys_;  // keycode 9 + index
};

}  // namespace brisko::wlroots
