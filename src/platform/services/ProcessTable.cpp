/*
 * Reads /proc, or another root given to the constructor, to list, open and kill the current user's
 * processes of this desktop session. list passes every numeric entry through two checks:
 * ownedByUser reads the Uid line of status, and inSession compares the process environment with
 * the session text built by SessionText. A snapshot keeps one list result plus a read position for
 * next. open pins a process with a pidfd for terminate. Snapshot and process handles come from one
 * counter, so a handle names at most one entry in the two maps.
 */
#include "ProcessTable.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace brisko::desktop {

pid_t SessionOfProcess(pid_t pid, const std::string& procRoot) {
    // A missing file leaves the line empty, so no ')' is found and 0 is returned. For "42 (a) b) S
    // 1 40 41 ..." the text after the last ')' gives state S, ppid 1, group 40, session 41.
    std::ifstream file(procRoot + "/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // "pid (comm) state ppid pgrp session ...": the name may hold blanks and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long ppid = 0, group = 0, session = 0;
    if (!(fields >> state >> ppid >> group >> session))
        return 0;
    return static_cast<pid_t>(session);
}

std::string ExecutableFileName(const std::string& linkTarget) {
    std::string path = linkTarget;
    const std::string deleted = " (deleted)";
    // The mark is only cut when something comes before it: "/usr/bin/foo (deleted)" becomes "foo",
    // while the bare text " (deleted)" is kept.
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ProcessTable::ProcessTable(std::string procRoot, uid_t user, std::string session)
    : procRoot_(std::move(procRoot)), user_(user), session_(std::move(session)) {}

namespace {
// A compositor's socket name is only unique in its runtime folder: the session is named by the
// socket's path.
std::string SessionText(const std::string& display, const std::string& wayland,
                        const std::string& runtimeDir) {
    // A relative socket name is joined to the runtime folder: "wayland-0" with "/run/user/1000"
    // gives "/run/user/1000/wayland-0"; an absolute name or none is kept as it is.
    const std::string socket =
        wayland.empty() || wayland.front() == '/' ? wayland : runtimeDir + "/" + wayland;
    return "DISPLAY=" + display + "\nWAYLAND_DISPLAY=" + socket;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, the same as one set to nothing.
    return value ? value : "";
}
}  // namespace

std::string ProcessTable::CurrentSession() {
    return SessionText(Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                       Variable("XDG_RUNTIME_DIR"));
}

std::string ProcessTable::SessionOfEnvironment(const std::string& environ) {
    std::string display, wayland, runtimeDir;
    std::istringstream entries(environ);
    // Entries are split at NUL bytes and prefixes are matched only at the start, so
    // "WAYLAND_DISPLAY=..." never passes the "DISPLAY=" test; 8 and 16 are the prefix lengths. A
    // repeated name keeps its last value.
    for (std::string entry; std::getline(entries, entry, '\0');) {
        if (entry.rfind("DISPLAY=", 0) == 0)
            display = entry.substr(8);
        else if (entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
            wayland = entry.substr(16);
        else if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            runtimeDir = entry.substr(16);
    }
    return SessionText(display, wayland, runtimeDir);
}

bool ProcessTable::inSession(pid_t pid) const {
    // Brisko's own process always counts as part of the session.
    if (pid == ::getpid())
        return true;
    std::ifstream file(procRoot_ + "/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!file)
        return false;  // not known to be ours: spared
    std::ostringstream environ;
    environ << file.rdbuf();
    // Both sides are built by SessionText, so a process matches only when DISPLAY and the resolved
    // compositor socket are both equal; a process with neither set matches a session that has
    // neither either.
    return SessionOfEnvironment(environ.str()) == session_;
}

// Every pidfd still held is closed; snapshots need no cleanup.
ProcessTable::~ProcessTable() {
    for (auto& [handle, process] : processes_)
        if (process.pidfd >= 0)
            ::close(process.pidfd);
}

bool ProcessTable::ownedByUser(pid_t pid) const {
    std::ifstream status(procRoot_ + "/" + std::to_string(pid) + "/status");
    std::string line;
    // The line reads "Uid: real effective saved filesystem" and only the first three are compared;
    // a missing file or Uid line gives false.
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0)
            continue;
        // A set-user-id program that only lowered its effective id to the user keeps its
        // saved one: it still counts as the other user's.
        std::istringstream fields(line.substr(4));
        long long real = -1;
        long long effective = -1;
        long long saved = -1;
        fields >> real >> effective >> saved;
        const auto user = static_cast<long long>(user_);
        // fields turns false when fewer than three numbers were read, so a short line never counts
        // as the user's.
        return fields && real == user && effective == user && saved == user;
    }
    return false;
}

std::vector<ProcessEntry> ProcessTable::list() const {
    std::vector<ProcessEntry> entries;
    DIR* dir = ::opendir(procRoot_.c_str());
    if (!dir)
        return entries;
    while (dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // Only all-digit names are processes; the other entries of /proc are skipped.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        if (!ownedByUser(pid) || !inSession(pid))
            continue;
        char target[4096];
        // readlink adds no NUL, so the name is built from the returned length.
        const ssize_t length =
            ::readlink((procRoot_ + "/" + name + "/exe").c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;  // kernel threads and processes already gone
        ProcessEntry entry;
        entry.size = 296;
        entry.processId = static_cast<std::uint32_t>(pid);
        entry.exeFile = ExecutableFileName(std::string(target, static_cast<std::size_t>(length)));
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir gives no fixed order, so the entries are sorted by pid.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.processId < b.processId; });
    return entries;
}

Handle ProcessTable::createSnapshot() {
    const Handle handle = nextHandle_++;
    // The snapshot holds the list as it is now; processes started or ended later are not seen
    // through it.
    snapshots_[handle].entries = list();
    return handle;
}

bool ProcessTable::next(Handle snapshot, ProcessEntry& entry, bool first) {
    auto it = snapshots_.find(snapshot);
    if (it == snapshots_.end())
        return false;
    Snapshot& s = it->second;
    if (first)
        s.position = 0;
    if (s.position >= s.entries.size())
        return false;
    // The caller's size field is kept while every other field is copied from the stored entry.
    const std::uint32_t size = entry.size;
    entry = s.entries[s.position++];
    entry.size = size;
    return true;
}

Handle ProcessTable::open(pid_t pid) {
    // 0 means failure; handles start at 0x1000, above it.
    if (pid <= 0 || !ownedByUser(pid))
        return 0;
    // A pidfd pins the process: a pid reused after the check cannot be hit by mistake.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // With ENOSYS the kernel has no pidfds: the process is still opened with pidfd -1, and
    // terminate falls back to kill.
    if (pidfd < 0 && errno != ENOSYS)
        return 0;  // gone since the check; its pid may already name another process
    // The owner is checked again once the pidfd is open, so the pidfd is known to name the user's
    // process.
    if (pidfd >= 0 && !ownedByUser(pid)) {
        ::close(pidfd);
        return 0;
    }
    const Handle handle = nextHandle_++;
    processes_[handle] = {pid, pidfd};
    return handle;
}

bool ProcessTable::terminate(Handle process, unsigned exitCode) {
    auto it = processes_.find(process);
    if (it == processes_.end())
        return false;
    const Process p = it->second;
    // Only Brisko's own process uses the exit code, through _exit, which skips destructors and
    // atexit handlers; every other process gets SIGKILL and the code is ignored.
    if (p.pid == ::getpid())
        ::_exit(static_cast<int>(exitCode));
    if (p.pidfd >= 0)
        return ::syscall(SYS_pidfd_send_signal, p.pidfd, SIGKILL, nullptr, 0) == 0;
    // Without pidfds (old kernels) the owner is checked once more right before the signal.
    return ownedByUser(p.pid) && ::kill(p.pid, SIGKILL) == 0;
}

bool ProcessTable::close(Handle handle) {
    // Snapshots are tried first; since handles are unique across both maps, the order does not
    // change the result.
    if (snapshots_.erase(handle))
        return true;
    auto it = processes_.find(handle);
    if (it == processes_.end())
        return false;
    if (it->second.pidfd >= 0)
        ::close(it->second.pidfd);
    processes_.erase(it);
    return true;
}

}  // namespace brisko::desktop
