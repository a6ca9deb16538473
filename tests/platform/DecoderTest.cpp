// The one decoder of the engine's system calls: every action of the catalogue, run by the
// engine's own dispatcher, becomes the intents listed here; a name changed on one side of the
// engine's name header breaks this.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include "FakeBackend.h"
#include "TempDir.h"
#include "hotkeys/HotkeyDispatcher.h"
#include "hotkeys/SystemCommands.h"
#include "platform/decoder/Keysyms.h"
#include "platform/decoder/ShellOpen.h"
#include "platform/decoder/SystemControlDecoder.h"
#include "platform/services/DesktopIntents.h"

namespace fs = std::filesystem;
using namespace brisko::platform;
using brisko::testing::FakeBackend;
using brisko::testing::FakeKeySource;
using brisko::testing::RecordingIntents;
using Lines = std::vector<std::string>;

namespace {

using brisko::testing::TempDir;

/// Runs slot 1 with the action through the engine's dispatcher and the decoder.
Lines Perform(brisko::ActionKind action, bool types = false) {
    // Each call builds its own recorder, decoder, model and dispatcher, so the returned lines
    // belong to one action alone. The types flag makes the recorder report that the desktop can
    // type text itself.
    RecordingIntents intents;
    intents.types = types;
    FakeKeySource keys;
    SystemControlDecoder system(intents, keys, "/usr/share/brisko");
    brisko::SlotModel model;
    // Every field of slot 1 is filled whatever the action, so one setup serves the whole table.
    // Each action picks out only the fields it uses: CustomProgram takes the path, and show mode
    // "3" becomes "maximised"; WebPage takes the address.
    model.setAction(1, static_cast<int>(action));
    model.setProgramPath(1, "/bin/true");
    model.setShowMode(1, "3");
    model.setWebAddress(1, "www.example.org");
    // The text holds an umlaut and a line break, so the recorded "text" line shows that both pass
    // through unchanged.
    model.setInsertText(1, "Grüße\nzwei");
    // The version name comes from the decoder itself. The callback records "saved", which is how
    // the table sees that Shutdown and Restart save before they end the session and LogOff does
    // not.
    brisko::HotkeyDispatcher dispatcher(system, model, 1, brisko::SystemVersionName(system),
                                        [&] { intents.lines.push_back("saved"); });
    // Shutdown and restart end the program's own processes: none has this name.
    dispatcher.setOwnExecutableName("brisko-decoder-test-none");
    // SlotHotkeyId turns the slot number into the message id the dispatcher expects, so the action
    // runs the same path a real key press takes.
    dispatcher.OnHotkeyMessage(brisko::SlotHotkeyId(1));
    return intents.lines;
}

// The table lists, in order, what each action records. A key chord presses the modifier and then
// the key, and releases them in that same order. Paste, for example, is Control (0xffe3, the
// keysym VirtualKeyToKeysym gives VK_CONTROL) down, v down, Control up, v up.
TEST(Decoder, EveryActionBecomesItsIntents) {
    using A = brisko::ActionKind;
    // SearchDialog searches from HOME, or from the root when HOME is unset, so the expected line
    // is built with the same choice.
    const char* home = std::getenv("HOME");
    const Lines ctrl = {"key 0xffe3 down"}, ctrlUp = {"key 0xffe3 up"};
    const std::vector<std::pair<A, Lines>> table = {
        {A::MinimizeAll, {"show desktop"}},
        {A::CustomProgram, {"start /bin/true | maximised"}},
        {A::DisplayProperties, {"settings display"}},
        {A::DateTime, {"settings datetime"}},
        {A::EbaySearch, {"search web ebay"}},
        {A::Paste, {"key 0xffe3 down", "key 0x76 down", "key 0xffe3 up", "key 0x76 up"}},
        {A::GoogleSearch, {"search web google"}},
        {A::Copy, {"key 0xffe3 down", "key 0x63 down", "key 0xffe3 up", "key 0x63 up"}},
        {A::RegionalSettings, {"settings regional"}},
        {A::MultimediaOptions, {"settings multimedia"}},
        {A::CloseProgram, {"key 0xffe9 down", "key 0xffc1 down", "key 0xffe9 up", "key 0xffc1 up"}},
        {A::SoftwareDialog, {"settings software"}},
        {A::SearchDialog, {std::string("search files ") + (home ? home : "/")}},
        {A::StartMenu, {"menu"}},
        {A::SystemProperties, {"settings system"}},
        {A::ControlPanel, {"settings overview"}},
        {A::InsertText,
         {"text Grüße\nzwei", "key 0xffe3 down", "key 0x76 down", "key 0xffe3 up", "key 0x76 up"}},
        {A::WebPage, {"open http://www.example.org | maximised"}},
        // No version of the other system: power off, without any privilege steps.
        {A::Shutdown, {"saved", "end poweroff"}},
        {A::Restart, {"saved", "end reboot"}},
        {A::LogOff, {"end logoff"}},
    };
    // Ties the table to the catalogue: an action added to the engine raises kActionCount and fails
    // this assertion until it gets its row.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(brisko::kActionCount - 1));
    // The caption is printed on a failure so it names the action rather than showing a bare enum
    // value.
    for (const auto& [action, expected] : table)
        EXPECT_EQ(Perform(action), expected) << brisko::kActionCaptions[static_cast<int>(action)];
    // Where the desktop types an insert's text, the paste that follows is left out.
    EXPECT_EQ(Perform(A::InsertText, true), (Lines{"text Grüße\nzwei"}));
    // Copy does not depend on the typing flag: it still sends its four key events.
    EXPECT_EQ(Perform(A::Copy, true).size(), 4u);
}

TEST(Decoder, OnlyTheBareFunctionKeysAreTakenAndAStartThatFailsIsReported) {
    RecordingIntents intents;
    FakeKeySource keys;
    SystemControlDecoder system(intents, keys, "/usr/share/brisko");
    // F5 is taken, but F12 is refused even without a modifier, and modifier 4 refuses F1.
    EXPECT_TRUE(system.RegisterHotKey(1, 259, 0, 116));   // F5
    EXPECT_FALSE(system.RegisterHotKey(1, 266, 0, 123));  // F12
    EXPECT_FALSE(system.RegisterHotKey(1, 255, 4, 112));  // Shift+F1
    // F5's registration shows up under key state 5, the function key's number, not under its
    // virtual key 116.
    EXPECT_EQ(system.keyState(5).mark, brisko::KeyMark::Held);
    // The second unregistration finds nothing left under that id and returns false.
    EXPECT_TRUE(system.UnregisterHotKey(1, 259));
    EXPECT_FALSE(system.UnregisterHotKey(1, 259));
    // An empty file gives 2 and the verb "print" gives 31. Neither records anything, as the final
    // check holds only WinExec's line.
    EXPECT_EQ(system.ShellExecuteA(1, "open", "", "", "", 1), 2);
    EXPECT_EQ(system.ShellExecuteA(1, "print", "/bin/true", "", "", 1), 31);
    // The quotes group "a b" into one argument and are removed. A start intent with the normal
    // window state is still recorded, and the call returns 2.
    EXPECT_EQ(system.WinExec("missing --flag \"a b\"", 1), 2u);
    EXPECT_EQ(intents.lines, (Lines{"start missing --flag a b | normal"}));
}

// Letters map to their lowercase keysyms, and a code without a keysym, such as 0xFF, gives 0.
TEST(VirtualKeys, EngineKeysMapToTheirKeysyms) {
    EXPECT_EQ(VirtualKeyToKeysym(brisko::VK_CONTROL), 0xffe3u);
    EXPECT_EQ(VirtualKeyToKeysym(brisko::VK_MENU), 0xffe9u);
    EXPECT_EQ(VirtualKeyToKeysym('C'), static_cast<std::uint32_t>('c'));
    EXPECT_EQ(VirtualKeyToKeysym('V'), static_cast<std::uint32_t>('v'));
    EXPECT_EQ(VirtualKeyToKeysym(brisko::VK_F4), 0xffc1u);
    EXPECT_EQ(VirtualKeyToKeysym(112), 0xffbeu);  // F1
    EXPECT_EQ(VirtualKeyToKeysym(0xFF), 0u);
}

// The rundll32 and Control_RunDLL words match regardless of case, and the applet name picks the
// page. Another DLL entry, a missing applet or an unknown applet gives an empty result.
TEST(ControlPanel, AppletCommandLinesNameTheirSettingsPage) {
    using Page = SettingsPage;
    EXPECT_EQ(SettingsPageOfCommandLine("rundll32.exe shell32.dll,Control_RunDLL intl.cpl"),
              Page::Regional);
    EXPECT_EQ(SettingsPageOfCommandLine("RUNDLL32.EXE shell32.dll,control_rundll Desk.CPL"),
              Page::Display);
    EXPECT_FALSE(SettingsPageOfCommandLine("rundll32.exe user32.dll,LockWorkStation"));
    EXPECT_FALSE(SettingsPageOfCommandLine("rundll32.exe shell32.dll,Control_RunDLL"));
    EXPECT_FALSE(SettingsPageOfCommandLine("rundll32.exe shell32.dll,Control_RunDLL bogus.cpl"));
    // Quotes group blanks into one argument and are dropped, and a run of blanks yields no empty
    // argument.
    EXPECT_EQ(SplitCommandLine("a \"b c\"  d"), (std::vector<std::string>{"a", "b c", "d"}));
}

// Commands 3, 2 and 6 map to fixed states and 1 to Normal. Any other value, negative ones
// included, leaves the window as it opens.
TEST(ShowCommands, BecomeWindowStates) {
    EXPECT_EQ(WindowStateOfShowCommand(3), WindowState::Maximised);
    EXPECT_EQ(WindowStateOfShowCommand(2), WindowState::Minimised);
    EXPECT_EQ(WindowStateOfShowCommand(6), WindowState::Minimised);
    EXPECT_EQ(WindowStateOfShowCommand(1), WindowState::Normal);
    EXPECT_EQ(WindowStateOfShowCommand(5), WindowState::AsItOpens);
    EXPECT_EQ(WindowStateOfShowCommand(-7), WindowState::AsItOpens);
}

TEST(OpenClassification, BuiltInFilesAddressesProgramsAndDocuments) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    fs::create_directories(data);
    // The engine joins with a backslash; a trailing separator on the directory is harmless.
    EXPECT_EQ(ClassifyOpen(data + "\\Desktop anzeigen.scf", data), OpenKind::ShowDesktop);
    EXPECT_EQ(ClassifyOpen(data + "\\Google.exe", data + "/"), OpenKind::GoogleSearch);
    EXPECT_EQ(ClassifyOpen(data + "/EBay.exe", data), OpenKind::EbaySearch);
    // The same names elsewhere are ordinary files.
    EXPECT_EQ(ClassifyOpen(dir.path() + "/Google.exe", data), OpenKind::Missing);
    EXPECT_EQ(ClassifyOpen("control.exe", data), OpenKind::ControlPanel);
    EXPECT_EQ(ClassifyOpen("https://example.org", data), OpenKind::Address);
    EXPECT_EQ(ClassifyOpen("mailto:a@b.c", data), OpenKind::Address);
    EXPECT_EQ(ClassifyOpen("www.example.org", data), OpenKind::Address);
    EXPECT_EQ(ClassifyOpen("Www.Example.org", data), OpenKind::Address);
    EXPECT_EQ(AddressForOpener("Www.Example.org"), "http://Www.Example.org");
    EXPECT_EQ(AddressForOpener("https://www.example.org"), "https://www.example.org");
    EXPECT_EQ(AddressForOpener("ww"), "ww");
    EXPECT_EQ(ClassifyOpen("", data), OpenKind::Missing);

    // The script's name holds a blank, and owner_all makes it executable, so it classifies as a
    // Program. The text file without execute permission and a folder are Documents; a bare name is
    // looked up on PATH.
    const std::string script = dir.path() + "/run me";
    std::ofstream(script) << "#!/bin/sh\n";
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_EQ(ClassifyOpen(script, data), OpenKind::Program);
    const std::string text = dir.path() + "/notes.txt";
    std::ofstream(text) << "x";
    EXPECT_EQ(ClassifyOpen(text, data), OpenKind::Document);
    EXPECT_EQ(ClassifyOpen(dir.path(), data), OpenKind::Document);  // a folder
    EXPECT_EQ(ClassifyOpen("sh", data), OpenKind::Program);         // found on PATH
    EXPECT_EQ(ClassifyOpen(dir.path() + "/absent", data), OpenKind::Missing);
}

TEST(OpenClassification, FilesJoinedWithABackslashAreFoundOnDisk) {
    TempDir dir;
    const std::string help = dir.path() + "/Hilfe.chm";
    std::ofstream(help) << "x";
    // The backslash is turned into a slash because the resulting path names an existing file.
    EXPECT_EQ(NativePath(dir.path() + "\\Hilfe.chm"), help);
    // "/elsewhere" as the data directory keeps the help file from being matched as a built-in, so
    // it falls through to Document.
    EXPECT_EQ(ClassifyOpen(NativePath(dir.path() + "\\Hilfe.chm"), "/elsewhere"),
              OpenKind::Document);
    // A name that really holds a backslash, and addresses, stay as they are.
    const std::string odd = dir.path() + "/a\\b";
    std::ofstream(odd) << "x";
    // A path that already names an existing file is kept as it stands, so a real backslash in a
    // file name survives, and an address is never rewritten.
    EXPECT_EQ(NativePath(odd), odd);
    EXPECT_EQ(NativePath("https://x.org/a\\b"), "https://x.org/a\\b");
}

// The intents carried out on the session's mechanisms: a typed insert sends no paste, a start
// is announced and followed to its window, and a desktop without "show desktop" tells the user.
TEST(DesktopIntents, CarryIntentsToTheMechanisms) {
    // Records messages and notices and ignores search-term requests, so the test can count how
    // often the user was told something.
    struct Requests : brisko::UserRequests {
        Lines lines;
        void showMessage(const std::string& text) override { lines.push_back(text); }
        void showNotice(brisko::DesktopNotice) override { lines.push_back("notice"); }
        void askSearchTerm(brisko::SearchService,
                           std::function<void(const std::string&)>) override {}
    } requests;
    FakeBackend fake;
    // With typing supported, InsertText types its text without a paste. Without a show-desktop
    // mechanism, MinimizeAll ends in a notice to the user.
    fake.types = true;
    fake.showsDesktop = false;
    brisko::desktop::DesktopIntents intents(*fake.backend.input, *fake.backend.windows,
                                            *fake.backend.launches, requests);
    SystemControlDecoder system(intents, fake.keys(), "/usr/share/brisko");
    brisko::SlotModel model;
    model.setAction(1, static_cast<int>(brisko::ActionKind::InsertText));
    model.setInsertText(1, "Hallo");
    model.setAction(2, static_cast<int>(brisko::ActionKind::MinimizeAll));
    model.setAction(3, static_cast<int>(brisko::ActionKind::CustomProgram));
    model.setProgramPath(3, "/bin/true");
    // Show mode "2" becomes a minimised placement of the started program's window.
    model.setShowMode(3, "2");
    brisko::HotkeyDispatcher dispatcher(system, model, 1, "Unknown", [] {});
    for (int slot = 1; slot <= 3; ++slot)
        dispatcher.OnHotkeyMessage(brisko::SlotHotkeyId(slot));
    // Three slots give three mechanism lines: the typed text, the program start under its base
    // name "true", and the minimised placement. MinimizeAll adds only the notice.
    ASSERT_EQ(fake.log.lines.size(), 3u);
    EXPECT_EQ(fake.log.lines[0], "type Hallo");
    EXPECT_EQ(fake.log.lines[1], "begin true");
    // Only the prefix is compared, checked with rfind at position 0, because the rest of the
    // placement line varies from run to run.
    EXPECT_EQ(fake.log.lines[2].rfind("place minimised ", 0), 0u);
    EXPECT_EQ(requests.lines, Lines{"notice"});
}

}  // namespace

// The application object exists before any test runs and lives until RUN_ALL_TESTS returns.
// InitGoogleTest then removes the test framework's own flags from the arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
