// The program on a real KDE Plasma 5.27 session, started headless inside the test: a copy of
// kwin_wayland (kglobalaccel runs inside it), xdg-desktop-portal-kde and the real portal
// frontend on a private bus. Keys are pressed as a keyboard would, through a RemoteDesktop
// portal session.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "KdeSession.h"
#include "platform/kde/PlasmaShortcuts.h"

namespace brisko::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// evdev key codes
constexpr int kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF12 = 88, kEnd = 107;

class KdeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = KdeSession::Missing(); !missing.empty())
            GTEST_SKIP() << missing << " is not installed (kwin-wayland, xdg-desktop-portal-kde)";
        plasma = std::make_unique<KdeSession>();
        session = &plasma->session();
    }

    std::map<std::string, std::string> env() const { return plasma->env(); }
    std::string bus(const std::vector<std::string>& call) { return plasma->bus(call); }

    // What kglobalaccel holds for the program's shortcuts.
    std::string held() {
        return bus({"--dest=org.kde.kglobalaccel",
                    std::string("/component/") + kde::kShortcutsComponent,
                    "org.kde.kglobalaccel.Component.allShortcutInfos"});
    }

    // Whether another program could take the bare key (a Qt key code).
    bool free(int qtKey) {
        return bus({"--dest=org.kde.kglobalaccel", "/kglobalaccel",
                    "org.kde.KGlobalAccel.isGlobalShortcutAvailable",
                    "int32:" + std::to_string(qtKey), "string:someone-else"})
                   .find("boolean true") != std::string::npos;
    }

    void press(const std::vector<int>& keys) {
        std::vector<std::string> argv = {"/usr/bin/python3", BRISKO_KDE_KEYS, "press"};
        for (int key : keys)
            argv.push_back(std::to_string(key));
        int status = -1;
        const std::string output = session->run(argv, &status);
        ASSERT_EQ(status, 0) << output;
    }

    // A slot program: appends a line to its log.
    std::string marker(const std::string& name) {
        const std::string path = session->dir() + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\necho started >> " << path << ".log\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    static std::size_t lines(const std::string& path) {
        const std::string text = X11Session::readFile(path);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    void writeSlots(const std::string& text) {
        const std::string folder = session->dir() + "/config/Orvalde";
        fs::create_directories(folder);
        std::ofstream(folder + "/Brisko.ini") << "[General]\nFirstStart=0\n" << text;
    }

    std::unique_ptr<KdeSession> plasma;
    X11Session* session = nullptr;
};

constexpr int kQtF5 = 0x01000034, kQtF6 = 0x01000035, kQtF7 = 0x01000036, kQtF9 = 0x01000038;

TEST_F(KdeDesktop, KeysStartProgramsBesideTheUsersOwnAndNothingStaysBound) {
    const std::string dir = session->dir();
    const std::string userLog = dir + "/user-f12.log";
    session->spawn({"/usr/bin/python3", BRISKO_KDE_KEYS, "bind", "F12", userLog}, env(),
                   dir + "/user-keys.out");
    ASSERT_TRUE(X11Session::waitUntil([&] { return lines(userLog) == 1; }, 30s))
        << X11Session::readFile(dir + "/user-keys.out");

    const std::string f5 = marker("f5"), f6 = marker("f6");
    writeSlots("F5=2\nF5a=" + f5 + "\nF5aa=1\nF6=2\nF6a=" + f6 + "\nF6aa=1\n");
    const pid_t brisko = session->spawn({BRISKO_PROGRAM}, env(), dir + "/brisko.log");
    ASSERT_TRUE(X11Session::waitUntil(
        [&] {
            const std::string record = held();
            return record.find(std::to_string(kQtF5)) != std::string::npos &&
                   record.find(std::to_string(kQtF6)) != std::string::npos;
        },
        60s))
        << held();

    press({kF5, kF6, kF12});
    EXPECT_TRUE(X11Session::waitUntil([&] { return lines(f5 + ".log") == 1; }, 20s));
    EXPECT_TRUE(X11Session::waitUntil([&] { return lines(f6 + ".log") == 1; }, 20s));
    EXPECT_TRUE(X11Session::waitUntil([&] { return lines(userLog) == 2; }, 20s));

    // Ended as a session ends it: nothing of the program keeps a key.
    session->stop(brisko);
    EXPECT_TRUE(free(kQtF5));
    EXPECT_TRUE(free(kQtF6));
    EXPECT_EQ(held().find(std::to_string(kQtF5)), std::string::npos) << held();
    press({kF5, kF12});
    EXPECT_TRUE(X11Session::waitUntil([&] { return lines(userLog) == 3; }, 20s));
    EXPECT_EQ(lines(f5 + ".log"), 1u);
}

// An assignment imported while the program runs changes its shortcuts at once: a new portal
// session with the new set, and the key let go is free for others again.
TEST_F(KdeDesktop, AnImportChangesTheShortcutsAtOnce) {
    const std::string dir = session->dir();
    const std::string f5 = marker("f5"), f6 = marker("f6");
    writeSlots("F5=2\nF5a=" + f5 + "\nF5aa=1\n");
    session->spawn({BRISKO_PROGRAM}, env(), dir + "/brisko.log");
    ASSERT_TRUE(X11Session::waitUntil(
        [&] { return held().find(std::to_string(kQtF5)) != std::string::npos; }, 60s))
        << held();

    // A distribution file: one action per slot, a program's path after its action.
    std::string distribution;
    for (int n = 1; n <= 11; ++n)
        distribution += n == 6 ? "2\r\n" + f6 + "\r\n" : std::string("0\r\n");
    std::ofstream(dir + "/moved.hkv", std::ios::binary) << distribution;
    int status = -1;
    const std::string output =
        session->run({BRISKO_PROGRAM, "--import", dir + "/moved.hkv"}, &status);
    ASSERT_EQ(status, 0) << output;
    ASSERT_TRUE(X11Session::waitUntil(
        [&] {
            const std::string record = held();
            return record.find(std::to_string(kQtF6)) != std::string::npos &&
                   record.find(std::to_string(kQtF5)) == std::string::npos;
        },
        30s))
        << held();
    EXPECT_TRUE(free(kQtF5));
    press({kF6});
    EXPECT_TRUE(X11Session::waitUntil([&] { return lines(f6 + ".log") == 1; }, 20s));
    press({kF5});
    press({kF6});
    EXPECT_TRUE(X11Session::waitUntil([&] { return lines(f6 + ".log") == 2; }, 20s));
    EXPECT_EQ(lines(f5 + ".log"), 0u);
}

TEST_F(KdeDesktop, CopyPasteAndInsertTextReachTheFocusedWindow) {
    const std::string dir = session->dir();
    // Copy (8), paste (6), insert text (17).
    writeSlots("F7=8\nF8=6\nF9=17\nF9c=xyz\n");
    // Started as the session starts it, so that its window does not take the focus.
    session->spawn({BRISKO_PROGRAM, "-autostart"}, env(), dir + "/brisko.log");
    ASSERT_TRUE(X11Session::waitUntil(
        [&] {
            const std::string record = held();
            return record.find(std::to_string(kQtF7)) != std::string::npos &&
                   record.find(std::to_string(kQtF9)) != std::string::npos;
        },
        60s))
        << held();
    // Its splash shows for its first 2.5 s (its window stays away while it waits for a
    // notification area): until the splash has gone it may take the focus for a moment. The
    // splash is up before the keys are taken, so once they are held it has been seen here or
    // has long gone.
    bool splashSeen = false;
    const auto keysHeld = std::chrono::steady_clock::now();
    ASSERT_TRUE(X11Session::waitUntil(
        [&] {
            const std::string windows = bus({"--dest=org.kde.KWin", "/WindowsRunner",
                                             "org.kde.krunner1.Match", "string:Brisko"});
            const bool splash = windows.find("SplashScreen") != std::string::npos;
            splashSeen = splashSeen || splash;
            return !splash && (splashSeen || std::chrono::steady_clock::now() - keysHeld > 5s);
        },
        30s));
    const std::string text = dir + "/text";
    session->spawn(
        {BRISKO_TEXT_WINDOW, "--title", "Text", "--out", text, "--text", "abc", "--select-all"},
        env(), dir + "/text-window.log");
    ASSERT_TRUE(X11Session::waitUntil([&] { return X11Session::readFile(text) == "abc"; }, 30s));
    // KWin is asked to give the text window the focus (a script), until a free key reaches it.
    const std::string script = dir + "/focus-text.js";
    std::ofstream(script) << "workspace.clientList().forEach(function (c) {\n"
                             "    if (c.caption == \"Text\") workspace.activeClient = c; });\n";
    const auto focused = [&] {
        return X11Session::waitUntil(
            [&] {
                bus({"--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript",
                     "string:" + script, "string:focus-text"});
                bus({"--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.start"});
                bus({"--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript",
                     "string:focus-text"});
                const std::size_t before = X11Session::readFile(text + ".keys").size();
                press({kF12});
                return X11Session::waitUntil(
                    [&] { return X11Session::readFile(text + ".keys").size() > before; }, 1s);
            },
            30s);
    };
    // Each step waits for its effect: a key pressed before the program's copy has reached the
    // window would change what it copies (and Qt 6.4 crashes on a paste from an empty clipboard).
    const auto step = [&](const std::vector<std::string>& keys, const std::string& file,
                          const std::string& expected) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!focused())
                return false;
            std::vector<std::string> argv = {"/usr/bin/python3", BRISKO_KDE_KEYS, "press"};
            argv.insert(argv.end(), keys.begin(), keys.end());
            session->run(argv);
            if (X11Session::waitUntil([&] { return X11Session::readFile(file) == expected; }, 5s))
                return true;
        }
        return false;
    };
    // All selected and copied; the cursor to the end, pasted there; then the text typed.
    const std::string selectAll = "29+30", end = std::to_string(kEnd);
    ASSERT_TRUE(step({selectAll, std::to_string(kF7)}, text + ".clipboard", "abc"));
    EXPECT_TRUE(step({end, std::to_string(kF8)}, text, "abcabc")) << X11Session::readFile(text);
    EXPECT_TRUE(step({end, std::to_string(kF9)}, text, "abcabcxyz")) << X11Session::readFile(text);
}

}  // namespace
}  // namespace brisko::testing
