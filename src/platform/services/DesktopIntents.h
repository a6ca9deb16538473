#pragma once

#include <memory>
#include <string>

#include "platform/Intents.h"
#include "platform/Mechanisms.h"

namespace brisko {
class UserRequests;
}

namespace brisko::desktop {

class DesktopEntry;
class Launcher;
class SessionControl;

/// Carries out the program's intents on a Linux desktop: programs, applications and pages
/// through the launcher and GIO, settings pages and searches through the desktop's own
/// programs, the session's end through logind and the session manager; keys, text and windows
/// through the session's mechanisms. What the user must be told or asked goes to the requests.
class DesktopIntents : public platform::Intents {
public:
    DesktopIntents(platform::Input& input, platform::WindowPlacement& windows,
                   platform::LaunchFeedback& launches, UserRequests& requests);
    ~DesktopIntents() override;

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
    void prepareKeys() override;
    void endSession(platform::SessionEnd how, std::function<void(bool accepted)> answered) override;
    void showMessage(const std::string& text) override;
    void flush() override;

private:
    bool launch(const DesktopEntry& application, platform::WindowState state,
                const std::vector<std::string>& uris);

    platform::Input& input_;
    platform::WindowPlacement& windows_;
    platform::LaunchFeedback& launches_;
    UserRequests& requests_;
    std::unique_ptr<Launcher> launcher_;
    std::unique_ptr<SessionControl> session_;
};

}  // namespace brisko::desktop
