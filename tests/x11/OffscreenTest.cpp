// Without an X display the backend must say so and keep working for everything else.
#include <gtest/gtest.h>

#include <QApplication>

#include "hotkeys/SystemCommands.h"
#include "platform/Backend.h"
#include "platform/decoder/SystemControlDecoder.h"
#include "platform/services/DesktopIntents.h"

namespace {

struct Requests : brisko::UserRequests {
    std::vector<std::string> lines;
    void showMessage(const std::string& text) override { lines.push_back("message " + text); }
    void showNotice(brisko::DesktopNotice) override { lines.push_back("notice"); }
    void askSearchTerm(brisko::SearchService, std::function<void(const std::string&)>) override {
        lines.push_back("search term");
    }
};

TEST(Offscreen, NoMechanismsButTheRestAnswers) {
    namespace platform = brisko::platform;
    const platform::Backend backend = platform::MakeBackend(platform::SessionKind::X11);
    EXPECT_FALSE(backend.keys->available());
    EXPECT_EQ(backend.keys->name(), "none");
    EXPECT_EQ(backend.input->name(), "none");
    EXPECT_EQ(backend.windows->name(), "none");
    Requests requests;
    brisko::desktop::DesktopIntents intents(*backend.input, *backend.windows, *backend.launches,
                                            requests);
    platform::SystemControlDecoder system(intents, *backend.keys, "/opt/brisko-data");
    EXPECT_FALSE(system.RegisterHotKey(1, 259, 0, 116));
    EXPECT_FALSE(system.UnregisterHotKey(1, 259));
    system.keybd_event(brisko::VK_CONTROL, 0, 0, 0);  // nothing to send to; no crash

    // No Windows version: the engine names it "Unknown" and powers off on shutdown.
    EXPECT_EQ(brisko::SystemVersionName(system), "Unknown");
    const std::string dir = brisko::WindowsDirectory(system);
    EXPECT_EQ(dir, "/opt/brisko-data");
    char tiny[2] = {'x', 'y'};
    EXPECT_EQ(system.GetWindowsDirectoryA(tiny, sizeof tiny), dir.size() + 1);

    // Messages, questions and the desktop's limits go to the program: none of the platform's own.
    system.MessageBoxA("Hallo");
    EXPECT_EQ(system.ShellExecuteA(1, "open", dir + "\\Google.exe", "", "", 5), 42);
    EXPECT_EQ(system.ShellExecuteA(1, "open", dir + "\\Desktop anzeigen.scf", "", "", 5), 31);
    EXPECT_EQ(requests.lines, (std::vector<std::string>{"message Hallo", "search term", "notice"}));
}

TEST(SessionChoice, WaylandSessionsUseThePortalsUnlessForced) {
    namespace platform = brisko::platform;
    EXPECT_EQ(platform::ChooseSession(nullptr, nullptr, nullptr), platform::SessionKind::X11);
    EXPECT_EQ(platform::ChooseSession(nullptr, "", "x11"), platform::SessionKind::X11);
    EXPECT_EQ(platform::ChooseSession(nullptr, "wayland-0", nullptr),
              platform::SessionKind::Wayland);
    // Qt on XWayland still has a Wayland session around it.
    EXPECT_EQ(platform::ChooseSession(nullptr, nullptr, "wayland"), platform::SessionKind::Wayland);
    EXPECT_EQ(platform::ChooseSession("x11", "wayland-0", "wayland"), platform::SessionKind::X11);
    EXPECT_EQ(platform::ChooseSession("wayland", nullptr, "x11"), platform::SessionKind::Wayland);
    EXPECT_EQ(platform::ChooseSession("bogus", "wayland-0", nullptr),
              platform::SessionKind::Wayland);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
