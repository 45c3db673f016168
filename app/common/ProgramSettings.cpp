#include "app/common/ProgramSettings.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/common/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace volandra::app {

std::string settingsPathFor(const GameProgramOptions& options) {
    return options.settingsPath.empty() ? shippedSettingsPath() : options.settingsPath;
}

void loadProgramSettings(const GameProgramOptions& options, engine::Settings& settings,
                         engine::Log& log) {
    const std::string path = settingsPathFor(options);
    std::error_code ignored;
    // Anything at the path, a broken link included, is read and judged; only nothing at all
    // where the shipped file should be is let pass.
    if (options.settingsPath.empty() &&
        (path.empty() || std::filesystem::symlink_status(path, ignored).type() ==
                             std::filesystem::file_type::not_found)) {
        // An installation without its data, or a VOLANDRA_DATA_DIR that holds none.
        log.warning("no settings file at " +
                    (path.empty() ? std::string("the program's data folder") : path) +
                    "; running without settings");
        return;
    }
    if (const std::string problem = settings.loadFile(path, log); !problem.empty())
        throw std::runtime_error(problem);
}

void checkProgramSettings(const GameProgramOptions& options) {
    engine::Log quiet;
    engine::Settings scratch;
    loadProgramSettings(options, scratch, quiet);
}

}  // namespace volandra::app
