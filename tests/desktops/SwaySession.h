#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace brisko::testing {

/// A headless Sway 1.7 session of its own for one test: private HOME and XDG_* folders, a
/// private session bus, Sway on the headless backend with the user's configuration
/// (sway.conf in dir()). As root, everything runs as an unprivileged user (Sway refuses root)
/// in folders that user owns. Everything started here is stopped at the end.
class SwaySession {
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    /// Whether sway, swaymsg and wtype are installed.
    static bool Installed();

    const std::string& dir() const { return dir_; }
    /// Writes a file under dir().
    void write(const std::string& name, const std::string& text, bool executable = false);
    /// A program that appends its arguments, one line per call, to log(name); its path.
    std::string recorder(const std::string& name);
    std::string log(const std::string& name) const { return dir_ + "/bin/" + name + ".log"; }
    /// Sets a variable of the session's environment (before start, for Sway's children too).
    void setEnv(const std::string& name, const std::string& value) { env_[name] = value; }

    /// Starts the bus and Sway and waits until both answer; throws when they do not.
    void start();
    /// What Sway said of bindings, commands and its IPC clients.
    std::string swayLog() const;

    /// Starts a program of the session as its user, output appended to dir()/output.
    pid_t spawn(std::vector<std::string> argv, const std::string& output = "",
                const std::map<std::string, std::string>& extra = {});
    /// Starts a program under test in the session's environment as the test's own user: the
    /// build tree may be closed to the session's user (a clone under /root).
    pid_t spawnOwn(std::vector<std::string> argv, const std::string& output = "",
                   const std::map<std::string, std::string>& extra = {});
    /// Runs a program of the session to its end; its output.
    std::string run(const std::vector<std::string>& argv, int* status = nullptr);
    /// A key pressed and released as a keyboard would (wtype).
    void press(const std::string& key);
    /// Whether the window with this title has the focus.
    bool focused(const std::string& title);
    /// Whether a window with this title is there.
    bool shows(const std::string& title);
    /// Gives the window with this title the focus and waits until it has it.
    bool focus(const std::string& title);
    /// Presses the key until the log has grown (the binding may not be made yet).
    bool pressUntilLogged(const std::string& key, const std::string& log);

    /// SIGTERM, SIGKILL after a grace period; reaps the process.
    static void stop(pid_t pid);
    /// The lines of a file.
    static std::size_t Lines(const std::string& path);

private:
    void handOver();
    pid_t launch(std::vector<std::string> argv, const std::string& output,
                 const std::map<std::string, std::string>& extra, bool asUser);

    std::string dir_;
    std::map<std::string, std::string> env_;
    std::vector<pid_t> started_;
    int runs_ = 0;
};

}  // namespace brisko::testing
