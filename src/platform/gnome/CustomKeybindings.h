#pragma once

#include <QDBusConnection>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

#include "platform/Mechanisms.h"

class QDBusServiceWatcher;
typedef struct _GSettings GSettings;
typedef struct _GSettingsSchema GSettingsSchema;

namespace brisko::gnome {

struct GSettingsLibrary;

/// Keys through GNOME's own custom keybindings (GNOME before 48 offers programs no global
/// shortcuts): every key asked for is an entry of the relocatable media-keys schema under a path
/// of Brisko's own (EntryPath), with the action's name as name, the bare key as binding and the
/// trigger program with "--trigger Fn" as command, listed in media-keys' custom-keybindings
/// beside the user's own entries, which are never changed. gnome-settings-daemon grabs the key
/// and starts the command, which hands the press to the running copy over the session bus. A key
/// that one of the user's own entries binds already is left to it until that entry lets go. Entries
/// left behind by an earlier run are replaced or removed at the first write; releaseAll removes
/// every entry of Brisko's and waits until the settings are written. Every change of the settings,
/// by anyone, is read back into the keys' states. Writes go out through GSettings without blocking;
/// change notices need the GLib main loop, which Qt's event loop runs.
class CustomKeybindings : public platform::KeySource {
    Q_OBJECT
public:
    /// program: the absolute path that the desktop starts with "--trigger Fn" (the light trigger
    /// client, or the program itself). The bus tells whether gnome-settings-daemon's key
    /// handling runs.
    CustomKeybindings(std::string program, QDBusConnection bus);
    ~CustomKeybindings() override;

    std::string name() const override { return "GNOME custom keybindings"; }
    /// Whether GIO and media-keys' schemas are installed.
    bool available() const override { return schema_ != nullptr; }
    bool take(int functionKey) override;
    bool release(int functionKey) override;
    void releaseAll() override;
    KeyState state(int functionKey) const override;
    void describe(int functionKey, const std::string& description) override;

private:
    struct Entry {
        std::string name, command, binding;
        bool operator==(const Entry&) const = default;
    };
    struct Watched {
        GSettings* settings = nullptr;
        unsigned long handler = 0;
    };
    enum class Daemon { Unknown, Running, Absent };

    static void Changed(GSettings*, const char*, void* self);
    void scheduleSync();
    /// Brings the settings in line with the keys asked for and reads every state back.
    void sync();
    std::vector<std::string> list() const;
    /// The entry's settings object, created and watched at the first use.
    GSettings* entry(const std::string& path);
    Entry read(const std::string& path);
    void write(const std::string& path, const Entry& value);
    void erase(const std::string& path);
    /// Stops watching entries that are no longer listed.
    void forget(const std::vector<std::string>& listed);
    KeyState readState(int functionKey, const std::vector<std::string>& listed);
    void setState(int functionKey, KeyState state);

    std::string program_;
    const GSettingsLibrary* gio_ = nullptr;
    GSettingsSchema* schema_ = nullptr;  // of an entry; null when not installed
    Watched list_;
    std::map<std::string, Watched> entries_;  // by path, the listed ones and Brisko's
    QDBusServiceWatcher* daemonWatcher_ = nullptr;
    Daemon daemon_ = Daemon::Unknown;
    QTimer pending_;
    std::map<int, std::string> wanted_;    // the description, by function key
    std::map<int, std::string> describe_;  // by function key, also for keys not asked for yet
    std::map<int, Entry> written_;         // what this run wrote, by function key
    std::map<int, KeyState> states_;
};

/// The settings path of a function key's entry, recognisably Brisko's.
std::string EntryPath(int functionKey);
/// Whether a settings path is one of Brisko's entries (of this run or an earlier one).
bool IsOwnEntry(const std::string& path);
/// The command of a function key's entry: the program quoted for GLib's shell parser (blanks
/// and quotes in the path survive), then "--trigger" and the key.
std::string TriggerCommand(const std::string& program, int functionKey);

}  // namespace brisko::gnome
