// The generated tables of the virtual keyboard protocol. They name wl_seat, which lives in
// libwayland-client; the program does not link it, so a stand-in with the same name takes its
// place: libwayland compares interfaces by name.
#include <wayland-util.h>

#define wl_seat_interface brisko_keyboard_stand_in_wl_seat_interface

extern "C" {
// Declared first so that the tables, const in C++, keep the external linkage they have in C.
extern const struct wl_interface zwp_virtual_keyboard_v1_interface;
extern const struct wl_interface zwp_virtual_keyboard_manager_v1_interface;
#include "virtual-keyboard-unstable-v1-protocol.c"

const struct wl_interface brisko_keyboard_stand_in_wl_seat_interface = {"wl_seat", 1, 0,
                                                                        nullptr,   0, nullptr};
}
