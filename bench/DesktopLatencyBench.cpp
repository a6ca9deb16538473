// Key press -> started program on the real desktops, headless, beside the X11 key path and the
// posix_spawn floor, in one run:   bench_desktop_latency [presses]
// Sway: wtype presses F5, which Brisko bound through Sway's IPC (Sway runs `BRZ --trigger F5`,
// which asks the running copy over the bus); beside it the same program on a binding of the
// user's own (F9), which is Sway's own cost, wtype's start included.
// GNOME: Mutter's RemoteDesktop presses F5, which Brisko bound as a custom keybinding (GNOME
// runs the light trigger client); in turns with F8, a binding of the user's own that runs
// `BRZ --trigger F5` (the program's own client, Qt and all), and F9, the user's own binding of
// the program itself, which is GNOME's own cost.
// KDE Plasma 5.27: a RemoteDesktop portal keyboard presses F5, which Brisko holds through the
// GlobalShortcuts portal (kglobalaccel -> the portal's Activated -> Brisko starts the program);
// beside it the desktop's own share, the same keyboard's F9 to the Activated of a shortcut of
// the user's own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GnomeSession.h"
#include "KdeSession.h"
#include "Stamps.h"
#include "SwaySession.h"
#include "X11KeyPath.h"
#include "X11Session.h"
#include "settings/IniSettingsStore.h"

extern char** environ;

using brisko::testing::GnomeSession;
using brisko::testing::KdeSession;
using brisko::testing::SwaySession;
using brisko::testing::X11Session;
using namespace std::chrono_literals;
using namespace brisko::bench;

namespace {

int OpenFifo(const std::string& path) {
    ::mkfifo(path.c_str(), 0666);
    ::chmod(path.c_str(), 0666);  // the desktop's user writes to it
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

// One press through wtype: its latency in ms appended, false when nothing started in 2 s.
bool PressOnce(SwaySession& sway, const char* key, int fifo, std::vector<double>& ms) {
    const long long start = NowNs();
    const pid_t presser = sway.spawn({"wtype", "-k", key});
    const long long stamp = ReadStamp(fifo, 2000);
    ::waitpid(presser, nullptr, 0);
    if (stamp < 0)
        return false;
    ms.push_back(static_cast<double>(stamp - start) / 1e6);
    return true;
}

void PrintSway(int runs, std::vector<double>& floorMs) {
    if (!SwaySession::Installed()) {
        std::printf("Sway: not installed, skipped\n");
        return;
    }
    SwaySession sway;
    const int fifo = OpenFifo(sway.dir() + "/stamps");
    sway.setEnv("BRISKO_BENCH_FIFO", sway.dir() + "/stamps");
    sway.write("sway.conf", std::string("bindsym F9 exec ") + BRISKO_LATENCY_TARGET + "\n");
    {
        brisko::IniSettingsStore store(sway.dir() + "/config");
        brisko::SettingsKey key = brisko::OpenSettingsKey(store);
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"FirstStart", "Yes"}, {"F5", "2"}, {"F5a", BRISKO_LATENCY_TARGET}, {"F5aa", "1"}})
            key.write(name, value);
        key.close();
    }
    sway.start();
    sway.spawnOwn({BRISKO_PROGRAM}, "brisko.out", {{"QT_QPA_PLATFORM", "wayland"}});
    std::vector<double> ignored;
    if (!X11Session::waitUntil([&] { return PressOnce(sway, "F5", fifo, ignored); }, 60s)) {
        std::printf("Sway: F5 was not bound\n");
        return;
    }
    std::vector<double> briskoMs, ownMs;
    int briskoMissed = 0, ownMissed = 0;
    // In turns, so that a change in the machine's load hits both alike.
    for (int i = 0; i < runs; ++i) {
        briskoMissed += PressOnce(sway, "F5", fifo, briskoMs) ? 0 : 1;
        std::this_thread::sleep_for(15ms);
        ownMissed += PressOnce(sway, "F9", fifo, ownMs) ? 0 : 1;
        std::this_thread::sleep_for(15ms);
    }
    const Figures brisko = Summarise(briskoMs, briskoMissed);
    const Figures own = Summarise(ownMs, ownMissed);
    Print("Sway, Brisko's binding: wtype -> program", brisko);
    Print("Sway, the user's own binding: wtype -> program", own);
    const Figures floor = Summarise(floorMs, 0);
    std::printf(
        "Sway: Brisko over the desktop's own cost, p50: %+.2f ms (goal: < %.2f ms, the "
        "floor + 10 ms)\n",
        brisko.p50 - own.p50, floor.p50 + 10.0);
    ::close(fifo);
}

bool PressOnce(GnomeSession& gnome, const char* keysym, int fifo, std::vector<double>& ms) {
    const long long start = NowNs();
    if (!gnome.press(keysym))
        return false;
    const long long stamp = ReadStamp(fifo, 2000);
    if (stamp < 0)
        return false;
    ms.push_back(static_cast<double>(stamp - start) / 1e6);
    return true;
}

void PrintGnome(int runs, std::vector<double>& floorMs) {
    if (const std::string missing = GnomeSession::Missing(); !missing.empty()) {
        std::printf("GNOME: %s not installed, skipped\n", missing.c_str());
        return;
    }
    // gnome-shell 43 often crashes as it is stopped.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    GnomeSession gnome;
    const std::string fifoPath = gnome.dir() + "/stamps";
    const int fifo = OpenFifo(fifoPath);
    const std::map<std::string, std::string> bench = {{"BRISKO_BENCH_FIFO", fifoPath}};
    const std::string gsettings = "/usr/bin/gsettings";
    const std::string program = BRISKO_PROGRAM;
    // gsettings reads the values as GVariant text: the command with its quotes is a string in
    // double quotes.
    for (const auto& [entry, key, command] : std::vector<std::array<std::string, 3>>{
             {"own", "F9", BRISKO_LATENCY_TARGET},
             {"brz", "F8", "\"'" + program + "' --trigger F5\""}}) {
        gnome.run({gsettings, "set", GnomeSession::EntrySchema(entry), "name", entry});
        gnome.run({gsettings, "set", GnomeSession::EntrySchema(entry), "command", command});
        gnome.run({gsettings, "set", GnomeSession::EntrySchema(entry), "binding", key});
    }
    gnome.run({gsettings, "set", GnomeSession::kSchema, "custom-keybindings",
               std::string("['") + GnomeSession::kEntries + "own/', '" + GnomeSession::kEntries +
                   "brz/']"});
    {
        brisko::IniSettingsStore store(gnome.env().at("XDG_CONFIG_HOME"));
        brisko::SettingsKey key = brisko::OpenSettingsKey(store);
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"FirstStart", "Yes"}, {"F5", "2"}, {"F5a", BRISKO_LATENCY_TARGET}, {"F5aa", "1"}})
            key.write(name, value);
        key.close();
    }
    try {
        gnome.start(BRISKO_MUTTER_KEYS, bench);
    } catch (const std::exception& e) {
        std::printf("GNOME: %s\n", e.what());
        return;
    }
    auto env = bench;
    env.insert({{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}});
    gnome.spawn({BRISKO_PROGRAM}, "brisko.log", env);
    constexpr const char* kF5 = "0xffc2";
    constexpr const char* kF9 = "0xffc6";
    constexpr const char* kF8 = "0xffc5";
    std::vector<double> ignored;
    for (const char* keysym : {kF5, kF9, kF8}) {
        if (!X11Session::waitUntil([&] { return PressOnce(gnome, keysym, fifo, ignored); }, 60s)) {
            std::printf("GNOME: %s started nothing\n", keysym);
            return;
        }
    }
    std::vector<double> clientMs, programMs, ownMs;
    int clientMissed = 0, programMissed = 0, ownMissed = 0;
    for (int i = 0; i < runs; ++i) {
        clientMissed += PressOnce(gnome, kF5, fifo, clientMs) ? 0 : 1;
        std::this_thread::sleep_for(15ms);
        programMissed += PressOnce(gnome, kF8, fifo, programMs) ? 0 : 1;
        std::this_thread::sleep_for(15ms);
        ownMissed += PressOnce(gnome, kF9, fifo, ownMs) ? 0 : 1;
        std::this_thread::sleep_for(15ms);
    }
    const Figures client = Summarise(clientMs, clientMissed);
    const Figures viaProgram = Summarise(programMs, programMissed);
    const Figures own = Summarise(ownMs, ownMissed);
    Print("GNOME, Brisko's binding (light client): key -> program", client);
    Print("GNOME, the same through BRZ --trigger: key -> program", viaProgram);
    Print("GNOME, the user's own binding: key -> program", own);
    const Figures floor = Summarise(floorMs, 0);
    std::printf(
        "GNOME: over the desktop's own cost, p50: light client %+.2f ms, BRZ --trigger %+.2f ms "
        "(goal: < %.2f ms, the floor + 10 ms)\n",
        client.p50 - own.p50, viaProgram.p50 - own.p50, floor.p50 + 10.0);
    ::close(fifo);
}

// One line from the FIFO, read byte by byte so that nothing of the next is taken; empty after
// the timeout.
std::string ReadLine(int fifo, int timeoutMs) {
    std::string line;
    pollfd p{fifo, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, timeoutMs) > 0 && ::read(fifo, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

void WriteSlots(const std::string& configFolder) {
    brisko::IniSettingsStore store(configFolder);
    brisko::SettingsKey key = brisko::OpenSettingsKey(store);
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"FirstStart", "Yes"}, {"F5", "2"}, {"F5a", BRISKO_LATENCY_TARGET}, {"F5aa", "1"}})
        key.write(name, value);
    key.close();
}

void PrintKde(int runs, std::vector<double>& floorMs) {
    if (const std::string missing = KdeSession::Missing(); !missing.empty()) {
        std::printf("KDE: %s is not installed, skipped\n", missing.c_str());
        return;
    }
    constexpr int kF5 = 63, kF9 = 67;  // evdev
    KdeSession kde;
    const std::string dir = kde.dir();
    const int stamps = OpenFifo(dir + "/stamps");
    const int commands = OpenFifo(dir + "/commands");
    const int answers = OpenFifo(dir + "/answers");
    WriteSlots(dir + "/config");
    kde.session().spawn({BRISKO_PROGRAM, "-autostart"},
                        kde.env({{"BRISKO_BENCH_FIFO", dir + "/stamps"}}), dir + "/brisko.log");
    kde.session().spawn({"/usr/bin/python3", BRISKO_KDE_KEYS, "serve", "F9", std::to_string(kF9),
                         dir + "/commands", dir + "/answers"},
                        kde.env(), dir + "/keys.log");
    if (ReadLine(answers, 30000) != "ready") {
        std::printf("KDE: no portal keyboard\n%s", X11Session::readFile(dir + "/keys.log").c_str());
        return;
    }
    // The press moment is when the key is handed to the portal.
    const auto press = [&](int code) {
        const std::string line = std::to_string(code) + "\n";
        if (::write(commands, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return std::string();
        return ReadLine(answers, 5000);
    };
    const auto pressF5 = [&](std::vector<double>& ms) {
        const long long pressed = std::atoll(press(kF5).c_str());
        const long long stamp = ReadStamp(stamps, 2000);
        if (pressed <= 0 || stamp < 0)
            return false;
        ms.push_back(static_cast<double>(stamp - pressed) / 1e6);
        return true;
    };
    std::vector<double> ignored;
    if (!X11Session::waitUntil([&] { return pressF5(ignored); }, 60s)) {
        std::printf("KDE: F5 was not bound\n");
        return;
    }
    std::vector<double> briskoMs, ownMs;
    int briskoMissed = 0, ownMissed = 0;
    for (int i = 0; i < runs; ++i) {
        briskoMissed += pressF5(briskoMs) ? 0 : 1;
        std::this_thread::sleep_for(15ms);
        long long pressed = -1, activated = -1;
        if (std::sscanf(press(kF9).c_str(), "%lld %lld", &pressed, &activated) == 2 &&
            activated > 0)
            ownMs.push_back(static_cast<double>(activated - pressed) / 1e6);
        else
            ++ownMissed;
        std::this_thread::sleep_for(15ms);
    }
    const Figures brisko = Summarise(briskoMs, briskoMissed);
    const Figures own = Summarise(ownMs, ownMissed);
    Print("KDE, Brisko's shortcut: portal key -> program", brisko);
    Print("KDE, the user's own shortcut: portal key -> Activated", own);
    std::printf(
        "KDE: Brisko over the desktop's own cost, p50: %+.2f ms (goal: < %.2f ms, the floor + "
        "10 ms)\n",
        brisko.p50 - own.p50, Summarise(floorMs, 0).p50 + 10.0);
    for (const int fifo : {stamps, commands, answers})
        ::close(fifo);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    X11Session session;
    const std::string fifoPath = session.dir() + "/stamps";
    const int fifo = OpenFifo(fifoPath);
    ::setenv("BRISKO_BENCH_FIFO", fifoPath.c_str(), 1);
    Presser presser(session.display());
    if (fifo < 0 || !presser.ok()) {
        std::fprintf(stderr, "bench_desktop_latency: set-up failed\n");
        return 1;
    }
    session.spawn({BRISKO_X11_DRIVER, "F5=2", std::string("F5.path=") + BRISKO_LATENCY_TARGET},
                  {{"BRISKO_BACKEND", "x11"}, {"BRISKO_BENCH_FIFO", fifoPath}});
    if (!WaitUntilBound(presser, fifo)) {
        std::fprintf(stderr, "bench_desktop_latency: the X11 driver did not take F5\n");
        return 1;
    }
    std::vector<double> x11Ms, floorMs;
    int x11Missed = 0;
    for (int i = 0; i < runs; ++i) {
        if (!MeasureOnce(presser, fifo, x11Ms))
            ++x11Missed;
        std::this_thread::sleep_for(15ms);
        char* args[] = {const_cast<char*>(BRISKO_LATENCY_TARGET), nullptr};
        pid_t child = 0;
        const long long start = NowNs();
        if (posix_spawn(&child, BRISKO_LATENCY_TARGET, nullptr, nullptr, args, environ) == 0) {
            const long long stamp = ReadStamp(fifo, 2000);
            ::waitpid(child, nullptr, 0);
            if (stamp >= 0)
                floorMs.push_back(static_cast<double>(stamp - start) / 1e6);
        }
    }
    std::printf("Key press -> started program (%s), %d presses each\n", BRISKO_LATENCY_TARGET,
                runs);
    Print("floor: posix_spawn directly", Summarise(floorMs, 0));
    Print("Brisko, X11: key press -> program", Summarise(x11Ms, x11Missed));
    PrintSway(runs, floorMs);
    PrintGnome(runs, floorMs);
    PrintKde(runs, floorMs);
    return 0;
}
