// The replay request end to end, against a server in this process over loopback: real matches
// recorded by the runner and played again by the built verifier, forgeries and hostile replays
// refused with nothing stored, and the server answering others meanwhile.

#include "support/server/ProtocolTargets.h"
#include "support/server/RawConnection.h"
#include "support/server/RecordedReplays.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include "common/Md5.h"
#include "common/ScoreProtocol.h"
#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace volandra::server {
namespace {

namespace protocol = volandra::ScoreProtocol;
using testing::Backend;
using testing::RunningServer;

constexpr const char* kKey = "k3y-Shared_with+client!";

std::string replayTarget(const std::string& name, std::int32_t score, int difficulty) {
    return protocol::replayRequest(protocol::replayAddress(""), name, score, difficulty, kKey);
}

/// What a request was answered.
struct Answer {
    int status = 0;  ///< 0 when no answer came
    std::string body;
    std::string replaysField;  ///< Volandra-Replays
    std::string retryAfter;
};

Answer answerOf(const httplib::Result& result) {
    if (!result)
        return {};
    return {result->status, result->body, result->get_header_value("Volandra-Replays"),
            result->get_header_value("Retry-After")};
}

class VerifiedReplaysTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        try {
            database_ = testing::freshDatabase(GetParam(), folder_.path());
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
        start(RunningServer::testSettings(kKey));
    }

    void start(const ServerSettings& settings) {
        server_.reset();
        store_.reset();
        store_ = openScoreStore(database_, 2);
        server_ = std::make_unique<RunningServer>(settings, *store_);
    }

    Answer get(const std::string& target) {
        auto client = server_->client();
        return answerOf(client.Get(target.c_str()));
    }

    Answer post(const std::string& target, const std::string& replay) {
        auto client = server_->client();
        client.set_read_timeout(60);
        return answerOf(client.Post(target.c_str(), replay, "application/octet-stream"));
    }

    testing::TempFolder folder_;
    std::string database_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<RunningServer> server_;
};

TEST_P(VerifiedReplaysTest, AReplayPlayedToItsClaimedScoreIsStoredVerified) {
    const auto& match = testing::recordedMatch(3, 1);
    const Answer stored = post(replayTarget("Ana", match.score, 1), match.replay);
    EXPECT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.body, protocol::scoreText(match.score) + "\n");
    EXPECT_EQ(stored.replaysField, "accepted");
    EXPECT_EQ(get(testing::tablePath(1)).body, protocol::tableLine("Ana", match.score));
    const auto rows = store_->all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].verified);

    // The game's way on a server that accepts replays: the add, then the replay of the same
    // match, which marks the add's row rather than adding a second.
    EXPECT_EQ(get(testing::addTarget(kKey, "Bruno", match.score, 1)).status, 200);
    EXPECT_EQ(post(replayTarget("Bruno", match.score, 1), match.replay).status, 200);
    EXPECT_EQ(store_->all().size(), 2u);
    EXPECT_EQ(store_->countGreaterVerified(1, match.score - 1), 2);
    // Every answer to a score request says the server takes replays.
    EXPECT_EQ(get(testing::tablePath(0)).replaysField, "accepted");
    EXPECT_EQ(get("/scores/nowhere.php").replaysField, "accepted");
}

TEST_P(VerifiedReplaysTest, ForgedScoresAreRefusedAndNothingIsStored) {
    const auto& match = testing::recordedMatch(3, 1);
    const auto& otherSeed = testing::recordedMatch(4, 1);
    const auto& easy = testing::recordedMatch(3, 0);
    ASSERT_NE(match.score, otherSeed.score);
    // A bit of the input events changed and a goal more claimed: whether the edit plays another
    // match, the same one or none, the claim is not what it plays to.
    std::string edited = match.replay;
    edited[edited.size() / 2] = static_cast<char>(edited[edited.size() / 2] ^ 0x04);
    std::string flipped = match.replay;
    flipped[1] = static_cast<char>(flipped[1] ^ 0x01);
    const struct {
        const char* name;
        std::string target;
        std::string replay;
        int status;
        const char* body;  // what the answer starts with, or holds
    } cases[] = {
        {"another score claimed", replayTarget("f", match.score + 100, 1), match.replay, 409, ""},
        {"a flipped byte", replayTarget("f", match.score, 1), flipped, 400, "not a replay"},
        {"another seed's match", replayTarget("f", match.score, 1), otherSeed.replay, 409, ""},
        {"easy sent as hard", replayTarget("f", easy.score, 2), easy.replay, 409,
         "the replay is of difficulty 0 (Easy), not 2"},
        {"the check value of another score",
         replayTarget("f", match.score, 1)
             .replace(replayTarget("f", match.score, 1).find("score=") + 6,
                      protocol::scoreText(match.score).size(),
                      protocol::scoreText(match.score + 1)),
         match.replay, 403, "wrong check value"},
    };
    for (const auto& c : cases) {
        const Answer answer = post(c.target, c.replay);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
        EXPECT_NE(answer.body.find(c.body), std::string::npos) << c.name << ": " << answer.body;
    }
    // A score that does not match answers the score the replay does play to.
    EXPECT_EQ(post(replayTarget("f", match.score + 100, 1), match.replay).body,
              protocol::scoreText(match.score) + "\n");
    EXPECT_EQ(post(replayTarget("f", match.score, 1), otherSeed.replay).body,
              protocol::scoreText(otherSeed.score) + "\n");
    const Answer fromEdited = post(replayTarget("f", match.score + 100, 1), edited);
    EXPECT_TRUE(fromEdited.status == 409 || fromEdited.status == 400) << fromEdited.status;
    EXPECT_NE(fromEdited.body, protocol::scoreText(match.score + 100) + "\n");
    EXPECT_TRUE(store_->all().empty());
    for (int difficulty = 0; difficulty < 3; ++difficulty)
        EXPECT_EQ(get(testing::tablePath(difficulty)).body, "");
}

TEST_P(VerifiedReplaysTest, HostileReplaysAreRefusedWithinTheirBounds) {
    const auto& match = testing::recordedMatch(3, 1);
    ReplayHeader endless = *readReplayHeader(match.replay).header;
    endless.frames = 0xffffffffu;
    const struct {
        const char* name;
        std::string replay;
        int status;
        const char* reason;
    } cases[] = {
        {"garbage", "PK\x03\x04 certainly no replay", 400, "not a replay"},
        {"empty", "", 400, "not a replay"},
        {"truncated", match.replay.substr(0, match.replay.size() - 7), 400, "truncated"},
        {"a head alone", match.replay.substr(0, 30), 400, "truncated"},
        {"four billion frames", writeReplayHeader(endless) + match.replay.substr(38), 400,
         "4294967295 frames"},
    };
    for (const auto& c : cases) {
        const Answer answer = post(replayTarget("h", 100, 1), c.replay);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
        EXPECT_NE(answer.body.find(c.reason), std::string::npos) << c.name << ": " << answer.body;
    }
    // Over the cap: refused before the body is read, and the connection closed.
    const Answer large =
        post(replayTarget("h", 100, 1), std::string(protocol::kMaxReplayBytes + 1, 'x'));
    EXPECT_EQ(large.status, 413) << large.body;
    EXPECT_EQ(large.body, "a replay is at most 256 KiB\n");
    // A body sent in chunks has no length to hold to the cap.
    testing::RawConnection chunked(server_->port());
    chunked.send(
        "POST " + replayTarget("h", 100, 1) +
        " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nVRPL\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.readAnswer(), 411);
    // Only a replay has a body, and only by POST.
    EXPECT_EQ(get(replayTarget("h", 100, 1)).status, 405);
    auto client = server_->client();
    EXPECT_EQ(answerOf(client.Post(testing::addTarget(kKey, "h", 100, 1).c_str(), "x",
                                   "application/octet-stream"))
                  .status,
              413);
    EXPECT_TRUE(store_->all().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, VerifiedReplaysTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server
