/*
 * Opens libwayland-client once at run time, fills a WaylandClient with the functions and interface
 * tables it needs, and offers two helpers built on it. One asks a display for its registry and a
 * sync callback. The other reads and dispatches events with a bounded wait. Both helpers expect
 * the non-null table that OpenWaylandClient returns.
 */
#include "WaylandClient.h"

#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <initializer_list>

namespace brisko::wayland {

namespace {
// The same lookup serves the interface tables: for those, dlsym yields the address of the
// wl_interface object itself.
template <typename T>
bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(::dlsym(handle, name));
    return slot != nullptr;
}
}  // namespace

const WaylandClient* OpenWaylandClient() {
    // The lambda runs once, under the language's thread-safe static initialisation, and its result
    // is kept even when null, so a library that failed to open is never tried again.
    static const WaylandClient* const library = []() -> const WaylandClient* {
        void* handle = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        // Static so that the returned pointer stays valid; the && chain stops at the first missing
        // symbol, and then no table is handed out at all.
        static WaylandClient l;
        const bool complete = Find(handle, "wl_display_connect", l.connect) &&
                              Find(handle, "wl_display_disconnect", l.disconnect) &&
                              Find(handle, "wl_display_get_fd", l.fd) &&
                              Find(handle, "wl_display_flush", l.flush) &&
                              Find(handle, "wl_display_prepare_read", l.prepareRead) &&
                              Find(handle, "wl_display_read_events", l.readEvents) &&
                              Find(handle, "wl_display_cancel_read", l.cancelRead) &&
                              Find(handle, "wl_display_dispatch_pending", l.dispatchPending) &&
                              Find(handle, "wl_proxy_marshal_flags", l.marshal) &&
                              Find(handle, "wl_proxy_add_listener", l.addListener) &&
                              Find(handle, "wl_proxy_destroy", l.destroy) &&
                              Find(handle, "wl_proxy_get_version", l.version) &&
                              Find(handle, "wl_registry_interface", l.registryInterface) &&
                              Find(handle, "wl_callback_interface", l.callbackInterface) &&
                              Find(handle, "wl_seat_interface", l.seatInterface);
        return complete ? &l : nullptr;
    }();
    return library;
}

bool AskForGlobals(const WaylandClient& wl, wl_display* display,
                   const wl_registry_listener& registryListener,
                   const wl_callback_listener& doneListener, void* data, wl_proxy*& registry,
                   wl_proxy*& done) {
    wl_proxy* displayProxy = AsProxy(display);
    // The sync callback's done event comes only after the compositor has sent every global for the
    // registry requested just before it.
    registry = wl.marshal(displayProxy, WL_DISPLAY_GET_REGISTRY, wl.registryInterface,
                          wl.version(displayProxy), 0, nullptr);
    done = wl.marshal(displayProxy, WL_DISPLAY_SYNC, wl.callbackInterface, wl.version(displayProxy),
                      0, nullptr);
    if (!registry || !done) {
        // Destroys whichever of the two was made, so on false both references are null and the
        // caller has nothing to clean up.
        for (wl_proxy* made : {registry, done}) {
            if (made)
                wl.destroy(made);
        }
        registry = done = nullptr;
        return false;
    }
    wl.addListener(registry, Implementation(registryListener), data);
    wl.addListener(done, Implementation(doneListener), data);
    wl.flush(display);
    return true;
}

bool DispatchEvents(const WaylandClient& wl, wl_display* display, int timeoutMs) {
    // prepare_read refuses while events are already queued, so those are dispatched first; once it
    // succeeds, the intent must end in read_events or cancel_read.
    while (wl.prepareRead(display) != 0) {
        if (wl.dispatchPending(display) < 0)
            return false;
    }
    // EAGAIN only means the socket is full and the rest goes out later; any other flush failure
    // ends the read intent before reporting a break.
    if (wl.flush(display) < 0 && errno != EAGAIN) {
        wl.cancelRead(display);
        return false;
    }
    pollfd ready{wl.fd(display), POLLIN, 0};
    // With a timeout of 0 this only looks; a timeout or a failed poll cancels the intent instead
    // of reading.
    if (::poll(&ready, 1, timeoutMs) > 0) {
        if (wl.readEvents(display) < 0)
            return false;
    } else {
        wl.cancelRead(display);
    }
    return wl.dispatchPending(display) >= 0;
}

}  // namespace brisko::wayland
