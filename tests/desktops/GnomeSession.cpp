/*
 * Sets up a private headless GNOME session in a fresh temporary folder and starts and stops its
 * processes. The constructor builds the folder, the environment and two private dbus-daemons.
 * start() then launches gnome-shell, gsd-media-keys and the key presser, waiting for each to
 * appear before the next. Every process goes through spawn(), which records its pid in started_;
 * the destructor stops those pids in reverse order. run(), nameOwned() and dump() spawn
 * short-lived helpers and reap them at once, while marker() and marks() share the folder's "marks"
 * file.
 */
#include "GnomeSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "X11Session.h"

namespace brisko::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kShell = "/usr/bin/gnome-shell";
constexpr const char* kMediaKeys = "/usr/libexec/gsd-media-keys";
constexpr const char* kDconfService = "/usr/share/dbus-1/services/ca.desrt.dconf.service";

// waitpid with WNOHANG returns 0 while the child still runs, and the pid once reaped or -1 on
// error; both of the latter count as ended.
bool Ended(pid_t pid) {
    return ::waitpid(pid, nullptr, WNOHANG) != 0;
}

}  // namespace

GnomeSession::GnomeSession() {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
    // literal.
    char pattern[] = "/tmp/brisko-gnome-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    // The runtime folder is also narrowed to mode 0700 below, since it holds the Wayland socket.
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "services", "bin"})
        fs::create_directories(dir_ + "/" + sub);
    ::chmod((dir_ + "/runtime").c_str(), 0700);
    // Children get only this map (plus per-call overrides) as their whole environment, so nothing
    // of the test's own environment reaches them.
    env_ = {{"HOME", dir_ + "/home"},
            {"XDG_CONFIG_HOME", dir_ + "/config"},
            {"XDG_DATA_HOME", dir_ + "/data"},
            {"XDG_CACHE_HOME", dir_ + "/cache"},
            {"XDG_RUNTIME_DIR", dir_ + "/runtime"},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            {"XDG_SESSION_TYPE", "wayland"},
            {"PATH", "/usr/bin:/bin"},
            {"LANG", "C.UTF-8"}};
    // Only dconf is activated on the session bus; the "system" bus offers nothing at all,
    // which is enough for gnome-shell to start.
    fs::copy_file(kDconfService, dir_ + "/services/ca.desrt.dconf.service");
    env_["DBUS_SESSION_BUS_ADDRESS"] = startBus("session", dir_ + "/services");
    // The system bus gets no service folder, so nothing can be activated on it.
    env_["DBUS_SYSTEM_BUS_ADDRESS"] = startBus("system", "");
}

GnomeSession::~GnomeSession() {
    if (keys_ >= 0)
        ::close(keys_);
    // Reverse order stops the last started first: the key presser and gsd-media-keys before
    // gnome-shell, and the buses last.
    for (auto it = started_.rbegin(); it != started_.rend(); ++it)
        stop(*it);
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(dir_, ignored);
}

std::string GnomeSession::Missing() {
    for (const char* needed : {kShell, kMediaKeys, kDconfService, "/usr/bin/dconf"}) {
        if (!fs::exists(needed))
            return needed;
    }
    return {};
}

std::string GnomeSession::EntrySchema(const std::string& name) {
    // For example, "custom0" gives the schema, a colon, then kEntries followed by "custom0/",
    // which is the schema:path form that gsettings takes for relocatable schemas.
    return std::string(kSchema) + ".custom-keybinding:" + kEntries + name + "/";
}

void GnomeSession::start(const std::string& keyPresser,
                         const std::map<std::string, std::string>& extra) {
    spawn({kShell, "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1280x800"},
          "shell.log");
    const std::string socket = dir_ + "/runtime/wayland-0";
    // Each poll runs dbus-send through nameOwned, so readiness needs both the Wayland socket and
    // Mutter's RemoteDesktop name on the session bus.
    if (!X11Session::waitUntil(
            [&] { return fs::exists(socket) && nameOwned("org.gnome.Mutter.RemoteDesktop"); }, 60s))
        throw std::runtime_error("gnome-shell did not start: " + log("shell.log"));
    // The caller's map is copied and left untouched; WAYLAND_DISPLAY overrides any value given in
    // extra.
    auto mediaKeysEnv = extra;
    mediaKeysEnv["WAYLAND_DISPLAY"] = "wayland-0";
    spawn({kMediaKeys}, "media-keys.log", mediaKeysEnv);
    if (!X11Session::waitUntil([&] { return nameOwned("org.gnome.SettingsDaemon.MediaKeys"); },
                               60s))
        throw std::runtime_error("gsd-media-keys did not start: " + log("media-keys.log"));
    // keys_ becomes the write end of the presser's stdin; the presser counts as ready only once
    // its log begins with "ready".
    spawn({"/usr/bin/python3", keyPresser}, "keys.log", {}, &keys_);
    if (!X11Session::waitUntil([&] { return log("keys.log").find("ready") == 0; }))
        throw std::runtime_error("the key presser did not start: " + log("keys.log"));
}

bool GnomeSession::press(const std::string& keysym) {
    // One keysym per line; a short write or failed write returns false.
    const std::string line = keysym + "\n";
    return ::write(keys_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

std::string GnomeSession::log(const std::string& name) const {
    return X11Session::readFile(dir_ + "/" + name);
}

pid_t GnomeSession::spawn(const std::vector<std::string>& argv, const std::string& log,
                          const std::map<std::string, std::string>& overrides, int* input) {
    // An override replaces the session's value of the same name.
    auto env = env_;
    for (const auto& [name, value] : overrides)
        env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    // The char pointers point into envText and argvCopy, which must stay alive until posix_spawn
    // has returned.
    std::vector<char*> envp, args;
    for (auto& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& arg : argvCopy)
        args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = dir_ + "/" + log;
    // stdout is opened for appending, so repeated spawns with one log name add to the same file;
    // stderr is then duplicated onto it.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int pipeFds[2] = {-1, -1};
    if (input) {
        // O_CLOEXEC keeps both pipe ends out of other children; dup2 onto fd 0 clears the flag for
        // this child's stdin only.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that what it starts is stopped with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so argv[0] must be a full path.
    const int error = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (input) {
        ::close(pipeFds[0]);
        *input = pipeFds[1];
    }
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    // Only successful starts are recorded for the destructor.
    started_.push_back(pid);
    return pid;
}

void GnomeSession::stop(pid_t pid) {
    // The group is signalled first; when that fails, only the single process is.
    if (::kill(-pid, SIGTERM) != 0)
        ::kill(pid, SIGTERM);
    // After 10 s the group is killed, and a blocking waitpid reaps the child.
    if (!X11Session::waitUntil([&] { return Ended(pid); }, 10s)) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

std::string GnomeSession::run(const std::vector<std::string>& argv) {
    const std::string out = "run.out";
    // The old output is removed first because spawn appends to it.
    std::remove((dir_ + "/" + out).c_str());
    const pid_t pid = spawn(argv, out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child is already reaped, so it is taken out of started_ to keep the destructor from
    // signalling its pid.
    started_.erase(std::find(started_.begin(), started_.end(), pid));
    return X11Session::readFile(dir_ + "/" + out);
}

bool GnomeSession::nameOwned(const std::string& name) {
    return run({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name})
               .find("boolean true") != std::string::npos;
}

std::string GnomeSession::marker(const std::string& name) {
    const std::string path = dir_ + "/bin/" + name;
    // For example, the script from marker("user") run with "F12" appends the line "user F12" to
    // marks.
    std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << dir_ << "/marks'\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

std::size_t GnomeSession::marks(const std::string& name) {
    std::ifstream in(dir_ + "/marks");
    std::size_t count = 0;
    // Only lines that start with the name followed by a space count, so "six F6" counts for "six"
    // but "sixty F6" does not.
    for (std::string line; std::getline(in, line);)
        count += line.rfind(name + " ", 0) == 0;
    return count;
}

std::string GnomeSession::dump() {
    return run({"/usr/bin/dconf", "dump", "/org/gnome/settings-daemon/plugins/media-keys/"});
}

std::string GnomeSession::startBus(const std::string& name, const std::string& services) {
    const std::string config = dir_ + "/" + name + ".conf";
    // The daemon listens on a socket in the session folder; a servicedir element is written only
    // when a folder is given.
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_
                          << "</listen>"
                          << (services.empty() ? "" : "<servicedir>" + services + "</servicedir>")
                          << "<policy context=\"default\"><allow send_destination=\"*\" "
                             "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                             "own=\"*\"/></policy></busconfig>";
    const std::string addressFile = name + ".address";
    // --print-address=1 writes the address to stdout, which spawn sends into the address file.
    spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"},
          addressFile);
    std::string address;
    // The file is polled until a whole line has arrived, and only that first line is returned.
    if (!X11Session::waitUntil([&] {
            address = X11Session::readFile(dir_ + "/" + addressFile);
            return address.find('\n') != std::string::npos;
        }))
        throw std::runtime_error("the " + name + " bus did not start");
    return address.substr(0, address.find('\n'));
}

}  // namespace brisko::testing
