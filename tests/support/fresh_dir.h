#pragma once
// An empty folder of its own under the system's temporary folder, for a test's files.
#include <filesystem>

namespace sl::test {

inline std::filesystem::path FreshDir(const char* name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace sl::test
