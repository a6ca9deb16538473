#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SettingsStore.h"
#include "hotkeys/HotkeySlot.h"

namespace brisko {

/// The user's settings over an administrator's defaults. In the settings key a value reads from
/// the user's store when it holds it, else from the first default store that does. Writes go to
/// the user's store only, and only where they differ from the default: writing the default's
/// own value removes the user's instead, so that the user follows the default again.
///
/// The defaults' "Locked" value (e.g. "F5,F7") locks slots: their values read from the defaults
/// alone, and writes and deletes of them are dropped. "Locked" itself is never read from or
/// written to the user's store. Every other key is the user's store's alone.
class LayeredSettingsStore : public SettingsStore {
public:
    /// The defaults in order of precedence; they are only read. All outlive this store.
    LayeredSettingsStore(SettingsStore& user, std::vector<SettingsStore*> defaults);

    /// The slots the defaults lock (element n - 1 for slot n), read at the first use.
    const std::array<bool, kSlotCount>& lockedSlots();

    KeyHandle OpenKey(SettingsRoot root, const std::string& path, bool create) override;
    std::string ReadString(KeyHandle key, const std::string& name) override;
    void WriteString(KeyHandle key, const std::string& name, const std::string& value) override;
    bool ValueExists(KeyHandle key, const std::string& name) override;
    void DeleteValue(KeyHandle key, const std::string& name) override;
    void CloseKey(KeyHandle key) override;

private:
    struct Handle {
        KeyHandle user = kNoKey;
        std::vector<KeyHandle> defaults;  // empty for keys other than the settings key
    };
    Handle* handleOf(KeyHandle key);
    /// True for the values only the defaults may give: "Locked" and those of locked slots.
    bool defaultsOnly(const std::string& name);
    /// The index of the first default holding the value.
    std::optional<std::size_t> defaultHolding(const Handle& handle, const std::string& name);

    SettingsStore& user_;
    std::vector<SettingsStore*> defaults_;
    std::optional<std::array<bool, kSlotCount>> locked_;
    std::map<KeyHandle, Handle> handles_;
    KeyHandle next_ = 1;
};

/// The slots a "Locked" value names: key names "F1" .. "F11" in any case, separated by commas
/// or blanks; other words are ignored.
std::array<bool, kSlotCount> ParseLockedSlots(const std::string& value);

/// The slot whose value a name is ("F3", "F3a", "F3b", "F3c", "F3aa" give 3); 0 for any other.
int SlotOfValueName(const std::string& name);

}  // namespace brisko
