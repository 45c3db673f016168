/*
 * Keeps an append-only file of typed key and value records, each framed by lengths and a digest so
 * that a reader can tell where sound data ends. open() must succeed first, since the other calls
 * work on the descriptor it leaves in fd_. read() walks the file from its start, hands back the
 * records and cuts off a damaged tail; append() encodes a record and adds it at the end. size_
 * follows the file's length through all of these: it is how much read() asks for and where a
 * failed append is cut back to.
 */
#include "engine/services/PrefsPendingWrites.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

constexpr unsigned char kMarker = 0xA5;
/// Marker, type, two lengths.
constexpr std::size_t kHeaderBytes = 1 + 1 + 4 + 4;
constexpr std::size_t kDigestBytes = 8;
/// Longest key or text a record may hold; a longer length read back is damage, not a value.
constexpr std::uint32_t kMaxPart = 64u << 20;

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Each byte is widened to 32 unsigned bits before its shift; a plain byte would become a signed
// int, and 0x80 or more shifted by 24 would reach its sign bit.
std::uint32_t getU32(const unsigned char* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

std::uint64_t fnv1a(const unsigned char* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The integer 7 under the key "ab" takes 24 bytes: 10 of header (lengths 2 and 4), 2 of key, 4 of
// value and 8 of digest.
std::string encode(const std::string& key, const PrefsPendingWrites::Value& value) {
    std::string bytes;
    std::string valueBytes;
    unsigned char type = 0;
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::int32_t>) {
                type = 0;
                putU32(valueBytes, static_cast<std::uint32_t>(held));
            } else if constexpr (std::is_same_v<T, float>) {
                type = 1;
                std::uint32_t bits = 0;
                // Copies the float's bits rather than converting the number, so read() gets back
                // exactly the same value; a cast to an integer would drop the fraction.
                std::memcpy(&bits, &held, sizeof bits);
                putU32(valueBytes, bits);
            } else {
                type = 2;
                valueBytes = held;
            }
        },
        value);
    bytes += static_cast<char>(kMarker);
    bytes += static_cast<char>(type);
    putU32(bytes, static_cast<std::uint32_t>(key.size()));
    putU32(bytes, static_cast<std::uint32_t>(valueBytes.size()));
    bytes += key;
    bytes += valueBytes;
    // Taken once the header, key and value are in place, so a damaged type or length is caught as
    // well as damaged contents.
    const std::uint64_t digest =
        fnv1a(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    putU32(bytes, static_cast<std::uint32_t>(digest));
    putU32(bytes, static_cast<std::uint32_t>(digest >> 32));
    return bytes;
}

}  // namespace

PrefsPendingWrites::~PrefsPendingWrites() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool PrefsPendingWrites::open(const std::string& storePath, std::string& reason) {
    path_ = pathFor(storePath);
    // O_APPEND puts each write at the file's current end, so nothing has to seek after read() or
    // clear() has cut the file.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "not a regular file";
    } else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        reason = errno == EWOULDBLOCK ? "another copy of the game holds it" : std::strerror(errno);
    } else {
        size_ = static_cast<std::size_t>(status.st_size);
        return true;
    }
    ::close(fd_);
    // Marks the descriptor as gone, so that the destructor does not close a number that may by
    // then belong to another file.
    fd_ = -1;
    return false;
}

std::vector<PrefsPendingWrites::Record> PrefsPendingWrites::read(std::size_t& damagedBytes) {
    std::vector<Record> records;
    std::string bytes(size_, '\0');
    std::size_t got = 0;
    // pread may return fewer bytes than asked for, so it is repeated from where the last one
    // ended.
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    while (bytes.size() - at >= kHeaderBytes + kDigestBytes) {
        const unsigned char* record = data + at;
        const unsigned char type = record[1];
        const std::uint32_t keyBytes = getU32(record + 2);
        const std::uint32_t valueBytes = getU32(record + 6);
        // The lengths are checked before they are used: the caps keep the sum below small, and an
        // integer or float must have exactly the four bytes that getU32 reads.
        if (record[0] != kMarker || type > 2 || keyBytes > kMaxPart || valueBytes > kMaxPart ||
            (type < 2 && valueBytes != 4))
            break;
        const std::size_t body = kHeaderBytes + keyBytes + valueBytes;
        if (bytes.size() - at < body + kDigestBytes)
            break;
        const std::uint64_t digest = fnv1a(record, body);
        const std::uint64_t stored = static_cast<std::uint64_t>(getU32(record + body)) |
                                     static_cast<std::uint64_t>(getU32(record + body + 4)) << 32;
        if (digest != stored)
            break;
        std::string key(bytes, at + kHeaderBytes, keyBytes);
        const unsigned char* value = record + kHeaderBytes + keyBytes;
        if (type == 0) {
            records.emplace_back(std::move(key), static_cast<std::int32_t>(getU32(value)));
        } else if (type == 1) {
            const std::uint32_t bits = getU32(value);
            float held = 0.0f;
            std::memcpy(&held, &bits, sizeof held);
            records.emplace_back(std::move(key), held);
        } else {
            records.emplace_back(std::move(key),
                                 std::string(bytes, at + kHeaderBytes + keyBytes, valueBytes));
        }
        // Moves on only past a record that passed every check, so when the loop ends `at` is the
        // end of the last sound one. A 24-byte record followed by 7 stray bytes gives 24 here and
        // 7 damaged bytes.
        at += body + kDigestBytes;
    }
    damagedBytes = bytes.size() - at;
    if (damagedBytes > 0 && ::ftruncate(fd_, static_cast<off_t>(at)) == 0)
        size_ = at;
    return records;
}

bool PrefsPendingWrites::append(const std::string& key, const Value& value, std::string& error) {
    const std::string bytes = encode(key, value);
    // One write: a regular file's append is not cut short by a signal, so a killed process
    // leaves whole records. A short write (a full disk) is undone so that none is half there.
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put == static_cast<ssize_t>(bytes.size())) {
        size_ += bytes.size();
        return true;
    }
    error = put < 0 ? std::strerror(errno) : "the disk took only part of it";
    // size_ has not been advanced for this write, so it still holds the length before it.
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        // What is left is a record cut short, which the next reading ends at.
    }
    return false;
}

void PrefsPendingWrites::clear() {
    if (size_ > 0 && ::ftruncate(fd_, 0) == 0)
        size_ = 0;
}

void PrefsPendingWrites::remove() {
    clear();
    // A size that is still above zero means the file could not be emptied, and its records are
    // then left in place.
    if (size_ == 0)
        ::unlink(path_.c_str());
}

}  // namespace engine
