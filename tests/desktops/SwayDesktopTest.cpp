// The program on a real Sway, headless: its keys are Sway's own bindings made at run time, its
// typing goes through Sway's virtual keyboard, and the user's bindings stay as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "SwaySession.h"
#include "UserSettings.h"
#include "X11Session.h"
#include "storage/HotkeyDistribution.h"

namespace brisko::testing {
namespace {

using namespace std::chrono_literals;

TEST(SwayDesktop, KeysAreSwaysBindingsBesideTheUsersAndGoneAfterwards) {
    if (!SwaySession::Installed())
        GTEST_SKIP() << "sway, swaymsg and wtype are not installed (scripts/install-deps)";
    SwaySession sway;
    const std::string userF12 = sway.recorder("user-f12");
    const std::string userF7 = sway.recorder("user-f7");
    sway.write("sway.conf", "# the user's own\nbindsym F12 exec " + userF12 + "\nbindsym F7 exec " +
                                userF7 + "\nmode \"resize\" {\n  bindsym F5 mode default\n}\n");
    const std::map<std::string, std::string> assigned = {
        {"FirstStart", "Yes"}, {"F5", "2"},  {"F5a", sway.recorder("started-f5")},
        {"F5aa", "1"},         {"F6", "2"},  {"F6a", sway.recorder("started-f6")},
        {"F6aa", "1"},         {"F7", "2"},  {"F7a", sway.recorder("started-f7")},
        {"F7aa", "1"},         {"F8", "17"}, {"F8c", "Grüße, ẞtraße €"},
        {"F9", "11"}};
    WriteUserSettings(sway.dir() + "/config", assigned);
    sway.start();
    const pid_t brisko =
        sway.spawnOwn({BRISKO_PROGRAM}, "brisko.out", {{"QT_QPA_PLATFORM", "wayland"}});

    // Brisko's keys start their programs; the user's own keep theirs, F7 included.
    ASSERT_TRUE(sway.pressUntilLogged("F5", sway.log("started-f5")))
        << X11Session::readFile(sway.dir() + "/brisko.out") << "\n--- sway:\n"
        << sway.swayLog();
    EXPECT_TRUE(sway.pressUntilLogged("F6", sway.log("started-f6")));
    EXPECT_TRUE(sway.pressUntilLogged("F12", sway.log("user-f12")));
    EXPECT_TRUE(sway.pressUntilLogged("F7", sway.log("user-f7")));
    EXPECT_EQ(SwaySession::Lines(sway.log("started-f7")), 0u);

    // Brisko's own windows take the focus when they show: the test's windows come after them.
    ASSERT_TRUE(X11Session::waitUntil(
        [&] { return sway.shows("Orvalde - Brisko") && !sway.shows("SplashScreen"); }, 60s));

    // A reload drops the bindings made at run time: Brisko makes its own again.
    sway.run({"swaymsg", "reload"});
    EXPECT_TRUE(sway.pressUntilLogged("F5", sway.log("started-f5")));

    // Insert text types through the virtual keyboard into the focused window.
    const std::string typed = sway.dir() + "/typed";
    sway.spawnOwn({BRISKO_TEXT_WINDOW, "--title", "Typed", "--out", typed}, "text.out",
                  {{"QT_QPA_PLATFORM", "wayland"}});
    ASSERT_TRUE(sway.focus("Typed")) << X11Session::readFile(sway.dir() + "/text.out");
    sway.press("F8");
    EXPECT_TRUE(X11Session::waitUntil([&] {
        return X11Session::readFile(typed) == assigned.at("F8c");
    })) << X11Session::readFile(typed);

    // Close program: Alt+F4 means nothing to Sway; the focused window is closed all the same.
    const pid_t closed = sway.spawnOwn({BRISKO_TEXT_WINDOW, "--title", "Closed"}, "closed.out",
                                       {{"QT_QPA_PLATFORM", "wayland"}});
    ASSERT_TRUE(sway.focus("Closed"));
    sway.press("F9");
    EXPECT_TRUE(X11Session::waitUntil([&] {
        return ::waitpid(closed, nullptr, WNOHANG) == closed;
    })) << X11Session::readFile(sway.dir() + "/closed.out")
        << sway.swayLog();
    EXPECT_TRUE(sway.focus("Typed"));

    // Once Brisko has ended, F5 reaches the focused window and F12 is still the user's.
    SwaySession::stop(brisko);
    // (wtype's keyboard is new at every press: the window may miss the first key it sends.)
    EXPECT_TRUE(sway.pressUntilLogged("F5", typed + ".keys"))
        << X11Session::readFile(sway.dir() + "/brisko.out") << sway.swayLog();
    EXPECT_TRUE(sway.pressUntilLogged("F12", sway.log("user-f12")));
}

// An assignment imported while Brisko runs moves its bindings at once: the new key starts its
// program, and the key let go reaches the focused window again.
TEST(SwayDesktop, AnImportMovesTheBindingsAtOnce) {
    if (!SwaySession::Installed())
        GTEST_SKIP() << "sway, swaymsg and wtype are not installed (scripts/install-deps)";
    SwaySession sway;
    sway.write("sway.conf", "# the user's own, empty\n");
    WriteUserSettings(
        sway.dir() + "/config",
        {{"FirstStart", "Yes"}, {"F5", "2"}, {"F5a", sway.recorder("started-f5")}, {"F5aa", "1"}});
    sway.start();
    const pid_t brisko =
        sway.spawnOwn({BRISKO_PROGRAM}, "brisko.out", {{"QT_QPA_PLATFORM", "wayland"}});
    ASSERT_TRUE(sway.pressUntilLogged("F5", sway.log("started-f5")))
        << X11Session::readFile(sway.dir() + "/brisko.out") << sway.swayLog();

    SlotModel moved;
    for (int n = 1; n <= kSlotCount; ++n)
        moved.setAction(n, 0);
    moved.setAction(6, 2);
    moved.setProgramPath(6, sway.recorder("started-f6"));
    const std::string file = sway.dir() + "/moved.hkv";
    SaveHotkeyDistribution(file, moved);
    const pid_t import = sway.spawnOwn({BRISKO_PROGRAM, "--import", file}, "import.out");
    int status = -1;
    ASSERT_TRUE(
        X11Session::waitUntil([&] { return ::waitpid(import, &status, WNOHANG) == import; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << X11Session::readFile(sway.dir() + "/import.out");
    EXPECT_TRUE(sway.pressUntilLogged("F6", sway.log("started-f6")));

    const std::size_t f5Starts = SwaySession::Lines(sway.log("started-f5"));
    const std::string typed = sway.dir() + "/typed";
    sway.spawnOwn({BRISKO_TEXT_WINDOW, "--title", "Typed", "--out", typed}, "text.out",
                  {{"QT_QPA_PLATFORM", "wayland"}});
    ASSERT_TRUE(sway.focus("Typed")) << X11Session::readFile(sway.dir() + "/text.out");
    EXPECT_TRUE(sway.pressUntilLogged("F5", typed + ".keys")) << sway.swayLog();
    EXPECT_EQ(SwaySession::Lines(sway.log("started-f5")), f5Starts);
    SwaySession::stop(brisko);
}

}  // namespace
}  // namespace brisko::testing
