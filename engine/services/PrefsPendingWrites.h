#pragma once
// The preferences' writes that the background writer may not have committed yet, kept in a
// small file beside the store ("prefs.sqlite-pending"): the setter appends its write there, one
// system call that the killed process survives, and leaves the commit to the writer. The next
// open replays what the file holds, in order. Replaying is safe however much of it was already
// committed: each record sets one key to one value, so applying the whole file in order ends in
// the state its last records leave, which is the state the writes had made.
//
// Records: the byte 0xA5, the value's type (0 integer, 1 float, 2 text), the key's and the
// value's lengths (32 bits each, little-endian), the key, the value (an integer or a float as
// its 32 bits, little-endian; a text as its bytes), and a 64-bit FNV-1a digest of all of it.
// A record cut short or damaged (a power cut in the middle of an append) ends the reading.
//
// One process at a time: the file is held with an exclusive lock (flock) for the life of the
// store; a store that cannot take it (another copy of the game on the same file) works without.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/SqlitePrefsWriter.h"

namespace engine {

class PrefsPendingWrites {
  public:
    using Value = SqlitePrefsWriter::Value;
    using Record = std::pair<std::string, Value>;

    /// The file beside the store at `storePath`.
    static std::string pathFor(const std::string& storePath) { return storePath + "-pending"; }

    PrefsPendingWrites() = default;
    ~PrefsPendingWrites();
    PrefsPendingWrites(const PrefsPendingWrites&) = delete;
    PrefsPendingWrites& operator=(const PrefsPendingWrites&) = delete;

    /// Opens (or makes) the file beside `storePath` and takes its lock; false, with `reason`,
    /// when it cannot, and then nothing else may be called.
    bool open(const std::string& storePath, std::string& reason);
    /// The records in the file, in order. What follows the last sound one (`damagedBytes`) is
    /// cut off the file, so that the records appended next follow a sound one.
    std::vector<Record> read(std::size_t& damagedBytes);
    /// Appends one write; false, with `error`, when the system refused it.
    bool append(const std::string& key, const Value& value, std::string& error);
    /// Empties the file, once every write in it is committed.
    void clear();
    /// Removes the file, once every write in it is committed and the store closes.
    void remove();
    /// Bytes in the file.
    std::size_t size() const { return size_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

}  // namespace engine
