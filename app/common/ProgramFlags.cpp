#include "app/common/ProgramFlags.h"

#include <stdexcept>

namespace volandra::app {

bool readProgramFlag(CommandLine& line, const std::string& flag, GameProgramOptions& program) {
    if (flag == "--seed") {
        program.seed = line.seed(flag);
    } else if (flag == "--prefs") {
        program.prefsPath = line.value(flag);
    } else if (flag == "--pref") {
        std::string assignment = line.value(flag);
        try {
            checkPreference(assignment);
        } catch (const std::invalid_argument& e) {
            throw CommandLineError(e.what());
        }
        program.prefWrites.push_back(std::move(assignment));
    } else if (flag == "--settings") {
        program.settingsPath = line.value(flag);
    } else if (flag == "--region") {
        program.region = line.value(flag);
    } else if (flag == "--language") {
        program.language = line.value(flag);
    } else if (flag == "--quiet") {
        program.echoLog = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace volandra::app
