#pragma once
// The flags that both game programs take for the game itself (seed, preferences, settings,
// region and language, quiet), in both programs' flag tables, so that a bad value stops either
// program at once with its one line and exit status 2.

#include "app/common/GameProgram.h"
#include "cli/FlagTable.h"

namespace volandra::app {

/// Adds --seed, --prefs, --pref, --settings, --region, --language and --quiet to `table`, reading
/// into `program` (which must outlive the table's parse). A --pref assignment is checked as it is
/// read, before anything is written.
void addProgramFlags(cli::FlagTable& table, GameProgramOptions& program);

}  // namespace volandra::app
