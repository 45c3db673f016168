#pragma once
// A copy of a live SQLite score database, taken with SQLite's online backup while the server
// goes on writing to it (WAL: the copy is one consistent snapshot, and the server's commits do
// not wait for it). The copy is written beside the destination under a temporary name, synced,
// and only then given the destination's name, so that a failed or interrupted backup never leaves
// a partial file where a good backup was expected, nor an old backup half overwritten.

#include <cstdint>
#include <string>

namespace volandra::server {

/// Copies the SQLite database at `source` (which must exist) into `destination`; returns the
/// number of scores the copy holds. A destination that exists is refused unless `overwrite`,
/// checked again as the copy takes its name (no other file can be replaced meanwhile). Throws
/// std::runtime_error saying what failed; nothing is left at the temporary name.
std::int64_t backupSqliteDatabase(const std::string& source, const std::string& destination,
                                  bool overwrite);

}  // namespace volandra::server
