#pragma once
// The settings file a game program reads at start-up: the one given with --settings, else the
// one shipped in the data folder. A program that cannot use the file it was given does not run.

#include <string>

#include "app/common/GameProgram.h"

namespace engine {
class Log;
class Settings;
}  // namespace engine

namespace volandra::app {

/// The settings file of `options`: their settingsPath, else the shipped one (empty when the
/// data folder is unknown).
std::string settingsPathFor(const GameProgramOptions& options);

/// Reads the settings file of `options` into `settings`. Throws std::runtime_error with one line
/// naming the file when it cannot be used (missing, not a regular file, too large, unreadable);
/// the shipped file alone may be missing, which `log` hears as a warning, and the program then
/// runs without settings.
void loadProgramSettings(const GameProgramOptions& options, engine::Settings& settings,
                         engine::Log& log);

/// Throws as loadProgramSettings would, keeping nothing: a command line is checked whole before
/// a program opens its window or writes a stored value.
void checkProgramSettings(const GameProgramOptions& options);

}  // namespace volandra::app
