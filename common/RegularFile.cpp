#include "common/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace volandra {

namespace {

/// What a file that is not a regular one is, as a message says it.
const char* whatItIs(mode_t mode) {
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

FileRead refused(const std::string& path, const FileKind& kind, const std::string& why) {
    FileRead result;
    result.error = "cannot read the " + kind.name + " " + path + ": " + why;
    result.reason = why;
    return result;
}

FileRead failed(const std::string& path, const FileKind& kind, int error) {
    FileRead result = refused(path, kind, std::strerror(error));
    result.missing = error == ENOENT;
    return result;
}

std::string tooLarge(const FileKind& kind) {
    return "it is larger than the " + describeSize(kind.maxBytes) + " a " + kind.name + " may hold";
}

/// Refuses what `info` shows is no regular file within the cap; ok otherwise.
FileRead judge(const struct stat& info, const std::string& path, const FileKind& kind) {
    if (!S_ISREG(info.st_mode))
        return refused(path, kind, std::string("it is ") + whatItIs(info.st_mode));
    if (static_cast<std::uint64_t>(info.st_size) > kind.maxBytes)
        return refused(path, kind, tooLarge(kind));
    return {};
}

/// Closes the descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

FileRead checkRegularFile(const std::string& path, const FileKind& kind) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failed(path, kind, errno);
    return judge(info, path, kind);
}

FileRead readRegularFile(const std::string& path, const FileKind& kind) {
    // Looked at before it is opened: opening a device can act on it (a tape rewinds, a terminal
    // becomes the controlling one).
    if (FileRead before = checkRegularFile(path, kind); !before.ok())
        return before;
    // O_NONBLOCK: a FIFO put in the file's place meanwhile opens at once instead of waiting for
    // a writer, and is then refused by the check of what was opened.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return failed(path, kind, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return failed(path, kind, errno);
    if (FileRead opened = judge(info, path, kind); !opened.ok())
        return opened;

    FileRead result;
    result.text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(path, kind, errno);
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same cap.
        if (result.text.size() + static_cast<std::size_t>(got) > kind.maxBytes)
            return refused(path, kind, tooLarge(kind));
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

std::string describeSize(std::uint64_t bytes) {
    constexpr std::uint64_t kKiB = 1024;
    if (bytes < kKiB)
        return std::to_string(bytes) + " bytes";
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / kKiB;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    // Whole units are written whole ("64 KiB"), others with three figures ("1.04 GiB").
    if (value == static_cast<double>(static_cast<std::uint64_t>(value)))
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    else
        std::snprintf(text, sizeof text, "%.3g %s", value, units[unit]);
    return text;
}

}  // namespace volandra
