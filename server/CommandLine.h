#pragma once
// The command line of volandra-scores: serving (with its limits as flags, defaults from
// defaultServerSettings), --help, the moderation commands (list, delete, rename) and
// verify-worker (verifiers over a PostgreSQL job table, no HTTP front), read into a Command. Every
// flag is one row of the program's flag table (cli::FlagTable), so --help lists it, and every flag
// but --config is also a setting of the configuration file (ConfigFile.h) that
// --config names: the file's settings are read first, over the defaults, and the command line's
// flags win over them. Nothing is opened or read here but that file, and the key file by
// readSharedKey, which the caller calls.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/UsageError.h"
#include "server/ServerSettings.h"

namespace volandra::server {

/// A command line that cannot be obeyed; its message is one line for the user.
using UsageError = cli::UsageError;

/// What volandra-scores was asked to do.
struct Command {
    enum class Kind {
        Serve,
        Help,
        Manual,
        AdminList,
        AdminDelete,
        AdminRename,
        AdminBackup,
        VerifyWorker
    };
    Kind kind = Kind::Serve;
    ServerSettings settings;   ///< for Serve; `database` for the admin commands too
    std::string keyFile;       ///< --key-file, read by readSharedKey()
    std::string configFile;    ///< --config, already read into `settings` and `keyFile`
    std::int64_t entryId = 0;  ///< for AdminDelete and AdminRename
    std::string newName;       ///< for AdminRename
    std::string backupFile;    ///< for AdminBackup
    bool overwrite = false;    ///< --overwrite: AdminBackup may replace an existing file
};

/// Parses the arguments after the program name, and the configuration file they name; throws
/// UsageError (naming the file and line for a setting of the file). The shared key is not read
/// here (see readSharedKey).
Command parseCommandLine(const std::vector<std::string>& arguments);

/// The key from `keyFile` (a regular file of at most 4096 bytes that neither its group nor
/// others may read or write, one trailing line break dropped) or else from the environment
/// variable VOLANDRA_SCORE_KEY; throws UsageError, naming the file and what is wrong with it,
/// when neither gives a non-empty key.
std::string readSharedKey(const std::string& keyFile);

/// The text printed by --help.
std::string usageText();

/// The manual page printed by --manual (roff), from the same flags as --help.
std::string manualText();

}  // namespace volandra::server
