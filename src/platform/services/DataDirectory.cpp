/*
 * Chooses the data directory from where the running executable lies, read from /proc/self/exe, and
 * falls back to the compiled-in install directory when that link cannot be read or no candidate
 * folder exists.
 */
#include "DataDirectory.h"

#include <filesystem>
#include <system_error>

#include "ProgramNames.h"

namespace brisko::desktop {

namespace fs = std::filesystem;

std::string DataDirectoryFor(const std::string& executable, const std::string& installDir) {
    if (executable.empty())
        return installDir;
    std::error_code error;
    const fs::path folder = fs::path(executable).parent_path();
    // For "/opt/x/bin/brisko" this tries "/opt/x/share/" plus names::kFolder, then
    // "/opt/x/bin/data"; an is_directory error counts as absent.
    for (const fs::path& candidate :
         {folder.parent_path() / "share" / names::kFolder, folder / "data"}) {
        if (fs::is_directory(candidate, error))
            return fs::weakly_canonical(candidate, error).string();
    }
    return installDir;
}

std::string DataDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return DataDirectoryFor(error ? std::string() : exe.string(), BRISKO_DATA_INSTALL_DIR);
}

}  // namespace brisko::desktop
