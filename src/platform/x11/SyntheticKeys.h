#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "Keymap.h"
#include "platform/Mechanisms.h"

namespace brisko::x11 {

/// Synthetic key presses through the XTest extension, on the program's own connection.
class SyntheticKeys : public platform::Input {
public:
    SyntheticKeys(xcb_connection_t* connection, const Keymap& keymap);

    std::string name() const override { return "XTest"; }
    /// Keys that the current keymap lacks are dropped.
    void key(platform::Keysym keysym, bool down) override;
    void flush() override;

private:
    xcb_connection_t* connection_;
    const Keymap& keymap_;
};

}  // namespace brisko::x11
