// Key press -> started program on the real desktops, headless, beside the X11 key path and the
// posix_spawn floor, in one run:   bench_desktop_latency [presses]
// Sway: wtype presses F5, which Brisko bound through Sway's IPC (Sway runs `BRZ --trigger F5`,
// which asks the running copy over the bus); beside it the same program on a binding of the
// user's own (F9), which is Sway's own cost, wtype's start included.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Stamps.h"
#include "SwaySession.h"
#include "X11KeyPath.h"
#include "X11Session.h"
#include "settings/IniSettingsStore.h"

extern char** environ;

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
    return 0;
}
