// The program's command line as an administrator or a script uses it: no display, no
// Wayland socket, no session bus, a home of its own and system folders of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "UserSettings.h"
#include "settings/IniSettingsStore.h"
#include "storage/TextFile.h"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// Exit status of a run, which is 128 plus the signal when the run was killed and -1 when it could
// not be started, and what the run wrote to standard output and standard error.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brisko-cli-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable buffer. Each
        // test gets its own root, which TearDown removes.
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(root_ / "run");
        // The folder passed as XDG_RUNTIME_DIR is made owner-only, the mode such a runtime folder
        // is expected to have.
        fs::permissions(root_ / "run", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Calling this twice with the same name gives the same folder.
    fs::path home(const std::string& name) {
        fs::create_directories(root_ / name);
        return root_ / name;
    }
    // A system folder holding Orvalde/Brisko.ini with this text.
    std::string systemFolder(const std::string& name, const std::string& ini) {
        fs::create_directories(root_ / name / "Orvalde");
        std::ofstream(root_ / name / "Orvalde" / "Brisko.ini", std::ios::binary) << ini;
        return (root_ / name).string();
    }
    void setUser(const fs::path& home, const std::map<std::string, std::string>& values) {
        testing::WriteUserSettings((home / ".config").string(), values);
    }
    std::string user(const fs::path& home, const std::string& name) {
        // Reads a value back through the program's own settings store. A missing value comes back
        // as "<missing>", so it can be told apart from an empty one.
        IniSettingsStore store((home / ".config").string());
        SettingsKey key(store, SettingsRoot::CurrentUser, kSettingsKeyPath, false);
        return key.exists(name) ? key.read(name) : "<missing>";
    }

    // BRZ with only these variables: nothing of the machine's display, buses or settings.
    Result brz(const fs::path& home, const std::vector<std::string>& arguments,
               const std::string& systemFolders = "") {
        // With no system folders given, XDG_CONFIG_DIRS names a path that is never created, so the
        // machine's own system settings never reach the run.
        const std::vector<std::string> environment = {
            "HOME=" + home.string(),
            "PATH=/usr/bin:/bin",
            "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
            "XDG_CONFIG_DIRS=" +
                (systemFolders.empty() ? (root_ / "none").string() : systemFolders),
        };
        std::vector<std::string> argv = {BRISKO_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const std::string out = (root_ / "out").string(), err = (root_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is /dev/null, so a run that asked for input would read end of file
        // instead of waiting.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Output goes to files rather than pipes, so a long output cannot block the child while
        // the test waits. Each run truncates the files.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        Result result;
        if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A run killed by a signal reports 128 plus the signal number, as shells do, so it
            // never passes for a success.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = ReadFileBytes(out);
        result.err = ReadFileBytes(err);
        return result;
    }

    // getline drops the final newline, so a trailing newline adds no empty line: eleven lines
    // means the keys F1 to F11.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Every file under a folder with its bytes.
    static std::map<std::string, std::string> Files(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files[entry.path().string()] =
                entry.is_regular_file() ? ReadFileBytes(entry.path()) : "<folder>";
        return files;
    }

    fs::path root_;
};

TEST_F(CommandLineTest, ListInAnEmptyHomeShowsTheSystemKeysAndWritesNothing) {
    // The school's example that the package ships, over a second folder's defaults.
    const std::string school = systemFolder("site", ReadFileBytes(BRISKO_EXAMPLE_INI));
    const std::string vendor = systemFolder("vendor", "[General]\nLang=English\nF1=8\nF2=14\n");
    const fs::path empty = home("empty");
    const Result list = brz(empty, {"--list"}, school + ":" + vendor);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    const auto lines = Lines(list.out);
    // One line per key from F1 to F11, each with five tab-separated fields. The language is
    // English because a system folder chooses it and the empty home has no setting of its own.
    ASSERT_EQ(lines.size(), 11u) << list.out;
    EXPECT_EQ(lines[0], "F1\tWeb page\thttps://lernen.schule.example\tMaximised\t");
    EXPECT_EQ(lines[1], "F2\tOpen Start menu\t\t\t");
    EXPECT_EQ(lines[2], "F3\t(Nothing)\t\t\t");
    EXPECT_EQ(lines[4], "F5\tCustom program\tfirefox-esr.desktop\tMaximised\tlocked");
    EXPECT_EQ(lines[6], "F7\tInsert text\t\t\tlocked");
    // The failure message is built only when the check fails, which is when the map has an entry
    // to name.
    EXPECT_TRUE(Files(empty).empty()) << Files(empty).begin()->first;
}

TEST_F(CommandLineTest, ALockedKeyWinsOverTheUsersFileAndAnImportedFile) {
    const std::string site = systemFolder("site", R"([General]
Locked="F5"
F5=18
F5a=https://schule.example
F5aa=3
)");
    const fs::path h = home("pupil");
    setUser(h, {{"F5", "2"}, {"F5a", "/usr/bin/xterm"}, {"F6", "8"}});
    // An import file in the CR LF line format, carrying values for the locked F5 and for unlocked
    // keys.
    std::ofstream(root_ / "mine.hkv", std::ios::binary)
        << "0\r\n0\r\n0\r\n0\r\n2\r\n/bin/other\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    const Result import = brz(h, {"--import", (root_ / "mine.hkv").string()}, site);
    EXPECT_EQ(import.status, 0) << import.err;

    const auto lines = Lines(brz(h, {"--list"}, site).out);
    ASSERT_EQ(lines.size(), 11u);
    // The listing is in German because no language is set anywhere. It shows the system folder's
    // F5 and the lock marker, whatever the user's file or the import said.
    EXPECT_EQ(lines[4], "F5\tWebseite\thttps://schule.example\tMaximiert\tgesperrt");
    EXPECT_EQ(lines[5], "F6\tAlles minimieren\t\t\t");
    // The locked values are never written: the user's own stay as they were.
    EXPECT_EQ(user(h, "F5"), "2");
    EXPECT_EQ(user(h, "F5a"), "/usr/bin/xterm");
    // F6 was 8 before the import and now holds the file's value, so the import did write the
    // unlocked keys.
    EXPECT_EQ(user(h, "F6"), "1");
}

TEST_F(CommandLineTest, ExportThenImportIntoAFreshHomeKeepsEverySlot) {
    const fs::path from = home("teacher");
    const std::string text = "Grüße aus Köln,\r\n\tzweite Zeile mit \\ und \"\r\n";
    // The values mix non-ASCII letters, spaces, a tab, CR LF, a backslash and a quote, all of
    // which must survive export, the file's encoding and import unchanged.
    setUser(from, {{"F1", "2"},
                   {"F1a", "/home/jörg/Mein Programm"},
                   {"F1aa", "3"},
                   {"F2", "18"},
                   {"F2a", "https://example.org/straße"},
                   {"F2aa", "2"},
                   {"F3", "17"},
                   {"F3c", text},
                   {"F11", "21"}});
    const std::string file = (root_ / "Verteilung ä.hkv").string();
    const Result exported = brz(from, {"--export", file});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // The count is what setUser leaves in the home, so any file the export wrote there would raise
    // it.
    EXPECT_TRUE(Files(from).size() == 3u) << "the export writes no settings";

    const fs::path to = home("fresh");
    const Result imported = brz(to, {"--import", file});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Comparing the whole listings checks every key at once, including those not read back below.
    EXPECT_EQ(brz(to, {"--list"}).out, brz(from, {"--list"}).out);
    EXPECT_EQ(user(to, "F1a"), "/home/jörg/Mein Programm");
    EXPECT_EQ(user(to, "F1aa"), "3");
    EXPECT_EQ(user(to, "F2aa"), "2");
    EXPECT_EQ(user(to, "F3c"), text);
    EXPECT_EQ(user(to, "F11"), "21");
}

TEST_F(CommandLineTest, AMissingOrBrokenFileFailsAndChangesNothing) {
    const fs::path h = home("user");
    setUser(h, {{"F1", "2"}, {"F1a", "/usr/bin/xterm"}});
    const auto before = Files(h);
    // The fourth line holds a word where a number is expected.
    std::ofstream(root_ / "broken.hkv", std::ios::binary) << "8\r\n2\r\n/bin/x\r\nvier\r\n";

    Result missing = brz(h, {"--import", (root_ / "missing.hkv").string()});
    EXPECT_NE(missing.status, 0);
    // The message is German because no language is set, and it ends with FileErrorMessage's text
    // for a missing file.
    EXPECT_EQ(missing.err, "BRZ: " + (root_ / "missing.hkv").string() + ": Datei nicht gefunden\n");
    Result broken = brz(h, {"--import", (root_ / "broken.hkv").string()});
    EXPECT_NE(broken.status, 0);
    EXPECT_NE(broken.err.find("'vier' ist kein gültiger Integerwert"), std::string::npos)
        << broken.err;
    Result unnamed = brz(h, {"--import"});
    // A missing argument is a usage error with status 2, which keeps it apart from a failed
    // import.
    EXPECT_EQ(unnamed.status, 2);
    EXPECT_EQ(unnamed.err, "BRZ: --import braucht einen Dateinamen.\n");
    // Every file is compared byte for byte: none of the three failures left a partial write or a
    // temporary file behind.
    EXPECT_EQ(Files(h), before);

    const fs::path fresh = home("fresh");
    EXPECT_NE(brz(fresh, {"--import", (root_ / "broken.hkv").string()}).status, 0);
    // In a fresh home a failed import does not even create the settings folder.
    EXPECT_TRUE(Files(fresh).empty());
}

TEST_F(CommandLineTest, TheHelpAndTheManualNameEveryOption) {
    const fs::path english = home("english");
    setUser(english, {{"Lang", "English"}});
    const Result help = brz(english, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: BRZ [-autostart] [OPTION]\n", 0), 0u) << help.out;
    // A home without settings gets the German help.
    const Result german = brz(home("any"), {"--help"});
    EXPECT_EQ(german.out.rfind("Aufruf: BRZ", 0), 0u) << german.out;
    EXPECT_NE(german.out.find("  --export DATEI  die aktuelle Belegung"), std::string::npos)
        << german.out;
    std::size_t longest = 0;
    for (std::size_t at = 0, end; at < german.out.size(); at = end + 1) {
        end = german.out.find('\n', at);
        std::size_t columns = 0;  // characters, not bytes
        for (std::size_t i = at; i < end; ++i)
            columns += (static_cast<unsigned char>(german.out[i]) & 0xc0) != 0x80;
        longest = std::max(longest, columns);
    }
    // Every help line fits an 80-column terminal.
    EXPECT_LE(longest, 79u) << german.out;
    const std::string manual = ReadFileBytes(BRISKO_MANUAL);
    // Each option must appear in the help, indented by two spaces, and also in the manual page.
    for (const std::string option : {"-autostart", "--list", "--export", "--import", "--trigger",
                                     "--status", "--version", "--help"}) {
        EXPECT_NE(help.out.find("  " + option), std::string::npos) << option;
        std::string roff;  // as the manual spells it: every "-" escaped
        for (char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(roff), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace brisko
