#include "app/common/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

// The data folder as the build places it: relative to the folder of the program's file, or
// absolute (the browser's packed files). Set by app/CMakeLists.txt from the install folders.
#ifndef VOLANDRA_DATA_FROM_PROGRAM
#error "VOLANDRA_DATA_FROM_PROGRAM names where the data lies from the program's folder"
#endif

namespace volandra::app {

namespace fs = std::filesystem;

std::string dataFolder() {
    if (const char* chosen = std::getenv("VOLANDRA_DATA_DIR"); chosen && *chosen)
        return chosen;
    const fs::path placed(VOLANDRA_DATA_FROM_PROGRAM);
    if (placed.is_absolute())
        return placed.string();
    // The program's own file, links resolved: a link to an installed program finds the
    // installation's data, not data beside the link.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return "";
    return (program.parent_path() / placed).lexically_normal().string();
}

std::string shippedSettingsPath() {
    const std::string folder = dataFolder();
    if (folder.empty())
        return "";
    return (fs::path(folder) / "settings" / "default.conf").string();
}

}  // namespace volandra::app
