// Figures of the whole program BRZ on private X servers:
//  - wake-ups per second and idle CPU over N seconds with all eleven keys bound, main window
//    shown (the focus in an action list) and hidden in the tray, beside a bare Qt window
//    without timers and a minimal X11 hotkey daemon (sxhkd), all in the same run;
//  - key press -> started program (p50, p90, p99) beside the posix_spawn floor and sxhkd;
//  - resident memory shown and hidden, beside a bare Qt GUI (a shown main window with a menu
//    bar and eleven combo boxes) in the same run, and the growth that a 5 MB insert text
//    brings;
//  - time from exec to all eleven keys grabbed, in the designed look and in "Luna".
// Usage: bench_program [seconds] [other BRZ] [presses]   (default 30 s, 200 presses). With
// another build of the program (for example the one before a change) both are measured side
// by side.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStats.h"
#include "X11KeyPath.h"
#include "X11Session.h"
#include "settings/IniSettingsStore.h"

using brisko::testing::X11Session;
using Clock = std::chrono::steady_clock;

using brisko::bench::CpuNs;
using brisko::bench::ResidentKb;
using brisko::bench::WakeUps;

namespace {

constexpr double kShownGoal = 1.2;          // x the bare Qt GUI
constexpr double kHiddenWakeUpGoal = 0.2;   // per second
constexpr double kShownWakeUpGoal = 1.0;    // per second
constexpr double kFloorGapGoalMs = 0.3;     // key -> program p50 over the posix_spawn floor
constexpr long long kHiddenGoalKb = 32768;  // 32 MB
constexpr double kTextGoal = 4.0;           // growth per byte of stored text
constexpr std::size_t kTextBytes = 5'000'000;

void WriteSettings(X11Session& session, std::map<std::string, std::string> values) {
    brisko::IniSettingsStore store(session.environment().at("XDG_CONFIG_HOME"));
    brisko::SettingsKey key = brisko::OpenSettingsKey(store);
    for (int n = 1; n <= 11; ++n)
        values.emplace("F" + std::to_string(n), "8");  // Copy: bound, nothing to start
    for (const auto& [name, value] : values)
        key.write(name, value);
    key.close();
}

// A long letter of 5 MB in lines of 80 characters, as a user pastes one.
std::string LongText() {
    const std::string line =
        "Sehr geehrte Damen und Herren, dies ist ein langer Beispieltext zum Einfuegen.";
    std::string text;
    text.reserve(kTextBytes + line.size() + 2);
    while (text.size() < kTextBytes)
        text += line + "\r\n";
    text.resize(kTextBytes);
    return text;
}

// A copy of a build of the program under a name of its own: stopping it ends the session for
// every process of its executable name, and no other copy of Brisko may be among them.
struct ProgramCopy {
    std::filesystem::path file;
    explicit ProgramCopy(const std::string& program, const std::string& tag) {
        namespace fs = std::filesystem;
        file = fs::path(BRISKO_BENCH_BIN_DIR) /
               ("BRZ-bench-" + tag + "-" + std::to_string(::getpid()));
        fs::create_directories(file.parent_path());
        fs::copy_file(program, file, fs::copy_options::overwrite_existing);
    }
    ~ProgramCopy() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
};

// True when another client holds every bare F1..F11 (a test grab of ours fails).
bool AllKeysHeld(xcb_connection_t* c, xcb_window_t root, xcb_key_symbols_t* symbols) {
    for (int n = 1; n <= 11; ++n) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xFFBE + n - 1);  // XK_F1..
        if (!codes)
            return false;
        const xcb_keycode_t code = codes[0];
        std::free(codes);
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 0, root, 0, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (!error) {
            xcb_ungrab_key(c, code, root, 0);
            xcb_flush(c);
            return false;
        }
        std::free(error);
    }
    return true;
}

// Milliseconds from exec to all keys grabbed; -1 on failure.
double TimeToGrab(const std::string& program, const std::string& style) {
    X11Session::Options options;
    options.systemBus = false;
    X11Session session(options);
    WriteSettings(session, {{"FirstStart", "Yes"}, {"Style", style}});
    xcb_connection_t* c = xcb_connect(session.display().c_str(), nullptr);
    if (xcb_connection_has_error(c))
        return -1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    const auto start = Clock::now();
    session.spawn({program});
    double ms = -1;
    while (Clock::now() - start < std::chrono::seconds(15)) {
        if (AllKeysHeld(c, root, symbols)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

struct Memory {
    long long resident = -1;
    long long anonymous = -1;
};

Memory MemoryOf(pid_t pid) {
    return {ResidentKb(pid), brisko::bench::StatusKb(pid, "RssAnon")};
}

// One build of the program: shown and hidden on two desktops, measured over the same window.
struct Run {
    std::string name;
    std::string program;
    std::unique_ptr<X11Session> shownDesktop;
    std::unique_ptr<X11Session> hiddenDesktop;
    pid_t shown = 0;
    pid_t hidden = 0;
    long long shownStart = 0;
    long long hiddenStart = 0;
    double shownCpu = 0;
    double hiddenCpu = 0;
    long long shownWakeStart = 0;
    long long hiddenWakeStart = 0;
    double shownWakeUps = 0;
    double hiddenWakeUps = 0;
    Memory shownMemory;
    Memory hiddenMemory;
};

std::unique_ptr<X11Session> Desktop(bool windowManager = true) {
    X11Session::Options options;
    options.systemBus = false;
    options.windowManager = windowManager;
    return std::make_unique<X11Session>(options);
}

// Resident memory of the program shown with a 5 MB insert text in slot F1.
Memory WithLongText(const std::string& program) {
    auto desktop = Desktop();
    WriteSettings(*desktop, {{"FirstStart", "Yes"}, {"F1", "17"}, {"F1c", LongText()}});
    const pid_t pid = desktop->spawn({program});
    std::this_thread::sleep_for(std::chrono::seconds(6));  // past the 2.6 s full restore
    return MemoryOf(pid);
}

// Idle cost of one process over the measuring window.
struct Idle {
    pid_t pid = 0;
    long long cpuStart = 0;
    long long wakeStart = 0;
    double cpu = 0;      // % of one core
    double wakeUps = 0;  // per second
    void begin() {
        cpuStart = CpuNs(pid);
        wakeStart = WakeUps(pid);
    }
    void end(int seconds) {
        cpu = 100.0 * double(CpuNs(pid) - cpuStart) / (1e9 * seconds);
        wakeUps = double(WakeUps(pid) - wakeStart) / seconds;
    }
};

// Gives the keyboard focus to F1's action list, as a user who just chose an action leaves it:
// the list is opened with the mouse and closed with Escape.
void FocusActionList(X11Session& desktop) {
    std::string window;
    X11Session::waitUntil([&] {
        window = desktop.xdotool({"search", "--onlyvisible", "--name", "^Orvalde - Brisko$"});
        return !window.empty();
    });
    window = window.substr(0, window.find('\n'));
    desktop.xdotool({"windowactivate", "--sync", window});
    desktop.xdotool({"mousemove", "--window", window, "100", "122"});
    desktop.xdotool({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop.xdotool({"key", "Escape"});
}

// Key press -> started program for the running program, sxhkd and the posix_spawn floor.
void KeyToProgram(const std::string& program, int presses) {
    using namespace brisko::bench;
    // No window manager: the key goes straight to the grab.
    const std::unique_ptr<X11Session> desktop = Desktop(false);
    X11Session& session = *desktop;
    const std::string fifoPath = session.dir() + "/stamps";
    const int fifo = OpenStampFifo(fifoPath);
    Presser presser(session.display());
    if (fifo < 0 || !presser.ok()) {
        std::fprintf(stderr, "bench_program: key path set-up failed\n");
        return;
    }
    const std::map<std::string, std::string> env = {{"BRISKO_BENCH_FIFO", fifoPath},
                                                    {"SHELL", "/bin/sh"}};
    WriteSettings(
        session,
        {{"FirstStart", "Yes"}, {"F5", "2"}, {"F5a", BRISKO_LATENCY_TARGET}, {"F5aa", "1"}});
    std::ofstream(session.dir() + "/sxhkdrc") << "F5\n\t" << BRISKO_LATENCY_TARGET << "\n";
    // The two take turns in blocks, so that a change in the machine's load hits both alike.
    constexpr int kRounds = 4;
    std::vector<double> briskoMs, daemonMs, floorMs, keyFloorMs;
    int briskoMissed = 0, daemonMissed = 0, floorMissed = 0, keyFloorMissed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int block = presses / kRounds;
        const pid_t brisko = session.spawn({program}, env);
        if (!WaitUntilBound(presser, fifo)) {
            std::fprintf(stderr, "bench_program: the program did not take F5\n");
            return;
        }
        briskoMissed += Measure(presser, fifo, block, briskoMs);
        session.stop(brisko);
        const pid_t daemon = session.spawn({"sxhkd", "-c", session.dir() + "/sxhkdrc"}, env);
        if (WaitUntilBound(presser, fifo))
            daemonMissed += Measure(presser, fifo, block, daemonMs);
        session.stop(daemon);
        const pid_t keyFloor = session.spawn({BRISKO_KEY_FLOOR, BRISKO_LATENCY_TARGET}, env);
        if (WaitUntilBound(presser, fifo))
            keyFloorMissed += Measure(presser, fifo, block, keyFloorMs);
        session.stop(keyFloor);
        floorMissed += MeasureSpawn(BRISKO_LATENCY_TARGET, fifo, fifoPath, block, floorMs);
    }
    close(fifo);
    const Figures brisko = Summarise(briskoMs, briskoMissed);
    const Figures daemon = Summarise(daemonMs, daemonMissed);
    const Figures floor = Summarise(floorMs, floorMissed);
    const Figures keyFloor = Summarise(keyFloorMs, keyFloorMissed);
    std::printf("key F5 -> started program (%d presses each)\n", presses);
    Print("BRZ", brisko);
    Print("posix_spawn floor", floor);
    Print("key floor (xcb grab, spawn)", keyFloor);
    if (!daemonMs.empty())
        Print("sxhkd (through /bin/sh)", daemon);
    std::printf(
        "BRZ p50 over the floor %.2f ms (goal <= %.1f); BRZ p99 %.2f ms, sxhkd p50 %.2f ms "
        "(goal: below)\n",
        brisko.p50 - floor.p50, kFloorGapGoalMs, brisko.p99, daemon.p50);
    // The X server's delivery of the key is in every program's figure but not in the spawn
    // floor's: the key floor shows how much of the gap is the program's own.
    std::printf(
        "BRZ p50 over the key floor %.2f ms; the key's delivery (key floor over the "
        "spawn floor) %.2f ms\n",
        brisko.p50 - keyFloor.p50, keyFloor.p50 - floor.p50);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int presses = argc > 3 ? std::max(4, std::atoi(argv[3])) : 200;
    std::vector<std::unique_ptr<ProgramCopy>> copies;
    std::vector<Run> runs(argc > 2 && std::string(argv[2]) != "-" ? 2 : 1);
    copies.push_back(std::make_unique<ProgramCopy>(BRISKO_PROGRAM, "this"));
    runs[0].name = "BRZ";
    runs[0].program = copies.back()->file.string();
    if (argc > 2 && std::string(argv[2]) != "-") {
        copies.push_back(std::make_unique<ProgramCopy>(argv[2], "other"));
        runs[1].name = "other";
        runs[1].program = copies.back()->file.string();
    }

    // Idle: per build one desktop with the shown program and one with the hidden program; the
    // bare Qt window and sxhkd run beside the first shown program.
    for (Run& run : runs) {
        run.shownDesktop = Desktop();
        run.hiddenDesktop = Desktop();
        WriteSettings(*run.shownDesktop, {{"FirstStart", "Yes"}, {"Willkommen", "Nein"}});
        WriteSettings(*run.hiddenDesktop, {{"FirstStart", "Yes"}});
        run.hiddenDesktop->spawn({"tint2"});
        run.shown = run.shownDesktop->spawn({run.program});
        run.hidden = run.hiddenDesktop->spawn({run.program, "-autostart"});
    }
    X11Session& floorDesktop = *runs[0].shownDesktop;
    Idle bareGui{floorDesktop.spawn({BRISKO_IDLE_FLOOR, "--window"})};
    std::ofstream(floorDesktop.dir() + "/sxhkdrc") << "F12\n\t/bin/true\n";
    Idle daemon{floorDesktop.spawn({"sxhkd", "-c", floorDesktop.dir() + "/sxhkdrc"})};
    std::this_thread::sleep_for(std::chrono::seconds(5));  // past the 2.6 s start-up steps
    for (Run& run : runs)
        FocusActionList(*run.shownDesktop);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::vector<Idle> shown, hidden;
    for (Run& run : runs) {
        shown.push_back({run.shown});
        hidden.push_back({run.hidden});
    }
    for (Idle* idle : {&bareGui, &daemon})
        idle->begin();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        shown[i].begin();
        hidden[i].begin();
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (Idle* idle : {&bareGui, &daemon})
        idle->end(seconds);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        shown[i].end(seconds);
        hidden[i].end(seconds);
    }
    for (Run& run : runs) {
        run.shownMemory = MemoryOf(run.shown);
        run.hiddenMemory = MemoryOf(run.hidden);
    }
    const Memory bareMemory = MemoryOf(bareGui.pid);
    const bool daemonRan = daemon.wakeStart >= 0 && !floorDesktop.hasExited(daemon.pid);
    for (Run& run : runs) {
        run.shownDesktop.reset();
        run.hiddenDesktop.reset();
    }

    auto ratio = [](double value, double base) { return base > 0 ? value / base : 0.0; };
    std::printf(
        "idle over %d s, 11 keys bound: wake-ups per second, CPU (%% of one core); resident "
        "and anonymous memory (kB)\n",
        seconds);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        std::printf(
            "%-6s shown, focus in a list  %6.2f/s (goal <= %.1f)  %5.2f %%  resident %6lld  anon "
            "%6lld  %4.2f x bare Qt GUI (goal <= %.1f)\n",
            run.name.c_str(), shown[i].wakeUps, kShownWakeUpGoal, shown[i].cpu,
            run.shownMemory.resident, run.shownMemory.anonymous,
            ratio(double(run.shownMemory.resident), double(bareMemory.resident)), kShownGoal);
        std::printf(
            "%-6s hidden in the tray      %6.2f/s (goal <= %.1f)  %5.2f %%  resident %6lld  anon "
            "%6lld  (goal <= %lld)\n",
            run.name.c_str(), hidden[i].wakeUps, kHiddenWakeUpGoal, hidden[i].cpu,
            run.hiddenMemory.resident, run.hiddenMemory.anonymous, kHiddenGoalKb);
    }
    std::printf(
        "bare Qt GUI, no timer         %6.2f/s               %5.2f %%  resident %6lld  "
        "anon %6lld\n",
        bareGui.wakeUps, bareGui.cpu, bareMemory.resident, bareMemory.anonymous);
    if (daemonRan)
        std::printf("sxhkd, one key bound          %6.2f/s               %5.2f %%\n",
                    daemon.wakeUps, daemon.cpu);

    for (const Run& run : runs)
        KeyToProgram(run.program, presses);

    for (const Run& run : runs) {
        const Memory text = WithLongText(run.program);
        const double growth = double(text.resident - run.shownMemory.resident) * 1024.0;
        std::printf(
            "%-6s 5 MB insert text in F1, shown: resident %lld kB, growth %.2f x the "
            "text (goal <= %.0f)\n",
            run.name.c_str(), text.resident, growth / double(kTextBytes), kTextGoal);
    }

    for (const Run& run : runs) {
        std::vector<double> blue, luna;
        for (int i = 0; i < 5; ++i) {
            blue.push_back(TimeToGrab(run.program, "Blue"));
            luna.push_back(TimeToGrab(run.program, "Luna"));
        }
        std::printf("%-6s exec to all keys grabbed, median of 5: Blue %.0f ms, Luna %.0f ms\n",
                    run.name.c_str(), Median(blue), Median(luna));
    }
    return 0;
}
