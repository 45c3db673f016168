// Files the game programs read from a path they are given: a settings file or an input script
// that cannot be used stops either program before it starts, with status 2 and one line that
// names the file, and never a hang or a silent run; a preferences path that names no regular
// file leaves the game's values in memory without touching what is there.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerSupport.h"

namespace {

namespace fs = std::filesystem;
using runner_test::Folder;
using runner_test::runProgram;

const std::string kWindow = VOLANDRA_BIN_DIR "/volandra";

struct Unusable {
    const char* name;
    std::string path;
    /// What follows "cannot read the <kind> PATH: ".
    std::string says;
};

/// The cases for a file of `kind` capped at `cap` bytes (`capText` in messages), made in `folder`.
std::vector<Unusable> unusableFiles(const Folder& folder, const std::string& kind, std::size_t cap,
                                    const std::string& capText) {
    fs::create_directory(folder.file(kind + "-folder"));
    ::mkfifo(folder.file(kind + "-fifo").c_str(), 0600);
    std::vector<Unusable> cases = {
        {"a device that never ends", "/dev/zero", "it is a character device"},
        {"a directory", folder.file(kind + "-folder"), "it is a directory"},
        {"a FIFO no one writes", folder.file(kind + "-fifo"), "it is a FIFO"},
        {"a file over the cap", folder.write(kind + "-big", std::string(cap + 1, '#')),
         "it is larger than the " + capText + " a " + kind + " may hold"},
        {"a file whose reads fail", "/proc/self/mem", "Input/output error"},
        {"nothing", folder.file(kind + "-missing"), "No such file or directory"},
    };
    if (::geteuid() != 0) {  // the superuser reads a file of any mode
        const std::string locked = folder.write(kind + "-locked", "");
        ::chmod(locked.c_str(), 0);
        cases.push_back({"a file that may not be read", locked, "Permission denied"});
    }
    return cases;
}

TEST(UnusableFiles, ASettingsFileOrScriptThatCannotBeUsedStopsBothProgramsWithStatusTwo) {
    Folder folder;
    struct Flag {
        const char* flag;
        std::string kind;
        std::size_t cap;
        const char* capText;
    };
    for (const Flag& flag : {Flag{"--settings", "settings file", 1024 * 1024, "1 MiB"},
                             Flag{"--input", "input script", 16 * 1024 * 1024, "16 MiB"}}) {
        for (const Unusable& c : unusableFiles(folder, flag.kind, flag.cap, flag.capText)) {
            for (const std::string& program : {std::string(runner_test::kRunner), kWindow}) {
                const std::string name = fs::path(program).filename().string();
                SCOPED_TRACE(name + " " + flag.flag + ": " + c.name);
                const auto run = runProgram(program, folder,
                                            {"--prefs", folder.file("prefs.sqlite"), "--bot",
                                             "--frames", "1", flag.flag, c.path});
                EXPECT_EQ(run.status, 2);
                EXPECT_EQ(run.err, name + ": cannot read the " + flag.kind + " " + c.path + ": " +
                                       c.says + "\n");
                EXPECT_EQ(run.out, "");
                EXPECT_FALSE(fs::exists(folder.file("prefs.sqlite"))) << "started before stopping";
            }
        }
    }
}

TEST(UnusableFiles, APreferencesPathThatIsNoRegularFileKeepsTheValuesInMemoryAndTouchesNothing) {
    Folder folder;
    fs::create_directory(folder.file("folder"));
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    for (const auto& [path, what] : std::vector<std::pair<std::string, std::string>>{
             {folder.file("folder"), "a directory"}, {folder.file("fifo"), "a FIFO"}}) {
        SCOPED_TRACE(what);
        const auto run =
            runProgram(runner_test::kRunner, folder,
                       {"--prefs", path, "--bot", "--scene", "Juego", "--frames", "3"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.errLines().front(), "[error] prefs: cannot read the preferences file " +
                                              path + ": it is " + what +
                                              "; keeping preferences in memory for this run");
        for (const char* side : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(path + side)) << side;
    }
    EXPECT_TRUE(fs::is_empty(folder.file("folder")));
    EXPECT_TRUE(fs::is_fifo(folder.file("fifo")));
}

TEST(UnusableFiles, AFifoInTheAnalyticsFilesPlaceNeitherHoldsTheMatchNorIsOpened) {
    Folder folder;
    // Beside the preferences file, where the match's end writes its event.
    const std::string analytics = folder.file("analytics.jsonl");
    ASSERT_EQ(::mkfifo(analytics.c_str(), 0600), 0);
    const auto run =
        runProgram(runner_test::kRunner, folder,
                   {"--quiet", "--scene", "Juego", "--bot", "--seed", "7", "--prefs",
                    folder.file("prefs.sqlite"), "--trace", folder.file("trace.jsonl")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("score ", 0), 0u) << run.out;
    const auto trace = runner_test::readTrace(folder.file("trace.jsonl"));
    EXPECT_EQ(
        runner_test::logLines(trace, "analytics: cannot write " + analytics + ": it is a FIFO")
            .size(),
        1u);
    EXPECT_TRUE(fs::is_fifo(analytics));
}

}  // namespace
