// The server's log lines: the journal's priority prefix or the program's name, and one line per
// event whatever the event holds.

#include "server/ServerLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

namespace volandra::server {
namespace {

using Priority = ServerLog::Priority;

TEST(ServerLog, OneLinePerEventTheJournalsWayOrThePrograms) {
    const ServerLog journal(-1, true);
    const ServerLog terminal(-1, false);
    // Expected prefixes follow syslog levels, from 3 for Error to 6 for Info. In the Error case
    // newline, carriage return, escape and delete each become a visible \x code, so the closing
    // newline is the only one in the line; the UTF-8 bytes of "café" pass unchanged.
    struct Case {
        Priority priority;
        std::string event;
        std::string inJournal;
        std::string onTerminal;
    } cases[] = {
        {Priority::Info, "rejected 404 /x from 127.0.0.1: no such page",
         "<6>rejected 404 /x from 127.0.0.1: no such page\n",
         "volandra-scores: rejected 404 /x from 127.0.0.1: no such page\n"},
        {Priority::Warning, "reload refused", "<4>reload refused\n",
         "volandra-scores: reload refused\n"},
        {Priority::Error, "a\nb\r\x1b[2Jc\x7f", "<3>a\\x0ab\\x0d\\x1b[2Jc\\x7f\n",
         "volandra-scores: a\\x0ab\\x0d\\x1b[2Jc\\x7f\n"},
        {Priority::Notice, "café", "<5>café\n", "volandra-scores: café\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(journal.line(c.priority, c.event), c.inJournal);
        EXPECT_EQ(terminal.line(c.priority, c.event), c.onTerminal);
    }
}

// The variable belongs to the whole process, so the test clears it first, whatever it was started
// with, and again at the end.
TEST(ServerLog, StandardErrorIsTheJournalOnlyWhenJournalStreamNamesIt) {
    ::unsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(standardErrorIsTheJournal());
    ::setenv("JOURNAL_STREAM", "1:2", 1);
    // A well-formed value is not enough: it has to name the file that descriptor 2 is open on.
    EXPECT_FALSE(standardErrorIsTheJournal());
    struct stat status {};
    ASSERT_EQ(::fstat(2, &status), 0);
    // Builds the device:inode pair, in decimal, from standard error itself, so the match holds
    // wherever the test's output goes.
    const std::string named = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    ::setenv("JOURNAL_STREAM", named.c_str(), 1);
    EXPECT_TRUE(standardErrorIsTheJournal());
    ::unsetenv("JOURNAL_STREAM");
}

}  // namespace
}  // namespace volandra::server
