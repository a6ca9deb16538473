#pragma once

#include <map>
#include <string>

#include "settings/IniSettingsStore.h"
#include "storage/SettingsStore.h"

namespace brisko::testing {

/// Writes the values into the user's settings file under configHome (the user's
/// $XDG_CONFIG_HOME), as the program writes them.
inline void WriteUserSettings(const std::string& configHome,
                              const std::map<std::string, std::string>& values) {
    IniSettingsStore store(configHome);
    SettingsKey key = OpenSettingsKey(store);
    for (const auto& [name, value] : values)
        key.write(name, value);
    key.close();
}

}  // namespace brisko::testing
