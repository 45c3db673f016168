// PNG files of frames: what is written reads back, and a failed write leaves the old file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/PngFile.h"

namespace enginetest {
namespace {

// Frames are written with writePng() and read back with readPng(), both reporting failure by a
// false return and a message in the error string. Each test takes its paths from scratch(), which
// makes a temporary folder named after the process id, so test processes running at once do not
// touch each other's files.
std::filesystem::path scratch(const char* name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("volandra_png_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(PngFile, WrittenPixelsReadBackOpaqueTopRowFirst) {
    const int w = 3, h = 2;
    // Six pixels of four bytes, some with alpha below 255.
    std::vector<std::uint8_t> rgba = {255, 0, 0, 10,  0, 255, 0, 255, 0, 0, 255, 0,
                                      1,   2, 3, 255, 4, 5,   6, 128, 7, 8, 9,   255};
    const auto path = scratch("frame.png");
    std::string error;
    ASSERT_TRUE(engine::writePng(path, w, h, rgba, error)) << error;
    int rw = 0, rh = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(engine::readPng(path, rw, rh, back, error)) << error;
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // Every fourth byte is alpha and must come back as 255. The colours stay as given even under
    // zero alpha: 0, 0, 255, 0 returns as 0, 0, 255, 255.
    for (std::size_t i = 0; i < rgba.size(); ++i)
        EXPECT_EQ(back[i], i % 4 == 3 ? 255 : rgba[i]) << "byte " << i;
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
}

TEST(PngFile, BadInputFailsClearlyAndKeepsTheFileThere) {
    const auto path = scratch("kept.png");
    { std::ofstream(path) << "old"; }
    std::string error;
    // 4 x 4 pixels of 4 bytes need 64, and only 10 are given.
    EXPECT_FALSE(engine::writePng(path, 4, 4, std::vector<std::uint8_t>(10), error));
    EXPECT_NE(error.find("needs 64 bytes"), std::string::npos) << error;
    // scratch() creates its own folder but not "no/such" inside it, so the file cannot be opened.
    EXPECT_FALSE(engine::writePng((scratch("no") / "such" / "dir.png").string(), 1, 1,
                                  std::vector<std::uint8_t>(4), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::ifstream in(path);
    std::string contents;
    in >> contents;
    EXPECT_EQ(contents, "old");
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    // The text "old" is not a PNG, so reading it must fail as well.
    EXPECT_FALSE(engine::readPng(path, w, h, pixels, error));
}

}  // namespace
}  // namespace enginetest
