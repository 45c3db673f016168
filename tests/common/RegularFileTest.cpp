/*
 * Checks that a file is read whole when it is a regular file within its size cap, and is otherwise
 * refused with a single line giving its path and the reason. Each test works in a folder made by
 * SetUp and removed by TearDown. Refusals are run through both readRegularFile() and
 * checkRegularFile(), which must agree. Size wording is tested separately.
 */
#include "common/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace volandra {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("regular-file-test-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can read the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// A cap of 16 bytes puts both sides of the limit within reach: 16 characters are read, 17 are
// refused.
const FileKind kKind{"test file", 16};

TEST_F(RegularFileTest, ARegularFileWithinTheCapIsReadWhole) {
    // The last text needs its explicit length of 3, because a plain literal would end at its
    // leading NUL and test an empty file again.
    for (const std::string& text : {std::string(), std::string("a = b\n"), std::string(16, 'x'),
                                    std::string("\0\n\xff", 3)}) {
        const FileRead read = readRegularFile(write("f", text), kKind);
        EXPECT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.text, text);
        EXPECT_TRUE(checkRegularFile(path("f"), kKind).ok());
    }
}

struct Refusal {
    const char* name;
    std::string path;
    /// What follows "cannot read the test file PATH: ".
    std::string says;
    // Set only when nothing exists at the path. A path leading through a regular file fails with
    // "Not a directory" and does not count as missing.
    bool missing = false;
};

TEST_F(RegularFileTest, AnythingButARegularFileWithinTheCapIsRefusedInOneLineNamingIt) {
    fs::create_directory(path("folder"));
    // Fatal on failure, since without the FIFO its case would report a missing file instead.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::vector<Refusal> cases = {
        {"a directory", path("folder"), "it is a directory"},
        // Opened without a writer it would wait forever.
        {"a FIFO", path("fifo"), "it is a FIFO"},
        // Reads that never end.
        {"a character device", "/dev/zero", "it is a character device"},
        {"one byte over the cap", write("big", std::string(17, 'x')),
         "it is larger than the 16 bytes a test file may hold"},
        {"nothing", path("missing"), "No such file or directory", true},
        {"a path through a file", write("plain", "") + "/below", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const FileRead& result :
             {readRegularFile(c.path, kKind), checkRegularFile(c.path, kKind)}) {
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.error, "cannot read the test file " + c.path + ": " + c.says);
            EXPECT_EQ(result.reason, c.says);
            EXPECT_EQ(result.missing, c.missing);
            // A refusal hands over no partial content, even for the file that is one byte too
            // long.
            EXPECT_EQ(result.text, "");
        }
    }
}

TEST_F(RegularFileTest, AFailedReadIsAnErrorNotTheEndOfTheFile) {
    // A regular file whose reads fail: the process's own memory, unmapped at offset 0.
    const FileRead read = readRegularFile("/proc/self/mem", kKind);
    // Opening succeeds here and the read itself fails, so treating a failed read as the end would
    // wrongly give an empty file.
    EXPECT_EQ(read.error, "cannot read the test file /proc/self/mem: Input/output error");
    EXPECT_FALSE(read.missing);
    if (::geteuid() != 0) {  // the superuser reads a file of any mode
        const std::string locked = write("locked", "secret");
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(readRegularFile(locked, kKind).error,
                  "cannot read the test file " + locked + ": Permission denied");
    }
}

// The unit changes at exactly 1024. 1536 / 1024 gives 1.5 KiB, and 1117257728 / 1073741824 is
// about 1.0405, shown as 1.04 GiB.
TEST(DescribeSize, WholeUnitsWholeAndOthersInThreeFigures) {
    EXPECT_EQ(describeSize(0), "0 bytes");
    EXPECT_EQ(describeSize(1023), "1023 bytes");
    EXPECT_EQ(describeSize(1024), "1 KiB");
    EXPECT_EQ(describeSize(1536), "1.5 KiB");
    EXPECT_EQ(describeSize(16u << 20), "16 MiB");
    EXPECT_EQ(describeSize(1'117'257'728ULL), "1.04 GiB");
}

}  // namespace
}  // namespace volandra
