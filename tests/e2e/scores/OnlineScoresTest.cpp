// The online table end to end, with the real programs over loopback: volandra-scores on a
// temporary SQLite file, and a headless bot match paced to real time whose game-over screen is
// worked by an input script (clear the name, type one, send). The trace must show the add
// answered, the table holding the name and score, and the own position; a second run with a
// higher score is first.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../RunnerSupport.h"
#include "common/Md5.h"
#include "engine/services/CurlHttpClient.h"

namespace {

using nlohmann::json;
using runner_test::Folder;
using runner_test::readTrace;
using runner_test::runHeadless;

constexpr const char* kKey = "e2eKey0123456789abcdefg";

/// volandra-scores on 127.0.0.1 with a port of the system's choosing, stopped with the test.
class ScoreServer {
  public:
    explicit ScoreServer(const Folder& folder) {
        const std::string keyFile = folder.file("key");
        std::ofstream(keyFile) << kKey;
        out_ = folder.file("server.out");
        const std::string program = std::string(VOLANDRA_BIN_DIR) + "/volandra-scores";
        const std::string db = folder.file("scores.sqlite");
        std::vector<std::string> args = {program, "--db",     db,           "--key-file",
                                         keyFile, "--listen", "127.0.0.1:0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, folder.file("server.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // "listening on http://127.0.0.1:PORT", within ten seconds.
        for (int i = 0; i < 500 && pid_ > 0 && base_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string text = runner_test::readText(out_);
            const auto at = text.find("listening on ");
            const auto end = text.find('\n', at);
            if (at != std::string::npos && end != std::string::npos)
                base_ = text.substr(at + 13, end - at - 13);
        }
    }
    ~ScoreServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& base() const { return base_; }

  private:
    pid_t pid_ = -1;
    std::string out_;
    std::string base_;
};

/// Adds `name` with `score` on difficulty 1 as the game would, and waits for the answer.
bool addScore(engine::HttpClient& http, const std::string& base, const std::string& name,
              int score) {
    const std::string s = std::to_string(score);
    engine::HttpRequest request =
        http.get(base + "/scores/addscore.php?name=" + engine::HttpClient::escapeFormValue(name) +
                 "&score=" + s + "&diff=1&hash=" + volandra::md5Hex(name + s + kKey));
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

/// A bot match with `seed`, then the script on the game-over screen, paced to real time.
MatchRun playAndSend(const Folder& folder, const std::string& base, int seed,
                     const std::string& name) {
    const std::string settings = folder.file("settings.conf");
    std::ofstream(settings) << "score.url = " << base << "\nscore.key = " << kKey << "\n";
    const std::string script = folder.file("script.txt");
    std::ofstream(script) << "0.3 click BotonReset\n0.4 type " << name
                          << "\n0.6 click BotonEnviar\n3.0 quit\n";
    const std::string trace = folder.file("trace-" + std::to_string(seed) + ".jsonl");
    const auto run =
        runHeadless(folder, {"--quiet", "--scene", "Juego", "--bot", "--seed", std::to_string(seed),
                             "--realtime", "--pref", "dificultad_actual=1", "--prefs",
                             folder.file("prefs.sqlite"), "--settings", settings, "--input", script,
                             "--trace", trace});
    EXPECT_EQ(run.status, 0) << run.err;
    return {readTrace(trace), run.out};
}

TEST(OnlineScores, ABotMatchSendsItsScoreAndSeesTheTableAndItsPosition) {
    Folder folder;
    ScoreServer server(folder);
    ASSERT_FALSE(server.base().empty()) << runner_test::readText(folder.file("server.err"));
    {
        // Two players already on the table, between the two runs' scores (230 and 330).
        engine::CurlHttpClient http;
        ASSERT_TRUE(addScore(http, server.base(), "Zoe", 300));
        ASSERT_TRUE(addScore(http, server.base(), "Max", 250));
    }

    const std::string name = "Ana & ñ 😀";
    const MatchRun first = playAndSend(folder, server.base(), 1, name);
    EXPECT_EQ(first.result.rfind("score 230 ", 0), 0u) << first.result;
    // The add answered, then the table and the position.
    std::vector<std::string> answered;
    for (const json& e : runner_test::ofKind(first.trace, "http"))
        if (e.value("event", "") == "answer" && e.value("ok", false))
            answered.push_back(e.value("url", "").substr(server.base().size(), 20));
    EXPECT_EQ(answered, (std::vector<std::string>{"/scores/display_medi", "/scores/addscore.php",
                                                  "/scores/display_medi", "/scores/myposition.p"}));
    EXPECT_EQ(lastLabel(first.trace, "TextoNombres"), "Zoe\nMax\n" + name + "\n");
    EXPECT_EQ(lastLabel(first.trace, "TextoPuntuaciones"), "300\n250\n230\n");
    EXPECT_EQ(lastLabel(first.trace, "TextoIndicePropio"), "3");
    EXPECT_EQ(lastLabel(first.trace, "TextoNombrePropio"), name);
    EXPECT_EQ(lastLabel(first.trace, "TextoPuntuacionPropia"), "230");

    const MatchRun second = playAndSend(folder, server.base(), 7, "Eva");
    EXPECT_EQ(second.result.rfind("score 330 ", 0), 0u) << second.result;
    EXPECT_EQ(lastLabel(second.trace, "TextoIndicePropio"), "1");
    EXPECT_EQ(lastLabel(second.trace, "TextoNombres"), "Eva\nZoe\nMax\n" + name + "\n");
    EXPECT_EQ(lastLabel(second.trace, "TextoPuntuacionMaxima"), "Max Score: 330");
}

}  // namespace
