// How the HTTP front reads requests that a careless or hostile client sends: bodies, pipelines,
// ranges, methods, and the limits on a request's head.

#include "support/server/ProtocolTargets.h"
#include "support/server/RawConnection.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace volandra::server {
namespace {

using namespace std::chrono_literals;
using testing::RawConnection;
using testing::RunningServer;

constexpr const char* kKey = "http-front-key_0123";

/// A server on a fresh SQLite file.
class HttpRequestsTest : public ::testing::Test {
  protected:
    void SetUp() override { start(RunningServer::testSettings(kKey)); }

    // Opens the store in the fixture's folder and puts a server on it. The old server goes before
    // the old store, because it was built on a reference to that store. A second call in one test
    // opens the same s.db again.
    void start(const ServerSettings& settings) {
        server_.reset();
        store_.reset();
        store_ = openScoreStore((folder_.path() / "s.db").string(), 1);
        server_ = std::make_unique<RunningServer>(settings, *store_);
    }

    /// GETs `target` and returns "status body" ("error" when no answer came).
    std::string get(const std::string& target) {
        auto client = server_->client();
        return testing::statusAndBody(client, target);
    }

    // Declared in this order so that destruction runs backwards: the server goes first, then the
    // store, then the folder.
    testing::TempFolder folder_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<RunningServer> server_;
};

/// The request line and Host header of a request for "/", the head not yet ended.
constexpr const char* kHeadStart = "GET / HTTP/1.1\r\nHost: x\r\n";

std::string request(const std::string& target, const std::string& extraHeaders = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders + "\r\n";
}

// The three framings try different places for the hidden add: behind 4096 filler bytes inside the
// declared body, behind a chunked body that has already ended, and as the whole declared body.
TEST_F(HttpRequestsTest, ARequestHidingInADeclaredBodyIsNeverRun) {
    const std::string smuggled = request(testing::addTarget(kKey, "smuggled", 999, 2));
    for (const std::string& framing :
         {"Content-Length: " + std::to_string(4096 + smuggled.size()) + "\r\n",
          std::string("Transfer-Encoding: chunked\r\n"),
          "Content-Length: " + std::to_string(smuggled.size()) + "\r\n"}) {
        RawConnection connection(server_->port());
        // Only the first framing matches: 4096 plus the short add gives a length whose digits
        // begin with 4.
        std::string body = framing.starts_with("Content-Length: 4") ? std::string(4096, 'x') : "";
        // The zero chunk ends the chunked body at once, so a server that kept the connection would
        // read the add as the next request.
        body += framing.starts_with("Transfer") ? "0\r\n\r\n" : "";
        ASSERT_TRUE(connection.send(request("/scores/display.php", framing) + body + smuggled));
        std::string reason;
        EXPECT_EQ(connection.readAnswer(&reason), 413) << framing;
        EXPECT_EQ(reason, "requests carry no body\n");
        EXPECT_TRUE(connection.closedWithin(3s)) << framing;
    }
    // Difficulty 2 is the one the hidden add names. The page and the store are both asked, so an
    // add that was stored but not shown would still be noticed.
    EXPECT_EQ(get(testing::tablePath(2)), "200 ");
    EXPECT_TRUE(store_->all().empty());
}

TEST_F(HttpRequestsTest, PipelinedRequestsAreAllAnsweredInOrder) {
    RawConnection connection(server_->port());
    std::string pipeline;
    std::vector<std::pair<int, std::string>> expected;
    for (int i = 0; i < 30; ++i) {
        switch (i % 3) {
            case 0:
                pipeline += request(testing::addTarget(kKey, "p" + std::to_string(i), i, 1));
                expected.emplace_back(200, "");
                break;
            case 1:
                pipeline += request("/scores/nothing" + std::to_string(i));
                expected.emplace_back(404, "no such page\n");
                break;
            default:
                // Sees every add before it: answers are made in order.
                pipeline += request(testing::positionTarget(kKey, -1, 1));
                // Every added score is 0 or more and so beats -1, which makes the position one
                // more than the adds so far: 2 for i = 2, after one add, and 11 for i = 29, after
                // ten.
                expected.emplace_back(200, std::to_string(1 + (i + 1) / 3));
                break;
        }
    }
    ASSERT_TRUE(connection.send(pipeline));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string body;
        ASSERT_EQ(connection.readAnswer(&body), expected[i].first) << i;
        EXPECT_EQ(body, expected[i].second) << i;
    }
    EXPECT_EQ(store_->all().size(), 10u);
}

TEST_F(HttpRequestsTest, RangesAreIgnoredAndOtherMethodsAreToldWhatIsAllowed) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(get(testing::addTarget(kKey, "ranged" + std::to_string(i), 100 + i, 0)), "200 ");
    }
    const std::string table = "ranged2\t102\nranged1\t101\nranged0\t100\n";
    std::string manyRanges = "bytes=0-0";
    // The size bound ends the loop: the text reaches 7001 bytes at i = 901, a header of hundreds
    // of ranges that the server must still take.
    for (int i = 1; i < 1300 && manyRanges.size() < 7000; ++i) {
        manyRanges += "," + std::to_string(i) + "-" + std::to_string(i);
    }
    for (const std::string& range :
         {std::string("bytes=0-3"), std::string("bytes=-2"), manyRanges}) {
        RawConnection connection(server_->port());
        ASSERT_TRUE(connection.send(request(testing::tablePath(0), "Range: " + range + "\r\n")));
        std::string body;
        // A server that honoured the range would answer 206 with part of the table.
        EXPECT_EQ(connection.readAnswer(&body), 200) << range.substr(0, 20);
        EXPECT_EQ(body, table);
    }

    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.send("DELETE /scores/display.php HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string answer;
    char buffer[4096];
    // Read raw because the Allow header is needed, while readAnswer is used here only for a status
    // and a body.
    const ssize_t n = ::recv(connection.descriptor(), buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    answer.assign(buffer, static_cast<std::size_t>(n));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 405 ")) << answer;
    EXPECT_NE(answer.find("\r\nAllow: GET\r\n"), std::string::npos) << answer;
}

TEST_F(HttpRequestsTest, HeadsOverALimitAreRefusedAsSoonAsItIsPassedAndClosed) {
    ServerSettings settings = RunningServer::testSettings(kKey);
    settings.uriLimit = 512;
    settings.headerLimit = 1024;
    settings.headerCount = 10;
    start(settings);
    // The rows reach the limits in different ways. The small headers are 6 bytes each, so they run
    // past ten headers long before 1024 bytes; the large ones are 310 bytes each, so the fourth
    // passes 1024 bytes with only five headers in the head, Host among them.
    struct Case {
        const char* what;
        std::string start;  ///< sent first
        std::string more;   ///< then sent again and again, never ending the head
        int status;
    } cases[] = {
        {"endless request line", "GET /scores/display.php?", std::string(256, 'a'), 414},
        {"endless header line", std::string(kHeadStart) + "X-Long: ", std::string(256, 'b'), 431},
        {"endless small headers", kHeadStart, "X: y\r\n", 431},
        {"large header block", kHeadStart, "X-Some: " + std::string(300, 'c') + "\r\n", 431},
        {"endless blank lines first", "", "\r\n", 414},
    };
    for (const Case& c : cases) {
        RawConnection connection(server_->port());
        ASSERT_TRUE(connection.send(c.start)) << c.what;
        // The limits are a few kilobytes; the server must have refused well before 64 KiB.
        std::size_t sent = c.start.size();
        while (sent < 64 * 1024) {
            // A failed send or waiting bytes are both taken to mean that the server has stopped
            // reading the head, so the flood ends and the answer can be read.
            if (!connection.send(c.more)) {
                break;
            }
            sent += c.more.size();
            if (connection.hasBytesWithin(0ms)) {
                break;
            }
        }
        EXPECT_EQ(connection.readAnswer(), c.status) << c.what;
        EXPECT_TRUE(connection.closedWithin(3s)) << c.what;
    }
    // Exactly at the limits is still a request.
    RawConnection connection(server_->port());
    std::string headers;
    // Nine headers here and the Host from request make ten, the count allowed.
    for (int i = 1; i < 10; ++i) {
        headers += "X-" + std::to_string(i) + ": v\r\n";
    }
    ASSERT_TRUE(
        connection.send(request("/scores/display.php?" + std::string(512 - 22, 'q'), headers)));
    EXPECT_EQ(connection.readAnswer(), 200);
}

}  // namespace
}  // namespace volandra::server
