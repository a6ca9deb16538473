/*
 * Tests IniSettingsStore, which keeps the program's settings keys as the INI file
 * Orvalde/Brisko.ini under the given home and is used through SettingsKey objects. Values are
 * written out when the key is closed or goes out of scope, and a store rereads the file when a key
 * is opened. The tests cover exact round trips, hand-edited files, files written by Qt's INI
 * format, and file or folder paths that cannot be written. They also cover the run key backed by
 * an autostart desktop entry, the slot settings helpers and the file's permissions. Each test gets
 * a fresh home folder that the fixture removes afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hotkeys/BriskoError.h"
#include "settings/IniSettingsStore.h"
#include "storage/SlotSettings.h"

using namespace brisko;
namespace fs = std::filesystem;

namespace {

class IniStore : public ::testing::Test {
protected:
    // mkdtemp makes a uniquely named folder, so tests never share a settings file.
    IniStore() {
        std::string pattern = (fs::temp_directory_path() / "brisko-ini-test-XXXXXX").string();
        home_ = ::mkdtemp(pattern.data());
    }
    ~IniStore() override { fs::remove_all(home_); }

    std::string ini() const { return home_ + "/Orvalde/Brisko.ini"; }
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Creates the settings folder first, because a hand-written file needs it just as the store
    // does.
    void writeIni(const std::string& text) {
        fs::create_directories(home_ + "/Orvalde");
        std::ofstream(ini(), std::ios::binary) << text;
    }
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const BriskoError& e) {
            return e.what();
        }
        return "<no error>";
    }

    std::string home_;
};

}  // namespace

TEST_F(IniStore, ValuesRoundTripThroughAReadableIniFile) {
    // Each value has something a plain INI line could mangle: a comma and semicolon, blanks at
    // both ends, a line break and quotes, a leading @, or nothing at all.
    const std::map<std::string, std::string> values = {
        {"F1a", "C:\\Programme\\a, b; c.exe"},
        {"F2a", "  leading and trailing  "},
        {"F3c", "Grüße\r\n\"zitiert\"\r\n@not a variant"},
        {"Style", "Luna"},
        {"Empty", ""},
    };
    {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        for (const auto& [name, value] : values)
            key.write(name, value);
        // Nothing is on disk before the key is closed.
        EXPECT_FALSE(fs::exists(ini()) && read(ini()).find("Luna") != std::string::npos)
            << "written before the key was closed";
        key.close();
    }
    // Each value as it stands; quotes and escapes only where a line could not hold it.
    const std::string file = read(ini());
    // Plain values keep their own form. Only blanks at the ends or line breaks and quotes bring
    // quotes and \r, \n, \" escapes.
    for (const char* line :
         {"\nF1a=C:\\Programme\\a, b; c.exe\n", "\nF2a=\"  leading and trailing  \"\n",
          "\nF3c=\"Grüße\\r\\n\\\"zitiert\\\"\\r\\n@not a variant\"\n", "\nStyle=Luna\n",
          "Empty=\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;

    IniSettingsStore again(home_);
    // The relative key path opens the same key that OpenSettingsKey writes.
    SettingsKey key(again, SettingsRoot::CurrentUser, kSettingsKeyPathRelative, false);
    ASSERT_TRUE(key.isOpen());
    for (const auto& [name, value] : values)
        EXPECT_EQ(key.read(name), value) << name;
    // A missing value reads as empty; exists tells it apart from a value stored empty.
    EXPECT_EQ(key.read("Missing"), "");
    EXPECT_FALSE(key.exists("Missing"));
    EXPECT_TRUE(key.exists("Empty"));
    key.remove("Missing");  // no error
    key.remove("Style");
    key.close();
    EXPECT_EQ(read(ini()).find("Style"), std::string::npos);
    // Only the settings file remains in its folder: no temporary or lock files.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_ + "/Orvalde"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(IniStore, FreshHomeOpensOnlyWithCreation) {
    IniSettingsStore store(home_);
    // Without creation, a fresh home opens nothing: reads give empty and writes throw.
    SettingsKey without(store, SettingsRoot::CurrentUser, kSettingsKeyPath, false);
    EXPECT_FALSE(without.isOpen());
    EXPECT_EQ(without.read("Lang"), "");
    EXPECT_EQ(ErrorOf([&] { without.write("Lang", "German"); }),
              "Fehler beim Setzen der Daten für 'Lang'");
    SettingsKey with(store, SettingsRoot::CurrentUser, kSettingsKeyPath, true);
    EXPECT_TRUE(with.isOpen());
    EXPECT_TRUE(fs::exists(ini()));
    // Even with creation, only the program's own key path is backed by the file.
    SettingsKey other(store, SettingsRoot::CurrentUser, "Software\\Other", true);
    EXPECT_FALSE(other.isOpen());
}

TEST_F(IniStore, HandEditedValuesReadAsTypedAndSurviveASave) {
    // Blanks around names and values are trimmed and an unquoted value is taken literally. A fully
    // quoted value has its escapes decoded, a half-quoted value keeps its quotes, and a leading @
    // is plain text. Comment lines are skipped.
    const std::string typed =
        "F1c=Hallo, Welt\n"
        "  F1a =  /opt/a;b/run.sh  \n"
        "F2a=C:\\Programme\\neu\\x.exe\n"
        "F3c=\"zwei\\r\\nZeilen\"\n"
        "F4a=\"halb\" zitiert\n"
        "F5a=@Variant(abc)\n"
        "; a comment\n";
    const std::map<std::string, std::string> meant = {{"F1c", "Hallo, Welt"},
                                                      {"F1a", "/opt/a;b/run.sh"},
                                                      {"F2a", "C:\\Programme\\neu\\x.exe"},
                                                      {"F3c", "zwei\r\nZeilen"},
                                                      {"F4a", "\"halb\" zitiert"},
                                                      {"F5a", "@Variant(abc)"}};
    writeIni(typed);
    {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        for (const auto& [name, value] : meant)
            EXPECT_EQ(key.read(name), value) << name;
        key.write("Lang", "English");
    }
    // The save keeps every value's meaning, and the lines typed without quotes as typed.
    const std::string saved = read(ini());
    // Unquoted lines come back as typed, with only the surrounding blanks removed, after a save
    // caused by an unrelated write.
    for (const char* line : {"F1c=Hallo, Welt\n", "F1a=/opt/a;b/run.sh\n",
                             "F2a=C:\\Programme\\neu\\x.exe\n", "F3c=\"zwei\\r\\nZeilen\"\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
    IniSettingsStore again(home_);
    SettingsKey key = OpenSettingsKey(again);
    for (const auto& [name, value] : meant)
        EXPECT_EQ(key.read(name), value) << name;
    EXPECT_EQ(key.read("Lang"), "English");
}

// A file as the earlier versions wrote it, through Qt's INI format, reads as they read it.
TEST_F(IniStore, FilesOfEarlierVersionsReadAsBefore) {
    const std::map<std::string, std::string> values = {
        {"F1a", "C:\\Programme\\neu\\x.exe"},
        {"F2a", "/opt/a, b; c"},
        {"F3c", "Grüße\r\n\"zitiert\"\tTab\r\n"},
        {"F4c", "  @at the start  "},
        {"F5c", "@@two"},
        {"F6c", std::string("nul") + '\0' + "1 and " + '\x01' + "a"},
        {"F7", "17"},
    };
    fs::create_directories(home_ + "/Orvalde");
    {
        // QSettings writes the file when it is destroyed at the end of this block.
        QSettings qt(QString::fromStdString(ini()), QSettings::IniFormat);
        for (const auto& [name, value] : values)
            qt.setValue(QString::fromStdString(name),
                        QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
        qt.setValue("F8a", QByteArray("bytes"));
        qt.setValue("F9a", QStringList{"eins", "zwei"});
    }
    ASSERT_EQ(read(ini()).rfind("[General]\n", 0), 0u) << read(ini());
    // The first round reads Qt's own output, and the second reads the file after this store
    // rewrote it. Both must give the same strings.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as written then" : "after a save");
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        for (const auto& [name, value] : values)
            EXPECT_EQ(key.read(name), value) << name;
        if (round == 0) {
            // A byte array is not a plain string, so reading it throws rather than returning Qt's
            // encoded form.
            EXPECT_EQ(ErrorOf([&] { key.read("F8a"); }), "Ungültiger Datentyp für 'F8a'");
            key.write("Lang", "German");
        }
    }
}

TEST_F(IniStore, AHandEditedKeyWithSlashesNeverOverwritesTheRealOne) {
    // Keys with slashes in a hand-edited file are kept apart from "Lang" and "Style", so writing
    // the real keys reads back their own values.
    writeIni("[General]\nLang/=x\n/Style//=y\nF1=2\n");
    {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        key.write("Lang", "English");
        key.write("Style", "Luna");
    }
    IniSettingsStore again(home_);
    SettingsKey key = OpenSettingsKey(again);
    EXPECT_EQ(key.read("Lang"), "English");
    EXPECT_EQ(key.read("Style"), "Luna");
    EXPECT_EQ(key.read("F1"), "2");
}

TEST_F(IniStore, UnwritableFileOrFolderFailsTheWrite) {
    // The settings folder's place is taken by a file: nothing can be created.
    std::ofstream(home_ + "/Orvalde") << "in the way";
    {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        EXPECT_FALSE(key.isOpen());
        EXPECT_EQ(ErrorOf([&] { key.write("F1", "0"); }), "Fehler beim Setzen der Daten für 'F1'");
        SlotModel model;
        EXPECT_EQ(ErrorOf([&] { SaveSlotSettings(store, model); }),
                  "Fehler beim Setzen der Daten für 'F1'");
    }
    // A settings file made read-only keeps its content, whoever runs the program.
    fs::remove(home_ + "/Orvalde");
    writeIni("[General]\nStyle=Luna\n");
    // Read-only for everyone: reading works, but writing throws and the file keeps its bytes.
    fs::permissions(ini(), fs::perms::owner_read | fs::perms::group_read);
    {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        EXPECT_EQ(key.read("Style"), "Luna");
        EXPECT_EQ(ErrorOf([&] { key.write("Style", "Blue"); }),
                  "Fehler beim Setzen der Daten für 'Style'");
    }
    EXPECT_EQ(read(ini()), "[General]\nStyle=Luna\n");
    // The settings file's place is taken by a folder.
    fs::remove_all(home_ + "/Orvalde");
    // A folder at the file's place reads as empty and refuses writes.
    fs::create_directories(ini());
    IniSettingsStore store(home_);
    SettingsKey key = OpenSettingsKey(store);
    EXPECT_EQ(key.read("F1"), "");
    EXPECT_EQ(ErrorOf([&] { key.write("Style", "Blue"); }),
              "Fehler beim Setzen der Daten für 'Style'");
}

TEST_F(IniStore, WorksWithoutAUsableTemporaryFolder) {
    writeIni("[General]\nLang=English\n");
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", (home_ + "/no/such/folder").c_str(), 1);
    {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        EXPECT_EQ(key.read("Lang"), "English");
        key.write("Style", "Win95");
        key.close();
    }
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_NE(read(ini()).find("Lang=English"), std::string::npos);
    EXPECT_NE(read(ini()).find("Style=Win95"), std::string::npos);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_ + "/Orvalde"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(IniStore, ChangesByOthersAreSeenAtTheNextOpen) {
    IniSettingsStore store(home_);
    {
        SettingsKey key = OpenSettingsKey(store);
        key.write("Lang", "German");
    }
    // A second store on the same home writes in between. The first store's next key shows that it
    // rereads the file instead of keeping what it saw before.
    IniSettingsStore editor(home_);
    {
        SettingsKey key = OpenSettingsKey(editor);
        key.write("Lang", "English");
    }
    SettingsKey key = OpenSettingsKey(store);
    EXPECT_EQ(key.read("Lang"), "English");
}

TEST_F(IniStore, SlotsSurviveARestartThroughTheFile) {
    SlotModel saved;
    saved.setAction(1, 2);
    saved.setProgramPath(1, "/usr/bin/gimp");
    saved.setShowMode(1, "3");
    saved.setAction(10, 17);
    saved.setInsertText(10, "eins\nzwei");
    {
        IniSettingsStore store(home_);
        SaveSlotSettings(store, saved);
    }
    IniSettingsStore store(home_);
    SlotModel loaded;
    // ReadSlotSettings alone does not restore insert texts; ApplyStoredInsertTexts must follow.
    StoredSlotSettings stored = ReadSlotSettings(store, loaded);
    ApplyStoredInsertTexts(stored, loaded);
    EXPECT_EQ(loaded.action(1), 2);
    EXPECT_EQ(loaded.programPath(1), "/usr/bin/gimp");
    EXPECT_EQ(loaded.showMode(1), "3");
    EXPECT_EQ(loaded.insertText(10), "eins\nzwei");
    QSettings qt(QString::fromStdString(ini()), QSettings::IniFormat);
    // On disk the insert text holds CR LF, while the model holds the bare line break.
    EXPECT_EQ(qt.value("F10c").toString(), "eins\r\nzwei");
}

TEST_F(IniStore, ReadOnlySettingsFileStillRestoresTheSlots) {
    const std::string text =
        "[General]\nF1=2\nF1a=/usr/bin/gimp\nF1aa=3\nF4=0\nF4a=left over\nF5=17\nF5c=text\n";
    writeIni(text);
    fs::permissions(ini(), fs::perms::owner_read | fs::perms::group_read);
    IniSettingsStore store(home_);
    SlotModel model;
    StoredSlotSettings stored;
    ASSERT_NO_THROW(stored = ReadSlotSettings(store, model));
    ApplyStoredInsertTexts(stored, model);
    // The read-only file must not make the reading or applying steps throw. The model is restored,
    // and the unstorable clean-up leaves F4a in the key and the file byte for byte as before.
    ASSERT_NO_THROW(ApplySlotSettings(store, stored, model, true));
    EXPECT_EQ(model.action(1), 2);
    EXPECT_EQ(model.programPath(1), "/usr/bin/gimp");
    EXPECT_EQ(model.insertText(5), "text");
    // The clean-up could not be stored, so the value is still there, in memory as on disk.
    EXPECT_TRUE(OpenSettingsKey(store).exists("F4a"));
    EXPECT_EQ(read(ini()), text);
}

TEST_F(IniStore, RunKeyIsTheUserAutostartEntry) {
    IniSettingsStore store(home_);
    // The run key under LocalMachine is backed by a desktop entry in the autostart folder under
    // home, named BRZ.desktop.
    const std::string desktop = home_ + "/autostart/BRZ.desktop";
    {
        // Reading or removing an absent run value is no error, and no entry is created.
        SettingsKey test(store, SettingsRoot::LocalMachine, kRunKeyPath, false);
        EXPECT_FALSE(test.exists(kRunValueName));
        test.remove(kRunValueName);  // nothing to delete, no error
    }
    const std::string command = "/opt/my apps/$HOME/BRZ -autostart";
    {
        SettingsKey run(store, SettingsRoot::LocalMachine, kRunKeyPath, true);
        ASSERT_TRUE(run.isOpen());
        run.write(kRunValueName, command);
    }
    ASSERT_TRUE(fs::exists(desktop));
    std::string entry = read(desktop);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    // Quoted as one argument, with the desktop entry's escapes.
    EXPECT_NE(entry.find("\nExec=\"/opt/my apps/\\\\$HOME/BRZ\" -autostart\n"), std::string::npos)
        << entry;
    // A leading backslash in the key path reaches the same key. Reading returns the command as
    // written, and removing deletes the desktop entry.
    SettingsKey test(store, SettingsRoot::LocalMachine, "\\" + std::string(kRunKeyPath), false);
    EXPECT_TRUE(test.exists(kRunValueName));
    EXPECT_EQ(test.read(kRunValueName), command);
    test.remove(kRunValueName);
    EXPECT_FALSE(fs::exists(desktop));
    EXPECT_FALSE(test.exists(kRunValueName));
}

namespace brisko {
namespace {

// The file holds the insert texts: only the user may read it, and a stricter mode stays.
TEST_F(IniStore, TheFileIsTheUsersAlone) {
    // Each save uses a fresh store and closes the key, so every call rewrites the file.
    auto save = [this](const std::string& value) {
        IniSettingsStore store(home_);
        SettingsKey key = OpenSettingsKey(store);
        key.write("F1c", value);
        key.close();
    };
    // With the umask at 0, only the store's own mode choice decides; even so, the file is readable
    // and writable by the owner only.
    const mode_t oldMask = ::umask(0);
    save("geheim");
    ::umask(oldMask);
    EXPECT_EQ(fs::status(ini()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A mode widened by hand with group read is narrowed back to owner read and write at the next
    // save.
    fs::permissions(ini(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    save("noch geheimer");
    EXPECT_EQ(fs::status(ini()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "a wider mode is narrowed";
}

}  // namespace
}  // namespace brisko
