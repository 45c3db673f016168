// What the online table costs the game, measured against volandra-scores on loopback:
//  1. frame times: a bot match's frames (the reference: their p99), then the game-over screen's
//     frames while its requests are in flight to a server that accepts and never answers, and
//     while it sends to the real server over and over, and while another program holds the
//     preferences file's write lock (every visit stores a new best);
//  2. memory: the resident size after 1, 10, 100 and 1,000 sends in one run (each a fresh
//     game-over screen: open, send, wait for the own position).
// Run: build/release/bench/scores/bench_scores   (pin it: taskset -c 6 …)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/common/GameProgram.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/VolandraGame.h"
#include "game/core/ClaseEstatica.h"
#include "game/striker/BotJugador.h"
#include "support/ServerProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kKey = "benchKey0123456789abcde";

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-44s frames %5zu  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", what, ms.size(),
                quantile(ms, 0.5), quantile(ms, 0.99),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

/// volandra-scores on 127.0.0.1, its adds unthrottled (per address and per name: the bench sends
/// one name a thousand times), stopped at the end.
class ScoreServer {
  public:
    explicit ScoreServer(const fs::path& folder)
        : process_([&] {
              volandra::server::testing::writeKeyFile((folder / "key").string(), kKey);
              return std::vector<std::string>{"--db",
                                              (folder / "scores.sqlite").string(),
                                              "--key-file",
                                              (folder / "key").string(),
                                              "--listen",
                                              "127.0.0.1:0",
                                              "--adds-per-minute",
                                              "1000000",
                                              "--add-burst",
                                              "1000000",
                                              "--name-adds-per-minute",
                                              "0"};
          }()) {
        const int port = process_.waitUntilListening(std::chrono::seconds(10));
        if (port > 0)
            base = "http://127.0.0.1:" + std::to_string(port);
    }
    std::string base;

  private:
    volandra::server::testing::ServerProcess process_;
};

/// A loopback port that accepts connections and never answers: requests stay in flight.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 128);  // the kernel completes the handshakes; nobody reads
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~SilentServer() { ::close(fd_); }
    std::string base;

  private:
    int fd_ = -1;
};

volandra::app::GameProgramOptions optionsFor(const fs::path& folder, const std::string& base,
                                             const std::string& name) {
    const fs::path settings = folder / (name + ".conf");
    std::ofstream(settings) << "score.url = " << base << "\nscore.key = " << kKey << "\n";
    volandra::app::GameProgramOptions options;
    options.seed = 7;
    options.prefsPath = (folder / (name + ".sqlite")).string();
    options.prefWrites = {"dificultad_actual=1", "user_name=Bench"};
    options.settingsPath = settings.string();
    options.echoLog = false;
    return options;
}

double timedFrame(volandra::app::GameProgram& program) {
    const auto start = Clock::now();
    program.runFrame(1.0 / 60.0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void click(engine::Scene& scene, const char* name) {
    if (engine::GameObject* object = scene.find(name))
        if (auto* button = object->getComponent<engine::Button>())
            button->click();
}

std::size_t inFlight(volandra::app::GameProgram& program) {
    auto* curl = dynamic_cast<engine::CurlHttpClient*>(program.services().http);
    return curl ? curl->transfersInFlight() : 0;
}

}  // namespace

int main() {
    const fs::path folder =
        fs::temp_directory_path() / ("volandra-bench-scores-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ScoreServer server(folder);
    if (server.base.empty()) {
        std::fprintf(stderr, "bench_scores: volandra-scores did not start\n");
        return 1;
    }
    SilentServer silent;
    const auto game = volandra::describeGame();

    // 1. The reference: a bot match's frames, up to the game-over screen.
    std::vector<double> match;
    {
        volandra::app::GameProgram program(game, optionsFor(folder, server.base, "match"));
        program.scene().system<engine::Input>().setSource(
            std::make_shared<volandra::BotJugador>(7));
        program.loadScene("Juego");
        for (int i = 0; i < 60 * 600 && program.activeScene() != "GameOver"; ++i)
            match.push_back(timedFrame(program));
    }
    // The first frame builds the match and makes its assets: reported apart.
    std::printf("%-44s %.3f ms\n", "match's first frame", match.empty() ? 0.0 : match.front());
    if (!match.empty())
        match.erase(match.begin());
    report("match frames (bot, seed 7, medium)", match);

    // 2. The game-over screen with its requests in flight (never answered), then sending for
    //    real once a second.
    {
        volandra::app::GameProgram program(game, optionsFor(folder, silent.base, "silent"));
        volandra::ClaseEstatica::Puntuacion(343);
        program.loadScene("GameOver");
        std::vector<double> frames;
        std::size_t mostInFlight = 0;
        const double load = timedFrame(program);
        std::printf("%-44s %.3f ms\n", "  its load frame (the screen built)", load);
        for (int i = 1; i < 1200; ++i) {
            if (i == 2)
                click(program.scene(), "BotonEnviar");
            frames.push_back(timedFrame(program));
            mostInFlight = std::max(mostInFlight, inFlight(program));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        report("game over, requests in flight (no answer)", frames);
        std::printf("%-44s %zu\n", "  transfers in flight at most", mostInFlight);
    }
    {
        volandra::app::GameProgram program(game, optionsFor(folder, server.base, "sends"));
        // Load frames apart: they build the screen and store a new best score (a committed
        // preferences write), which is no network cost; and the first frames, where every
        // component starts (the table request is made there).
        std::vector<double> frames, loads, starts;
        // Every other visit stores a new best; the others show the same screen without one.
        std::vector<double> plainLoads;
        for (int visit = 0; visit < 40; ++visit) {
            const bool newBest = visit % 2 == 0;
            volandra::ClaseEstatica::Puntuacion(newBest ? 100 + visit : 0);
            program.loadScene("GameOver");
            for (int i = 0; i < 60; ++i) {
                if (i == 2)
                    click(program.scene(), "BotonEnviar");
                (i == 0   ? (newBest ? loads : plainLoads)
                 : i == 1 ? starts
                          : frames)
                    .push_back(timedFrame(program));
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
        report("game over, sending to volandra-scores", frames);
        report("  its load frames (a new best stored)", loads);
        report("  its load frames (no new best)", plainLoads);
        report("  its first frames (components start)", starts);
    }

    {
        // Another program holds the preferences file's write lock for the whole run.
        volandra::app::GameProgram program(game, optionsFor(folder, server.base, "locked"));
        sqlite3* other = nullptr;
        sqlite3_open((folder / "locked.sqlite").c_str(), &other);
        const bool locked =
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::vector<double> frames, loads;
        const auto start = Clock::now();
        for (int visit = 0; visit < 10; ++visit) {
            volandra::ClaseEstatica::Puntuacion(1000 + visit);
            program.loadScene("GameOver");
            for (int i = 0; i < 30; ++i) {
                if (i == 2)
                    click(program.scene(), "BotonEnviar");
                (i == 0 ? loads : frames).push_back(timedFrame(program));
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        report(locked ? "game over, prefs file locked by another" : "game over, (lock not taken)",
               frames);
        report("  its load frames (a new best stored)", loads);
        std::printf("%-44s %.3f s for %zu frames\n", "  wall time", seconds,
                    frames.size() + loads.size());
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    // 3. Memory of 1,000 sends in one run.
    {
        volandra::app::GameProgram program(game, optionsFor(folder, server.base, "memory"));
        long first = 0;
        int answered = 0;
        for (int send = 1; send <= 1000; ++send) {
            volandra::ClaseEstatica::Puntuacion(send);
            program.loadScene("GameOver");
            program.runFrame(1.0 / 60.0);
            program.runFrame(1.0 / 60.0);
            click(program.scene(), "BotonEnviar");
            engine::GameObject* own = program.scene().find("TextoIndicePropio");
            for (int i = 0; i < 2000; ++i) {
                program.runFrame(1.0 / 60.0);
                own = program.scene().find("TextoIndicePropio");
                if (own && !own->getComponent<engine::Text>()->text.empty() &&
                    inFlight(program) == 0)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (own && !own->getComponent<engine::Text>()->text.empty())
                ++answered;
            if (send == 1 || send == 10 || send == 100 || send == 1000) {
                const long kib = residentKiB();
                if (send == 1)
                    first = kib;
                std::printf(
                    "resident after %4d sends: %6ld KiB (%+ld KiB from the first; %d "
                    "positions shown)\n",
                    send, kib, kib - first, answered);
            }
        }
    }
    fs::remove_all(folder);
    return 0;
}
