// A server that stores verified scores only (--require-verified), and the verifiers' bounds as
// a sender sees them: the forgeries that a check value alone lets through, a verifier that
// crashes or spins, a full queue, and a page of another origin sending its replay.

#include "support/server/ProtocolTargets.h"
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
using testing::RunningServer;

// The tests sign with this key and the servers are started with it, so a refused request is not
// refused for a wrong key.
constexpr const char* kKey = "k3y-Shared_with+client!";

// The address is built by ScoreProtocol itself, while the plain add and position requests come
// from the helpers in ProtocolTargets.h.
std::string replayTarget(const std::string& name, std::int32_t score, int difficulty) {
    return protocol::replayRequest(protocol::replayAddress(""), name, score, difficulty, kKey);
}

/// "status body" of an answer, "error" when none came.
std::string statusAndBody(const httplib::Result& result) {
    // An empty body leaves the space at the end, so an empty table or a stored add reads "200 ".
    return result ? std::to_string(result->status) + " " + result->body : "error";
}

/// A server over an SQLite file of the test's own.
class ReplayServerTest : public ::testing::Test {
  protected:
    // The server holds a reference to the store, so it must go first. The file is reopened in the
    // same folder, so rows stored before a second start in one test are still there after it.
    void start(const ServerSettings& settings) {
        server_.reset();
        store_.reset();
        store_ = openScoreStore((folder_.path() / "scores.db").string(), 2);
        server_ = std::make_unique<RunningServer>(settings, *store_);
    }

    static ServerSettings verifiedOnly() {
        ServerSettings settings = RunningServer::testSettings(kKey);
        settings.requireVerified = true;
        return settings;
    }

    // Each call makes its own client, so get and post can run in several threads at once without
    // sharing a connection.
    std::string get(const std::string& target) {
        auto client = server_->client();
        return statusAndBody(client.Get(target.c_str()));
    }

    std::string post(const std::string& target, const std::string& replay) {
        auto client = server_->client();
        // The answer to a replay comes only after its verification has ended, so the client has to
        // wait longer than the verifier's deadlines.
        client.set_read_timeout(60);
        return statusAndBody(client.Post(target.c_str(), replay, "application/octet-stream"));
    }

    // Members are destroyed in reverse order: the server, then the store it refers to, then the
    // folder that holds the database file. Keep this order.
    testing::TempFolder folder_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<RunningServer> server_;
};

TEST_F(ReplayServerTest, TheForgeriesACheckValueLetsThroughStoreNothing) {
    // Rows stored before the server required verified scores stay, unlisted.
    start(RunningServer::testSettings(kKey));
    // This plain add succeeds because the first server does not require verified scores; the same
    // kind of request gets 403 after the restart.
    ASSERT_EQ(get(testing::addTarget(kKey, "old", 90000, 1)), "200 ");
    start(verifiedOnly());
    const auto& match = testing::recordedMatch(3, 1);
    const std::string score = protocol::scoreText(match.score);
    // The digits of the score moved into the name: the same hashed text, so the same check
    // value for "Ana" + "1" and score[1..].
    const std::string shiftedName = "Ana" + score.substr(0, 1);
    // With a score of 12345 the hashed text is "Ana12345" plus the key. The name "Ana1" with the
    // score 2345 gives the same text, so one hash fits both readings.
    const std::int32_t shiftedScore = std::stoi(score.substr(1));
    const std::string shiftedHash = md5Hex("Ana" + score + kKey);
    // This proves the forgery is real: the hash made for the true name and score is also the right
    // check value for the shifted pair. Without it, the refusals below could come from a bad hash.
    ASSERT_EQ(shiftedHash, protocol::addCheckValue(shiftedName, score.substr(1), kKey));
    // A position request's check value is an add's for an empty name.
    const std::string positionHash = protocol::positionCheckValue("999999", kKey);
    const struct {
        const char* name;
        std::string target;
        bool replay;  // POSTed with the match's replay
        // Only the start of the answer is compared, so "409 " accepts whatever reason follows
        // while the 403 cases also fix the wording.
        const char* answer;
    } cases[] = {
        {"a plain add", testing::addTarget(kKey, "Ana", match.score, 1), false,
         "403 verified scores only: send /scores/replay.php\n"},
        {"digits shifted, as an add",
         "/scores/addscore.php?name=" + shiftedName + "&score=" + score.substr(1) +
             "&diff=1&hash=" + shiftedHash,
         false, "403 verified scores only"},
        {"digits shifted, with the replay",
         "/scores/replay.php?name=" + shiftedName + "&score=" + score.substr(1) +
             "&diff=1&hash=" + shiftedHash,
         true, "409 "},
        {"a position's check value as an add",
         "/scores/addscore.php?name=&score=999999&diff=1&hash=" + positionHash, false,
         "403 verified scores only"},
        {"a position's check value with the replay",
         "/scores/replay.php?name=&score=999999&diff=1&hash=" + positionHash, true, "409 "},
        {"the difficulty raised, as an add", testing::addTarget(kKey, "Ana", match.score, 2), false,
         "403 verified scores only"},
        {"the difficulty raised, with the replay", replayTarget("Ana", match.score, 2), true,
         "409 the replay is of difficulty 1 (Medium), not 2"},
    };
    for (const auto& c : cases) {
        // Each forgery is tried both ways: as an add it is turned away for lacking a replay, and
        // with the genuine replay it is turned away because the claim does not match it.
        const std::string answer = c.replay ? post(c.target, match.replay) : get(c.target);
        EXPECT_EQ(answer.substr(0, std::string(c.answer).size()), c.answer)
            << c.name << ": " << answer;
    }
    EXPECT_EQ(shiftedScore, std::stoi(score.substr(1)));
    EXPECT_EQ(store_->all().size(), 1u);  // the old row alone
    // The old row is of this difficulty and still in the store, yet the table is empty, so listing
    // leaves out unverified rows.
    EXPECT_EQ(get(testing::tablePath(1)), "200 ");
    // A score of 1 ranks first although 90000 is stored, so positions ignore unverified rows as
    // well.
    EXPECT_EQ(get(testing::positionTarget(kKey, 1, 1)), "200 1");

    // The match itself, sent as the game sends it: the one score listed.
    EXPECT_EQ(post(replayTarget("Ana", match.score, 1), match.replay), "200 " + score + "\n");
    EXPECT_EQ(get(testing::tablePath(1)), "200 " + protocol::tableLine("Ana", match.score));
    // An equal score does not push the asker down: the listed score itself asks and gets 1, while
    // one point less gets 2.
    EXPECT_EQ(get(testing::positionTarget(kKey, match.score, 1)), "200 1");
    EXPECT_EQ(get(testing::positionTarget(kKey, match.score - 1, 1)), "200 2");
    auto client = server_->client();
    EXPECT_EQ(client.Get(testing::tablePath(1).c_str())->get_header_value("Volandra-Replays"),
              "required");
}

TEST_F(ReplayServerTest, AVerifierThatCrashesOrSpinsIsEndedWhileOthersAreServed) {
    ServerSettings settings = RunningServer::testSettings(kKey);
    // The server runs this program in place of the real verifier, and the word inside each replay
    // picks how it misbehaves.
    settings.verifierPath = VOLANDRA_HOSTILE_VERIFIER;
    // The CPU limit is below the wall deadline, so a spinning process can meet it first. A
    // sleeping one uses almost no CPU time, and only the 2 s deadline can end it.
    settings.verifyCpuSeconds = 1;
    settings.verifyDeadlineSeconds = 2;
    settings.verifyMemoryMegabytes = 256;
    start(settings);
    std::vector<std::future<std::string>> hostile;
    // The word is captured by value because the loop variable moves on while the thread still
    // needs its own.
    for (const char* word : {"spin", "sleep", "crash", "eat"}) {
        hostile.push_back(std::async(std::launch::async, [this, word] {
            return post(replayTarget("h", 1, 1), testing::hostileReplay(1, word));
        }));
    }
    // Meanwhile every table is answered at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // The loop runs for 1.5 s, less than the 2 s deadline, so tables are asked for while verifiers
    // are still busy. More than 10 answers in that time means under 150 ms each on average.
    int tables = 0;
    while (std::chrono::steady_clock::now() < until) {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(get(testing::tablePath(1)), "200 ");
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        ++tables;
    }
    EXPECT_GT(tables, 10);
    for (auto& answer : hostile) {
        // Waiting here collects all four answers before the store and the counters are read, so
        // the totals below are final.
        const std::string got = answer.get();
        EXPECT_EQ(got.substr(0, 4), "400 ") << got;
        EXPECT_NE(got.find("the verifier"), std::string::npos) << got;
    }
    EXPECT_TRUE(store_->all().empty());
    const VerificationCounters* counters = server_->verification();
    ASSERT_NE(counters, nullptr);
    // The sum shows that each of the four was ended for one of these reasons, but leaves open
    // which limit stopped which process.
    EXPECT_EQ(
        counters->cpuLimit + counters->wallDeadline + counters->crashed + counters->memoryLimit,
        4u);
}

TEST_F(ReplayServerTest, AFullQueueAnswersWhenToComeBack) {
    ServerSettings settings = RunningServer::testSettings(kKey);
    settings.verifierPath = VOLANDRA_HOSTILE_VERIFIER;
    // One verifier and one waiting place make room for two replays, so a third must be refused.
    settings.verifiers = 1;
    settings.verifyQueue = 1;
    settings.verifyDeadlineSeconds = 2;
    start(settings);
    // One being played, one waiting: the queue is full.
    std::vector<std::future<std::string>> sleepers;
    for (int i = 0; i < 2; ++i) {
        sleepers.push_back(std::async(std::launch::async, [this] {
            return post(replayTarget("h", 1, 1), testing::hostileReplay(1, "sleep"));
        }));
        // The next replay is sent only once this one is counted as running or queued: the sum must
        // reach 1, then 2. Otherwise the third request could arrive before the queue is full and
        // be accepted.
        while (server_->verification()->running + server_->verification()->queued <
               static_cast<std::uint64_t>(i + 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto client = server_->client();
    // This replay is a good one, as the same request gets "200 1" at the end of the test, so the
    // full queue is the only cause of the 503.
    const auto full = client.Post(replayTarget("h", 1, 1).c_str(),
                                  testing::hostileReplay(1, "score 1"), "application/octet-stream");
    // Should this return early, the futures from std::async wait for their threads when destroyed,
    // so no thread outlives the server it posts to.
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 503);
    EXPECT_EQ(full->body, "the replay queue is full\n");
    // A missing field gives an empty string, on which std::stoi throws, so the test fails in that
    // case too.
    EXPECT_GE(std::stoi(full->get_header_value("Retry-After")), 1);
    // Both sleepers are ended and answered before the last post, which frees the verifier and the
    // waiting place.
    for (auto& sleeper : sleepers)
        EXPECT_EQ(sleeper.get().substr(0, 4), "400 ");
    // Room again.
    EXPECT_EQ(post(replayTarget("h", 1, 1), testing::hostileReplay(1, "score 1")), "200 1\n");
}

TEST_F(ReplayServerTest, APageOfAnAllowedOriginMaySendItsReplay) {
    ServerSettings settings = RunningServer::testSettings(kKey);
    settings.allowedOrigins = {"https://play.example.org"};
    start(settings);
    auto client = server_->client();
    // A browser asks this first, because a cross-origin POST with the type
    // application/octet-stream is not one it sends without permission.
    const httplib::Headers preflight = {{"Origin", "https://play.example.org"},
                                        {"Access-Control-Request-Method", "POST"},
                                        {"Access-Control-Request-Headers", "content-type"}};
    const auto allowed = client.Options(replayTarget("p", 1, 1).c_str(), preflight);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 204);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://play.example.org");
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Methods"), "POST");
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
    httplib::Headers stranger = preflight;
    // The headers are a multimap, so emplace alone would add a second Origin beside the allowed
    // one.
    stranger.erase("Origin");
    stranger.emplace("Origin", "https://evil.example.com");
    const auto refused = client.Options(replayTarget("p", 1, 1).c_str(), stranger);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    // Without this field a browser does not let the page go on to the POST.
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));

    // The page reads the answer to its replay and, from any score answer, the replays field.
    const auto& match = testing::recordedMatch(3, 1);
    const httplib::Headers fromGame = {{"Origin", "https://play.example.org"}};
    const auto sent = client.Post(replayTarget("p", match.score, 1).c_str(), fromGame, match.replay,
                                  "application/octet-stream");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200);
    EXPECT_EQ(sent->get_header_value("Access-Control-Allow-Origin"), "https://play.example.org");
    // Scripts can read only a few standard response fields across origins; another one must be
    // listed here to be visible to the page.
    EXPECT_EQ(sent->get_header_value("Access-Control-Expose-Headers"), "Volandra-Replays");
    const auto table = client.Get(testing::tablePath(1).c_str(), fromGame);
    EXPECT_EQ(table->get_header_value("Access-Control-Expose-Headers"), "Volandra-Replays");
    // This server takes replays but also plain adds, so the value is "accepted", where one that
    // demands verified scores says "required".
    EXPECT_EQ(table->get_header_value("Volandra-Replays"), "accepted");
}

TEST_F(ReplayServerTest, AServerWithoutAVerifierKnowsNoReplays) {
    ServerSettings settings = RunningServer::testSettings(kKey);
    // Nothing creates this file in the test's folder, so the server finds no verifier at that
    // path.
    settings.verifierPath = (folder_.path() / "no-verifier").string();
    start(settings);
    auto client = server_->client();
    const auto table = client.Get(testing::tablePath(1).c_str());
    // The missing field is how a client can tell that this server takes no replays.
    EXPECT_FALSE(table->has_header("Volandra-Replays"));
    // The two answers differ by the body alone: with four bytes it is refused for having one, and
    // when empty the address itself is unknown.
    EXPECT_EQ(post(replayTarget("n", 1, 1), "VRPL"), "413 requests carry no body\n");
    EXPECT_EQ(post(replayTarget("n", 1, 1), ""), "404 no such page\n");
    // Verified scores only cannot be had without one.
    settings.requireVerified = true;
    server_.reset();
    // The constructor is called directly, so the refusal to start shows as an exception in the
    // test's own thread.
    EXPECT_THROW(ScoreServer(settings, *store_, nullptr), std::runtime_error);
}

}  // namespace
}  // namespace volandra::server
