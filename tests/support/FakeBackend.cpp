/*
 * Fake platform mechanisms for tests. FakeKeySource keeps the held keys in a map and emits signals
 * as a test takes, releases, presses or changes them. The logging input, window placement and
 * launch fakes each append one line per call to a shared MechanismLog. RecordingIntents logs each
 * intent the same way and answers from its own flags. FakeBackend wires the fakes to its log and
 * to its flags, which they read by reference, so a test can change a flag after construction.
 */
#include "FakeBackend.h"

#include <cstdio>

namespace brisko::testing {

namespace {
// Formats the keysym as lowercase hex, for example 65507 gives "0xffe3".
std::string Hex(platform::Keysym keysym) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", keysym);
    return text;
}

class LoggingInput : public platform::Input {
public:
    // Keeps a reference to the caller's flag, so later changes to it apply to the next typeText
    // call.
    LoggingInput(MechanismLog& log, const bool& types) : log_(log), types_(types) {}
    std::string name() const override { return "fake input"; }
    void key(platform::Keysym keysym, bool down) override {
        log_.lines.push_back("key " + Hex(keysym) + (down ? " down" : " up"));
    }
    // When typing is off, nothing is logged and the false return tells the caller the text wasn't
    // typed.
    bool typeText(const std::string& text) override {
        if (types_)
            log_.lines.push_back("type " + text);
        return types_;
    }

private:
    MechanismLog& log_;
    const bool& types_;
};

class LoggingPlacement : public platform::WindowPlacement {
public:
    LoggingPlacement(MechanismLog& log, const bool& shows) : log_(log), shows_(shows) {}
    std::string name() const override { return "fake placement"; }
    void place(const desktop::StartedApplication& started, platform::WindowState state) override {
        log_.lines.push_back("place " + StateName(state) + " " + std::to_string(started.pid));
    }
    bool toggleShowingDesktop() override {
        if (shows_)
            log_.lines.push_back("show desktop");
        return shows_;
    }

private:
    MechanismLog& log_;
    const bool& shows_;
};

class LoggingLaunches : public platform::LaunchFeedback {
public:
    explicit LoggingLaunches(MechanismLog& log) : log_(log) {}
    std::string name() const override { return "fake launches"; }
    // The id is built from the launch name alone, so two launches of the same name get equal ids.
    desktop::StartupId begin(const platform::LaunchDescription& launch) override {
        log_.lines.push_back("begin " + launch.name);
        return {"fake-id-" + launch.name};
    }
    void cancel(const desktop::StartupId& id) override {
        log_.lines.push_back("cancel " + id.value);
    }

private:
    MechanismLog& log_;
};
}  // namespace

// Refuses any key already in the map, whatever its mark. A new key starts as Held.
bool FakeKeySource::take(int functionKey) {
    if (keys.count(functionKey))
        return false;
    keys[functionKey] = {KeyMark::Held, {}};
    emit stateChanged(functionKey);
    return true;
}

// A key that was never taken returns false and emits no signal.
bool FakeKeySource::release(int functionKey) {
    if (!keys.erase(functionKey))
        return false;
    emit stateChanged(functionKey);
    return true;
}

// Releases one key at a time instead of clearing the map, so each key emits its own stateChanged.
void FakeKeySource::releaseAll() {
    while (!keys.empty())
        release(keys.begin()->first);
}

KeyState FakeKeySource::state(int functionKey) const {
    const auto it = keys.find(functionKey);
    return it == keys.end() ? KeyState{} : it->second;
}

// A key that is missing or marked other than Held emits nothing.
void FakeKeySource::press(int functionKey) {
    const auto it = keys.find(functionKey);
    if (it != keys.end() && it->second.mark == KeyMark::Held)
        emit pressed(functionKey, QString());
}

// Inserts the key even if it was never taken, and emits the change.
void FakeKeySource::setState(int functionKey, KeyState state) {
    keys[functionKey] = std::move(state);
    emit stateChanged(functionKey);
}

// The fakes keep references to this object's log and flags, which stay valid only while this
// FakeBackend lives.
FakeBackend::FakeBackend() {
    backend.keys = std::make_unique<FakeKeySource>();
    backend.launches = std::make_unique<LoggingLaunches>(log);
    backend.input = std::make_unique<LoggingInput>(log, types);
    backend.windows = std::make_unique<LoggingPlacement>(log, showsDesktop);
}

std::string StateName(platform::WindowState state) {
    switch (state) {
        case platform::WindowState::AsItOpens:
            return "as-it-opens";
        case platform::WindowState::Normal:
            return "normal";
        case platform::WindowState::Maximised:
            return "maximised";
        case platform::WindowState::Minimised:
            return "minimised";
    }
    // Reached only for a value outside the four named states.
    return "?";
}

// For example, "xterm" with arguments {"-e", "top"} in Normal logs "start xterm -e top | normal".
// The line is logged even for "missing", which alone returns false.
bool RecordingIntents::startProgram(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    platform::WindowState state) {
    std::string line = "start " + program;
    for (const auto& argument : arguments)
        line += " " + argument;
    lines.push_back(line + " | " + StateName(state));
    return program != "missing";
}

bool RecordingIntents::startApplication(const std::string& entry, platform::WindowState state) {
    lines.push_back("application " + entry + " | " + StateName(state));
    return true;
}

bool RecordingIntents::open(const std::string& target, platform::WindowState state) {
    lines.push_back("open " + target + " | " + StateName(state));
    return true;
}

bool RecordingIntents::showDesktop() {
    lines.push_back("show desktop");
    return true;
}

bool RecordingIntents::openSettings(platform::SettingsPage page) {
    // Indexed by the page's integer value, so the pages must number 0 to 6 in this order.
    static const char* const names[] = {"overview",   "display",  "datetime", "regional",
                                        "multimedia", "software", "system"};
    lines.push_back(std::string("settings ") + names[static_cast<int>(page)]);
    return true;
}

bool RecordingIntents::openApplicationMenu() {
    lines.push_back("menu");
    return true;
}

bool RecordingIntents::searchFiles(const std::string& folder) {
    lines.push_back("search files " + folder);
    return true;
}

void RecordingIntents::searchWeb(SearchService service) {
    lines.push_back(service == SearchService::Google ? "search web google" : "search web ebay");
}

void RecordingIntents::key(platform::Keysym keysym, bool down) {
    lines.push_back("key " + Hex(keysym) + (down ? " down" : " up"));
}

// The text is always logged, and the result only reports the types flag.
bool RecordingIntents::putText(const std::string& text) {
    lines.push_back("text " + text);
    return types;
}

void RecordingIntents::endSession(platform::SessionEnd how,
                                  std::function<void(bool accepted)> answered) {
    // Any value other than LogOff and PowerOff logs "end reboot".
    lines.push_back(how == platform::SessionEnd::LogOff     ? "end logoff"
                    : how == platform::SessionEnd::PowerOff ? "end poweroff"
                                                            : "end reboot");
    // The answer comes at once, before endSession returns. With no callback it is dropped.
    if (answered)
        answered(accepts);
}

void RecordingIntents::showMessage(const std::string& text) {
    lines.push_back("message " + text);
}

}  // namespace brisko::testing
