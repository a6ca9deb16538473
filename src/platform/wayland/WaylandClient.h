#pragma once

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

// libwayland-client opened at run time: a session without a compositor never loads it, and the
// program does not link it. Qt's Wayland platform has usually loaded it already.

namespace brisko::wayland {

/// The part of libwayland-client that the program's own connections need.
struct WaylandClient {
    decltype(&::wl_display_connect) connect = nullptr;
    decltype(&::wl_display_disconnect) disconnect = nullptr;
    decltype(&::wl_display_get_fd) fd = nullptr;
    decltype(&::wl_display_flush) flush = nullptr;
    decltype(&::wl_display_prepare_read) prepareRead = nullptr;
    decltype(&::wl_display_read_events) readEvents = nullptr;
    decltype(&::wl_display_cancel_read) cancelRead = nullptr;
    decltype(&::wl_display_dispatch_pending) dispatchPending = nullptr;
    decltype(&::wl_proxy_marshal_flags) marshal = nullptr;
    decltype(&::wl_proxy_add_listener) addListener = nullptr;
    decltype(&::wl_proxy_destroy) destroy = nullptr;
    decltype(&::wl_proxy_get_version) version = nullptr;
    const wl_interface* registryInterface = nullptr;
    const wl_interface* callbackInterface = nullptr;
    const wl_interface* seatInterface = nullptr;
};

/// The library, opened once; null when it or a part of it is missing.
const WaylandClient* OpenWaylandClient();

/// Reads and handles what the compositor sent, waiting at most timeoutMs for something (0: only
/// what is there). False when the connection broke.
bool DispatchEvents(const WaylandClient& wl, wl_display* display, int timeoutMs);

/// Asks the compositor for its globals: the registry, and the sync callback whose answer follows
/// the last of them, both with their listeners (data is handed to them), and sends the request.
/// False, with nothing made, when either cannot be made.
bool AskForGlobals(const WaylandClient& wl, wl_display* display,
                   const wl_registry_listener& registryListener,
                   const wl_callback_listener& doneListener, void* data, wl_proxy*& registry,
                   wl_proxy*& done);

/// libwayland takes a listener as an array of functions that it only reads.
template <typename Listener>
void (**Implementation(const Listener& listener))(void) {
    return reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener));
}

inline wl_proxy* AsProxy(void* object) {
    return static_cast<wl_proxy*>(object);
}

}  // namespace brisko::wayland
