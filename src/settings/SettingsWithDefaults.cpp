/*
 * Builds the layered settings: the user's store on top, then one store per system config folder,
 * leaving out any folder whose settings file resolves to the user's own. SystemConfigFolders turns
 * a colon-separated folder list into the absolute folders it names.
 */
#include "SettingsWithDefaults.h"

#include <filesystem>

namespace brisko {

namespace {
// The user's own folder among the system's would make the user's values their own defaults,
// and saving one would remove it.
std::vector<std::unique_ptr<IniSettingsStore>> SystemStores(const std::vector<std::string>& folders,
                                                            const std::string& userFile) {
    namespace fs = std::filesystem;
    std::error_code error;
    // weakly_canonical resolves links and "..", so a system folder that is a link to the user's
    // config home is recognised as the same file.
    const fs::path user = fs::weakly_canonical(userFile, error);
    std::vector<std::unique_ptr<IniSettingsStore>> stores;
    for (const std::string& folder : folders) {
        auto store = std::make_unique<IniSettingsStore>(folder);
        if (fs::weakly_canonical(store->settingsFile(), error) != user)
            stores.push_back(std::move(store));
    }
    return stores;
}
}  // namespace

std::vector<std::string> SystemConfigFolders(const char* xdgConfigDirs) {
    std::vector<std::string> folders;
    const std::string list = xdgConfigDirs ? xdgConfigDirs : "";
    std::string::size_type start = 0;
    // "<=" also visits the empty field after a trailing ':'. Example: "/a::b/:/c/" yields "/a" and
    // "/c"; the empty field is skipped and "b/" is relative.
    while (start <= list.size()) {
        std::string::size_type end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        // size > 1 keeps the root "/" itself from being stripped to "".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder);
        start = end + 1;
    }
    if (folders.empty())
        folders.push_back("/etc/xdg");
    return folders;
}

// Declaration order matters: user_ is built before system_, so settingsFile is ready for
// SystemStores, and both exist before layered_ takes them.
SettingsWithDefaults::SettingsWithDefaults(std::string configHome,
                                           const std::vector<std::string>& systemFolders)
    : user_(std::move(configHome)),
      system_(SystemStores(systemFolders, user_.settingsFile())),
      layered_(user_, Pointers(system_)) {}

// The raw pointers stay valid because system_ owns the stores and is not changed after
// construction.
std::vector<SettingsStore*> SettingsWithDefaults::Pointers(
    const std::vector<std::unique_ptr<IniSettingsStore>>& stores) {
    std::vector<SettingsStore*> pointers;
    for (const auto& store : stores)
        pointers.push_back(store.get());
    return pointers;
}

}  // namespace brisko
