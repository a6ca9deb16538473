#pragma once

#include "platform/Backend.h"

namespace brisko::x11 {

/// The mechanisms of an X11 session on Qt's own xcb connection: key grabs, XTest, EWMH window
/// states and startup notification. False, leaving the backend as it was, when Qt has no xcb
/// connection (another Qt platform).
bool AddX11Mechanisms(platform::Backend& backend);

}  // namespace brisko::x11
