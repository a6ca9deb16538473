/*
 * Layers one writable settings store over an ordered list of read-only default stores and hands
 * out its own key handles. Each handle maps to a handle in the user's store and, for the settings
 * key only, one handle per default store. Reads and existence checks ask the user's store first
 * and then the first default that holds the value, except for the names defaultsOnly reserves to
 * the defaults. The lock list is parsed once, from the first default that names it, and cached.
 * Handles must be closed through CloseKey so that the inner handles are released and the map entry
 * is dropped.
 */
#include "LayeredSettingsStore.h"

#include <cctype>

#include "SettingNames.h"
#include "hotkeys/BriskoError.h"

namespace brisko {

namespace names = setting_names;

LayeredSettingsStore::LayeredSettingsStore(SettingsStore& user,
                                           std::vector<SettingsStore*> defaults)
    : user_(user), defaults_(std::move(defaults)) {}

// Memoized: later calls return the cached array without opening any default store again.
const std::array<bool, kSlotCount>& LayeredSettingsStore::lockedSlots() {
    if (locked_)
        return *locked_;
    // Emplacing before the search caches an all-false array, so a missing list or an unreadable
    // one locks nothing and is never looked up again.
    locked_.emplace();
    for (SettingsStore* defaults : defaults_) {
        // Opened without create, so looking for the list never adds the key to a default store.
        SettingsKey key(*defaults, SettingsRoot::CurrentUser, kSettingsKeyPath, false);
        if (!key.exists(names::kLocked))
            continue;
        // The first file that names locks decides, as for every other value; one whose value
        // cannot be read locks nothing.
        try {
            *locked_ = ParseLockedSlots(key.read(names::kLocked));
        } catch (const BriskoError&) {
        }
        break;
    }
    return *locked_;
}

// The user's key is opened with the caller's create flag and the defaults' keys always without it.
// The handle counts as open when any of them succeeds, so a settings key that exists only in the
// defaults still gets a handle.
SettingsStore::KeyHandle LayeredSettingsStore::OpenKey(SettingsRoot root, const std::string& path,
                                                       bool create) {
    Handle handle;
    handle.user = user_.OpenKey(root, path, create);
    bool open = handle.user != kNoKey;
    // Other roots and paths leave the defaults list empty, and the other methods then pass
    // straight through to the user's store.
    if (root == SettingsRoot::CurrentUser && SameKeyPath(path, kSettingsKeyPath)) {
        for (SettingsStore* defaults : defaults_) {
            handle.defaults.push_back(defaults->OpenKey(root, path, false));
            open = open || handle.defaults.back() != kNoKey;
        }
    }
    if (!open)
        return kNoKey;
    handles_[next_] = std::move(handle);
    // The returned numbers belong to this store, count up from 1, and are looked up in handles_;
    // they are not the inner stores' handles.
    return next_++;
}

LayeredSettingsStore::Handle* LayeredSettingsStore::handleOf(KeyHandle key) {
    auto it = handles_.find(key);
    return it == handles_.end() ? nullptr : &it->second;
}

// With "F5,F7" locked, "F5a" gives slot 5, whose element 4 is true, so it is read from the
// defaults only. "F6a" gives false. "Style" gives slot 0 and returns false before the index is
// used.
bool LayeredSettingsStore::defaultsOnly(const std::string& name) {
    if (name == names::kLocked)
        return true;
    const int slot = SlotOfValueName(name);
    return slot != 0 && lockedSlots()[static_cast<std::size_t>(slot - 1)];
}

std::optional<std::size_t> LayeredSettingsStore::defaultHolding(const Handle& handle,
                                                                const std::string& name) {
    for (std::size_t i = 0; i < handle.defaults.size(); ++i)
        if (defaults_[i]->ValueExists(handle.defaults[i], name))
            return i;
    return std::nullopt;
}

// An unknown handle reads as "" instead of raising. For a locked name the user's value is skipped
// even when it exists.
std::string LayeredSettingsStore::ReadString(KeyHandle key, const std::string& name) {
    Handle* handle = handleOf(key);
    if (!handle)
        return {};
    if (handle->defaults.empty())
        return user_.ReadString(handle->user, name);
    if (!defaultsOnly(name) && user_.ValueExists(handle->user, name))
        return user_.ReadString(handle->user, name);
    if (const auto i = defaultHolding(*handle, name))
        return defaults_[*i]->ReadString(handle->defaults[*i], name);
    return {};
}

// A write equal to the first holding default's value deletes the user's copy, so the user follows
// later changes of that default. For example, if the default F5 is "2", writing "2" deletes the
// user's F5, while writing "18" stores it.
void LayeredSettingsStore::WriteString(KeyHandle key, const std::string& name,
                                       const std::string& value) {
    Handle* handle = handleOf(key);
    if (!handle || handle->defaults.empty()) {
        // An unknown handle reaches the user's store as kNoKey, and that store decides what
        // happens.
        user_.WriteString(handle ? handle->user : kNoKey, name, value);
        return;
    }
    // Writes to "Locked" and to the values of locked slots are dropped without an error.
    if (defaultsOnly(name))
        return;
    std::optional<std::string> fallback;
    if (const auto i = defaultHolding(*handle, name)) {
        try {
            fallback = defaults_[*i]->ReadString(handle->defaults[*i], name);
        } catch (const BriskoError&) {
            // A default that is no text equals no value that can be written.
        }
    }
    // When no default holds the name, or its value could not be read, fallback stays empty, so
    // every value goes to the user's store.
    if (fallback != value) {
        user_.WriteString(handle->user, name, value);
        return;
    }
    // The default's own value: the user's file then holds none of its own.
    if (!user_.ValueExists(handle->user, name))
        return;
    // The existence check after the delete catches a delete the user store did not keep, since
    // that value would go on shadowing the default.
    user_.DeleteValue(handle->user, name);
    if (user_.ValueExists(handle->user, name))
        throw BriskoError(FormatMessage("Fehler beim Setzen der Daten für '%s'", name));
}

bool LayeredSettingsStore::ValueExists(KeyHandle key, const std::string& name) {
    Handle* handle = handleOf(key);
    if (!handle)
        return false;
    if (handle->defaults.empty())
        return user_.ValueExists(handle->user, name);
    // Follows the same layering as ReadString: true when either layer would supply a value.
    return (!defaultsOnly(name) && user_.ValueExists(handle->user, name)) ||
           defaultHolding(*handle, name).has_value();
}

void LayeredSettingsStore::DeleteValue(KeyHandle key, const std::string& name) {
    Handle* handle = handleOf(key);
    // Only the user's value is removed, so a default's value stays visible and ValueExists may
    // still be true afterwards.
    if (!handle || (!handle->defaults.empty() && defaultsOnly(name)))
        return;
    user_.DeleteValue(handle->user, name);
}

void LayeredSettingsStore::CloseKey(KeyHandle key) {
    auto it = handles_.find(key);
    if (it == handles_.end())
        return;
    // The entry is moved out and erased first, so it is gone even if the user store's close
    // throws. Errors from closing defaults are swallowed, while the user store's close errors
    // propagate.
    const Handle handle = std::move(it->second);
    handles_.erase(it);
    for (std::size_t i = 0; i < handle.defaults.size(); ++i) {
        try {
            defaults_[i]->CloseKey(handle.defaults[i]);
        } catch (const BriskoError&) {
        }
    }
    user_.CloseKey(handle.user);
}

// "F5, f7" locks slots 5 and 7. "F01" is ignored because "01" differs from to_string(1). Words
// IsSlot rejects are ignored too. The length limit of three keeps stoi away from long digit runs.
// Repeated separators produce empty words, which take ignores.
std::array<bool, kSlotCount> ParseLockedSlots(const std::string& value) {
    std::array<bool, kSlotCount> locked{};
    std::string word;
    auto take = [&] {
        if (word.size() >= 2 && (word[0] == 'F' || word[0] == 'f') &&
            word.find_first_not_of("0123456789", 1) == std::string::npos && word.size() <= 3) {
            const int slot = std::stoi(word.substr(1));
            if (IsSlot(slot) && word.substr(1) == std::to_string(slot))
                locked[static_cast<std::size_t>(slot - 1)] = true;
        }
        word.clear();
    };
    for (char c : value) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c)))
            take();
        else
            word += c;
    }
    // Takes the last word, which no separator follows.
    take();
    return locked;
}

// Every slot is tried rather than stopping at the first prefix match, because "F1" is also a
// prefix of "F10a". For "F10a", n = 1 leaves the suffix "0a", which is not known, and n = 10
// leaves "a", so the result is 10.
int SlotOfValueName(const std::string& name) {
    for (int n = 1; n <= kSlotCount; ++n) {
        const std::string key = SlotKeyName(n);
        if (name.compare(0, key.size(), key) != 0)
            continue;
        const std::string suffix = name.substr(key.size());
        for (const char* known :
             {names::kSlotAction, names::kSlotPathOrAddress, names::kSlotReserved,
              names::kSlotInsertText, names::kSlotShowMode})
            if (suffix == known)
                return n;
    }
    return 0;
}

}  // namespace brisko
