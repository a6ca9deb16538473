#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace brisko::testing {

/// A private folder under the temporary directory for one test, removed with all it holds.
class TempDir {
public:
    explicit TempDir(const std::string& name = "brisko-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace brisko::testing
