#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "X11Session.h"

namespace brisko::testing {

/// A headless KDE Plasma 5.27 session of its own for one test or bench, on an X11Session's
/// private bus and folders: a copy of kwin_wayland (kglobalaccel runs inside it),
/// xdg-desktop-portal-kde and the real portal frontend. Everything started here is stopped at
/// the end.
class KdeSession {
public:
    /// Starts the session and waits until each part owns its name on the bus; throws when one
    /// does not.
    KdeSession();

    /// The first of the session's parts that is not installed; empty when all are.
    static std::string Missing();

    X11Session& session() { return *session_; }
    const std::string& dir() const { return session_->dir(); }
    /// The environment of a Wayland client of the session, with the extra variables.
    std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const;
    /// A dbus-send call on the session bus (arguments after --print-reply); its output.
    std::string bus(const std::vector<std::string>& call);
    /// Whether the name gets an owner on the session bus within 30 s.
    bool owned(const std::string& name);

private:
    std::unique_ptr<X11Session> session_;
    std::string socket_;
};

}  // namespace brisko::testing
