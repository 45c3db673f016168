/*
 * Turns the head of a replay into a ReplayHeader and back. The order of the fixed calls in
 * readReplayHeader and of the putFixed calls in writeReplayHeader is the layout itself, so the two
 * must change together. FieldReader remembers the first field that did not fit, which lets the
 * reader take the fields in a row and ask once at the end.
 */
#include "common/ReplayHeader.h"

#include <cstring>

namespace volandra {

namespace {

constexpr char kMagic[4] = {'V', 'R', 'P', 'L'};

/// Reads little-endian fields from the front of a byte string, noting the first that does not
/// fit.
class FieldReader {
  public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    T fixed() {
        T value{};
        // The subtraction cannot wrap: at_ starts after the magic, whose presence readReplayHeader
        // has checked, and moves only over bytes that exist. After one failure every later field
        // gives zero too.
        if (truncatedAt_ || bytes_.size() - at_ < sizeof(T)) {
            if (!truncatedAt_)
                truncatedAt_ = at_;
            return value;
        }
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i]))
                    << (8 * i);
        at_ += sizeof(T);
        // Copies the bit pattern instead of converting the number, as a double needs.
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
    /// Where the first field that did not fit began, if one did not.
    std::optional<std::size_t> truncatedAt() const { return truncatedAt_; }

  private:
    std::string_view bytes_;
    std::size_t at_ = sizeof kMagic;
    std::optional<std::size_t> truncatedAt_;
};

template <class T>
void putFixed(std::string& out, T value) {
    // Wide enough for the largest field; only the low sizeof(T) bytes are written, so 2 as a
    // 16-bit field becomes 02 00.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

}  // namespace

ReplayHeaderRead readReplayHeader(std::string_view bytes) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return {std::nullopt, "not a replay (it does not start with \"VRPL\")"};
    FieldReader in(bytes);
    ReplayHeader header;
    header.formatVersion = in.fixed<std::uint16_t>();
    // Judged before the other fields, so that an unknown version is reported as such. A cut-off
    // version field reads as 0 and is left to the truncation check below.
    if (!in.truncatedAt() && (header.formatVersion < ReplayHeader::kOldestFormatVersion ||
                              header.formatVersion > ReplayHeader::kFormatVersion)) {
        return {std::nullopt, "replay format version " + std::to_string(header.formatVersion) +
                                  ", this program reads versions " +
                                  std::to_string(ReplayHeader::kOldestFormatVersion) + " to " +
                                  std::to_string(ReplayHeader::kFormatVersion)};
    }
    header.simulationVersion = in.fixed<std::uint32_t>();
    header.seed = in.fixed<std::uint64_t>();
    header.difficulty = in.fixed<std::int32_t>();
    header.frameSeconds = in.fixed<double>();
    header.screenWidth = in.fixed<std::uint16_t>();
    header.screenHeight = in.fixed<std::uint16_t>();
    header.frames = in.fixed<std::uint32_t>();
    // With 12 bytes, the seed begins at byte 10 and lacks six, so the message names byte 10.
    if (in.truncatedAt())
        return {std::nullopt, "replay byte " + std::to_string(*in.truncatedAt()) + ": truncated"};
    return {header, ""};
}

std::string writeReplayHeader(const ReplayHeader& header) {
    std::string out(kMagic, sizeof kMagic);
    // putFixed takes each width from the member's type, so changing a type in ReplayHeader changes
    // the file: 4 + 2 + 4 + 8 + 4 + 8 + 2 + 2 + 4 = 38 bytes.
    putFixed(out, header.formatVersion);
    putFixed(out, header.simulationVersion);
    putFixed(out, header.seed);
    putFixed(out, header.difficulty);
    putFixed(out, header.frameSeconds);
    putFixed(out, header.screenWidth);
    putFixed(out, header.screenHeight);
    putFixed(out, header.frames);
    return out;
}

}  // namespace volandra
