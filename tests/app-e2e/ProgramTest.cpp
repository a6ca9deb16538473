// The program on a private desktop: started as a user would, driven with real key presses and
// the window manager, its settings file read back afterwards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DesktopFixture.h"
#include "StartupListener.h"
#include "UserSettings.h"
#include "settings/IniSettingsStore.h"

namespace brisko::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kMainTitle = "Orvalde - Brisko";

class ProgramTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A copy under a name of its own: the end of the session ends every process of the
        // program's executable name, and no other test's program may be among them.
        static int counter = 0;
        program_ = fs::path(BRISKO_E2E_BIN_DIR) /
                   ("BRZ-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(program_.parent_path());
        fs::copy_file(BRISKO_PROGRAM, program_, fs::copy_options::overwrite_existing);
        configHome_ = session->environment().at("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        DesktopFixture::TearDown();
        std::error_code ignored;
        fs::remove(program_, ignored);
    }

    void set(const std::map<std::string, std::string>& values) {
        WriteUserSettings(configHome_, values);
    }
    std::string get(const std::string& name) {
        IniSettingsStore store(configHome_);
        SettingsKey key = OpenSettingsKey(store);
        return key.exists(name) ? key.read(name) : "<missing>";
    }

    pid_t start(const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> argv = {program_.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // No administrator's defaults of the machine's.
        return session->spawn(argv, {{"XDG_CONFIG_DIRS", path("system-config")}},
                              path("brisko.out"));
    }
    std::string visibleWindow(const std::string& title) {
        std::istringstream ids(
            session->xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}));
        std::string id;
        std::getline(ids, id);
        return id;
    }
    bool waitVisible(const std::string& title, bool visible = true,
                     std::chrono::milliseconds timeout = 30s) {
        return X11Session::waitUntil([&] { return visibleWindow(title).empty() != visible; },
                                     timeout);
    }
    bool waitExit(pid_t pid) {
        return X11Session::waitUntil([&] { return session->hasExited(pid); });
    }

    // The program's icon: its small embedded window inside the tray (Qt's 1x1 helper windows
    // are not it). Empty when none appears.
    // The program's visible windows, its popups (lists, menus) included.
    long programWindows() {
        const std::string ids = session->xdotool(
            {"search", "--onlyvisible", "--classname", program_.filename().string()});
        return std::count(ids.begin(), ids.end(), '\n');
    }

    std::string waitTrayIcon() {
        std::string icon;
        X11Session::waitUntil([&] {
            std::istringstream ids(
                session->xdotool({"search", "--onlyvisible", "--classname", "BRZ"}));
            for (std::string id; std::getline(ids, id);) {
                const std::string geometry = session->xdotool({"getwindowgeometry", id});
                int width = 0, height = 0;
                const auto at = geometry.find("Geometry: ");
                if (at == std::string::npos ||
                    std::sscanf(geometry.c_str() + at + 10, "%dx%d", &width, &height) != 2)
                    continue;
                if (width > 1 && height > 1 && width <= 64 && height <= 64) {
                    icon = id;
                    return true;
                }
            }
            return false;
        });
        return icon;
    }

    // The window manager's close (_NET_CLOSE_WINDOW), as its title-bar button gives it.
    void closeThroughWindowManager(const std::string& window) {
        xcb_connection_t* c = xcb_connect(session->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(c), 0);
        const char name[] = "_NET_CLOSE_WINDOW";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(std::stoul(window));
        message.type = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        message.data.data32[1] = 2;  // from a pager or task bar: the user's wish
        std::free(atom);
        xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        xcb_disconnect(c);
    }

    // F1's action list, opened with the mouse; typing the letter picks the first action that
    // begins with it. The list is a window of its own: it is awaited open before typing and
    // closed afterwards. False when it did not open or close.
    bool chooseForF1(const std::string& letter) {
        const std::string window = visibleWindow(kMainTitle);
        focus(window);
        const auto closed = programWindows();
        session->xdotool({"mousemove", "--window", window, "100", "122"});
        session->xdotool({"click", "1"});
        if (!X11Session::waitUntil([&] { return programWindows() > closed; }))
            return false;
        press(letter);
        press("Return");
        return X11Session::waitUntil([&] { return programWindows() == closed; });
    }

    fs::path program_;
    std::string configHome_;
};

TEST_F(ProgramTest, StoredKeysWorkAndAStoredTextIsInserted) {
    const std::string started = path("started.txt");
    const std::string script = writeScript("bin/started.sh", "echo started >> '" + started + "'");
    // The settings file as a user would write it by hand.
    fs::create_directories(configHome_ + "/Orvalde");
    std::ofstream(configHome_ + "/Orvalde/Brisko.ini") << "[General]\n"
                                                          "FirstStart=Yes\n"
                                                          "F5=2\n"
                                                          "F5a="
                                                       << script
                                                       << "\n"
                                                          "F5aa=1\n"
                                                          "F6=17\n"
                                                          "F6c=\"Hallo\\r\\nWelt\"\n";
    start();
    ASSERT_TRUE(waitVisible(kMainTitle)) << X11Session::readFile(path("brisko.out"));

    const std::string text = path("text.txt");
    startTextWindow("Target", text);
    press("F5");
    EXPECT_TRUE(X11Session::waitUntil([&] { return fs::exists(started); }));
    press("F6");
    EXPECT_TRUE(X11Session::waitUntil([&] { return X11Session::readFile(text) == "Hallo\nWelt"; }))
        << X11Session::readFile(text);
    EXPECT_EQ(X11Session::readFile(text + ".keys"), "") << "the keys never reach the window";
}

TEST_F(ProgramTest, AnActionChosenInTheSlotEditorWorksAtOnce) {
    set({{"FirstStart", "Yes"}, {"Willkommen", "Nein"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    // The stored slots are applied again 2600 ms after the start, replacing earlier edits. The
    // window appears at 2500 ms by the same clock, however slowly the program started, so the
    // wait counts from there; nothing shows the moment itself.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(chooseForF1("a"));  // "Alles minimieren"
    ASSERT_EQ(session->xprop({"-root", "_NET_SHOWING_DESKTOP"}).find("= 1"), std::string::npos);
    press("F1");
    EXPECT_TRUE(X11Session::waitUntil([&] {
        return session->xprop({"-root", "_NET_SHOWING_DESKTOP"}).find("= 1") != std::string::npos;
    }));
    ::kill(brisko, SIGTERM);
    ASSERT_TRUE(waitExit(brisko));
    EXPECT_EQ(get("F1"), "1");
}

TEST_F(ProgramTest, AnEditIsOnDiskWithinASecondAndOutlivesAKillAndALostDisplay) {
    set({{"FirstStart", "Yes"}, {"Willkommen", "Nein"}});
    for (const bool loseDisplay : {false, true}) {
        SCOPED_TRACE(loseDisplay ? "X server killed" : "kill -9");
        const pid_t brisko = start();
        ASSERT_TRUE(waitVisible(kMainTitle));
        std::this_thread::sleep_for(1s);  // past the restore of the stored slots at 2.6 s
        // "Alles minimieren" the first time, "Datum/Zeit (Dialog)" the second.
        ASSERT_TRUE(chooseForF1(loseDisplay ? "d" : "a"));
        const std::string chosen = loseDisplay ? "4" : "1";
        EXPECT_TRUE(X11Session::waitUntil([&] { return get("F1") == chosen; }, 1s));
        std::this_thread::sleep_for(500ms);  // 1.5 s after the edit
        if (loseDisplay) {
            session->killDisplay();
            int status = -1;
            ASSERT_TRUE(X11Session::waitUntil([&] { return session->hasExited(brisko, &status); }));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                << X11Session::readFile(path("brisko.out"));
        } else {
            ::kill(brisko, SIGKILL);
            ASSERT_TRUE(waitExit(brisko));
        }
        EXPECT_EQ(get("F1"), chosen);
    }
}

// A later start asks the running copy over the session bus to show its window and ends; one
// started with the session ("-autostart") ends silently.
TEST_F(ProgramTest, ASecondStartShowsTheRunningCopy) {
    ASSERT_TRUE(session->startTray());
    set({{"FirstStart", "Yes"}});
    const pid_t first = start({"-autostart"});
    ASSERT_FALSE(waitTrayIcon().empty()) << X11Session::readFile(path("brisko.out"));
    ASSERT_TRUE(visibleWindow(kMainTitle).empty());

    int status = -1;
    session->run({program_.string(), "-autostart"}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(waitVisible(kMainTitle, true, 1500ms)) << "silent with the session's switch";

    // Started from a menu: the launcher's feedback for the start ends when the copy that
    // runs shows itself.
    StartupListener desktop(session->display());
    const std::string id = "menu-1_TIME42";
    const auto before = std::chrono::steady_clock::now();
    session->run({"/usr/bin/env", "DESKTOP_STARTUP_ID=" + id, program_.string()}, &status);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "ends at once";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(desktop.next(), "remove: ID=" + id);
    ASSERT_TRUE(waitVisible(kMainTitle)) << X11Session::readFile(path("brisko.out"));
    const std::string window = visibleWindow(kMainTitle);
    EXPECT_TRUE(X11Session::waitUntil([&] {
        return session->xdotool({"getactivewindow"}) == window + "\n";
    })) << "raised and focused";
    EXPECT_FALSE(session->hasExited(first));
    EXPECT_EQ(
        session->xdotool({"search", "--name", std::string("^") + kMainTitle + "$"}).find('\n'),
        session->xdotool({"search", "--name", std::string("^") + kMainTitle + "$"}).rfind('\n'))
        << "exactly one main window";
}

// A dialog is the main window's transient: a click on the main window leaves it in front, and
// the window manager's close of the main window ends nothing while it is open.
TEST_F(ProgramTest, ADialogStaysAboveTheMainWindowAndKeepsItOpen) {
    set({{"FirstStart", "Yes"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    const std::string main = visibleWindow(kMainTitle);
    focus(main);
    press("alt+e");
    press("o");
    ASSERT_TRUE(waitVisible("Optionen")) << X11Session::readFile(path("brisko.out"));
    const std::string options = visibleWindow("Optionen");
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(main));
    EXPECT_NE(session->xprop({"-id", options, "WM_TRANSIENT_FOR"}).find(hex), std::string::npos)
        << session->xprop({"-id", options, "WM_TRANSIENT_FOR"});

    session->xdotool({"mousemove", "--window", main, "100", "300"});
    session->xdotool({"click", "1"});
    const auto stackedAbove = [&] {
        char dialog[32];
        std::snprintf(dialog, sizeof dialog, "0x%lx", std::stoul(options));
        const std::string stack = session->xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
        return stack.find(hex) != std::string::npos && stack.find(dialog) > stack.find(hex);
    };
    EXPECT_TRUE(X11Session::waitUntil([&] {
        return stackedAbove() && session->xdotool({"getactivewindow"}) == options + "\n";
    })) << session->xprop({"-root", "_NET_CLIENT_LIST_STACKING"});

    closeThroughWindowManager(main);
    EXPECT_FALSE(X11Session::waitUntil([&] { return session->hasExited(brisko); }, 1500ms));
    EXPECT_FALSE(visibleWindow("Optionen").empty());
    focus(options);
    press("Escape");  // the options' way out saves them
    ASSERT_TRUE(waitVisible("Optionen", false));
    EXPECT_EQ(get("Willkommen"), "Ja");
    // Closed, the dialog leaves the main window free to close again.
    focus(main);
    press("alt+F4");
    EXPECT_TRUE(waitExit(brisko)) << X11Session::readFile(path("brisko.out"));
}

// What a screen reader sees: the rows' controls by name and role, the key mark in words, and a
// picture button pressed through AT-SPI; the file dialog it opens is answered from the keyboard.
TEST_F(ProgramTest, ScreenReadersFindTheRowsAndPressAPictureButton) {
    set({{"FirstStart", "Yes"}, {"Willkommen", "Nein"}, {"F5", "2"}, {"F5a", "/bin/true"}});
    // The panel's mock names the test's session bus as the accessibility bus.
    session->spawn({"/usr/bin/python3", "-m", "dbusmock", "--template", BRISKO_PANEL_MOCK});
    ASSERT_TRUE(X11Session::waitUntil([&] {
        return session
                   ->run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          "string:org.a11y.Bus"})
                   .find("true") != std::string::npos;
    }));
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    const auto reader = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/python3", BRISKO_PANEL_DRIVER};
        argv.insert(argv.end(), args.begin(), args.end());
        int status = 0;
        const std::string out = session->run(argv, &status);
        return status == 0 ? out : "!";
    };
    std::string list;
    ASSERT_TRUE(X11Session::waitUntil([&] {
        return (list = reader({"find", "F5: Aktion", "combo box"})) != "!";
    })) << X11Session::readFile(path("brisko.out"));
    EXPECT_EQ(list, "combo box\tWas die Taste F5 auslöst\n");
    EXPECT_NE(reader({"find", "F5 ist für Brisko vergeben.", "label"}), "!") << "the key mark";
    EXPECT_EQ(reader({"find", "F5: Programm auswählen", "push button"}),
              "push button\tDurchsuchen\n");
    ASSERT_NE(reader({"press", "F5: Programm auswählen", "push button"}), "!");
    ASSERT_TRUE(waitVisible(std::string("Öffnen")));
    focus(visibleWindow(std::string("Öffnen")));
    session->xdotool({"type", "--delay", "20", "/bin/sh"});
    press("Return");
    ASSERT_TRUE(waitVisible(std::string("Öffnen"), false));
    ::kill(brisko, SIGINT);
    ASSERT_TRUE(waitExit(brisko));
    EXPECT_EQ(get("F5a"), "/bin/sh");
}

TEST_F(ProgramTest, AKilledCopyBlocksNoNextStartEvenWithItsProgramsStillRunning) {
    const std::string childPid = path("child.pid");
    const std::string script =
        writeScript("bin/long.sh", "echo $$ > '" + childPid + "'.tmp && mv '" + childPid +
                                       "'.tmp '" + childPid + "'\nexec sleep 60");
    set({{"FirstStart", "Yes"}, {"F5", "2"}, {"F5a", script}, {"F5aa", "1"}});
    const pid_t first = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    press("F5");
    ASSERT_TRUE(X11Session::waitUntil([&] { return fs::exists(childPid); }));
    const pid_t child = std::stoi(X11Session::readFile(childPid));

    ::kill(first, SIGKILL);
    ASSERT_TRUE(waitExit(first));
    ASSERT_EQ(::kill(child, 0), 0) << "the started program outlives the crash";
    const pid_t second = start();
    EXPECT_TRUE(waitVisible(kMainTitle)) << X11Session::readFile(path("brisko.out"));
    EXPECT_FALSE(session->hasExited(second));
}

TEST_F(ProgramTest, AutostartHidesIntoTheTrayAndADoubleClickBringsItBack) {
    ASSERT_TRUE(session->startTray());
    set({{"FirstStart", "Yes"}, {"F7", "7"}});
    const auto before = std::chrono::steady_clock::now();
    start({"-autostart"});

    const std::string icon = waitTrayIcon();
    ASSERT_FALSE(icon.empty()) << X11Session::readFile(path("brisko.out"));
    EXPECT_GT(std::chrono::steady_clock::now() - before, 2400ms);
    EXPECT_TRUE(findWindow(kMainTitle).empty()) << "started hidden, the window is never built";
    // A key whose action asks the user works from the tray.
    press("F7");
    std::string prompt;
    ASSERT_TRUE(
        X11Session::waitUntil([&] { return !(prompt = findWindow("Google-Suche")).empty(); }));
    focus(prompt);
    press("Escape");
    EXPECT_TRUE(X11Session::waitUntil([&] { return visibleWindow("Google-Suche").empty(); }));
    EXPECT_TRUE(findWindow(kMainTitle).empty());
    session->xdotool({"mousemove", "--window", icon, "4", "4"});
    // This tray sends double clicks: a single click is not enough.
    session->xdotool({"click", "1"});
    EXPECT_FALSE(waitVisible(kMainTitle, true, 1500ms));
    session->xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(waitVisible(kMainTitle));
}

TEST_F(ProgramTest, QuittingThroughTheTrayMenuWhileHiddenSavesEverything) {
    ASSERT_TRUE(session->startTray());
    set({{"FirstStart", "Yes"}, {"Lang", "German"}, {"F7", "5"}});
    const pid_t brisko = start({"-autostart"});
    const std::string icon = waitTrayIcon();
    ASSERT_FALSE(icon.empty()) << X11Session::readFile(path("brisko.out"));
    // The splash goes 100 ms before the icon comes; on a busy desktop it may still be counted.
    ASSERT_TRUE(waitVisible("SplashScreen", false));
    const auto closed = programWindows();
    // The menu takes the keyboard once open: its "Brisko &beenden" answers to b. A click that
    // comes while the tray is still placing the icon is lost, so it is repeated.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        session->xdotool({"mousemove", "--window", icon, "4", "4"});
        session->xdotool({"click", "3"});
        opened = X11Session::waitUntil([&] { return programWindows() > closed; }, 5s);
    }
    ASSERT_TRUE(opened) << "no menu opened";
    press("b");
    ASSERT_TRUE(waitExit(brisko));
    EXPECT_EQ(get("F7"), "5");
    EXPECT_EQ(get("Lang"), "German");
    EXPECT_EQ(get("Style"), "Blue");
}

TEST_F(ProgramTest, ClosingThroughTheWindowManagerWritesSlotsStyleAndLanguage) {
    set({{"FirstStart", "Yes"},
         {"Lang", "English"},
         {"F2", "2"},
         {"F2a", "/bin/true"},
         {"F2aa", "3"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    const std::string window = visibleWindow(kMainTitle);
    focus(window);
    press("alt+F4");
    ASSERT_TRUE(waitExit(brisko));
    EXPECT_EQ(get("Style"), "Blue");
    EXPECT_EQ(get("Lang"), "English");
    EXPECT_EQ(get("F1"), "0");
    EXPECT_EQ(get("F2"), "2");
    EXPECT_EQ(get("F2a"), "/bin/true");
    EXPECT_EQ(get("F2aa"), "3");
}

TEST_F(ProgramTest, AnImportReachesTheRunningCopyWhichKeepsItAtItsClose) {
    set({{"FirstStart", "Yes"}, {"F2", "8"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    const std::string file = path("school.hkv");
    std::ofstream(file, std::ios::binary)
        << "0\r\n2\r\n/bin/true\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    int status = -1;
    session->run({program_.string(), "--import", file}, &status);
    EXPECT_EQ(status, 0);
    const std::string window = visibleWindow(kMainTitle);
    focus(window);
    press("alt+F4");
    ASSERT_TRUE(waitExit(brisko));
    EXPECT_EQ(get("F2"), "2");
    EXPECT_EQ(get("F2a"), "/bin/true");
}

// The desktop's own key bindings run "BRZ --trigger Fn" or the light trigger client with the
// same arguments: the running copy performs the key's action; without one the call fails at
// once and starts nothing.
TEST_F(ProgramTest, TriggerAndStatusAskTheRunningCopyAndFailWithoutOne) {
    const std::string started = path("triggered.txt");
    const std::string script = writeScript("bin/triggered.sh", "echo started >> '" + started + "'");
    set({{"FirstStart", "Yes"}, {"F7", "2"}, {"F7a", script}, {"F7aa", "1"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    int status = -1;
    const std::vector<std::string> triggers = {program_.string(), BRISKO_TRIGGER_CLIENT};
    for (const std::string& trigger : triggers) {
        session->run({trigger, "--trigger", "F7"}, &status);
        EXPECT_EQ(status, 0) << trigger;
        session->run({trigger, "--trigger", "F12"}, &status);
        EXPECT_EQ(status, 2) << trigger;
    }
    ASSERT_TRUE(X11Session::waitUntil(
        [&] { return X11Session::readFile(started) == "started\nstarted\n"; }));
    // What the desktop holds: F7 as the bare key, through the X server's grabs.
    std::string report;
    ASSERT_TRUE(X11Session::waitUntil([&] {
        report = session->run({program_.string(), "--status"}, &status);
        return status == 0;
    })) << report;
    EXPECT_NE(report.find("x11"), std::string::npos) << report;
    EXPECT_NE(report.find("X11 key grabs"), std::string::npos) << report;
    EXPECT_NE(report.find("F7\tBenutzerdefiniertes Programm\tF7 ist"), std::string::npos) << report;
    ::kill(brisko, SIGTERM);
    ASSERT_TRUE(waitExit(brisko));
    for (const std::string& trigger : triggers) {
        session->run({trigger, "--trigger", "F7"}, &status);
        EXPECT_EQ(status, 1) << trigger;
    }
    session->run({program_.string(), "--status"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(X11Session::readFile(started), "started\nstarted\n")
        << "started once a trigger, by the running copy";
    EXPECT_TRUE(visibleWindow(kMainTitle).empty()) << "no second copy came up";
}

TEST_F(ProgramTest, SigtermAndSighupSaveTheSlotsButNotTheStyle) {
    for (int signal : {SIGTERM, SIGHUP}) {
        // The ended copy's window may outlive it briefly; the next copy's is the one to await.
        ASSERT_TRUE(waitVisible(kMainTitle, false));
        fs::remove_all(configHome_ + "/Orvalde");
        set({{"FirstStart", "Yes"}, {"F9", "17"}, {"F9c", "Text"}});
        const pid_t brisko = start();
        ASSERT_TRUE(waitVisible(kMainTitle));
        ::kill(brisko, signal);
        ASSERT_TRUE(waitExit(brisko)) << signal;
        for (int n = 1; n <= 11; ++n)
            EXPECT_EQ(get("F" + std::to_string(n)), n == 9 ? "17" : "0") << signal << " F" << n;
        EXPECT_EQ(get("F9c"), "Text");
        EXPECT_EQ(get("Style"), "<missing>") << signal;
    }
}

TEST_F(ProgramTest, CtrlCQuitsAsThroughTheMenuAndSavesEverything) {
    set({{"FirstStart", "Yes"}, {"F4", "8"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    ::kill(brisko, SIGINT);
    ASSERT_TRUE(waitExit(brisko));
    EXPECT_EQ(get("F4"), "8");
    EXPECT_EQ(get("Style"), "Blue");
}

TEST_F(ProgramTest, ARefusedSaveShowsItsErrorAndEndsNeitherShutdownNorRestart) {
    set({{"FirstStart", "Yes"}, {"F1", "19"}, {"F2", "20"}});
    const pid_t brisko = start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    // Read-only for the program whoever runs it, root included: the file's own mode.
    const std::string folder = configHome_ + "/Orvalde";
    fs::permissions(folder + "/Brisko.ini", fs::perms::owner_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    for (const char* key : {"F1", "F2"}) {
        press(key);
        ASSERT_TRUE(waitVisible("Brisko")) << key;
        focus(visibleWindow("Brisko"));
        press("Return");
        ASSERT_TRUE(waitVisible("Brisko", false)) << key;
    }
    EXPECT_FALSE(session->hasExited(brisko));
    const std::string calls = session->logindCalls();
    EXPECT_EQ(calls.find("PowerOff"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("Reboot"), std::string::npos) << calls;
    fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(ProgramTest, TheFirstStartNoticeAppearsOnlyOnce) {
    const pid_t first = start();
    ASSERT_TRUE(waitVisible("Erster Start / First Start"));
    focus(visibleWindow("Erster Start / First Start"));
    press("Return");
    ASSERT_TRUE(X11Session::waitUntil([&] { return get("FirstStart") == "Yes"; }));
    session->stop(first);

    start();
    ASSERT_TRUE(waitVisible(kMainTitle));
    EXPECT_FALSE(waitVisible("Erster Start / First Start", true, 1500ms));
}

}  // namespace
}  // namespace brisko::testing

namespace brisko::testing {
namespace {

// The update check against a web server on 127.0.0.1, the information window and the help,
// all reached through the menus.
TEST_F(ProgramTest, UpdateCheckInformationAndHelpThroughTheMenus) {
    fs::create_directories(path("site"));
    std::ofstream(path("site/version.nfo"), std::ios::binary) << "Brisko 9.9\r\nnotes\r\n";
    session->spawn({"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                    path("site"), "0"},
                   {}, path("http.out"));
    std::string port;
    ASSERT_TRUE(X11Session::waitUntil([&] {
        const std::string out = X11Session::readFile(path("http.out"));
        const auto at = out.find(" port ");
        if (at == std::string::npos)
            return false;
        port = std::to_string(std::atoi(out.c_str() + at + 6));
        return port != "0";
    }));
    const std::string site = "http://127.0.0.1:" + port;
    set({{"FirstStart", "Yes"}});
    session->spawn({program_.string()}, {{"BRISKO_UPDATE_SITE", site}}, path("brisko.out"));
    ASSERT_TRUE(waitVisible(kMainTitle)) << X11Session::readFile(path("brisko.out"));
    const std::string main = visibleWindow(kMainTitle);
    auto menu = [&](const std::string& title, const std::string& item) {
        focus(main);
        press(title);
        press(item);
    };
    auto clickAt = [&](const std::string& window, int x, int y) {
        session->xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        session->xdotool({"click", "1"});
    };

    menu("alt+e", "a");
    ASSERT_TRUE(waitVisible("Brisko aktalisieren"));
    const std::string update = visibleWindow("Brisko aktalisieren");
    clickAt(update, 160, 190);  // "Auf neue Version testen"
    const std::string copy = session->environment().at("XDG_CACHE_HOME") + "/brisko/version.nfo";
    ASSERT_TRUE(X11Session::waitUntil([&] { return fs::exists(copy); }))
        << X11Session::readFile(path("brisko.out"));
    EXPECT_EQ(X11Session::readFile(copy), "Brisko 9.9\r\nnotes\r\n");
    // Another version is on offer: the download button works. It is enabled only once the
    // dialog has read the answer, a moment after the copy is written: click until the download
    // notice appears (while it is open, the modal notice keeps further clicks away).
    ASSERT_TRUE(X11Session::waitUntil([&] {
        clickAt(update, 320, 190);
        return waitVisible("Brisko", true, 1s);
    }));
    focus(visibleWindow("Brisko"));
    press("Return");
    ASSERT_TRUE(X11Session::waitUntil([&] { return !session->recorded("xdg-open").empty(); }));
    EXPECT_EQ(session->recorded("xdg-open")[0], site + "/BriskoUp.zip");
    clickAt(update, 360, 238);  // "Abbrechen"
    ASSERT_TRUE(waitVisible("Brisko aktalisieren", false));

    menu("alt+question", "f");
    ASSERT_TRUE(waitVisible("Info"));
    clickAt(visibleWindow("Info"), 60, 60);
    ASSERT_TRUE(waitVisible("Info", false));

    menu("alt+question", "h");
    ASSERT_TRUE(X11Session::waitUntil([&] { return session->recorded("xdg-open").size() == 2; }));
    EXPECT_NE(session->recorded("xdg-open")[1].find("/help/de/index.html"), std::string::npos)
        << session->recorded("xdg-open")[1];
}

}  // namespace
}  // namespace brisko::testing
