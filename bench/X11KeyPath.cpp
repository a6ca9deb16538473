/*
 * Times the path from a key press to a started program: Presser fakes F5 through XTest, each
 * started program writes a stamp into a FIFO, and the gap between the press time and that stamp is
 * one latency. OpenStampFifo comes first, then WaitUntilBound, so that measuring starts with the
 * key taken and no stale stamps. Measure or MeasureSpawn gather the milliseconds, and Summarise
 * and Print turn them into percentiles. MeasureSpawn gives the floor without X.
 */
#include "X11KeyPath.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Stamps.h"

namespace brisko::bench {

using namespace std::chrono_literals;

Presser::Presser(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xffc2);  // F5
    // A keycode of 0 marks F5 as not found; ok() reports it.
    keycode_ = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
}

Presser::~Presser() {
    xcb_disconnect(connection_);
}

bool Presser::ok() const {
    return !xcb_connection_has_error(connection_) && keycode_ != 0;
}

void Presser::press() {
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode_, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    xcb_flush(connection_);
}

int OpenStampFifo(const std::string& path) {
    ::mkfifo(path.c_str(), 0600);
    // Opening read-write does not block until a writer comes, and it keeps a writer end open, so a
    // program that exits leaves no end-of-file. An existing FIFO is reused because mkfifo's result
    // is ignored.
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

void Drain(int fifo) {
    while (ReadStamp(fifo, 50) >= 0) {
    }
}

bool WaitUntilBound(Presser& presser, int fifo) {
    // Tries up to 100 presses with 100 ms waits each. The 100 ms pause and drain after the first
    // stamp keep answers to earlier presses out of the figures.
    for (int i = 0; i < 100; ++i) {
        presser.press();
        if (ReadStamp(fifo, 100) >= 0) {
            std::this_thread::sleep_for(100ms);
            Drain(fifo);
            return true;
        }
    }
    return false;
}

bool MeasureOnce(Presser& presser, int fifo, std::vector<double>& ms) {
    // The start is taken before the press, so the X server's delivery counts.
    const long long start = NowNs();
    presser.press();
    const long long stamp = ReadStamp(fifo, 2000);
    if (stamp < 0)
        return false;
    ms.push_back(static_cast<double>(stamp - start) / 1e6);
    return true;
}

int Measure(Presser& presser, int fifo, int presses, std::vector<double>& ms) {
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        if (!MeasureOnce(presser, fifo, ms)) {
            ++missed;
            continue;
        }
        std::this_thread::sleep_for(15ms);
    }
    return missed;
}

Figures Summarise(std::vector<double> ms, int missed) {
    Figures f;
    f.missed = missed;
    // The run count includes the misses, but the percentiles come only from the hits.
    f.runs = ms.size() + static_cast<std::size_t>(missed);
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.min = ms.front();
    f.p50 = ms[ms.size() / 2];
    // With 200 values p90 is index 180 and p99 is index 198; with 50 values p99 is index 49, and
    // min() caps small sets.
    f.p90 = ms[std::min(ms.size() - 1, ms.size() * 90 / 100)];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return f;
}

void Print(const char* who, const Figures& f) {
    std::printf(
        "%-40s min %6.2f ms   p50 %6.2f ms   p90 %6.2f ms   p99 %6.2f ms   (%zu runs, %d "
        "missed)\n",
        who, f.min, f.p50, f.p90, f.p99, f.runs, f.missed);
}

int MeasureSpawn(const std::string& program, int fifo, const std::string& fifoPath, int starts,
                 std::vector<double>& ms) {
    const std::string variable = "BRISKO_BENCH_FIFO=" + fifoPath;
    char* const envp[] = {const_cast<char*>(variable.c_str()), nullptr};
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    int missed = 0;
    for (int i = 0; i < starts; ++i) {
        const long long start = NowNs();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp) != 0) {
            ++missed;
            continue;
        }
        const long long stamp = ReadStamp(fifo, 2000);
        ::waitpid(pid, nullptr, 0);
        if (stamp < 0) {
            ++missed;
            continue;
        }
        ms.push_back(static_cast<double>(stamp - start) / 1e6);
        std::this_thread::sleep_for(15ms);
    }
    return missed;
}

}  // namespace brisko::bench
