#pragma once

#include <string>

namespace brisko {

/// What the desktop made of a slot's key.
enum class KeyMark {
    None,            // not asked for, or the answer is still pending
    Held,            // the bare key, as asked
    OtherTrigger,    // bound, but the desktop gave it another trigger (see trigger)
    TakenElsewhere,  // another program holds the key; taken as soon as it lets go
    NoTrigger,       // the desktop left it without any trigger
    Refused,         // the desktop or the user declined the binding
    NoService        // this desktop offers programs no global shortcuts
};

/// The mark's name where it travels as text ("held", "other-trigger", "taken-elsewhere",
/// "no-trigger", "refused", "no-service", "none"), and back; None for an unknown name.
const char* KeyMarkName(KeyMark mark);
KeyMark KeyMarkOfName(const std::string& name);

struct KeyState {
    KeyMark mark = KeyMark::None;
    std::string trigger;  // the desktop's own description of the trigger, where it gave one
};

/// How the slots' keys stand with the desktop, beyond the registration calls of SystemControl.
class KeyBindings {
public:
    virtual ~KeyBindings() = default;
    /// The state of slot n's key (1..11).
    virtual KeyState keyState(int slot) const = 0;
    /// The name of slot n's action in the chosen language, for the desktop's list of
    /// shortcuts. Cheap to call with an unchanged name.
    virtual void describeKey(int slot, const std::string& description) = 0;
    /// A slot's action sends keys: the desktop's way of sending them is set up now, so that
    /// the first press is not held back by it (or by the desktop asking the user).
    virtual void prepareKeys() {}
    /// Whether the desktop can show its own settings of the program's keys (configureKeys).
    virtual bool keysConfigurable() const { return false; }
    /// Shows the desktop's own settings of the program's keys, where it offers them.
    virtual void configureKeys() {}
};

}  // namespace brisko
