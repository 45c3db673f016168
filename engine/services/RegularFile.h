#pragma once
// Reading a whole file that a setting or a command line names, safely: only a regular file is
// read (a directory, FIFO, socket or device is refused without blocking on it), never more than
// a cap, and every failure comes back as one line that names the file.

#include <cstddef>
#include <string>

namespace engine {

/// What reading a file gave: its bytes, or why there are none.
struct RegularFileText {
    /// The file's bytes; empty unless read.
    std::string text;
    /// Why the file was not read, naming it ("the catalogue /tmp/x is a directory"); empty when
    /// it was.
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Reads `path` whole when it is a regular file of at most `maxBytes` bytes. `what` names the
/// file's kind at the start of an error ("the catalogue" gives "the catalogue PATH is a FIFO").
/// Never blocks on a FIFO or device (it is opened without waiting and refused), and a file that
/// grows past the cap while it is read is refused too.
RegularFileText readRegularFile(const std::string& path, std::size_t maxBytes,
                                const std::string& what = "the file");

}  // namespace engine
