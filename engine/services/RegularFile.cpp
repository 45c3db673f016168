#include "engine/services/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {

/// What a file that is not a regular one is, for the error line.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

/// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

RegularFileText readRegularFile(const std::string& path, std::size_t maxBytes,
                                const std::string& what) {
    RegularFileText out;
    const std::string named = what + " " + path;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The kind is
    // asked of the descriptor, not the name, so that the file checked is the file read.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        out.error = "cannot open " + named + ": " + std::strerror(errno);
        return out;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        out.error = "cannot read " + named + ": " + std::strerror(errno);
        return out;
    }
    if (!S_ISREG(status.st_mode)) {
        out.error = named + " is " + kindOf(status.st_mode) + ", not a regular file";
        return out;
    }
    const auto capText = std::to_string(maxBytes) + " bytes";
    if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
        out.error = named + " is " + std::to_string(status.st_size) + " bytes, more than the " +
                    capText + " allowed";
        return out;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.error = "cannot read " + named + ": " + std::strerror(errno);
            return out;
        }
        if (got == 0)
            break;
        // A file that grew after the size was taken is held to the same cap.
        if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
            out.error = named + " is more than the " + capText + " allowed";
            return out;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    out.text = std::move(text);
    return out;
}

}  // namespace engine
