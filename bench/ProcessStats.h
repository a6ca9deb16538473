#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace brisko::bench {

/// Time the process has spent on a CPU, in nanoseconds (the scheduler's own account, far finer
/// than the clock ticks of /proc/PID/stat); -1 when unknown.
inline long long CpuNs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long running = -1;
    in >> running;
    return running;
}

/// How often the process's threads were put on a CPU, together: each time is a wake-up from
/// sleep or a return after preemption, which at idle is the same. -1 when unknown.
inline long long WakeUps(pid_t pid) {
    std::error_code error;
    long long total = 0;
    bool any = false;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        long long running = 0, waiting = 0, slices = 0;
        if (in >> running >> waiting >> slices) {
            total += slices;
            any = true;
        }
    }
    return any ? total : -1;
}

/// A field of /proc/PID/status in kB ("VmRSS", "RssAnon", "RssFile", "RssShmem"); -1 when
/// unknown.
inline long long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atoll(line.c_str() + field.size() + 1);
    return -1;
}

/// Resident memory of the process in kB; -1 when unknown.
inline long long ResidentKb(pid_t pid) {
    return StatusKb(pid, "VmRSS");
}

}  // namespace brisko::bench
