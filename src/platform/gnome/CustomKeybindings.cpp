/*
 * Keeps GNOME's custom keybindings list in step with the function keys the program asks for. take,
 * release and describe only change the wanted map and schedule a sync. A zero-interval single-shot
 * timer merges these requests, and every GSettings change notice, into one sync per turn of the
 * event loop. sync reads the list and leaves any key that one of the user's entries binds bare to
 * that entry. It then writes the program's entries for the remaining keys, rewrites the list,
 * resets the entries it dropped and reads each wanted key's state back. Whether the daemon's bus
 * name has an owner decides the state before any entry is read.
 */
#include "GSettingsLibrary.h"

#include "CustomKeybindings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include <strings.h>
#include <algorithm>
#include <set>

#include "ProgramNames.h"

namespace brisko::gnome {

namespace {
constexpr const char* kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* kEntrySchema =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* kListKey = "custom-keybindings";
constexpr const char* kEntryDirectory =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
// EntryPath and IsOwnEntry both build on this prefix, so entries left by any earlier run are
// recognised as the program's own.
constexpr const char* kOwnName = "brisko-";
// gnome-settings-daemon's key handling, which grabs the listed bindings.
constexpr const char* kDaemon = "org.gnome.SettingsDaemon.MediaKeys";
// After this time the NameHasOwner call fails, and a daemon still Unknown then counts as Absent.
constexpr int kDaemonAnswerMs = 10000;

// For example, 5 gives "F5", which serves both as the binding and as the trigger argument.
std::string KeyName(int functionKey) {
    return "F" + std::to_string(functionKey);
}

// A path GSettings accepts; the list may hold anything another program wrote.
bool ValidPath(const std::string& path) {
    // For example, "/a/b/" passes, while "/", "a/" and "/a//b/" fail; only passing paths are
    // handed to read or erase.
    return path.size() > 1 && path.front() == '/' && path.back() == '/' &&
           path.find("//") == std::string::npos;
}

// The function key that a binding is bare, or 0.
int BareFunctionKey(const std::string& binding) {
    // Only F1 to F11 count. strcasecmp lets "f3" match key 3, while "<Ctrl>F3" or "F12" give 0.
    for (int key = 1; key <= 11; ++key) {
        if (strcasecmp(binding.c_str(), KeyName(key).c_str()) == 0)
            return key;
    }
    return 0;
}

// Copies a string that GLib returned and frees it; a null pointer becomes an empty string.
std::string TakeString(const GSettingsLibrary& gio, char* value) {
    std::string out = value ? value : "";
    gio.free(value);
    return out;
}
}  // namespace

std::string EntryPath(int functionKey) {
    // For key 5 the path is the directory, then kOwnName, "f5" and a closing slash.
    return std::string(kEntryDirectory) + kOwnName + "f" + std::to_string(functionKey) + "/";
}

bool IsOwnEntry(const std::string& path) {
    // A prefix match only: the key number and anything after it are not checked.
    const std::string prefix = std::string(kEntryDirectory) + kOwnName;
    return path.compare(0, prefix.size(), prefix) == 0;
}

// For example, a program at /opt/it's here/x becomes '/opt/it'\''s here/x', followed by the
// trigger option and the key, such as F5.
std::string TriggerCommand(const std::string& program, int functionKey) {
    // Single quotes keep everything but a quote; a quote ends them, is escaped, and reopens.
    std::string quoted = "'";
    for (char c : program) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted + " " + names::kTriggerOption + " " + KeyName(functionKey);
}

CustomKeybindings::CustomKeybindings(std::string program, QDBusConnection bus)
    : program_(std::move(program)) {
    // Each request starts the timer again, so several requests within one event-loop turn cost one
    // sync.
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this] { sync(); });
    // Without GIO or the schemas, schema_ and list_.settings stay null: take then reports
    // NoService, and sync does nothing.
    gio_ = GSettingsLibrary::Get();
    GSettingsSchemaSource* source = gio_ ? gio_->schemaSourceGetDefault() : nullptr;
    if (!source)
        return;
    // g_settings_new aborts the program for a schema that is not installed: look first.
    GSettingsSchema* list = gio_->schemaSourceLookup(source, kMediaKeys, TRUE);
    GSettingsSchema* entry = gio_->schemaSourceLookup(source, kEntrySchema, TRUE);
    const bool complete =
        list && entry && gio_->schemaHasKey(list, kListKey) && gio_->schemaHasKey(entry, "name") &&
        gio_->schemaHasKey(entry, "command") && gio_->schemaHasKey(entry, "binding");
    // Only a complete set of schemas and keys gets a list object. The exchange keeps the entry
    // schema for later entry objects and leaves the local null, so it is not unreferenced below.
    if (complete) {
        list_.settings = gio_->settingsNewFull(list, nullptr, nullptr);
        list_.handler = gio_->signalConnectData(list_.settings, "changed",
                                                G_CALLBACK(&CustomKeybindings::Changed), this,
                                                nullptr, GConnectFlags(0));
        schema_ = std::exchange(entry, nullptr);
    }
    if (list)
        gio_->schemaUnref(list);
    if (entry)
        gio_->schemaUnref(entry);
    // Without the bus, daemon_ stays Unknown, so every key reads as the default state even though
    // entries are still written.
    if (!complete || !bus.isConnected())
        return;

    daemonWatcher_ =
        new QDBusServiceWatcher(kDaemon, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(daemonWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the name was released.
                daemon_ = owner.isEmpty() ? Daemon::Absent : Daemon::Running;
                scheduleSync();
            });
    auto ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner");
    ask << QString(kDaemon);
    // Asks once for the current owner, because the watcher reports only later changes; an error or
    // timeout counts as Absent.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(ask, kDaemonAnswerMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // The watcher may have told already.
        if (daemon_ == Daemon::Unknown)
            daemon_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                              reply.arguments().first().toBool()
                          ? Daemon::Running
                          : Daemon::Absent;
        scheduleSync();
    });
    // Entries an earlier run left behind go at the first sync, or are written anew.
    scheduleSync();
}

// releaseAll runs first, so the program's entries are removed and flushed while the settings
// objects are still alive; only then are they disconnected and freed.
CustomKeybindings::~CustomKeybindings() {
    releaseAll();
    for (auto& [path, watched] : entries_) {
        gio_->signalHandlerDisconnect(watched.settings, watched.handler);
        gio_->objectUnref(watched.settings);
    }
    if (list_.settings) {
        gio_->signalHandlerDisconnect(list_.settings, list_.handler);
        gio_->objectUnref(list_.settings);
    }
    if (schema_)
        gio_->schemaUnref(schema_);
}

void CustomKeybindings::Changed(GSettings*, const char*, void* self) {
    // Also called from inside this object's own writes: the sync runs after them.
    static_cast<CustomKeybindings*>(self)->scheduleSync();
}

void CustomKeybindings::scheduleSync() {
    // Without a list object there is nothing to sync, so the timer is never started.
    if (list_.settings)
        pending_.start();
}

std::vector<std::string> CustomKeybindings::list() const {
    std::vector<std::string> out;
    // The returned null-terminated array is copied into strings and then freed with strfreev.
    char** paths = gio_->getStrv(list_.settings, kListKey);
    for (char** p = paths; p && *p; ++p)
        out.emplace_back(*p);
    gio_->strfreev(paths);
    return out;
}

GSettings* CustomKeybindings::entry(const std::string& path) {
    auto it = entries_.find(path);
    if (it == entries_.end()) {
        Watched watched;
        // The relocatable schema's path picks the entry. Connecting Changed means an edit to any
        // watched entry also schedules a sync.
        watched.settings = gio_->settingsNewFull(schema_, nullptr, path.c_str());
        watched.handler = gio_->signalConnectData(watched.settings, "changed",
                                                  G_CALLBACK(&CustomKeybindings::Changed), this,
                                                  nullptr, GConnectFlags(0));
        it = entries_.emplace(path, watched).first;
    }
    return it->second.settings;
}

CustomKeybindings::Entry CustomKeybindings::read(const std::string& path) {
    GSettings* settings = entry(path);
    return {TakeString(*gio_, gio_->getString(settings, "name")),
            TakeString(*gio_, gio_->getString(settings, "command")),
            TakeString(*gio_, gio_->getString(settings, "binding"))};
}

void CustomKeybindings::write(const std::string& path, const Entry& value) {
    GSettings* settings = entry(path);
    gio_->setString(settings, "name", value.name.c_str());
    gio_->setString(settings, "command", value.command.c_str());
    // The binding last: the daemon grabs the key only once the command is there.
    gio_->setString(settings, "binding", value.binding.c_str());
}

// Each of the three keys goes back to its schema default.
void CustomKeybindings::erase(const std::string& path) {
    GSettings* settings = entry(path);
    for (const char* key : {"binding", "command", "name"})
        gio_->reset(settings, key);
}

// Each watched path is looked up in listed; a path not found is disconnected and freed, and erase
// returns the next iterator.
void CustomKeybindings::forget(const std::vector<std::string>& listed) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (std::find(listed.begin(), listed.end(), it->first) != listed.end()) {
            ++it;
            continue;
        }
        gio_->signalHandlerDisconnect(it->second.settings, it->second.handler);
        gio_->objectUnref(it->second.settings);
        it = entries_.erase(it);
    }
}

void CustomKeybindings::sync() {
    if (!list_.settings)
        return;
    // The list as stored now, in its order, including entries of the user and of other programs.
    const std::vector<std::string> listed = list();
    // Keys that the user's own entries bind bare are theirs.
    std::set<int> usersKeys;
    // Own entries are skipped, so a key the program bound itself never counts as the user's.
    // Invalid paths are skipped because read would create a settings object for them.
    for (const auto& path : listed) {
        if (!IsOwnEntry(path) && ValidPath(path)) {
            if (const int key = BareFunctionKey(read(path).binding))
                usersKeys.insert(key);
        }
    }
    // For example, with F5 wanted and a user entry bound to "f5", F5 is not ours and is reported
    // below as TakenElsewhere.
    auto ours = [&](int key) { return wanted_.count(key) && !usersKeys.count(key); };

    std::vector<std::string> kept;
    std::set<std::string> removed;
    // Foreign paths keep their place and order. An own path stays only if it is the EntryPath of a
    // wanted key that is ours, so leftovers of an earlier run and yielded keys go to removed when
    // they are valid.
    for (const auto& path : listed) {
        const bool own = IsOwnEntry(path);
        const auto key = std::find_if(wanted_.begin(), wanted_.end(),
                                      [&](const auto& w) { return EntryPath(w.first) == path; });
        if (!own || (key != wanted_.end() && ours(key->first)))
            kept.push_back(path);
        else if (ValidPath(path))
            removed.insert(path);
    }
    // Drops what was written for keys that are no longer ours, so the entry is written anew if the
    // key comes back, and queues the path for erasure.
    for (auto it = written_.begin(); it != written_.end();) {
        if (ours(it->first)) {
            ++it;
            continue;
        }
        removed.insert(EntryPath(it->first));
        it = written_.erase(it);
    }
    for (const auto& [key, description] : wanted_) {
        if (!ours(key))
            continue;
        const Entry desired{description, TriggerCommand(program_, key), KeyName(key)};
        const auto done = written_.find(key);
        // Written once per change of the slot: what the user or another program made of the
        // entry afterwards stays, and is what the key's state says.
        if (done != written_.end() && done->second == desired)
            continue;
        const std::string path = EntryPath(key);
        write(path, desired);
        written_[key] = desired;
        // A newly written entry is appended after the others; an entry that is already listed
        // keeps its place.
        if (std::find(kept.begin(), kept.end(), path) == kept.end())
            kept.push_back(path);
    }
    // The list is written only when it differs in content or order, so the change notice from this
    // write leads to a sync that writes nothing, and the loop stops.
    if (kept != listed) {
        std::vector<const char*> values;
        for (const auto& path : kept)
            values.push_back(path.c_str());
        // setStrv needs a null-terminated array; the pointers stay valid as long as kept lives.
        values.push_back(nullptr);
        gio_->setStrv(list_.settings, kListKey, values.data());
    }
    // Out of the list first, so that the daemon never grabs a half-erased entry.
    for (const auto& path : removed)
        erase(path);
    // Every wanted key's own path stays watched even when it is not listed, so a later edit of
    // that entry still triggers a sync.
    std::vector<std::string> watched = kept;
    for (const auto& [key, description] : wanted_)
        watched.push_back(EntryPath(key));
    forget(watched);

    // A key bound by the user's own entry is TakenElsewhere without reading its entry; every other
    // key is judged against the list just written.
    for (const auto& [key, description] : wanted_)
        setState(key, usersKeys.count(key) ? KeyState{KeyMark::TakenElsewhere, {}}
                                           : readState(key, kept));
}

// Checks run in order: the daemon first, then whether the entry is listed and carries this
// program's command, then the binding. For key 5, a binding of "<Super>F5" yields OtherTrigger
// with that binding, while "disabled" or empty yields NoTrigger.
KeyState CustomKeybindings::readState(int functionKey, const std::vector<std::string>& listed) {
    if (daemon_ == Daemon::Unknown)
        return {};
    if (daemon_ == Daemon::Absent)
        return {KeyMark::NoService, {}};
    const std::string path = EntryPath(functionKey);
    if (std::find(listed.begin(), listed.end(), path) == listed.end())
        return {KeyMark::Refused, {}};
    const Entry entry = read(path);
    if (entry.command != TriggerCommand(program_, functionKey))
        return {KeyMark::Refused, {}};
    if (BareFunctionKey(entry.binding) == functionKey)
        return {KeyMark::Held, {}};
    if (entry.binding.empty() || entry.binding == "disabled")
        return {KeyMark::NoTrigger, {}};
    return {KeyMark::OtherTrigger, entry.binding};
}

void CustomKeybindings::setState(int functionKey, KeyState state) {
    KeyState& current = states_[functionKey];
    // Emits only on a real change. A key seen for the first time is compared with a
    // default-constructed state.
    if (current.mark == state.mark && current.trigger == state.trigger)
        return;
    current = std::move(state);
    emit stateChanged(functionKey);
}

// Returns true only when a sync is scheduled. A key already wanted gives false; with no list
// object the key stays wanted but is marked NoService.
bool CustomKeybindings::take(int functionKey) {
    if (wanted_.count(functionKey))
        return false;  // asked for already: what the settings read back is the key's state
    const auto described = describe_.find(functionKey);
    // A description set earlier through describe wins; otherwise the program's name and the key
    // are used, e.g. ending in "F5".
    wanted_[functionKey] = described != describe_.end()
                               ? described->second
                               : std::string(names::kProgram) + " " + KeyName(functionKey);
    if (!list_.settings) {
        setState(functionKey, {KeyMark::NoService, {}});
        return false;
    }
    scheduleSync();
    return true;
}

bool CustomKeybindings::release(int functionKey) {
    if (!wanted_.erase(functionKey))
        return false;
    // The state is dropped at once, so state() returns the default right away; the scheduled sync
    // then removes the key's entry.
    states_.erase(functionKey);
    emit stateChanged(functionKey);
    scheduleSync();
    return true;
}

void CustomKeybindings::releaseAll() {
    std::vector<int> released;
    for (const auto& [key, description] : wanted_)
        released.push_back(key);
    wanted_.clear();
    states_.clear();
    // Stops the timer and syncs directly, so the removal happens now rather than at an event-loop
    // turn that may never come.
    pending_.stop();
    if (list_.settings) {
        sync();
        // Called as the program ends: the entries must be gone before the process is.
        gio_->sync();
    }
    // One signal per released key, sent after the settings have been written.
    for (int key : released)
        emit stateChanged(key);
}

KeyState CustomKeybindings::state(int functionKey) const {
    const auto it = states_.find(functionKey);
    // A key that was never set reads as a default-constructed KeyState.
    return it == states_.end() ? KeyState{} : it->second;
}

void CustomKeybindings::describe(int functionKey, const std::string& description) {
    // Kept even for keys not wanted yet, so take can use it. A wanted key whose description
    // changes is written again at the next sync, because its desired entry no longer equals
    // written_.
    describe_[functionKey] = description;
    auto it = wanted_.find(functionKey);
    if (it != wanted_.end() && it->second != description) {
        it->second = description;
        scheduleSync();
    }
}

}  // namespace brisko::gnome
