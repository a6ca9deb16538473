#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IniSettingsStore.h"
#include "storage/LayeredSettingsStore.h"

namespace brisko {

/// The folders of XDG_CONFIG_DIRS in order of precedence; "/etc/xdg" when it is unset or holds
/// no absolute path (relative entries are skipped, as the base directory rules ask).
std::vector<std::string> SystemConfigFolders(const char* xdgConfigDirs);

/// The settings as the program keeps them: the user's file <config home>/Orvalde/Brisko.ini
/// over the administrator's defaults <folder>/Orvalde/Brisko.ini of each system folder, the
/// first folder winning (see LayeredSettingsStore). Only the user's file is ever written.
class SettingsWithDefaults {
public:
    /// configHome as for IniSettingsStore ("" for the user's own).
    SettingsWithDefaults(std::string configHome, const std::vector<std::string>& systemFolders);
    SettingsWithDefaults(const SettingsWithDefaults&) = delete;
    SettingsWithDefaults& operator=(const SettingsWithDefaults&) = delete;

    LayeredSettingsStore& store() { return layered_; }

private:
    static std::vector<SettingsStore*> Pointers(
        const std::vector<std::unique_ptr<IniSettingsStore>>& stores);

    IniSettingsStore user_;
    std::vector<std::unique_ptr<IniSettingsStore>> system_;
    LayeredSettingsStore layered_;
};

}  // namespace brisko
