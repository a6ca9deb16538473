// The floor of the key path: the least a program can do between an X key press and a started
// program. It grabs bare F5 on the root window and posix_spawns its argument for every press,
// with nothing in between (no toolkit, no shell).
// Usage: key_floor PROGRAM
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::signal(SIGCHLD, SIG_IGN);  // children are reaped by the kernel
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // The key code of F5 in the server's keymap.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!mapping)
        return 1;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t f5 = 0;
    for (int i = 0; i < count * mapping->keysyms_per_keycode && !f5; ++i) {
        if (syms[i] == 0xffc2)  // XK_F5
            f5 = static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
    }
    std::free(mapping);
    if (!f5)
        return 1;
    xcb_grab_key(connection, 1, root, 0, f5, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(connection);
    char* const child[] = {argv[1], nullptr};
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            pid_t pid = 0;
            posix_spawn(&pid, argv[1], nullptr, nullptr, child, environ);
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
