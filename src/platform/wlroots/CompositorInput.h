#pragma once

#include <memory>

#include "CompositorBindings.h"
#include "VirtualKeyboard.h"

namespace brisko::wlroots {

/// The virtual keyboard, except for Alt+F4: Sway and Hyprland bind nothing to it (their own
/// "close" is on the Super key, and programs leave Alt+F4 to the window manager), so the
/// compositor is asked to close the focused window instead. Alt is held back until it is
/// clear that F4 does not follow, so that a lone Alt never reaches the window.
class CompositorInput : public platform::Input {
public:
    CompositorInput(std::unique_ptr<VirtualKeyboard> keyboard, CompositorBindings& compositor);

    std::string name() const override {
        return keyboard_->name() + ", closing through the compositor";
    }
    void key(platform::Keysym keysym, bool down) override;
    bool typeText(const std::string& text) override { return keyboard_->typeText(text); }
    void flush() override { keyboard_->flush(); }

private:
    std::unique_ptr<VirtualKeyboard> keyboard_;
    CompositorBindings& compositor_;
    bool altHeld_ = false;  // Alt is down and held back
    bool altSent_ = false;  // the held Alt went out after all
    bool f4Taken_ = false;  // F4's release is the compositor's close too
};

}  // namespace brisko::wlroots
