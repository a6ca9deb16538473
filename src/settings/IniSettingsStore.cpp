/*
 * Keeps the current user's settings as an INI file held in memory, and the Run key as the
 * autostart folder, behind the key-handle interface of SettingsStore. OpenKey maps a root and path
 * to a handle kind, creating the file or folder when asked, and rereads the file only when its
 * stamp differs from the one last seen. Reads, writes and deletes act on the in-memory map; the
 * first changed name marks it dirty. Closing a Settings handle, or destroying the store, writes
 * the whole map back through flush, which first removes leftover temporaries once per store. While
 * changes are pending the file is not reread, so they win over outside edits.
 */
#include "IniSettingsStore.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "IniFormat.h"
#include "ProgramNames.h"
#include "hotkeys/BriskoError.h"
#include "storage/TextFile.h"

namespace brisko {

namespace {

// Identity and version of a file: a file replaced by rename (new inode) or edited in place (new
// size or time) compares unequal, so loadIfChanged reads it again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// nullopt when stat fails, e.g. when the file does not exist; OpenKey takes that to mean there is
// no settings file.
std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Example: a modification time of 5 s and 250 ns gives 5000000250.
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// Everything before the last '/'; file_ always contains one, so this is its folder.
std::string DirectoryOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

// flush passes the first unsaved name, so the message names a value even when several changed.
[[noreturn]] void ThrowWriteError(const std::string& name) {
    throw BriskoError(FormatMessage("Fehler beim Setzen der Daten für '%s'", name));
}

// Earlier versions parsed and rendered the file through scratch copies with this prefix, in the
// temporary folder or the settings folder; one killed at work left its copy behind.
constexpr const char* kScratchPrefix = "brisko-ini-";
// The file holds the user's insert texts: only the user may read it.
constexpr unsigned kSettingsFileMode = 0600;

// Removes the temporary files "<prefix><pid>-..." that processes no longer running left behind
// when they were killed in the middle of a write.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop then
    // simply runs zero times.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        char* end = nullptr;
        // Example: "<prefix>123-x" gives pid 123 with end at '-'. A name with no number gives 0
        // and is skipped, as is this process's own pid, whose file may be in use.
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || pid == ::getpid())
            continue;
        // Signal 0 only probes. Only ESRCH, meaning no such process, removes the file; EPERM means
        // the process lives under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

}  // namespace

struct IniSettingsStore::Values {
    IniValues entries;
    std::optional<FileStamp> stamp;  // of the file the entries were read from or written to
    bool loaded = false;
    std::string firstUnsaved;  // the first value changed since the last write; "" when none
    bool unreadable = false;   // the file exists but could not be read
};

// Both paths derive from the same config home: the settings file in a maker folder, and the
// autostart folder beside it.
IniSettingsStore::IniSettingsStore(std::string configHome)
    : file_((configHome.empty() ? DefaultConfigHome() : configHome) + "/" + names::kMaker + "/" +
            names::kProgram + ".ini"),
      autostart_((configHome.empty() ? DefaultConfigHome() : configHome) + "/autostart"),
      values_(std::make_unique<Values>()) {}

// Writes changes that no handle close flushed; any exception is swallowed because a destructor
// must not throw.
IniSettingsStore::~IniSettingsStore() {
    try {
        if (!values_->firstUnsaved.empty())
            flush();
    } catch (...) {
    }
}

// Example: XDG_CONFIG_HOME unset and HOME=/home/u give "/home/u/.config". Relative values are
// ignored; with no usable HOME and no passwd entry the result is "/.config".
std::string IniSettingsStore::DefaultConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        base = pw->pw_dir;
    }
    return base + "/.config";
}

SettingsStore::KeyHandle IniSettingsStore::OpenKey(SettingsRoot root, const std::string& path,
                                                   bool create) {
    KeyKind kind;
    // Only these two keys are known; any other root or path yields kNoKey.
    if (root == SettingsRoot::CurrentUser && SameKeyPath(path, kSettingsKeyPath)) {
        kind = KeyKind::Settings;
        if (!StampOf(file_)) {
            // Without create, a missing file still opens while changes are pending, so they can be
            // read and later written.
            if (!create && values_->firstUnsaved.empty())
                return kNoKey;
            if (create) {
                std::error_code error;
                std::filesystem::create_directories(DirectoryOf(file_), error);
                try {
                    // An empty file makes the key exist on disk; loaded is reset so the
                    // loadIfChanged below reads it.
                    WriteFileAtomically(file_, "", kSettingsFileMode);
                } catch (const BriskoError&) {
                    return kNoKey;
                }
                values_->loaded = false;
            }
        }
        // Its result is ignored: a file that fails to read still opens, with no entries.
        loadIfChanged();
    } else if (root == SettingsRoot::LocalMachine && SameKeyPath(path, kRunKeyPath)) {
        kind = KeyKind::Run;
        if (!autostart_.openFolder(create))
            return kNoKey;
    } else {
        return kNoKey;
    }
    // Handles count up from 1; each records which kind of key it opened.
    KeyHandle handle = next_++;
    handles_[handle] = kind;
    return handle;
}

IniSettingsStore::KeyKind* IniSettingsStore::kindOf(KeyHandle key) {
    auto it = handles_.find(key);
    return it == handles_.end() ? nullptr : &it->second;
}

// Returns false only when reading the file fails.
bool IniSettingsStore::loadIfChanged() {
    // Values not yet written win over the file; they are written at the next close.
    if (!values_->firstUnsaved.empty())
        return true;
    std::optional<FileStamp> stamp = StampOf(file_);
    if (values_->loaded && stamp == values_->stamp)
        return true;
    // Cleared before reading so a failed read leaves no stale entries behind.
    values_->entries.clear();
    values_->stamp = stamp;
    values_->loaded = true;
    // A file that exists but cannot be read must not be replaced by the few values written
    // afterwards: writes are refused until it can be read.
    values_->unreadable = true;
    std::string bytes;
    try {
        bytes = ReadFileBytes(file_);
    } catch (const BriskoError&) {
        // unreadable stays true only if the file still exists; one removed meanwhile counts as
        // empty and may be written.
        values_->unreadable = StampOf(file_).has_value();
        return false;
    }
    values_->entries = ParseIni(bytes);
    values_->unreadable = false;
    return true;
}

// Checks what an atomic write needs: a writable folder for the temporary file and rename, and an
// existing target that is a regular file, has some write bit set and is writable by this process.
// A missing file passes.
bool IniSettingsStore::writable() const {
    std::string dir = DirectoryOf(file_);
    if (::access(dir.c_str(), W_OK) != 0)
        return false;
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && ::access(file_.c_str(), W_OK) == 0;
}

void IniSettingsStore::flush() {
    if (!cleanedUp_) {
        cleanedUp_ = true;
        std::error_code error;
        RemoveStaleTemporaries(DirectoryOf(file_), TemporaryFilePrefix(file_));
        // If the temporary folder cannot be found the path is empty and the iteration fails
        // silently.
        RemoveStaleTemporaries(std::filesystem::temp_directory_path(error).string(),
                               kScratchPrefix);
        RemoveStaleTemporaries(DirectoryOf(file_), kScratchPrefix);
    }
    try {
        WriteFileAtomically(file_, FormatIni(values_->entries), kSettingsFileMode);
    } catch (const BriskoError&) {
        // firstUnsaved is kept, so the entries stay dirty and the next close tries again.
        ThrowWriteError(values_->firstUnsaved);
    }
    // Stamp taken after the write, so the next open does not reread this store's own output.
    values_->stamp = StampOf(file_);
    values_->loaded = true;
    values_->firstUnsaved.clear();
}

std::string IniSettingsStore::ReadString(KeyHandle key, const std::string& name) {
    KeyKind* kind = kindOf(key);
    if (!kind)
        return {};
    if (*kind == KeyKind::Run)
        return autostart_.read(name);
    auto it = values_->entries.find(name);
    if (it == values_->entries.end())
        return {};
    // A typed value cannot be returned as a string, so it is refused rather than handed back in
    // its raw form.
    if (!it->second.isString) {
        throw BriskoError(FormatMessage("Ungültiger Datentyp für '%s'", name));
    }
    return it->second.text;
}

void IniSettingsStore::WriteString(KeyHandle key, const std::string& name,
                                   const std::string& value) {
    KeyKind* kind = kindOf(key);
    if (!kind)
        ThrowWriteError(name);
    if (*kind == KeyKind::Run) {
        autostart_.write(name, value);
        return;
    }
    // The Run key skips these checks; the settings file refuses an empty name, an existing file it
    // could not read, and a file or folder that cannot be written.
    if (name.empty() || values_->unreadable || !writable())
        ThrowWriteError(name);
    values_->entries[name] = IniValue{value, true};
    // Only the first changed name is kept: it serves as the dirty flag and names the value in a
    // write error.
    if (values_->firstUnsaved.empty())
        values_->firstUnsaved = name;
}

bool IniSettingsStore::ValueExists(KeyHandle key, const std::string& name) {
    KeyKind* kind = kindOf(key);
    if (!kind)
        return false;
    if (*kind == KeyKind::Run)
        return autostart_.exists(name);
    // Also true for typed values that ReadString refuses.
    return values_->entries.count(name) != 0;
}

void IniSettingsStore::DeleteValue(KeyHandle key, const std::string& name) {
    KeyKind* kind = kindOf(key);
    if (!kind)
        return;
    if (*kind == KeyKind::Run) {
        autostart_.remove(name);
        return;
    }
    // As with a registry key that may not be written, the value simply stays.
    if (values_->unreadable || !values_->entries.count(name) || !writable())
        return;
    // erase returns 1 here because the count was checked above; the name marks the map dirty only
    // if nothing else did.
    if (values_->entries.erase(name) && values_->firstUnsaved.empty()) {
        values_->firstUnsaved = name;
    }
}

// Unknown or already closed handles are ignored. Closing any Settings handle flushes pending
// changes even while other handles stay open; a flush error propagates after the handle is already
// removed.
void IniSettingsStore::CloseKey(KeyHandle key) {
    auto it = handles_.find(key);
    if (it == handles_.end())
        return;
    KeyKind kind = it->second;
    handles_.erase(it);
    if (kind == KeyKind::Settings && !values_->firstUnsaved.empty())
        flush();
}

}  // namespace brisko
