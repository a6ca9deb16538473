/*
 * Connects to an X display, selects property-change events on the root window, and joins
 * byte-format client messages of two interned types into whole text messages. next() drains queued
 * events, passes client messages to take(), and between drains sleeps in poll on the connection's
 * descriptor until a message completes or the deadline passes. Pieces are gathered per sending
 * window, so messages from different senders do not mix.
 */
#pragma once

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace brisko::testing {

// The desktop's side of startup notification: the messages broadcast on the root window, each
// put together from the client messages of the window that sent it.
class StartupListener {
public:
    explicit StartupListener(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        // Client messages sent to the root with the property-change mask reach clients that
        // selected that mask, so this selection is what lets the listener hear them.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        // The replies also show that the server has taken the event mask.
        begin_ = atom("_NET_STARTUP_INFO_BEGIN");
        more_ = atom("_NET_STARTUP_INFO");
    }
    ~StartupListener() { xcb_disconnect(connection_); }

    /// The next whole message; empty when none came in time.
    std::string next(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::string done;
                // The top bit marks events delivered through SendEvent; masking it lets those
                // client messages match.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                    done = take(*reinterpret_cast<xcb_client_message_event_t*>(event));
                // Events from xcb_poll_for_event belong to the caller and are freed here before
                // any return.
                std::free(event);
                if (!done.empty())
                    return done;
            }
            // With the queue drained, wait up to 50 ms for data so the deadline is checked at
            // least that often.
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return {};
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        // With no reply the atom stays XCB_ATOM_NONE.
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }
    std::string take(const xcb_client_message_event_t& event) {
        // Anything else gives an empty string, which next() reads as no message yet.
        if (event.format != 8 || (event.type != begin_ && event.type != more_))
            return {};
        std::string& text = partial_[event.window];
        // A begin message discards whatever that window left unfinished.
        if (event.type == begin_)
            text.clear();
        const char* data = reinterpret_cast<const char*>(event.data.data8);
        // Each message carries 20 bytes and a NUL ends the text: a 27-byte text comes as 20 bytes,
        // then 7 bytes and a NUL, and is returned after the second piece.
        const std::size_t length = strnlen(data, 20);
        text.append(data, length);
        if (length == 20)
            return {};
        std::string done = std::move(text);
        // Dropping the entry leaves the next message from this window starting empty.
        partial_.erase(event.window);
        return done;
    }

    xcb_connection_t* connection_;
    xcb_atom_t begin_ = XCB_ATOM_NONE, more_ = XCB_ATOM_NONE;
    std::map<xcb_window_t, std::string> partial_;
};

}  // namespace brisko::testing
