/*
 * Builds a throwaway desktop for the Wayland tests: an X11Session without window manager or system
 * bus, a portals directory whose one .portal file names a dbusmock backend, and then a portal
 * frontend chosen by Frontend. The constructor waits for the backend's bus name before starting
 * the frontend, so the frontend finds its backend as it starts. All bus queries go through
 * dbus-send on the session bus, and the printed replies are parsed as text. restartFrontend and
 * startWeston reuse the same session, whose directory also holds the portal and weston logs.
 */
#include "PortalDesktop.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace brisko::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// The .portal file advertises this name, the mock claims it, and mock() sends its control calls to
// it, so all three must agree.
constexpr const char* kBackendName = "org.freedesktop.impl.portal.desktop.briskotest";

X11Session::Options SessionOptions() {
    X11Session::Options options;
    options.windowManager = false;
    options.systemBus = false;
    // Must equal the UseIn value written into briskotest.portal, or the frontend would not pick
    // the test backend.
    options.currentDesktop = "briskotest";
    options.recordedCommands = {"xdg-open", "started"};
    return options;
}
}  // namespace

PortalDesktop::PortalDesktop(bool globalShortcuts, Frontend frontend)
    : session_(std::make_unique<X11Session>(SessionOptions())), kind_(frontend) {
    portalsDir_ = session_->dir() + "/portals";
    fs::create_directories(portalsDir_);
    // Without globalShortcuts the GlobalShortcuts entry is left out and only RemoteDesktop is
    // listed, so the frontend has no backend for that portal.
    std::ofstream(portalsDir_ + "/briskotest.portal")
        << "[portal]\nDBusName=" << kBackendName << "\nInterfaces="
        << (globalShortcuts ? "org.freedesktop.impl.portal.GlobalShortcuts;" : "")
        << "org.freedesktop.impl.portal.RemoteDesktop;\nUseIn=briskotest\n";
    // Should anything activate the frontend from the system's service file, it finds the
    // test backend too.
    session_->run({"dbus-send", "--bus=" + busAddress(), "--print-reply",
                   "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.UpdateActivationEnvironment",
                   "dict:string:string:XDG_DESKTOP_PORTAL_DIR," + portalsDir_ +
                       ",XDG_CURRENT_DESKTOP,briskotest"});
    session_->spawn({"/usr/bin/python3", "-m", "dbusmock", "--template", BRISKO_PORTAL_MOCK});
    // A constructor that cannot reach the mock within 20 seconds throws, so no test runs against a
    // half-built desktop.
    if (!X11Session::waitUntil([&] { return nameOwned(kBackendName); }, 20s))
        throw std::runtime_error("the portal backend mock did not start");
    startFrontend();
}

PortalDesktop::~PortalDesktop() = default;

std::string PortalDesktop::busAddress() const {
    return session_->environment().at("DBUS_SESSION_BUS_ADDRESS");
}

bool PortalDesktop::nameOwned(const std::string& name) {
    const std::string reply = session_->run(
        {"dbus-send", "--bus=" + busAddress(), "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    // A failed dbus-send prints no "boolean true", so any error reads as the name having no owner.
    return reply.find("boolean true") != std::string::npos;
}

void PortalDesktop::startFrontend() {
    const std::vector<std::string> argv =
        kind_ == Frontend::Installed
            ? std::vector<std::string>{"/usr/libexec/xdg-desktop-portal", "-r"}
        : kind_ == Frontend::RestoringRemoteDesktop
            ? std::vector<std::string>{"/usr/bin/python3", BRISKO_RESTORING_FRONTEND}
            : std::vector<std::string>{"/usr/bin/python3", BRISKO_SHORTCUTS_V2_FRONTEND};
    // The frontend gets the test portals directory in its environment and logs to portal.log in
    // the session directory.
    frontend_ = session_->spawn(argv, {{"XDG_DESKTOP_PORTAL_DIR", portalsDir_}},
                                session_->dir() + "/portal.log");
    if (!X11Session::waitUntil([&] { return nameOwned("org.freedesktop.portal.Desktop"); }, 20s))
        throw std::runtime_error("the portal frontend did not start");
}

void PortalDesktop::restartFrontend() {
    session_->stop(frontend_);
    // Waiting for the old frontend to drop its name keeps startFrontend's own wait from being
    // satisfied by the dying process.
    X11Session::waitUntil([&] { return !nameOwned("org.freedesktop.portal.Desktop"); });
    startFrontend();
}

std::string PortalDesktop::startWeston(bool xwayland) {
    const std::string socket = "brisko-wl";
    const std::string path = session_->environment().at("XDG_RUNTIME_DIR") + "/" + socket;
    const std::string log = session_->dir() + "/weston.log";
    std::vector<std::string> argv = {"weston", "--socket=" + socket, "--idle-time=0"};
    // The headless backend has no seat, and its XWayland bridge then crashes weston as soon as
    // an X client takes the clipboard. With XWayland, weston runs in a window on the session's
    // Xvfb instead, whose seat it takes.
    if (xwayland)
        argv.insert(argv.end(), {"--backend=x11-backend.so", "--use-pixman", "--xwayland"});
    else
        argv.push_back("--backend=headless-backend.so");
    session_->spawn(argv, {}, log);
    // The socket file appearing in XDG_RUNTIME_DIR is taken as weston accepting clients.
    if (!X11Session::waitUntil([&] { return fs::exists(path); }, 20s))
        throw std::runtime_error("weston did not start");
    if (xwayland) {
        const std::string mark = "xserver listening on display ";
        X11Session::waitUntil(
            [&] { return X11Session::readFile(log).find(mark) != std::string::npos; }, 20s);
        const std::string text = X11Session::readFile(log);
        const auto at = text.find(mark);
        if (at == std::string::npos)
            throw std::runtime_error("weston started no XWayland");
        // For a log line "xserver listening on display :1", the text between the mark and the
        // newline gives ":1".
        xwaylandDisplay_ = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
    }
    return socket;
}

std::string PortalDesktop::mock(const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"dbus-send",
                                     "--bus=" + busAddress(),
                                     "--print-reply=literal",
                                     std::string("--dest=") + kBackendName,
                                     "/org/freedesktop/portal/desktop",
                                     "org.brisko.PortalMock." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string reply = session_->run(argv);
    // With --print-reply=literal a uint reply prints as "   uint32 2\n": trailing newline and
    // spaces go here, leading spaces next, then the "uint32 " prefix, leaving "2" for bindCalls'
    // stoul.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == ' '))
        reply.pop_back();
    const auto start = reply.find_first_not_of(' ');
    reply = start == std::string::npos ? "" : reply.substr(start);
    if (reply.rfind("uint32 ", 0) == 0)
        reply = reply.substr(7);
    return reply;
}

}  // namespace brisko::testing
