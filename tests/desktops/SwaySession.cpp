/*
 * Runs a private Sway for tests. The constructor makes a temporary folder with its own HOME, XDG
 * folders, bus configuration and base environment. start() then launches dbus-daemon and Sway and
 * reads their socket names from the runtime folder. Every program goes through launch(): spawn()
 * runs as the unprivileged user when the process is root, and spawnOwn() runs as the test's user
 * with the full socket path. The helpers run, press, focus, shows and pressUntilLogged are built
 * on run() with swaymsg or wtype, so they need start() first. The destructor stops what start()
 * launched and deletes the folder.
 */
#include "SwaySession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "X11Session.h"

namespace brisko::testing {

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// This user id is used by both handOver() and setpriv, and only when the process runs as root.
constexpr uid_t kUser = 65534;  // nobody

// Whether a node of Sway's tree has this title (and the focus, where asked).
bool Find(const QJsonObject& node, const QString& title, bool focused) {
    // The title must match exactly. Requiring the focus flag too lets focused() and shows() share
    // one search.
    if (node.value("name").toString() == title && (!focused || node.value("focused").toBool()))
        return true;
    // Searches tiled and floating children depth-first and stops at the first match.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const auto& child : node.value(children).toArray()) {
            if (Find(child.toObject(), title, focused))
                return true;
        }
    }
    return false;
}
}  // namespace

// Only these fixed /usr/bin paths are checked, so a program installed elsewhere on PATH counts as
// absent.
bool SwaySession::Installed() {
    for (const char* program : {"sway", "swaymsg", "wtype"}) {
        if (::access((std::string("/usr/bin/") + program).c_str(), X_OK) != 0)
            return false;
    }
    return true;
}

// Counts newline characters, so "a\nb\n" gives 2 and "a\nb" gives 1.
std::size_t SwaySession::Lines(const std::string& path) {
    const std::string text = X11Session::readFile(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

SwaySession::SwaySession() {
    // mkdtemp replaces XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/brisko-sway-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    // The whole tree stays readable by others, but the runtime folder is closed to them, as
    // XDG_RUNTIME_DIR is expected to be.
    for (const char* sub : {"home", "config", "data", "cache", "run", "bin"})
        fs::create_directories(dir_ + "/" + sub);
    ::chmod(dir_.c_str(), 0755);
    ::chmod((dir_ + "/run").c_str(), 0700);
    // The bus activates nothing: no service folders at all.
    write("bus.conf",
          "<busconfig><type>session</type><listen>unix:path=" + dir_ +
              "/run/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n");
    // This is the base environment of every launched program. launch() copies it and lets extra
    // override it, and start() adds SWAYSOCK and WAYLAND_DISPLAY.
    env_ = {{"HOME", dir_ + "/home"},
            {"XDG_CONFIG_HOME", dir_ + "/config"},
            {"XDG_DATA_HOME", dir_ + "/data"},
            {"XDG_CACHE_HOME", dir_ + "/cache"},
            {"XDG_RUNTIME_DIR", dir_ + "/run"},
            {"XDG_CURRENT_DESKTOP", "sway"},
            {"XDG_SESSION_TYPE", "wayland"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_ + "/run/bus"},
            {"PATH", "/usr/local/bin:/usr/bin:/bin"},
            {"LANG", "C.UTF-8"},
            {"WLR_BACKENDS", "headless"},
            {"WLR_LIBINPUT_NO_DEVICES", "1"},
            {"WLR_RENDERER", "pixman"}};
}

// Stops processes in reverse order, so Sway ends before the bus it was started after. The
// error_code overload keeps the destructor from throwing.
SwaySession::~SwaySession() {
    for (auto it = started_.rbegin(); it != started_.rend(); ++it)
        stop(*it);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// The temporary stream truncates the file and closes it before chmod. A name such as "bin/x" needs
// its folder to exist already.
void SwaySession::write(const std::string& name, const std::string& text, bool executable) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

std::string SwaySession::recorder(const std::string& name) {
    // For example, recorder("f5") writes dir/bin/f5, which appends its arguments to
    // dir/bin/f5.log.
    write("bin/" + name, "#!/bin/sh\necho \"$*\" >> '" + log(name) + "'\n", true);
    return dir_ + "/bin/" + name;
}

void SwaySession::start() {
    // Files written before this call, sway.conf included, change owner here. Files written later
    // stay with the test's user.
    handOver();
    // Only the programs under test use the bus: it runs as the test's own user, as they do.
    started_.push_back(
        spawnOwn({"dbus-daemon", "--nofork", "--config-file=" + dir_ + "/bus.conf"}, "bus.log"));
    // The bus counts as started when its socket file appears.
    if (!X11Session::waitUntil([&] { return fs::exists(dir_ + "/run/bus"); }))
        throw std::runtime_error("the session bus did not start");
    // Sway's -d debug output goes to sway.log, which swayLog() filters.
    started_.push_back(spawn({"sway", "-d", "-c", dir_ + "/sway.conf"}, "sway.log"));
    // Each poll rescans the runtime folder. SWAYSOCK gets the full IPC path, while WAYLAND_DISPLAY
    // gets only a name such as wayland-1, without its .lock file.
    const bool up = X11Session::waitUntil([&] {
        for (const auto& entry : fs::directory_iterator(dir_ + "/run")) {
            const std::string name = entry.path().filename();
            if (name.rfind("sway-ipc.", 0) == 0)
                env_["SWAYSOCK"] = entry.path();
            else if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                env_["WAYLAND_DISPLAY"] = name;
        }
        // status starts at 1, so a poll before both sockets are known counts as not up. Only a
        // zero exit from get_version ends the wait.
        int status = 1;
        if (env_.count("SWAYSOCK") && env_.count("WAYLAND_DISPLAY"))
            run({"swaymsg", "-t", "get_version"}, &status);
        return status == 0;
    });
    if (!up)
        throw std::runtime_error("sway did not start: " + X11Session::readFile(dir_ + "/sway.log"));
}

// Does nothing unless running as root. lchown changes links themselves, and the recursive iterator
// skips dir_, hence the separate chown.
void SwaySession::handOver() {
    if (::getuid() != 0)
        return;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        ::lchown(entry.path().c_str(), kUser, kUser);
    ::chown(dir_.c_str(), kUser, kUser);
}

// Keeps only lines containing one of these case-sensitive substrings.
std::string SwaySession::swayLog() const {
    std::istringstream in(X11Session::readFile(dir_ + "/sway.log"));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.find("bind") != std::string::npos ||
            line.find("Handling command") != std::string::npos ||
            line.find("focus") != std::string::npos || line.find("client") != std::string::npos)
            out += line + "\n";
    }
    return out;
}

pid_t SwaySession::spawn(std::vector<std::string> argv, const std::string& output,
                         const std::map<std::string, std::string>& extra) {
    return launch(std::move(argv), output, extra, true);
}

pid_t SwaySession::spawnOwn(std::vector<std::string> argv, const std::string& output,
                            const std::map<std::string, std::string>& extra) {
    // The socket by its full path: another test's compositor has the same socket name in its
    // own runtime folder, and Brisko ends the copies of its own session, known by that name.
    std::map<std::string, std::string> env = extra;
    // Applies only after start() has found a display and when the caller gives none. For example,
    // it becomes dir/run/wayland-1.
    if (env_.count("WAYLAND_DISPLAY") && !env.count("WAYLAND_DISPLAY"))
        env["WAYLAND_DISPLAY"] = env_.at("XDG_RUNTIME_DIR") + "/" + env_.at("WAYLAND_DISPLAY");
    return launch(std::move(argv), output, env, false);
}

pid_t SwaySession::launch(std::vector<std::string> argv, const std::string& output,
                          const std::map<std::string, std::string>& extra, bool asUser) {
    // As root, {"sway","-d"} becomes
    // {"setpriv","--reuid=65534","--regid=65534","--clear-groups","--","sway","-d"}.
    if (asUser && ::getuid() == 0) {
        const std::string id = std::to_string(kUser);
        argv.insert(argv.begin(),
                    {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    }
    // Values from extra replace base values of the same name.
    std::map<std::string, std::string> env = env_;
    for (const auto& [name, value] : extra)
        env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    // The char pointers point into argv and envText, which live until posix_spawnp returns.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty name, output is discarded. Otherwise stdout is opened for appending and stderr
    // is joined to it, so repeated calls share one file.
    const std::string out = output.empty() ? "/dev/null" : dir_ + "/" + output;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawnp returns its error rather than setting errno. A failure becomes an exception
    // naming the program.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv.front());
    return pid;
}

std::string SwaySession::run(const std::vector<std::string>& argv, int* status) {
    // The counter gives each call its own file, so outputs never mix. The file is deleted after it
    // is read.
    const std::string output = "run-" + std::to_string(++runs_) + ".out";
    const pid_t pid = spawn(argv, output);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (status)
        *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    const std::string text = X11Session::readFile(dir_ + "/" + output);
    std::remove((dir_ + "/" + output).c_str());
    return text;
}

void SwaySession::press(const std::string& key) {
    run({"wtype", "-k", key});
}

// swaymsg -r prints the raw JSON tree, which is parsed and searched from its root.
bool SwaySession::focused(const std::string& title) {
    const auto tree = QJsonDocument::fromJson(
        QByteArray::fromStdString(run({"swaymsg", "-r", "-t", "get_tree"})));
    return Find(tree.object(), QString::fromStdString(title), true);
}

bool SwaySession::shows(const std::string& title) {
    const auto tree = QJsonDocument::fromJson(
        QByteArray::fromStdString(run({"swaymsg", "-r", "-t", "get_tree"})));
    return Find(tree.object(), QString::fromStdString(title), false);
}

// Repeats the focus command on each poll. The ^ and $ anchors keep "Typed" from matching "Typed
// 2".
bool SwaySession::focus(const std::string& title) {
    return X11Session::waitUntil([&] {
        run({"swaymsg", "[title=\"^" + title + "$\"] focus"});
        return focused(title);
    });
}

// The line count is taken once, before pressing. Each round presses, then waits up to 2 s for a
// new line; the whole attempt ends after 60 s. For example, a log with 3 lines succeeds when a 4th
// arrives.
bool SwaySession::pressUntilLogged(const std::string& key, const std::string& log) {
    const std::size_t before = Lines(log);
    return X11Session::waitUntil(
        [&] {
            press(key);
            return X11Session::waitUntil([&] { return Lines(log) > before; }, 2s);
        },
        60s);
}

// Polls 500 times, 10 ms apart, which gives about 5 s of grace before SIGKILL and a blocking
// waitpid.
void SwaySession::stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace brisko::testing
