// Reading a file that a setting or a command line names: a regular file up to the cap is read
// whole; anything else is refused at once, with one line naming the file, whatever it is.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/RegularFile.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() /
                    ("volandra-regular-file-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

TEST(RegularFile, ARegularFileUpToTheCapIsReadWhole) {
    Folder folder;
    const std::string text = std::string(10, 'a') + '\0' + "\r\nend";
    const auto read = engine::readRegularFile(folder.write("exact", text), text.size());
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.text, text) << "every byte, a NUL and a CR included";

    const auto empty = engine::readRegularFile(folder.write("empty", ""), 0);
    EXPECT_TRUE(empty.ok()) << empty.error;
    EXPECT_EQ(empty.text, "");
}

TEST(RegularFile, AnythingElseIsRefusedAtOnceNamingTheFile) {
    Folder folder;
    const std::string fifo = (folder.path / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::size_t cap;
        std::string error;
    } cases[] = {
        {folder.write("big", std::string(101, 'x')), 100,
         "the catalogue " + (folder.path / "big").string() +
             " is 101 bytes, more than the 100 bytes allowed"},
        {folder.path.string(), 100,
         "the catalogue " + folder.path.string() + " is a directory, not a regular file"},
        {fifo, 100, "the catalogue " + fifo + " is a FIFO, not a regular file"},
        {"/dev/zero", 1 << 20, "the catalogue /dev/zero is a character device, not a regular file"},
        {(folder.path / "missing").string(), 100,
         "cannot open the catalogue " + (folder.path / "missing").string() +
             ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A FIFO with no writer would block an ordinary open for ever (and the test with it).
        const auto read = engine::readRegularFile(c.path, c.cap, "the catalogue");
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.text, "") << "nothing of a refused file";
    }
}

}  // namespace
