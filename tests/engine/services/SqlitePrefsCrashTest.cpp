// A writer process killed with SIGKILL at random moments loses no write that had returned,
// and leaves a file that SQLite finds sound and that the store opens without complaint.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "PrefsTestSupport.h"
#include "engine/services/SqlitePrefsStore.h"

namespace {

using engine::SqlitePrefsStore;

constexpr int kRounds = 50;
constexpr int kMaxReportsBeforeKill = 40;

std::string keyOf(int round, int step) {
    return "r" + std::to_string(round) + "/" + std::to_string(step);
}
std::int32_t progressOf(int round, int step) {
    return round * 1000000 + step;
}

// The child: writes one value of each type in turn plus a progress counter that is overwritten
// every step, and reports each step through the pipe once both writes have returned.
[[noreturn]] void writeUntilKilled(const std::string& path, int round, int reportFd) {
    engine::Log log;
    SqlitePrefsStore store(path, log);
    if (!store.persistent() || !store.movedAsideTo().empty())
        ::_exit(2);
    for (int step = 0; step < 1000000; ++step) {
        const std::string key = keyOf(round, step);
        switch (step % 3) {
            case 0:
                store.setInt(key, step * 7);
                break;
            case 1:
                store.setFloat(key, static_cast<float>(step) + 0.5f);
                break;
            default:
                store.setString(key, "ñ-" + std::to_string(step));
        }
        store.setInt("progress", progressOf(round, step));
        if (::write(reportFd, &step, sizeof step) != sizeof step)
            ::_exit(3);
    }
    ::_exit(0);
}

bool readStep(int fd, int& step) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&step);
    while (got < sizeof step) {
        const ssize_t n = ::read(fd, bytes + got, sizeof step - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(SqlitePrefsCrash, KilledWriterLosesNoWriteThatReturned) {
    prefs_test::TempFolder folder;
    const std::string path = folder.file("prefs.sqlite");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(path, round, fds[1]);
        }
        ::close(fds[1]);

        // Kill it after a random number of reported steps (zero included: during the open)
        // plus a random slice of a couple of milliseconds, so the kill lands anywhere.
        const int waitFor = std::uniform_int_distribution<int>(0, kMaxReportsBeforeKill)(random);
        int last = -1;
        bool childAlive = true;
        for (int i = 0; i < waitFor && childAlive; ++i)
            childAlive = readStep(fds[0], last);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
        // Steps reported before the kill landed are still in the pipe: they count too.
        for (int step; readStep(fds[0], step);)
            last = step;
        ::close(fds[0]);

        // A kill that lands before the writer made its file leaves none: nothing had returned.
        if (!std::filesystem::exists(path)) {
            ASSERT_EQ(last, -1) << "steps were reported but there is no file";
            continue;
        }
        ASSERT_EQ(prefs_test::integrityCheck(path), "ok");
        engine::Log log;
        log.startCapture();
        SqlitePrefsStore store(path, log);
        ASSERT_TRUE(store.persistent());
        ASSERT_EQ(store.movedAsideTo(), "");
        ASSERT_TRUE(log.captured().empty()) << log.captured().front().text;
        for (int step = 0; step <= last; ++step) {
            const std::string key = keyOf(round, step);
            switch (step % 3) {
                case 0:
                    ASSERT_EQ(store.getInt(key), step * 7) << key;
                    break;
                case 1:
                    ASSERT_EQ(store.getFloat(key), static_cast<float>(step) + 0.5f) << key;
                    break;
                default:
                    ASSERT_EQ(store.getString(key), "ñ-" + std::to_string(step)) << key;
            }
        }
        if (last >= 0) {
            ASSERT_GE(store.getInt("progress"), progressOf(round, last));
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
    }
}

}  // namespace
