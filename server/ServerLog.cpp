/*
 * Turns each event into one escaped, prefixed line and writes it straight to a file descriptor.
 * write() has line() build the whole text first, so nothing is sent piecemeal; which prefix to use
 * is settled once, at construction.
 */
#include "server/ServerLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace volandra::server {

ServerLog::ServerLog() : ServerLog(STDERR_FILENO, standardErrorIsTheJournal()) {}

ServerLog::ServerLog(int descriptor, bool journal) : descriptor_(descriptor), journal_(journal) {}

std::string ServerLog::line(Priority priority, std::string_view event) const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text =
        journal_ ? "<" + std::to_string(static_cast<int>(priority)) + ">" : "volandra-scores: ";
    for (const char c : event) {
        // A plain char may be signed: the UTF-8 byte 0xC3 would then be negative, pass for a
        // control character and index kHex out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0f];
        } else {
            text += c;
        }
    }
    text += '\n';
    return text;
}

void ServerLog::write(Priority priority, std::string_view event) const {
    const std::string text = line(priority, event);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // nowhere left to say so
        // A short write goes on from where it stopped.
        written += static_cast<std::size_t>(n);
    }
}

bool standardErrorIsTheJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream)
        return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2)
        return false;
    struct stat status {};
    // The variable is inherited even by a process whose standard error was redirected, so the
    // descriptor itself must match in both device and inode.
    return ::fstat(STDERR_FILENO, &status) == 0 &&
           static_cast<unsigned long long>(status.st_dev) == device &&
           static_cast<unsigned long long>(status.st_ino) == inode;
}

}  // namespace volandra::server
