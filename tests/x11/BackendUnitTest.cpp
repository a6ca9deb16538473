// The desktop services' and the X11 mechanisms' pure decisions, without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/DesktopSettings.h"
#include "platform/services/ProcessTable.h"
#include "platform/services/WebSearch.h"
#include "platform/x11/Keymap.h"
#include "platform/x11/StartupNotifier.h"

namespace fs = std::filesystem;
using namespace brisko::x11;
using namespace brisko::desktop;
using brisko::SearchService;

namespace {

using brisko::testing::TempDir;

// LockVariants gives every combination of the lock masks it is passed, so that a grab can be
// repeated for each state. A zero mask adds nothing: two real locks give 4 masks and three give 8.
// The order is not fixed, so the list is sorted before it is compared; the unsorted list still
// starts with 0.
TEST(LockVariants, CoverEveryLockCombinationWithoutDuplicates) {
    // NumLock on Mod2, ScrollLock absent from the modifier map.
    auto variants = LockVariants(XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, 0);
    std::sort(variants.begin(), variants.end());
    const std::vector<std::uint16_t> expected = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                 XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    EXPECT_EQ(variants, expected);
    EXPECT_EQ(LockVariants(XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_5).size(), 8u);
    // NumLock on an unusual modifier still gets its variants.
    EXPECT_EQ(LockVariants(XCB_MOD_MASK_LOCK, XCB_MOD_MASK_3, 0).size(), 4u);
    EXPECT_EQ(LockVariants(XCB_MOD_MASK_LOCK, XCB_MOD_MASK_3, 0).front(), 0);
}

TEST(StartupMessages, QuoteWhatNeedsItAndEndWithANulInWholeChunks) {
    // An empty ICON value is left out. A value with a quote or backslash is wrapped in quotes,
    // with each quote and backslash escaped; plain values stay bare.
    EXPECT_EQ(
        StartupMessage(
            "new",
            {{"ID", "b-1_TIME5"}, {"NAME", "Mein \"Büro\" C:\\x"}, {"ICON", ""}, {"SCREEN", "0"}}),
        "new: ID=b-1_TIME5 NAME=\"Mein \\\"Büro\\\" C:\\\\x\" SCREEN=0");
    // Chunks are 20 bytes each. Twenty characters plus the closing NUL make 21 bytes, which is two
    // chunks, and the second is all NUL padding. "remove: ID=a" is 12 bytes and fits in one chunk
    // with 8 NULs.
    const auto chunks = StartupMessageChunks(std::string(20, 'x'));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1], std::string(20, '\0'));
    EXPECT_EQ(StartupMessageChunks("remove: ID=a"),
              std::vector<std::string>{std::string("remove: ID=a") + std::string(8, '\0')});
    // The digits after _TIME are read as a 32-bit time: 4294967295 is accepted. A missing time, no
    // digits, a trailing non-digit or a value one beyond that limit all give 0.
    EXPECT_EQ(StartupIdTime("menu-42_TIME4294967295"), 4294967295u);
    for (const char* untimed : {"menu-42", "a_TIME", "a_TIME12x", "a_TIME4294967296"})
        EXPECT_EQ(StartupIdTime(untimed), 0u) << untimed;
}

TEST(SearchUrls, TermIsPercentEncoded) {
    // Each byte outside the safe set is percent-encoded, including ä as its UTF-8 bytes %C3%A4 and
    // the query characters ? # = +.
    EXPECT_EQ(SearchUrl(SearchService::Google, "salt & pepper"),
              "https://www.google.com/search?q=salt%20%26%20pepper");
    EXPECT_EQ(SearchUrl(SearchService::Ebay, "Käse?#=+"),
              "https://www.ebay.com/sch/i.html?_nkw=K%C3%A4se%3F%23%3D%2B");
}

TEST(ControlPanel, DesktopRowWinsThenAnyInstalledRowThenNothing) {
    const auto everything = [](const std::string&) { return true; };
    // Only the first name in the colon-separated list counts: "ubuntu:GNOME" is Other, while
    // "GNOME:GNOME-Classic" is Gnome.
    EXPECT_EQ(CurrentDesktop("ubuntu:GNOME"), Desktop::Other);
    EXPECT_EQ(CurrentDesktop("GNOME:GNOME-Classic"), Desktop::Gnome);
    EXPECT_EQ(CurrentDesktop("KDE"), Desktop::Kde);
    EXPECT_EQ(CurrentDesktop("XFCE"), Desktop::Xfce);
    using Page = brisko::platform::SettingsPage;
    EXPECT_EQ(SettingsCommand(Page::Display, Desktop::Kde, everything),
              (std::vector<std::string>{"systemsettings", "kcm_kscreen"}));
    EXPECT_EQ(SettingsCommand(Page::DateTime, Desktop::Gnome, everything),
              (std::vector<std::string>{"gnome-control-center", "datetime"}));
    // On an unknown desktop, whatever settings program is installed.
    const auto onlyXfce = [](const std::string& p) { return p.rfind("xfce4-", 0) == 0; };
    // The last argument tells whether a program is installed. On an unknown desktop, the first row
    // whose program passes that check is used.
    EXPECT_EQ(SettingsCommand(Page::Overview, Desktop::Other, onlyXfce),
              (std::vector<std::string>{"xfce4-settings-manager"}));
    // If no program for the page is installed, the result tests false, even on a known desktop.
    EXPECT_FALSE(
        SettingsCommand(Page::Display, Desktop::Gnome, [](const std::string&) { return false; }));
    // Every page has a row on each of the three desktops.
    for (Page page : {Page::Overview, Page::Display, Page::DateTime, Page::Regional,
                      Page::Multimedia, Page::Software, Page::System}) {
        // The panel table must have at least one row for each pair of page and desktop; the
        // failure message shows the page number.
        for (Desktop d : {Desktop::Gnome, Desktop::Kde, Desktop::Xfce}) {
            bool found = false;
            for (const auto& row : SettingsPanels())
                found |= row.page == page && row.desktop == d;
            EXPECT_TRUE(found) << static_cast<int>(page);
        }
    }
}

// DataDirectoryFor looks first for share/brisko beside the binary's bin folder, then for data/
// beside the binary, and falls back to the given prefix, which is also what an empty executable
// path gives.
TEST(DataDirectory, InstalledLayoutFirstThenTheBuildTreeThenTheInstallPrefix) {
    TempDir dir;
    const std::string root = dir.path() + "/scratch/usr";
    fs::create_directories(root + "/bin/data");
    fs::create_directories(root + "/share/brisko");
    fs::create_directories(dir.path() + "/build/data");
    // An unpacked installation uses its own share/ folder, never a data/ beside the binary.
    EXPECT_EQ(DataDirectoryFor(root + "/bin/BRZ", "/usr/share/brisko"), root + "/share/brisko");
    EXPECT_EQ(DataDirectoryFor(dir.path() + "/build/BRZ", "/x"), dir.path() + "/build/data");
    EXPECT_EQ(DataDirectoryFor(dir.path() + "/elsewhere/BRZ", "/x"), "/x");
    EXPECT_EQ(DataDirectoryFor("", "/x"), "/x");
}

// A fake /proc layout. environ is NUL-separated, the Uid line lists real, effective, saved and
// filesystem ids (the effective id is reused for the last), and exe is a symlink that is left out
// for an empty path. A negative savedUid means it equals the effective id.
class FakeProc {
public:
    void add(int pid, int realUid, int effectiveUid, const std::string& exe, int savedUid = -1,
             const std::string& display = ":5") {
        const std::string p = dir.path() + "/" + std::to_string(pid);
        fs::create_directories(p);
        std::ofstream(p + "/environ", std::ios::binary)
            << "HOME=/home/u" << '\0' << "DISPLAY=" << display << '\0';
        if (savedUid < 0)
            savedUid = effectiveUid;
        std::ofstream(p + "/status") << "Name:\tx\nUid:\t" << realUid << "\t" << effectiveUid
                                     << "\t" << savedUid << "\t" << effectiveUid << "\n";
        if (!exe.empty())
            fs::create_symlink(exe, p + "/exe");
    }
    TempDir dir;
};

// Only pids 10 and 13 qualify. The others are owned by root, effectively root, lack an executable,
// have a saved root id, or run on another display. exeFile keeps only the base name, with "
// (deleted)" removed.
TEST(ProcessTable, ListsOnlyTheUsersProcessesByExecutableName) {
    FakeProc proc;
    proc.add(10, 1000, 1000, "/opt/brisko/BRZ");
    proc.add(11, 0, 0, "/usr/bin/BRZ");      // another user's (root's)
    proc.add(12, 1000, 0, "/usr/bin/sudo");  // setuid: effective root
    proc.add(13, 1000, 1000, "/usr/bin/old BRZ (deleted)");
    proc.add(14, 1000, 1000, "");                        // no executable: a kernel thread
    proc.add(15, 1000, 1000, "/usr/bin/BRZ", 0);         // set-user-id root, lowered for a while
    proc.add(16, 1000, 1000, "/usr/bin/BRZ", -1, ":6");  // a copy on another display: spared
    // A non-numeric folder, like the real /proc has; it must not appear in the listing.
    fs::create_directories(proc.dir.path() + "/self");
    ProcessTable table(proc.dir.path(), 1000,
                       ProcessTable::SessionOfEnvironment(std::string("DISPLAY=:5\0X=1", 14)));
    const auto entries = table.list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].processId, 10u);
    EXPECT_EQ(entries[0].exeFile, "BRZ");
    EXPECT_EQ(entries[1].exeFile, "old BRZ");
    EXPECT_FALSE(table.ownedByUser(11));
    EXPECT_EQ(table.open(11), 0u);  // never another user's, whatever the caller's rights
    EXPECT_EQ(table.open(15), 0u);

    // The snapshot walks the same list and keeps the caller's size field.
    const brisko::Handle snapshot = table.createSnapshot();
    brisko::ProcessEntry entry;
    entry.size = 296;
    ASSERT_TRUE(table.next(snapshot, entry, true));
    EXPECT_EQ(entry.size, 296u);
    ASSERT_TRUE(table.next(snapshot, entry, false));
    EXPECT_FALSE(table.next(snapshot, entry, false));
    EXPECT_TRUE(table.close(snapshot));
    EXPECT_FALSE(table.close(snapshot));

    // Compositor sockets of one name in two runtime folders are two sessions.
    using namespace std::string_literals;
    // A relative WAYLAND_DISPLAY is joined to XDG_RUNTIME_DIR, so it equals the absolute path of
    // the same socket and differs under another runtime folder.
    const auto wayland = [](const std::string& runtime) {
        return ProcessTable::SessionOfEnvironment("WAYLAND_DISPLAY=wayland-1\0XDG_RUNTIME_DIR="s +
                                                  runtime);
    };
    EXPECT_NE(wayland("/run/user/1000"), wayland("/tmp/nested"));
    EXPECT_EQ(wayland("/run/user/1000"),
              ProcessTable::SessionOfEnvironment("WAYLAND_DISPLAY=/run/user/1000/wayland-1"s));
}

TEST(ProcessTable, KillsTheUsersOwnChild) {
    // The child waits in pause until a signal arrives, so only terminate can end it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ProcessTable table;
    const brisko::Handle handle = table.open(child);
    ASSERT_NE(handle, 0u);
    // The 0 passed here is not the signal: the status shows the child died of SIGKILL.
    EXPECT_TRUE(table.terminate(handle, 0));
    int status = 0;
    // waitpid reaps the child and yields the status that shows how it ended.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(table.close(handle));
}

}  // namespace
