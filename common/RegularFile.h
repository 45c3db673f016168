#pragma once
// Files that a program reads from a path it was given (a settings file, an input script, the
// preferences file): only a regular file is used, never a directory, a FIFO, a device or a
// socket, whose reads could hang on a writer that never comes, never end (/dev/zero), or write
// where they should read; each kind has a cap on its size; a failed read is an error, never
// taken for the end of the file. Every refusal is one line that names the kind and the path.
// Standard library and POSIX only, so that the game, the engine and the score server share it.

#include <cstdint>
#include <string>

namespace volandra {

/// A kind of file read from a path: its name in messages ("settings file") and the most bytes
/// of it that are used.
struct FileKind {
    std::string name;
    std::uint64_t maxBytes;
};

/// What a file gave: its bytes, or the line that says why it cannot be used.
struct FileRead {
    std::string text;
    /// "cannot read the settings file PATH: it is a directory"; empty when the file is usable.
    std::string error;
    /// The end of `error` that says what is wrong ("it is a directory", "Permission denied"),
    /// for a message of the caller's own.
    std::string reason;
    /// Nothing is at the path (error says so too).
    bool missing = false;
    bool ok() const { return error.empty(); }
};

/// The whole of the regular file at `path`. A path that names something else is refused before
/// it is opened, and again after (what was looked at may have been swapped), and a FIFO is
/// opened without waiting for a writer; a file larger than `kind.maxBytes` is refused, also when
/// it grows while being read.
FileRead readRegularFile(const std::string& path, const FileKind& kind);

/// The checks of readRegularFile without opening the file, for one that a library opens itself
/// (SQLite, the font loader): ok when `path` is a regular file within the cap; a path naming
/// nothing is not ok and `missing`.
FileRead checkRegularFile(const std::string& path, const FileKind& kind);

/// `bytes` for a person: "512 bytes", "64 KiB", "1.5 MiB", "1.04 GiB".
std::string describeSize(std::uint64_t bytes);

}  // namespace volandra
