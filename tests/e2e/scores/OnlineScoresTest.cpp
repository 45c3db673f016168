// The online table end to end, with the real programs over loopback: volandra-scores on a
// temporary SQLite file, and a headless bot match paced to real time whose game-over screen is
// worked by an input script (clear the name, type one, send). The trace must show the add
// answered, the table holding the name and score, and the own position; a second run with a
// higher score is first.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../RunnerSupport.h"
#include "common/ScoreProtocol.h"
#include "engine/services/CurlHttpClient.h"
#include "support/ServerProcess.h"

namespace {

using nlohmann::json;
using runner_test::Folder;
using runner_test::readTrace;
using runner_test::runHeadless;

constexpr const char* kKey = "e2eKey0123456789abcdefg";

/// volandra-scores on 127.0.0.1 with a port of the system's choosing, on a SQLite file in
/// `folder`, stopped with the test.
class ScoreServer {
  public:
    explicit ScoreServer(const Folder& folder, std::vector<std::string> more = {})
        : process_([&] {
              const std::string keyFile = folder.file("key");
              volandra::server::testing::writeKeyFile(keyFile, kKey);
              std::vector<std::string> args{"--db",       folder.file("scores.sqlite"),
                                            "--key-file", keyFile,
                                            "--listen",   "127.0.0.1:0"};
              args.insert(args.end(), more.begin(), more.end());
              return args;
          }()) {
        const int port = process_.waitUntilListening(std::chrono::seconds(10));
        if (port > 0)
            base_ = "http://127.0.0.1:" + std::to_string(port);
    }
    const std::string& base() const { return base_; }
    std::string errors() const { return process_.errors(); }

  private:
    volandra::server::testing::ServerProcess process_;
    std::string base_;
};

/// Adds `name` with `score` on difficulty 1 as the game would, and waits for the answer.
bool addScore(engine::HttpClient& http, const std::string& base, const std::string& name,
              int score) {
    namespace protocol = volandra::ScoreProtocol;
    engine::HttpRequest request =
        http.get(protocol::addRequest(protocol::addAddress(base), name, score, 1, kKey));
    for (int i = 0; i < 500 && !request.done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return request.done() && request.response().ok;
}

/// The last text a label showed.
std::string lastLabel(const std::vector<json>& trace, const std::string& object) {
    std::string text;
    for (const json& e : runner_test::ofKind(trace, "label"))
        if (e.value("object", "") == object)
            text = e.value("text", "");
    return text;
}

struct MatchRun {
    std::vector<json> trace;
    std::string result;
};

/// A bot match with `seed`, then the script on the game-over screen, paced to real time; the
/// match recorded to `replay` when it is given (the screen then sends it as a server asks).
MatchRun playAndSend(const Folder& folder, const std::string& base, int seed,
                     const std::string& name, const std::string& replay = "") {
    const std::string settings = folder.file("settings.conf");
    std::ofstream(settings) << "score.url = " << base << "\nscore.key = " << kKey << "\n";
    const std::string script = folder.file("script.txt");
    std::ofstream(script) << "0.3 click BotonReset\n0.4 type " << name
                          << "\n0.6 click BotonEnviar\n3.0 quit\n";
    const std::string trace = folder.file("trace-" + std::to_string(seed) + ".jsonl");
    std::vector<std::string> args{"--quiet",
                                  "--scene",
                                  "Juego",
                                  "--bot",
                                  "--seed",
                                  std::to_string(seed),
                                  "--realtime",
                                  "--pref",
                                  "dificultad_actual=1",
                                  "--prefs",
                                  folder.file("prefs.sqlite"),
                                  "--settings",
                                  settings,
                                  "--input",
                                  script,
                                  "--trace",
                                  trace};
    if (!replay.empty())
        args.insert(args.end(), {"--record-replay", replay});
    const auto run = runHeadless(folder, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return {readTrace(trace), run.out};
}

TEST(OnlineScores, ABotMatchSendsItsScoreAndSeesTheTableAndItsPosition) {
    Folder folder;
    ScoreServer server(folder);
    ASSERT_FALSE(server.base().empty()) << server.errors();
    {
        // Two players already on the table, between the two runs' scores (1188 and 1255).
        engine::CurlHttpClient http;
        ASSERT_TRUE(addScore(http, server.base(), "Zoe", 1250));
        ASSERT_TRUE(addScore(http, server.base(), "Max", 1200));
    }

    const std::string name = "Ana & ñ 😀";
    const MatchRun first = playAndSend(folder, server.base(), 7, name);
    EXPECT_EQ(first.result.rfind("score 1188 ", 0), 0u) << first.result;
    // The add answered, then the table and the position.
    std::vector<std::string> answered;
    for (const json& e : runner_test::ofKind(first.trace, "http"))
        if (e.value("event", "") == "answer" && e.value("ok", false))
            answered.push_back(e.value("url", "").substr(server.base().size(), 20));
    EXPECT_EQ(answered, (std::vector<std::string>{"/scores/display_medi", "/scores/addscore.php",
                                                  "/scores/display_medi", "/scores/myposition.p"}));
    EXPECT_EQ(lastLabel(first.trace, "TextoNombres"), "Zoe\nMax\n" + name + "\n");
    EXPECT_EQ(lastLabel(first.trace, "TextoPuntuaciones"), "1250\n1200\n1188\n");
    // Third of three: the player is in the table, so the own row under it is never drawn.
    EXPECT_EQ(lastLabel(first.trace, "TextoIndicePropio"), "");
    EXPECT_EQ(lastLabel(first.trace, "TextoNombrePropio"), "");

    const MatchRun second = playAndSend(folder, server.base(), 2, "Eva");
    EXPECT_EQ(second.result.rfind("score 1255 ", 0), 0u) << second.result;
    EXPECT_EQ(lastLabel(second.trace, "TextoIndicePropio"), "");
    EXPECT_EQ(lastLabel(second.trace, "TextoNombres"), "Eva\nZoe\nMax\n" + name + "\n");
    EXPECT_EQ(lastLabel(second.trace, "TextoPuntuacionMaxima"), "Max Score: 1255");
}

TEST(OnlineScores, AServerOfVerifiedScoresOnlyKeepsTheReplayedMatchAndTheScreenMarksIt) {
    // The whole path: the match recorded, sent by the game-over screen in place of the add (the
    // opening table's answer says the server requires replays), played again by the server's
    // verifier, stored, and shown marked in the table.
    Folder folder;
    std::vector<std::string> flags{"--require-verified", "--verifiers", "1"};
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's build of the verifier reserves terabytes of address space for its shadow
    // memory, so any address-space limit aborts it before it reads a byte.
    flags.insert(flags.end(), {"--verify-memory-mb", "0"});
#endif
    ScoreServer server(folder, flags);
    ASSERT_FALSE(server.base().empty()) << server.errors();
    const MatchRun run = playAndSend(folder, server.base(), 7, "Ana", folder.file("match.vrpl"));
    EXPECT_EQ(run.result.rfind("score 1188 ", 0), 0u) << run.result;
    std::vector<std::string> answered;
    for (const json& e : runner_test::ofKind(run.trace, "http"))
        if (e.value("event", "") == "answer")
            answered.push_back(e.value("url", "").substr(server.base().size(), 20) + " " +
                               std::to_string(e.value("status", 0)));
    EXPECT_EQ(answered,
              (std::vector<std::string>{"/scores/display_medi 200", "/scores/replay.php?n 200",
                                        "/scores/display_medi 200", "/scores/myposition.p 200"}))
        << server.errors();
    EXPECT_EQ(lastLabel(run.trace, "TextoNombres"), "Ana\n");
    EXPECT_EQ(lastLabel(run.trace, "TextoPuntuaciones"), "\u2713 1188\n");

    // A plain add of a score nobody played is refused, and the table still holds the one.
    engine::CurlHttpClient http;
    EXPECT_FALSE(addScore(http, server.base(), "Eve", 99999));
    const MatchRun again = playAndSend(folder, server.base(), 7, "Ana");
    EXPECT_EQ(lastLabel(again.trace, "TextoNombres"), "Ana\n");
}

}  // namespace
