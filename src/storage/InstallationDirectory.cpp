/*
 * Finds the program's data folder from the stored "Path" setting. The store overload only opens
 * the key and hands it to the key overload, which does the reading.
 */
#include "InstallationDirectory.h"

#include "SettingNames.h"

namespace brisko {

std::string InstallationDirectory(SettingsStore& store, const std::string& fallbackDataDir) {
    SettingsKey key = OpenSettingsKey(store);
    return InstallationDirectory(key, fallbackDataDir);
}

std::string InstallationDirectory(SettingsKey& key, const std::string& fallbackDataDir) {
    std::string path = key.read(setting_names::kPath);
    return path.empty() ? fallbackDataDir : path;
}

}  // namespace brisko
