#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace brisko::testing {

/// GNOME Shell 43 headless for one test or bench: gnome-shell, gnome-settings-daemon's key
/// handling and dconf on private buses, with private XDG folders; real keys through Mutter's
/// RemoteDesktop (mutter_keys.py). Everything started here is stopped at the end.
class GnomeSession {
public:
    /// The media-keys schema and the folder of its custom keybindings' entries.
    static constexpr const char* kSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* kEntries =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

    /// Starts the private buses; throws when they do not come up.
    GnomeSession();
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    /// "" when gnome-shell, gsd-media-keys, dconf and its service are installed, else the
    /// first one missing.
    static std::string Missing();
    /// The relocatable schema of the custom keybinding entry "name", for gsettings.
    static std::string EntrySchema(const std::string& name);

    const std::string& dir() const { return dir_; }
    const std::map<std::string, std::string>& env() const { return env_; }

    /// Starts gnome-shell, gsd-media-keys (with the extra environment) and the key presser
    /// keyPresser (mutter_keys.py) and waits until each is ready; throws with the logs when
    /// one is not.
    void start(const std::string& keyPresser, const std::map<std::string, std::string>& extra = {});
    /// Presses and releases a key by its keysym ("0xffc2") through the key presser; false when
    /// it has gone.
    bool press(const std::string& keysym);

    /// Starts a program with the session's environment and overrides; its output goes to a
    /// file of the session. With input, its standard input is the returned pipe's end.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& log,
                const std::map<std::string, std::string>& overrides = {}, int* input = nullptr);
    /// SIGTERM to the program's process group, SIGKILL after a grace period.
    void stop(pid_t pid);
    /// Runs a program to its end; its output.
    std::string run(const std::vector<std::string>& argv);
    bool nameOwned(const std::string& name);
    /// A program that appends its name and arguments to the file "marks".
    std::string marker(const std::string& name);
    /// How many marks the program made.
    std::size_t marks(const std::string& name);
    /// dconf's dump of media-keys' settings.
    std::string dump();
    std::string log(const std::string& name) const;

private:
    std::string startBus(const std::string& name, const std::string& services);

    std::string dir_;
    std::map<std::string, std::string> env_;
    std::vector<pid_t> started_;
    int keys_ = -1;
};

}  // namespace brisko::testing
