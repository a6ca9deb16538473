// The program on a real GNOME Shell (43, as Debian 12 ships it), started headless inside the
// test: its keys become GNOME's own custom keybindings, which gnome-settings-daemon grabs and
// which start the light trigger client with "--trigger Fn"; real keys come in through Mutter's
// RemoteDesktop.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "GnomeSession.h"
#include "UserSettings.h"
#include "X11Session.h"

namespace brisko::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSchema = GnomeSession::kSchema;
constexpr const char* kEntries = GnomeSession::kEntries;
constexpr auto EntrySchema = &GnomeSession::EntrySchema;

// Presses a key until the program it starts leaves one more mark: the first presses may come
// before the desktop has grabbed the key. Then one more press leaves exactly one more.
::testing::AssertionResult PressStarts(GnomeSession& gnome, const char* keysym,
                                       const std::string& program) {
    const std::size_t before = gnome.marks(program);
    const bool started = X11Session::waitUntil(
        [&] {
            return gnome.press(keysym) &&
                   X11Session::waitUntil([&] { return gnome.marks(program) > before; }, 2s);
        },
        40s);
    if (!started)
        return ::testing::AssertionFailure() << keysym << " never started " << program;
    const std::size_t after = gnome.marks(program);
    if (!gnome.press(keysym))
        return ::testing::AssertionFailure() << "the key helper has gone";
    if (!X11Session::waitUntil([&] { return gnome.marks(program) == after + 1; }, 20s))
        return ::testing::AssertionFailure() << keysym << " started " << program << " "
                                             << gnome.marks(program) - after << " times";
    return ::testing::AssertionSuccess();
}

TEST(GnomeDesktop, KeysAreGnomesOwnBindingsBesideTheUsersAndGoneWhenTheProgramEnds) {
    if (const std::string missing = GnomeSession::Missing(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs GNOME)";
    // gnome-shell 43 often crashes as it is stopped.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    GnomeSession gnome;

    // The user's own F12 binding, and an entry that a crashed run of Brisko left behind.
    const std::string userProgram = gnome.marker("user");
    const std::string gsettings = "/usr/bin/gsettings";
    gnome.run({gsettings, "set", EntrySchema("custom0"), "name", "Mine"});
    gnome.run({gsettings, "set", EntrySchema("custom0"), "command", userProgram + " F12"});
    gnome.run({gsettings, "set", EntrySchema("custom0"), "binding", "F12"});
    gnome.run({gsettings, "set", EntrySchema("brisko-f9"), "command", "/gone/BRZ --trigger F9"});
    gnome.run({gsettings, "set", EntrySchema("brisko-f9"), "binding", "F9"});
    gnome.run({gsettings, "set", kSchema, "custom-keybindings",
               std::string("['") + kEntries + "custom0/', '" + kEntries + "brisko-f9/']"});
    ASSERT_NE(gnome.dump().find("brisko-f9"), std::string::npos) << gnome.dump();

    ASSERT_NO_THROW(gnome.start(BRISKO_MUTTER_KEYS));
    EXPECT_TRUE(PressStarts(gnome, "0xffc9", "user"));  // F12, before Brisko

    WriteUserSettings(gnome.env().at("XDG_CONFIG_HOME"), {{"FirstStart", "Yes"},
                                                          {"F5", "2"},
                                                          {"F5a", gnome.marker("five")},
                                                          {"F5aa", "1"},
                                                          {"F6", "2"},
                                                          {"F6a", gnome.marker("six")},
                                                          {"F6aa", "1"}});
    const pid_t brisko =
        gnome.spawn({BRISKO_PROGRAM}, "brisko.log",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}});
    // The program's two entries are added behind the user's; the one left behind is gone. The
    // command is the light trigger client, which reaches the copy without loading Qt.
    const std::string client = fs::canonical(BRISKO_TRIGGER_CLIENT).string();
    ASSERT_TRUE(X11Session::waitUntil([&] {
        const std::string dump = gnome.dump();
        return dump.find("custom-keybindings=['" + std::string(kEntries) + "custom0/', '" +
                         kEntries + "brisko-f5/', '" + kEntries + "brisko-f6/']") !=
                   std::string::npos &&
               dump.find("brisko-f9") == std::string::npos;
    })) << gnome.dump()
        << gnome.log("brisko.log");
    const std::string dump = gnome.dump();
    EXPECT_NE(dump.find("[custom-keybindings/brisko-f5]\nbinding='F5'\ncommand=\"'" + client +
                        "' --trigger F5\"\nname='Benutzerdefiniertes Programm'"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("[custom-keybindings/custom0]\nbinding='F12'"), std::string::npos) << dump;

    EXPECT_TRUE(PressStarts(gnome, "0xffc2", "five")) << gnome.log("media-keys.log");
    EXPECT_TRUE(PressStarts(gnome, "0xffc3", "six"));
    EXPECT_TRUE(PressStarts(gnome, "0xffc9", "user"));  // beside Brisko

    // SIGTERM, as at the end of the session: nothing of Brisko's stays.
    gnome.stop(brisko);
    EXPECT_TRUE(X11Session::waitUntil([&] {
        const std::string after = gnome.dump();
        return after.find("custom-keybindings/brisko") == std::string::npos &&
               after.find("custom-keybindings=['" + std::string(kEntries) + "custom0/']") !=
                   std::string::npos;
    })) << gnome.dump();
    EXPECT_TRUE(PressStarts(gnome, "0xffc9", "user"));  // after Brisko
    // A key left bound without a copy: the client says what the program says (on its first
    // line: Qt may add noise as the program ends).
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    const std::string alone = firstLine(gnome.run({client, "--trigger", "F5"}));
    EXPECT_NE(alone.find("F5"), std::string::npos) << alone;
    EXPECT_EQ(alone, firstLine(gnome.run({BRISKO_PROGRAM, "--trigger", "F5"})));
}

}  // namespace
}  // namespace brisko::testing
