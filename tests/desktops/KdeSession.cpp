/*
 * Starts a private, headless KDE desktop for tests on top of an X11Session, which owns the folder,
 * the bus and every process started. The constructor copies kwin_wayland and kde.portal into
 * dir()/kde, then starts kwin, the KDE portal backend and the portal frontend in that order.
 * Before starting the next part, it waits until the previous one owns its bus name. env() gives
 * every client the compositor's socket, and bus() and owned() query the session bus through
 * dbus-send.
 */
#include "KdeSession.h"

#include <filesystem>
#include <stdexcept>

namespace brisko::testing {

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Missing() checks these paths in this order and reports the first one that is absent.
constexpr const char* kKWin = "/usr/bin/kwin_wayland";
constexpr const char* kPortalKde = "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde";
constexpr const char* kFrontend = "/usr/libexec/xdg-desktop-portal";
constexpr const char* kKdePortal = "/usr/share/xdg-desktop-portal/portals/kde.portal";
}  // namespace

// Returns an empty string only when all four paths exist.
std::string KdeSession::Missing() {
    for (const char* file : {kKWin, kPortalKde, kFrontend, kKdePortal})
        if (!fs::exists(file))
            return file;
    return {};
}

KdeSession::KdeSession()
    : session_(std::make_unique<X11Session>(X11Session::Options{.windowManager = false,
                                                                .systemBus = false,
                                                                .currentDesktop = "KDE",
                                                                .busServices = {}})) {
    // session_ is built in the member initialiser, so its folder already exists here. A folder
    // named abc gives the socket kwin-abc.
    const std::string& folder = dir();
    // A socket name of its own: the program counts copies with the same display as the same
    // session's, and ends them with its own at the session's end.
    socket_ = "kwin-" + fs::path(folder).filename().string();
    // A copy carries no file capability, which containers may not grant.
    fs::create_directories(folder + "/kde");
    // The frontend later reads the copied kde.portal through XDG_DESKTOP_PORTAL_DIR, which is set
    // to this folder. copy_file throws when a copy fails.
    fs::copy_file(kKWin, folder + "/kde/kwin_wayland");
    fs::copy_file(kKdePortal, folder + "/kde/kde.portal");

    const auto up = [&](const std::string& name, const std::string& log) {
        // Waits up to 30 s for the name, then throws with the part's log appended.
        if (!owned(name))
            throw std::runtime_error(name + " did not start:\n" + X11Session::readFile(log));
    };
    session_->spawn({folder + "/kde/kwin_wayland", "--virtual", "--no-lockscreen",
                     "--no-kactivities", "--socket", socket_, "--width", "1024", "--height", "768"},
                    env(), folder + "/kwin.log");
    // kwin counts as started once org.kde.kglobalaccel has an owner.
    up("org.kde.kglobalaccel", folder + "/kwin.log");
    // The KDE backend starts only after kwin answers, because it needs the Wayland socket in
    // env().
    session_->spawn({kPortalKde}, env({{"QT_LOGGING_RULES", "xdp-kde-*=true"}}),
                    folder + "/portal-kde.log");
    up("org.freedesktop.impl.portal.desktop.kde", folder + "/portal-kde.log");
    session_->spawn({kFrontend, "-v", "-r"}, env({{"XDG_DESKTOP_PORTAL_DIR", folder + "/kde"}}),
                    folder + "/frontend.log");
    up("org.freedesktop.portal.Desktop", folder + "/frontend.log");
}

// map::insert keeps existing keys, so a value given in extra wins. For example, extra
// {WAYLAND_DISPLAY: w} keeps w rather than socket_.
std::map<std::string, std::string> KdeSession::env(std::map<std::string, std::string> extra) const {
    extra.insert({{"DISPLAY", ""},
                  {"WAYLAND_DISPLAY", socket_},
                  {"QT_QPA_PLATFORM", "wayland"},
                  {"KDE_SESSION_VERSION", "5"}});
    return extra;
}

std::string KdeSession::bus(const std::vector<std::string>& call) {
    std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply"};
    argv.insert(argv.end(), call.begin(), call.end());
    return session_->run(argv);
}

bool KdeSession::owned(const std::string& name) {
    // Repeats the query until the printed reply contains "boolean true" or 30 s pass.
    return X11Session::waitUntil(
        [&] {
            return bus({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.NameHasOwner", "string:" + name})
                       .find("boolean true") != std::string::npos;
        },
        30s);
}

}  // namespace brisko::testing
