/*
 * Checks the score server's HTTP answers with the server running inside the test process, once on
 * SQLite and once on PostgreSQL. For each test the fixture prepares a fresh database, opens a
 * store on it and starts a server over that store. Requests travel through a real connection,
 * while the store and the server's log show what happened behind the answers. A test can call
 * start() again for other settings or to imitate a restart; the database stays the same, so
 * earlier scores remain.
 */
#include "support/server/ProtocolTargets.h"
#include "support/server/RawConnection.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include "common/Md5.h"
#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace volandra::server {
namespace {

using testing::Backend;
using testing::RunningServer;

// The key goes into the server's settings and into the check values of the requests. The log is
// searched for it as well, so it must be a text that would not occur there otherwise.
constexpr const char* kKey = "k3y-Shared_with+client!";

// Builds an add with a correct check value for any name, even one the server must refuse. A test
// that needs a wrong check value puts the query together by hand.
std::string addTarget(const std::string& name, std::int32_t score, int difficulty) {
    return testing::addTarget(kKey, name, score, difficulty);
}

std::string positionTarget(std::int32_t score, int difficulty) {
    return testing::positionTarget(kKey, score, difficulty);
}

/// `prefix` followed by `n` in decimal.
std::string numbered(const char* prefix, int n) {
    std::string text(prefix);
    text.append(std::to_string(n));
    return text;
}

using testing::tablePath;

/// A database of the backend under test with a store and a server over it.
class ScoreServerTest : public ::testing::TestWithParam<Backend> {
  protected:
    // FAIL() leaves SetUp() before start() is reached, and GoogleTest then skips the test body, so
    // no test uses a null server_.
    void SetUp() override {
        try {
            database_ = testing::freshDatabase(GetParam(), folder_.path());
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
        start(RunningServer::testSettings(kKey));
    }

    // Replaces the store and the server. The old server goes first because it works on a reference
    // to the old store, and the old store is closed before the same database is opened again.
    // Stored scores survive, as database_ does not change.
    void start(const ServerSettings& settings) {
        server_.reset();
        store_.reset();
        store_ = openScoreStore(database_, 2);
        server_ = std::make_unique<RunningServer>(settings, *store_);
    }

    /// GETs `target` and returns "status body" ("error" when no answer came).
    std::string get(const std::string& target) {
        // Each call makes a new client, so one request does not depend on the connection of the
        // one before.
        auto client = server_->client();
        return testing::statusAndBody(client, target);
    }

    // Members are destroyed in reverse order: the server before the store it refers to, and the
    // folder last, after the store has closed any file in it.
    testing::TempFolder folder_;
    std::string database_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<RunningServer> server_;
};

TEST_P(ScoreServerTest, AnAddShowsInTheTableAndInPositions) {
    EXPECT_EQ(get(addTarget("Ana", 120, 0)), "200 ");
    EXPECT_EQ(get(addTarget("Bruno", 300, 0)), "200 ");
    EXPECT_EQ(get(addTarget("Carla", 120, 0)), "200 ");

    // Ana and Carla are tied at 120, and the one who was added first is listed first.
    EXPECT_EQ(get(tablePath(0)), "200 Bruno\t300\nAna\t120\nCarla\t120\n");
    EXPECT_EQ(get(positionTarget(300, 0)), "200 1");
    EXPECT_EQ(get(positionTarget(200, 0)), "200 2");
    // A position is one more than the number of strictly higher scores. For 120 only 300 is
    // higher, so it is 2 despite the two equal scores; for 119 three are higher, which gives 4. An
    // empty table gives 1.
    EXPECT_EQ(get(positionTarget(120, 0)), "200 2");
    EXPECT_EQ(get(positionTarget(119, 0)), "200 4");
    EXPECT_EQ(get(positionTarget(-7, 1)), "200 1");
}

TEST_P(ScoreServerTest, TheThreeTablesAreKeptApartAndCutAtTheTableLength) {
    // The score ranges do not overlap, being 0 to 11, 100 to 111 and 200 to 211, so a score that
    // landed in the wrong table would show.
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        for (int i = 0; i < 12; ++i) {
            ASSERT_EQ(get(addTarget(numbered("d", difficulty), 100 * difficulty + i, difficulty)),
                      "200 ");
        }
    }
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        std::string expected = "200 ";
        // Ten rows are expected from the twelve stored, best first: i runs from 11 down to 2 and
        // the two lowest are cut. For difficulty 1 that is 111 to 102.
        for (int i = 11; i > 1; --i) {
            expected +=
                numbered("d", difficulty) + "\t" + std::to_string(100 * difficulty + i) + "\n";
        }
        EXPECT_EQ(get(tablePath(difficulty)), expected) << difficulty;
        // The best score of each table is first in its own table. If the tables were counted
        // together, 11 would come behind all the scores of the other two.
        EXPECT_EQ(get(positionTarget(100 * difficulty + 11, difficulty)), "200 1");
    }
}

TEST_P(ScoreServerTest, NamesAreStoredAndShownExactlyAsTyped) {
    // Quotes, backslashes, commas, braces and NULL also travel through database array literals.
    const std::string names[] = {
        "a b&\xc3\xb1",  "", "sp ace", "100%+?=/#;", "\xe2\x82\xac\xf0\x9f\x98\x80",
        "q\"u\\o,{NULL}"};
    // Scores fall from 10 to 5, so the table lists the names in the order they were added. The
    // empty name is accepted too and shows as a row that begins with its tab.
    int score = 10;
    for (const auto& name : names) {
        ASSERT_EQ(get(addTarget(name, score--, 2)), "200 ") << name;
    }
    EXPECT_EQ(get(tablePath(2)),
              "200 a b&\xc3\xb1\t10\n\t9\nsp ace\t8\n100%+?=/#;\t7\n"
              "\xe2\x82\xac\xf0\x9f\x98\x80\t6\nq\"u\\o,{NULL}\t5\n");
}

TEST_P(ScoreServerTest, BadRequestsAreRefusedWithAReasonAndStoreNothing) {
    // The check value of an add is the MD5 of name, score and key joined together, here "x", "5"
    // and the key. Rows that spoil another field keep this correct value, so the refusal has to
    // come from that field.
    const std::string goodHash = md5Hex(std::string("x") + "5" + kKey);
    const std::string base = "/scores/addscore.php?";
    // A request and the answer it must get: 403 for a wrong check value, 404 for an unknown page
    // and 400 for the other faults. Several rows sit right at a limit: 2147483648 is one above the
    // largest 32-bit score, and 33 letters are one more than a name may have. "%2B5" decodes to
    // "+5", whose sign is not accepted.
    struct Case {
        std::string target;
        int status;
        const char* reason;
    } cases[] = {
        {base + "score=5&diff=0&hash=" + goodHash, 400, "missing field name"},
        {base + "name=x&diff=0&hash=" + goodHash, 400, "missing field score"},
        {base + "name=x&score=5&hash=" + goodHash, 400, "missing field diff"},
        {base + "name=x&score=5&diff=0", 400, "missing field hash"},
        {base + "name=x&score=5&diff=0&hash=" + md5Hex("x5wrong-key"), 403, "wrong check value"},
        {base + "name=x&score=5&diff=0&hash=", 403, "wrong check value"},
        {base + "name=y&score=5&diff=0&hash=" + goodHash, 403, "wrong check value"},
        {base + "name=x&score=5&diff=3&hash=" + goodHash, 400, "diff is not 0, 1 or 2"},
        {base + "name=x&score=5&diff=-1&hash=" + goodHash, 400, "diff is not 0, 1 or 2"},
        {base + "name=x&score=five&diff=0&hash=" + goodHash, 400, "score is not"},
        {base + "name=x&score=2147483648&diff=0&hash=" + goodHash, 400, "score is not"},
        {base + "name=x&score=%2B5&diff=0&hash=" + goodHash, 400, "score is not"},
        {addTarget("bad\xff", 5, 0), 400, "not valid UTF-8"},
        {addTarget("two\nlines", 5, 0), 400, "line break"},
        {addTarget("cr\r", 5, 0), 400, "line break"},
        {addTarget(std::string("nul\0", 4), 5, 0), 400, "control character (U+0000)"},
        {addTarget("esc\x1b[2J", 5, 0), 400, "control character (U+001B)"},
        {addTarget("tab\there", 5, 0), 400, "control character (U+0009)"},
        {addTarget("evil\xe2\x80\xaegnp", 5, 0), 400, "bidi control (U+202E)"},
        {addTarget("a\xe2\x80\x8bz", 5, 0), 400, "zero-width character (U+200B)"},
        {addTarget("\xef\xbb\xbfname", 5, 0), 400, "byte order mark (U+FEFF)"},
        {addTarget(std::string(33, 'n'), 5, 0), 400, "longer than 32"},
        {addTarget("x", 5, 0) + "&name=x", 400, "repeated field"},
        {base + "name=%zz&score=5&diff=0&hash=" + goodHash, 400, "bad %-escape"},
        {"/scores/myposition.php?&score=5&diff=0&hash=" + md5Hex(std::string("6") + kKey), 403,
         "wrong check value"},
        {"/scores/myposition.php?&score=5&diff=0", 400, "missing field hash"},
        {"/scores/myposition.php?&score=5&diff=7&hash=" + md5Hex(std::string("5") + kKey), 400,
         "diff is not"},
        {"/scores/nothing.php", 404, "no such page"},
        {"/scores/addscore.php.bak", 404, "no such page"},
    };
    for (const auto& c : cases) {
        const std::string answer = get(c.target);
        // Four characters cover the status and the space after it, as in "400 ".
        EXPECT_EQ(answer.substr(0, 4), std::to_string(c.status) + " ") << c.target;
        EXPECT_NE(answer.find(c.reason), std::string::npos) << c.target << " -> " << answer;
    }
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        EXPECT_EQ(get(tablePath(difficulty)), "200 ");
    }
    // The tables show only their best rows, so the store is also asked for everything it holds.
    EXPECT_EQ(store_->all().size(), 0u);

    const auto log = server_->log();
    // There is one line for each refused request and none for the three table reads that
    // succeeded.
    EXPECT_EQ(log.size(), std::size(cases));
    for (const auto& line : log) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        // Names with line breaks were among the requests. If one reached the log unchanged, a
        // single refusal could pass for two log lines.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    EXPECT_NE(
        log.at(0).find("rejected 400 /scores/addscore.php from 127.0.0.1: missing field name"),
        std::string::npos)
        << log.at(0);
}

TEST_P(ScoreServerTest, OversizedAndNonGetRequestsGetTheirStandardAnswers) {
    auto client = server_->client();
    // The name is far beyond 32 characters as well, but the length of the whole target is judged
    // first, so the answer is 414 and not 400.
    const auto longTarget = client.Get(addTarget(std::string(3000, 'a'), 1, 0).c_str());
    ASSERT_TRUE(longTarget);
    EXPECT_EQ(longTarget->status, 414);
    EXPECT_EQ(longTarget->body, "request target too long\n");
    // Past the HTTP library's own line limit the library answers, with the same status.
    const auto longerTarget = client.Get(addTarget(std::string(9000, 'a'), 1, 0).c_str());
    ASSERT_TRUE(longerTarget);
    EXPECT_EQ(longerTarget->status, 414);
    EXPECT_EQ(longerTarget->body, "request target too long\n");

    // An HTTP client cannot be made to send something that is not HTTP, so these bytes go out over
    // a raw connection.
    testing::RawConnection garbage(server_->port());
    ASSERT_TRUE(garbage.send("\x16\x03\x01 not http at all\r\n\r\n"));
    std::string reason;
    EXPECT_EQ(garbage.readAnswer(&reason), 400);
    EXPECT_EQ(reason, "malformed request\n");

    httplib::Headers bigHeaders;
    // Four headers of 3000 bytes bring the head to more than 12000 bytes while the target stays
    // short, so the 431 can only be about the headers.
    for (int i = 0; i < 4; ++i) {
        bigHeaders.emplace("X-Padding-" + std::to_string(i), std::string(3000, 'p'));
    }
    const auto bigHead = client.Get(tablePath(0), bigHeaders);
    ASSERT_TRUE(bigHead);
    EXPECT_EQ(bigHead->status, 431);

    const auto post = client.Post(tablePath(0));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);

    // The same POST with a body gets 413 instead of 405: the body is refused before the method is
    // considered.
    const auto withBody = client.Post(tablePath(0), std::string(100, 'b'), "text/plain");
    ASSERT_TRUE(withBody);
    EXPECT_EQ(withBody->status, 413);
    EXPECT_EQ(store_->all().size(), 0u);
}

TEST_P(ScoreServerTest, AddsBeyondTheRateLimitAreRefusedWithRetryAfter) {
    ServerSettings settings = RunningServer::testSettings(kKey);
    // Six adds a minute are one every ten seconds, and a burst of 2 lets the first two through at
    // once. The third has to wait for the next one to be due, so Retry-After must lie between 1
    // and 10 seconds.
    settings.addsPerMinute = 6;
    settings.addBurst = 2;
    start(settings);
    auto client = server_->client();
    EXPECT_EQ(client.Get(addTarget("one", 1, 0).c_str())->status, 200);
    EXPECT_EQ(client.Get(addTarget("two", 2, 0).c_str())->status, 200);
    const auto refused = client.Get(addTarget("three", 3, 0).c_str());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    const int retryAfter = std::atoi(refused->get_header_value("Retry-After").c_str());
    EXPECT_GE(retryAfter, 1);
    EXPECT_LE(retryAfter, 10);
    // Reads are never throttled.
    EXPECT_EQ(get(tablePath(0)), "200 two\t2\none\t1\n");
}

TEST_P(ScoreServerTest, OnlyANamedOriginIsAllowedToReadGetAnswers) {
    const httplib::Headers fromGame = {{"Origin", "https://play.example.org"}};
    ServerSettings settings = RunningServer::testSettings(kKey);
    start(settings);
    {
        // The braces end this client's life before start() takes down the server it is connected
        // to.
        auto client = server_->client();
        const auto unset = client.Get(tablePath(0), fromGame);
        ASSERT_TRUE(unset);
        EXPECT_FALSE(unset->has_header("Access-Control-Allow-Origin"));
        EXPECT_FALSE(unset->has_header("Vary"));
    }

    // The origin used by the test is second in the list, so the server has to look past the first
    // entry and answer with the matching origin alone.
    settings.allowedOrigins = {"https://other.example.org", "https://play.example.org"};
    start(settings);
    auto client = server_->client();
    // Answers and refusals alike, so that the page can tell them apart.
    const std::string targets[] = {tablePath(0), addTarget("ana", 5, 0) + "0", "/nowhere"};
    // The second target is a correct add with one character too many at its end, and the third
    // names no page, so refusals are covered along with a normal answer.
    for (const std::string& target : targets) {
        const auto answer = client.Get(target.c_str(), fromGame);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"),
                  "https://play.example.org")
            << target << " answered " << answer->status;
        // Vary tells caches that the answer depends on the Origin header, so that an answer made
        // for one origin is not handed to another.
        EXPECT_EQ(answer->get_header_value("Vary"), "Origin");
        EXPECT_FALSE(answer->has_header("Access-Control-Allow-Credentials"));
    }
    // Any other origin, a look-alike, or none: the origin is not reflected.
    const std::vector<httplib::Headers> strangers = {
        {{"Origin", "https://evil.example.com"}},
        {{"Origin", "https://play.example.org.evil.example.com"}},
        {{"Origin", "null"}},
        {}};
    for (const httplib::Headers& headers : strangers) {
        const auto answer = client.Get(tablePath(0), headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"))
            << answer->get_header_value("Access-Control-Allow-Origin");
        // Vary is needed here too: a cached answer without the permission could otherwise be given
        // to a page whose origin is allowed.
        EXPECT_EQ(answer->get_header_value("Vary"), "Origin");
    }
    // Even an allowed origin gets no permission on a POST, because only GET answers are opened to
    // other pages.
    const auto post = client.Post(tablePath(0), fromGame, "", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_FALSE(post->has_header("Access-Control-Allow-Origin"));
}

TEST_P(ScoreServerTest, ARestartedServerKeepsEveryAcceptedScore) {
    // Twenty scores spread over three tables leave at most seven in each, fewer than the ten rows
    // a table shows, so the comparison below covers every one of them.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(get(addTarget(numbered("p", i), i * 7 % 13, i % 3)), "200 ");
    }
    // The answers before the restart serve as the expected values, so order and ties are compared
    // as well as the scores.
    const std::string tables[] = {get(tablePath(0)), get(tablePath(1)), get(tablePath(2))};
    const std::string position = get(positionTarget(6, 1));
    // This closes the server and the store and opens both again on the same database, so the
    // answers that follow can only come from what was stored.
    start(RunningServer::testSettings(kKey));
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        EXPECT_EQ(get(tablePath(difficulty)), tables[difficulty]);
    }
    EXPECT_EQ(get(positionTarget(6, 1)), position);
    EXPECT_EQ(store_->all().size(), 20u);
}

// Runs each test of the fixture once per backend, with the backend's name in the test's name. Both
// must give the same answers, because the expected values do not depend on the backend.
INSTANTIATE_TEST_SUITE_P(Backends, ScoreServerTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server
