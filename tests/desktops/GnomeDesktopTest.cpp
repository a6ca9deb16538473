// The program on a real GNOME Shell (43, as Debian 12 ships it), started headless inside the
// test: its keys become GNOME's own custom keybindings, which gnome-settings-daemon grabs and
// which start "BRZ --trigger Fn"; real keys come in through Mutter's RemoteDesktop.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "X11Session.h"
#include "settings/IniSettingsStore.h"

extern char** environ;

namespace brisko::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kShell = "/usr/bin/gnome-shell";
constexpr const char* kMediaKeys = "/usr/libexec/gsd-media-keys";
constexpr const char* kDconfService = "/usr/share/dbus-1/services/ca.desrt.dconf.service";
constexpr const char* kSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* kEntries =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

std::string EntrySchema(const std::string& name) {
    return std::string(kSchema) + ".custom-keybinding:" + kEntries + name + "/";
}

// gnome-shell, gnome-settings-daemon's key handling and dconf on private buses, with private
// XDG folders; everything started here is stopped at the end.
class GnomeSession {
public:
    GnomeSession() {
        char pattern[] = "/tmp/brisko-gnome-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        for (const char* sub : {"home", "config", "data", "cache", "runtime", "services", "bin"})
            fs::create_directories(dir_ + "/" + sub);
        ::chmod((dir_ + "/runtime").c_str(), 0700);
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
        env_["DBUS_SYSTEM_BUS_ADDRESS"] = startBus("system", "");
    }

    ~GnomeSession() {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            stop(*it);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    const std::string& dir() const { return dir_; }
    const std::map<std::string, std::string>& env() const { return env_; }

    // Starts a program with the session's environment and overrides; its output goes to a
    // file of the session. With input, its standard input is the returned pipe's end.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& log,
                const std::map<std::string, std::string>& overrides = {}, int* input = nullptr) {
        auto env = env_;
        for (const auto& [name, value] : overrides)
            env[name] = value;
        std::vector<std::string> envText;
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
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
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int pipeFds[2] = {-1, -1};
        if (input) {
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
        const int error =
            ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (input) {
            ::close(pipeFds[0]);
            *input = pipeFds[1];
        }
        if (error != 0)
            throw std::runtime_error("cannot start " + argv[0]);
        started_.push_back(pid);
        return pid;
    }

    void stop(pid_t pid) {
        if (::kill(-pid, SIGTERM) != 0)
            ::kill(pid, SIGTERM);
        if (!X11Session::waitUntil([&] { return ended(pid); }, 10s)) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool ended(pid_t pid, int* status = nullptr) {
        int s = 0;
        const pid_t r = ::waitpid(pid, &s, WNOHANG);
        if (r == pid && status)
            *status = s;
        return r == pid || r < 0;
    }

    // Runs a program to its end; its standard output.
    std::string run(const std::vector<std::string>& argv) {
        const std::string out = "run.out";
        std::remove((dir_ + "/" + out).c_str());
        const pid_t pid = spawn(argv, out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        started_.erase(std::find(started_.begin(), started_.end(), pid));
        return X11Session::readFile(dir_ + "/" + out);
    }

    bool nameOwned(const std::string& name) {
        return run({"/usr/bin/dbus-send", "--session", "--print-reply",
                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.NameHasOwner", "string:" + name})
                   .find("boolean true") != std::string::npos;
    }

    // A program that appends its name and arguments to the file "marks".
    std::string marker(const std::string& name) {
        const std::string path = dir_ + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << dir_ << "/marks'\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }

    std::size_t marks(const std::string& name) {
        std::ifstream in(dir_ + "/marks");
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.rfind(name + " ", 0) == 0;
        return count;
    }

    std::string dump() {
        return run({"/usr/bin/dconf", "dump", "/org/gnome/settings-daemon/plugins/media-keys/"});
    }

private:
    std::string startBus(const std::string& name, const std::string& services) {
        const std::string config = dir_ + "/" + name + ".conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_
                              << "</listen>"
                              << (services.empty() ? ""
                                                   : "<servicedir>" + services + "</servicedir>")
                              << "<policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                                 "own=\"*\"/></policy></busconfig>";
        const std::string addressFile = name + ".address";
        spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"},
              addressFile);
        std::string address;
        if (!X11Session::waitUntil([&] {
                address = X11Session::readFile(dir_ + "/" + addressFile);
                return address.find('\n') != std::string::npos;
            }))
            throw std::runtime_error("the " + name + " bus did not start");
        return address.substr(0, address.find('\n'));
    }

    std::string dir_;
    std::map<std::string, std::string> env_;
    std::vector<pid_t> started_;
};

// Presses a key until the program it starts leaves one more mark: the first presses may come
// before the desktop has grabbed the key. Then one more press leaves exactly one more.
::testing::AssertionResult PressStarts(GnomeSession& gnome, int keys, const char* keysym,
                                       const std::string& program) {
    const std::size_t before = gnome.marks(program);
    const bool started = X11Session::waitUntil(
        [&] {
            const std::string line = std::string(keysym) + "\n";
            if (::write(keys, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                return false;
            return X11Session::waitUntil([&] { return gnome.marks(program) > before; }, 2s);
        },
        40s);
    if (!started)
        return ::testing::AssertionFailure() << keysym << " never started " << program;
    const std::size_t after = gnome.marks(program);
    const std::string line = std::string(keysym) + "\n";
    if (::write(keys, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return ::testing::AssertionFailure() << "the key helper has gone";
    if (!X11Session::waitUntil([&] { return gnome.marks(program) == after + 1; }, 20s))
        return ::testing::AssertionFailure() << keysym << " started " << program << " "
                                             << gnome.marks(program) - after << " times";
    return ::testing::AssertionSuccess();
}

TEST(GnomeDesktop, KeysAreGnomesOwnBindingsBesideTheUsersAndGoneWhenTheProgramEnds) {
    for (const char* needed : {kShell, kMediaKeys, kDconfService, "/usr/bin/dconf"}) {
        if (!fs::exists(needed))
            GTEST_SKIP() << needed << " is not installed (scripts/install-deps installs GNOME)";
    }
    // gnome-shell 43 often crashes as it is stopped.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    GnomeSession gnome;

    // The user's own F12 binding, and an entry that a crashed run of Brisko left behind.
    const std::string userProgram = gnome.marker("user");
    const std::string gsettings = "/usr/bin/gsettings";
    gnome.run({gsettings, "set", EntrySchema("custom0"), "name", "Mine"});
    gnome.run({gsettings, "set", EntrySchema("custom0"), "command", userProgram + " F12"});
    gnome.run({gsettings, "set", EntrySchema("custom0"), "binding", "F12"});
    gnome.run({gsettings, "set", EntrySchema("brisko-f9"), "command", "/gone/BRZ --trigger F9"});
    gnome.run({gsettings, "set", EntrySchema("brisko-f9"), "binding", "F9"});
    gnome.run({gsettings, "set", kSchema, "custom-keybindings",
               std::string("['") + kEntries + "custom0/', '" + kEntries + "brisko-f9/']"});
    ASSERT_NE(gnome.dump().find("brisko-f9"), std::string::npos) << gnome.dump();

    gnome.spawn({kShell, "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1280x800"},
                "shell.log");
    const std::string socket = gnome.dir() + "/runtime/wayland-0";
    ASSERT_TRUE(X11Session::waitUntil(
        [&] { return fs::exists(socket) && gnome.nameOwned("org.gnome.Mutter.RemoteDesktop"); },
        60s))
        << X11Session::readFile(gnome.dir() + "/shell.log");
    gnome.spawn({kMediaKeys}, "media-keys.log", {{"WAYLAND_DISPLAY", "wayland-0"}});
    ASSERT_TRUE(X11Session::waitUntil(
        [&] { return gnome.nameOwned("org.gnome.SettingsDaemon.MediaKeys"); }, 60s))
        << X11Session::readFile(gnome.dir() + "/media-keys.log");
    int keys = -1;
    gnome.spawn({"/usr/bin/python3", BRISKO_MUTTER_KEYS}, "keys.log", {}, &keys);
    ASSERT_TRUE(X11Session::waitUntil([&] {
        return X11Session::readFile(gnome.dir() + "/keys.log").find("ready") == 0;
    })) << X11Session::readFile(gnome.dir() + "/keys.log");
    EXPECT_TRUE(PressStarts(gnome, keys, "0xffc9", "user"));  // F12, before Brisko

    {
        IniSettingsStore store(gnome.env().at("XDG_CONFIG_HOME"));
        SettingsKey key = OpenSettingsKey(store);
        for (const auto& [name, value] :
             std::map<std::string, std::string>{{"FirstStart", "Yes"},
                                                {"F5", "2"},
                                                {"F5a", gnome.marker("five")},
                                                {"F5aa", "1"},
                                                {"F6", "2"},
                                                {"F6a", gnome.marker("six")},
                                                {"F6aa", "1"}})
            key.write(name, value);
        key.close();
    }
    const pid_t brisko =
        gnome.spawn({BRISKO_PROGRAM}, "brisko.log",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}});
    // The program's two entries are added behind the user's; the one left behind is gone.
    const std::string program = fs::canonical(BRISKO_PROGRAM).string();
    ASSERT_TRUE(X11Session::waitUntil([&] {
        const std::string dump = gnome.dump();
        return dump.find("custom-keybindings=['" + std::string(kEntries) + "custom0/', '" +
                         kEntries + "brisko-f5/', '" + kEntries + "brisko-f6/']") !=
                   std::string::npos &&
               dump.find("brisko-f9") == std::string::npos;
    })) << gnome.dump()
        << X11Session::readFile(gnome.dir() + "/brisko.log");
    const std::string dump = gnome.dump();
    EXPECT_NE(dump.find("[custom-keybindings/brisko-f5]\nbinding='F5'\ncommand=\"'" + program +
                        "' --trigger F5\"\nname='Benutzerdefiniertes Programm'"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("[custom-keybindings/custom0]\nbinding='F12'"), std::string::npos) << dump;

    EXPECT_TRUE(PressStarts(gnome, keys, "0xffc2", "five"))
        << X11Session::readFile(gnome.dir() + "/media-keys.log");
    EXPECT_TRUE(PressStarts(gnome, keys, "0xffc3", "six"));
    EXPECT_TRUE(PressStarts(gnome, keys, "0xffc9", "user"));  // beside Brisko

    // SIGTERM, as at the end of the session: nothing of Brisko's stays.
    gnome.stop(brisko);
    EXPECT_TRUE(X11Session::waitUntil([&] {
        const std::string after = gnome.dump();
        return after.find("custom-keybindings/brisko") == std::string::npos &&
               after.find("custom-keybindings=['" + std::string(kEntries) + "custom0/']") !=
                   std::string::npos;
    })) << gnome.dump();
    EXPECT_TRUE(PressStarts(gnome, keys, "0xffc9", "user"));  // after Brisko
    ::close(keys);
}

}  // namespace
}  // namespace brisko::testing
