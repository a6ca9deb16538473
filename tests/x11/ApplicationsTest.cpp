// Applications started from their desktop entries on a private desktop, their windows, and
// the startup notification that the desktop sees of every start.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DesktopFixture.h"
#include "StartupListener.h"

namespace brisko::testing {
namespace {

// Returns whether part occurs anywhere in text; an empty part always counts as found, because find
// returns 0 for it.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Fixture for slots that start applications. It records calls to xdg-open and flatpak so a test
// can tell which of them the driver ran, and it writes desktop entries into the test's own folder.
class ApplicationsTest : public DesktopFixture {
protected:
    // Only these two commands are recorded. As the flatpak assertion shows, a recorded call comes
    // back as one string with its arguments separated by tabs.
    X11Session::Options options() const override {
        X11Session::Options o;
        o.recordedCommands = {"xdg-open", "flatpak"};
        return o;
    }
    // Writes apps/<name>.desktop with a fixed header (Type=Application, Name=name) and then the
    // caller's lines verbatim, so each line must end in its own newline. The returned path is what
    // a slot's path field takes. The folder is created first because an ofstream cannot create it,
    // and a failed open would leave no file and raise no error.
    std::string entry(const std::string& name, const std::string& lines) {
        const std::string file = path("apps/" + name + ".desktop");
        std::filesystem::create_directories(path("apps"));
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name << "\n" << lines;
        return file;
    }
    // Waits twice in order: first until a window with this title exists, keeping its id, then
    // until that window's _NET_WM_STATE lists vertical maximisation. The && ensures xprop is never
    // asked about an empty id, and a timeout in either wait returns false.
    bool maximised(const std::string& title) {
        std::string window;
        return X11Session::waitUntil([&] { return !(window = findWindow(title)).empty(); }) &&
               X11Session::waitUntil([&] {
                   return Has(session->xprop({"-id", window, "_NET_WM_STATE"}),
                              "_NET_WM_STATE_MAXIMIZED_VERT");
               });
    }
};

// Four slots of action 2, each pointing at a desktop entry: a field code %U, Terminal=true, a
// flatpak command line and a Hidden entry.
TEST_F(ApplicationsTest, EntriesRunTheirCommandInATerminalOrSandboxButNeverTheOpener) {
    const std::string args = path("args.log");
    const std::string tty = path("tty.log");
    // The probe writes its argument count, each argument on a line of its own, and then its
    // startup id. The first write truncates the log and the id is appended, so after every run the
    // log holds exactly that one run.
    const std::string probe =
        writeScript("bin/probe", "printf '%s\\n' \"$#\" \"$@\" > '" + args +
                                     "'\necho \"$DESKTOP_STARTUP_ID\" >> '" + args + "'");
    // tty prints a /dev/pts device only when the script's standard input is a terminal.
    writeScript("bin/in-terminal", "tty > '" + tty + "'");
    startDriver({"F1=2", "F1.path=" + entry("Probe", "Exec=" + probe + " --new-window %U\n"),
                 "F2=2", "F2.path=" + entry("Shell", "Exec=in-terminal\nTerminal=true\n"), "F3=2",
                 "F3.path=" + entry("org.example.App", "Exec=flatpak run org.example.App\n"),
                 "F4=2", "F4.path=" + entry("Gone", "Exec=probe\nHidden=true\n")});

    press("F1");
    // The startup id is the last line the probe writes, so waiting for its "brisko-" prefix waits
    // for the whole script to finish.
    ASSERT_TRUE(X11Session::waitUntil([&] { return Has(X11Session::readFile(args), "brisko-"); }));
    // %U with no file expands to nothing, so the probe gets exactly one argument: "1\n" (2
    // characters) plus "--new-window\n" (13) makes the 15 compared here, and the id line after it
    // is left out.
    EXPECT_EQ(X11Session::readFile(args).substr(0, 15), "1\n--new-window\n");
    press("F2");
    // A 20-second wait leaves room for a terminal to open before the script can run in it.
    EXPECT_TRUE(X11Session::waitUntil([&] { return Has(X11Session::readFile(tty), "/dev/pts/"); },
                                      std::chrono::seconds(20)))
        << X11Session::readFile(tty);
    press("F3");
    // A flatpak command line must reach flatpak itself exactly once, with run and the application
    // id as its arguments.
    EXPECT_TRUE(X11Session::waitUntil([&] { return session->recorded("flatpak").size() == 1; }));
    EXPECT_EQ(session->recorded("flatpak").at(0), "run\torg.example.App");
    // The Hidden entry's key comes first and F1 again after it. After all four keys, xdg-open must
    // never have been asked to open anything.
    press("F4");
    press("F1");
    ASSERT_TRUE(waitForReport("hotkey 258"));
    EXPECT_TRUE(X11Session::waitUntil([&] { return Has(X11Session::readFile(args), "brisko-"); }));
    EXPECT_TRUE(session->recorded("xdg-open").empty());
}

TEST_F(ApplicationsTest, WindowOfAnotherProcessOpensMaximised) {
    // A launcher script whose window comes from a process of its own, which carries the startup
    // id; and a hand-over to a process that never saw the id, known by its window class.
    const std::string launcher =
        writeScript("bin/launcher", "'" BRISKO_X11_TEXT_WINDOW
                                    "' --title Launched --keep-startup-id >/dev/null 2>&1 &");
    // env -u drops the startup id, so the window can only be matched through the entry's
    // StartupWMClass.
    const std::string handOver =
        writeScript("bin/hand-over", "env -u DESKTOP_STARTUP_ID '" BRISKO_X11_TEXT_WINDOW
                                     "' --title Handed >/dev/null 2>&1 &");
    // These tests expect show=3 to maximise the started program's window.
    startDriver({"F5=2", "F5.show=3", "F5.path=" + entry("Launcher", "Exec=" + launcher + "\n"),
                 "F6=2", "F6.show=3",
                 "F6.path=" +
                     entry("HandOver", "Exec=" + handOver + "\nStartupWMClass=x11_text_window\n")});
    press("F5");
    EXPECT_TRUE(maximised("Launched"));
    press("F6");
    EXPECT_TRUE(maximised("Handed"));

    // The same launcher script as a plain program path.
    const std::string direct =
        writeScript("bin/direct", "'" BRISKO_X11_TEXT_WINDOW
                                  "' --title Direct --keep-startup-id >/dev/null 2>&1 &");
    // And a script whose program keeps neither the id nor a class of the script's name, and
    // outlives the script: it is known by the session the script was started in.
    const std::string orphan =
        writeScript("bin/orphan", "env -u DESKTOP_STARTUP_ID '" BRISKO_X11_TEXT_WINDOW
                                  "' --title Orphan >/dev/null 2>&1 &");
    // A second driver with a log of its own; its slots point straight at the scripts rather than
    // at desktop entries.
    startDriver(
        {"F7=2", "F7.show=3", "F7.path=" + direct, "F8=2", "F8.show=3", "F8.path=" + orphan},
        "direct.log");
    press("F7");
    EXPECT_TRUE(maximised("Direct"));
    press("F8");
    EXPECT_TRUE(maximised("Orphan"));
}

// A web page goes to the user's application for its scheme, whose window gets the slot's state.
TEST_F(ApplicationsTest, AWebPageOpensMaximisedInTheUsersBrowser) {
    // The browser script logs its arguments and then execs the window, so the window belongs to
    // the very process the driver started.
    const std::string args = path("browser.log");
    const std::string browser =
        writeScript("bin/browser", "printf '%s\\n' \"$@\" > '" + args + "'\nexec '" +
                                       BRISKO_X11_TEXT_WINDOW "' --title Page");
    // The entry registers itself as the handler for https, and mimeapps.list makes it the default,
    // both inside the test's own data and config folders.
    std::filesystem::create_directories(path("data/applications"));
    std::filesystem::create_directories(path("config"));
    std::ofstream(path("data/applications/org.example.Browser.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << browser
        << " %u\nMimeType=x-scheme-handler/https;\n";
    std::ofstream(path("config/mimeapps.list"))
        << "[Default Applications]\nx-scheme-handler/https=org.example.Browser.desktop\n";
    // The URL holds ? ; and = so that the test can check that %u passes it on unchanged, as one
    // argument.
    startDriver({"F4=18", "F4.show=3", "F4.url=https://schule.example/?a=1;b=2"});

    press("F4");
    EXPECT_TRUE(maximised("Page"));
    EXPECT_EQ(X11Session::readFile(args), "https://schule.example/?a=1;b=2\n");
    // The driver resolves the scheme's application itself; it never hands the URL to xdg-open.
    EXPECT_TRUE(session->recorded("xdg-open").empty());
}

TEST_F(ApplicationsTest, EveryStartIsAnnouncedAndEndsWhenItsWindowIsThere) {
    // The programs' windows never saw the id: only Brisko can end the announcements.
    const std::string ids = path("ids.log");
    // Each program logs the startup id it received and then execs the window without it. This
    // means no window can end its own announcement.
    const auto program = [&](const std::string& name, const std::string& title) {
        return writeScript("bin/" + name, "echo \"$DESKTOP_STARTUP_ID\" >> '" + ids +
                                              "'\nexec env -u DESKTOP_STARTUP_ID '" +
                                              BRISKO_X11_TEXT_WINDOW "' --title " + title);
    };
    // The blank in the name makes NAME and BIN need quoting in the startup message.
    const std::string plain = program("my probe", "Plain");
    const std::string app = entry("org.example.Probe", "Exec=" + program("probe", "Entry") +
                                                           "\nIcon=probe-icon\n"
                                                           "StartupWMClass=x11_text_window\n");
    // Listening starts before the driver does, so no announcement from the first press can be
    // missed.
    StartupListener desktop(session->display());
    startDriver({"F5=2", "F5.path=" + plain, "F6=2", "F6.path=" + app});

    // Returns the n-th line (counting from 1) of the id log, or an empty string if it never
    // appears. The whole file is reread on each attempt and the list is cleared first, so a partly
    // written file cannot leave duplicate lines behind.
    const auto idOf = [&](std::size_t n) {
        std::vector<std::string> lines;
        X11Session::waitUntil([&] {
            lines.clear();
            std::istringstream in(X11Session::readFile(ids));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines.size() >= n;
        });
        return lines.size() >= n ? lines[n - 1] : std::string();
    };
    press("F5");
    const std::string announced = desktop.next();
    const std::string id = idOf(1);
    // The id carries a _TIME part, which is the format that StartupIdTime parses in the unit
    // tests.
    EXPECT_TRUE(Has(id, "_TIME")) << id;
    // For a plain program path, NAME and BIN are both the file name, quoted because of the blank,
    // with no ICON or WMCLASS fields.
    EXPECT_EQ(announced, "new: ID=" + id + " NAME=\"my probe\" SCREEN=0 BIN=\"my probe\"");
    // The removal comes from the driver once the window appeared, because the window itself never
    // held the id.
    EXPECT_EQ(desktop.next(), "remove: ID=" + id);

    press("F6");
    const std::string entryAnnounced = desktop.next();
    const std::string entryId = idOf(2);
    // For an entry, NAME comes from its Name= line, BIN is the Exec program's file name, ICON and
    // WMCLASS come from the entry, and APPLICATION_ID is the entry file's full path.
    EXPECT_EQ(entryAnnounced, "new: ID=" + entryId +
                                  " NAME=org.example.Probe SCREEN=0 BIN=probe ICON=probe-icon"
                                  " WMCLASS=x11_text_window APPLICATION_ID=" +
                                  app);
    EXPECT_EQ(desktop.next(), "remove: ID=" + entryId);
}

TEST_F(ApplicationsTest, AnApplicationStartedOverDBusGetsTheAnnouncedId) {
    // The application is a mock on the session bus that the bus starts on demand; it notes the
    // startup id of its platform data. Its Exec line must never run.
    const std::string activated = path("activated.log");
    // A python-dbusmock template. Its Activate method appends the desktop-startup-id from the
    // platform data, or "none", to the activated log.
    const std::string template_ = path("activated.py");
    std::ofstream(template_)
        << "BUS_NAME = 'org.example.Activated'\nMAIN_OBJ = '/org/example/Activated'\n"
           "MAIN_IFACE = 'org.freedesktop.Application'\nSYSTEM_BUS = False\n"
           "def load(mock, parameters):\n"
           "    mock.AddMethods(MAIN_IFACE, [('Activate', 'a{sv}', '', 'open(\""
        << activated
        << "\", \"a\").write(str(args[0].get(\"desktop-startup-id\", \"none\")) + \"\\\\n\")'),\n"
           "        ('Open', 'asa{sv}', '', ''), ('ActivateAction', 'sava{sv}', '', '')])\n";
    // The private session bus activates only what lies in its own service folder.
    std::ofstream(session->dir() + "/session-bus-services/org.example.Activated.service")
        << "[D-BUS Service]\nName=org.example.Activated\nExec=/usr/bin/python3 -m dbusmock -t "
        << template_ << "\n";
    // The Exec script writes this log only if it runs, so an empty log shows that D-Bus activation
    // replaced the Exec line.
    const std::string ran = path("ran.log");
    const std::string app =
        entry("org.example.Activated",
              "Exec=" + writeScript("bin/activated", "echo ran > '" + ran + "'") +
                  "\nDBusActivatable=true\nStartupNotify=true\n");
    StartupListener desktop(session->display());
    startDriver({"F7=2", "F7.path=" + app});

    press("F7");
    const std::string announced = desktop.next();
    ASSERT_TRUE(Has(announced, "new: ID=")) << announced;
    // "new: ID=" is 8 characters long, and the id runs to the next blank. For example, "new:
    // ID=x_TIME5 NAME=a" gives "x_TIME5".
    const std::string id = announced.substr(8, announced.find(' ', 8) - 8);
    ASSERT_TRUE(X11Session::waitUntil([&] { return !X11Session::readFile(activated).empty(); }));
    // The activated application must have received exactly the id that was announced to the
    // desktop.
    EXPECT_EQ(X11Session::readFile(activated), id + "\n");
    EXPECT_EQ(X11Session::readFile(ran), "");
}

}  // namespace
}  // namespace brisko::testing
