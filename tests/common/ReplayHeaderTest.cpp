/*
 * Writes a replay head, reads it back and compares every field, then checks the error for heads
 * that are foreign, of an unknown format or cut short. All cases start from the bytes of sample().
 */
#include "common/ReplayHeader.h"

#include <gtest/gtest.h>

namespace volandra {
namespace {

ReplayHeader sample() {
    ReplayHeader header;
    header.simulationVersion = 7;
    // Eight different bytes, so a wrong byte order cannot go unnoticed.
    header.seed = 0x0123456789abcdefull;
    header.difficulty = 2;
    header.frameSeconds = 1.0 / 60.0;
    header.screenWidth = 1080;
    header.screenHeight = 1920;
    header.frames = 7800;
    return header;
}

TEST(ReplayHeader, ReadsWhatItWroteAndNothingAfterTheHead) {
    const std::string head = writeReplayHeader(sample());
    // Stops the test on a wrong size, before byte 18 is indexed.
    ASSERT_EQ(head.size(), ReplayHeader::kBytes);
    EXPECT_EQ(head.substr(0, 4), "VRPL");
    // The difficulty, little-endian at byte 18, where the server looks for it.
    EXPECT_EQ(head[18], 2);
    const ReplayHeaderRead read = readReplayHeader(head + "the events");
    ASSERT_TRUE(read.header) << read.error;
    EXPECT_EQ(*read.header, sample());
}

TEST(ReplayHeader, RefusesWhatIsNoReplayHead) {
    const std::string head = writeReplayHeader(sample());
    std::string otherFormat = head;
    // Byte 4 holds the low byte of the format version.
    otherFormat[4] = 3;
    // A truncation error names where the unfinished field starts, not where the bytes end: 12
    // bytes cut into the seed, which fills bytes 10 to 17, so byte 10 is reported.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "not a replay"},
        {"another magic", "VRPX" + head.substr(4), "not a replay"},
        {"another format", otherFormat,
         "replay format version 3, this program reads versions 1 to 2"},
        {"cut in the seed", head.substr(0, 12), "replay byte 10: truncated"},
        {"cut in the frames", head.substr(0, 37), "replay byte 34: truncated"},
    };
    for (const auto& c : cases) {
        const ReplayHeaderRead read = readReplayHeader(c.bytes);
        EXPECT_FALSE(read.header) << c.name;
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
    }
}

}  // namespace
}  // namespace volandra
