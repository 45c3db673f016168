#pragma once
// The score server's configuration file (/etc/volandra/scores.conf when packaged): one setting a
// line, `name = value`, where a name is a flag's without its dashes ("listen", "table-length")
// and the value is what the flag would be given, spaces around it dropped. A line whose first
// character that is not blank is '#' is a comment, and blank lines are skipped. A name may come
// more than once where its flag may be repeated (allow-origin). Only the syntax is read here:
// CommandLine gives each line to its flag's reader, so a value is checked exactly as on the
// command line, and names the file and line when it is refused.

#include <cstddef>
#include <string>
#include <vector>

namespace volandra::server {

/// One setting as written.
struct ConfigLine {
    std::size_t number = 0;  ///< 1 for the file's first line
    std::string name;        ///< "table-length"
    std::string value;       ///< "25"; may be empty ("admin-listen =")
};

/// The settings of the file at `path`, in their order. Throws UsageError naming the file (and
/// the line) when it cannot be read, is not a regular file, is larger than 64 KiB, or holds a
/// line that is neither a setting, a comment nor blank.
std::vector<ConfigLine> readConfigFile(const std::string& path);

/// "PATH:LINE", how a message points at a line.
std::string configLineName(const std::string& path, std::size_t number);

}  // namespace volandra::server
