// The fonts: Debian's DejaVu where Debian puts them, and a font folder whose files cannot be
// used leaves the library without fonts, saying which, instead of handing them to SDL_ttf.

#include "engine/render/FontLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(FontLibrary, OpensDebiansDejaVu) {
    FontLibrary fonts;
    ASSERT_TRUE(fonts.available()) << fonts.error();
    EXPECT_NE(fonts.font(20.0f, true), nullptr);
    EXPECT_GT(fonts.measure("Volandra", 20.0f, false).x, 0.0f);
}

TEST(FontLibrary, AFontThatIsNoRegularFileIsNeverOpened) {
    const fs::path folder = fs::temp_directory_path() / ("font-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string regular = (folder / "DejaVuSans.ttf").string();
    // Read by SDL_ttf, a FIFO that no one writes would hold the program for good.
    ASSERT_EQ(::mkfifo(regular.c_str(), 0600), 0);
    {
        FontLibrary fonts(folder.string());
        EXPECT_FALSE(fonts.available());
        EXPECT_EQ(fonts.error(), "cannot read the font " + regular + ": it is a FIFO");
        EXPECT_EQ(fonts.font(20.0f, false), nullptr);
        EXPECT_GT(fonts.measure("Volandra", 20.0f, false).x, 0.0f);  // the estimate
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace engine
