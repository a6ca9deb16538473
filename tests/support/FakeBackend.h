#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Intents.h"

namespace brisko::testing {

/// A key source a test presses by hand; it holds every key it is asked for.
class FakeKeySource : public platform::KeySource {
public:
    std::string name() const override { return "fake keys"; }
    bool available() const override { return true; }
    bool take(int functionKey) override;
    bool release(int functionKey) override;
    void releaseAll() override;
    KeyState state(int functionKey) const override;
    /// Presses the key, as the desktop would: only a held key is emitted.
    void press(int functionKey);
    /// The desktop changes its mind about a key.
    void setState(int functionKey, KeyState state);

    std::map<int, KeyState> keys;
};

/// Records what the mechanisms were asked, one line each: "key 0xffe3 down", "type TEXT",
/// "place STATE pid", "show desktop", "begin NAME", "cancel ID".
struct MechanismLog {
    std::vector<std::string> lines;
};

/// A backend of fakes that writes to one log; typing and "show desktop" as the test sets.
struct FakeBackend {
    FakeBackend();
    MechanismLog log;
    bool types = false;        // the input types texts instead of a paste
    bool showsDesktop = true;  // the session offers "show desktop"
    platform::Backend backend;
    FakeKeySource& keys() { return static_cast<FakeKeySource&>(*backend.keys); }
};

/// Intents recorded as lines: "start PROGRAM ARG.. | STATE", "application ENTRY | STATE",
/// "open TARGET | STATE", "show desktop", "settings PAGE", "menu", "search files FOLDER",
/// "search web google|ebay", "key 0x.. down|up", "text TEXT", "end logoff|poweroff|reboot",
/// "message TEXT". Starts succeed unless the program is "missing".
class RecordingIntents : public platform::Intents {
public:
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                      platform::WindowState state) override;
    bool startApplication(const std::string& entry, platform::WindowState state) override;
    bool open(const std::string& target, platform::WindowState state) override;
    bool showDesktop() override;
    bool openSettings(platform::SettingsPage page) override;
    bool openApplicationMenu() override;
    bool searchFiles(const std::string& folder) override;
    void searchWeb(SearchService service) override;
    void key(platform::Keysym keysym, bool down) override;
    bool putText(const std::string& text) override;
    void endSession(platform::SessionEnd how, std::function<void(bool accepted)> answered) override;
    void showMessage(const std::string& text) override;
    void flush() override {}

    std::vector<std::string> lines;
    bool types = false;   // putText answers that the text was typed
    bool accepts = true;  // endSession's answer
};

/// The name of a window state in the logs: "as-it-opens", "normal", "maximised", "minimised".
std::string StateName(platform::WindowState state);

}  // namespace brisko::testing
