/*
 * Passes keys to the virtual keyboard but catches Alt+F4. A left Alt press is held back. F4
 * pressed while that Alt is still held back closes the focused window through the compositor. Any
 * other key first sends the held Alt.
 */
#include "CompositorInput.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <utility>

namespace brisko::wlroots {

CompositorInput::CompositorInput(std::unique_ptr<VirtualKeyboard> keyboard,
                                 CompositorBindings& compositor)
    : keyboard_(std::move(keyboard)), compositor_(compositor) {}

void CompositorInput::key(platform::Keysym keysym, bool down) {
    if (keysym == XKB_KEY_Alt_L) {
        if (down) {
            altHeld_ = true;
            altSent_ = false;
            return;
        }
        altHeld_ = false;
        // Alt's release reaches the keyboard only if its press was sent; a swallowed Alt stays
        // invisible.
        if (std::exchange(altSent_, false))
            keyboard_->key(keysym, false);
        return;
    }
    if (keysym == XKB_KEY_F4 && down && altHeld_ && !altSent_) {
        f4Taken_ = true;
        compositor_.closeFocusedWindow();
        return;
    }
    // F4's release is dropped only when its press went to the compositor.
    if (keysym == XKB_KEY_F4 && !down && std::exchange(f4Taken_, false))
        return;
    if (altHeld_ && !altSent_) {
        altSent_ = true;
        keyboard_->key(XKB_KEY_Alt_L, true);
    }
    keyboard_->key(keysym, down);
}

}  // namespace brisko::wlroots
