#pragma once
// Where a game program finds the files it reads at run time (the shipped settings): a folder laid
// out as the installation's share/volandra. The build stages the same folder beside its bin/, so
// one lookup serves an installed program and one run from its build tree; no path of the source
// tree is compiled into a program.

#include <string>

namespace volandra::app {

/// The data folder: VOLANDRA_DATA_DIR when set and not empty; else the folder the build placed
/// relative to the running program's own file (as installed: ../share/volandra from bin/ or
/// games/; in the build tree the same, staged by the build); in the browser, the folder of the
/// page's packed files. Empty when the program's own file cannot be found.
std::string dataFolder();

/// The settings file shipped with the game: settings/default.conf in the data folder.
std::string shippedSettingsPath();

}  // namespace volandra::app
