// Verification shared through PostgreSQL, with the programs themselves: a server that verifies
// nothing itself queues every replay in the database's job table, and verify-worker processes
// take them. A thousand replays go through while one worker and then the server are killed
// (SIGKILL) and started again; every replay ends verified, its score stored exactly once.
//
// The workers play the replays with the hostile verifier's "score N" (a process started and
// ended per replay, as the real verifier is, without a match's 0.2 s of CPU), so that a
// thousand fit in a test; the real verifier's matches go through the same workers in
// tests/server/verify/PostgresVerifierTest.cpp.

#include "support/ServerProcess.h"
#include "support/server/RecordedReplays.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include "common/ScoreProtocol.h"
#include "server/ScoreServer.h"
#include "server/store/PostgresSql.h"
#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace volandra::server {
namespace {

namespace protocol = volandra::ScoreProtocol;
using testing::ServerProcess;

constexpr const char* kKey = "sc4le-Out_key+for-tests";
constexpr int kReplays = 1000;

/// The number `sql` counts in `database`.
long long countIn(const std::string& database, const char* sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(postgres::connect(database), &PQfinish);
    postgres::Result result(PQexec(connection.get(), sql), &PQclear);
    EXPECT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(connection.get());
    return PQntuples(result.get()) == 1 ? std::stoll(PQgetvalue(result.get(), 0, 0)) : -1;
}

TEST(VerificationScaleOut, WorkersVerifyAThousandReplaysEachOnceThroughKilledWorkerAndServer) {
    std::string database;
    try {
        database = testing::freshPostgresDatabase();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    const std::vector<std::string> environment{std::string("VOLANDRA_SCORE_KEY=") + kKey};
    const std::vector<std::string> verifierFlags{
        "--db", database, "--verifier", VOLANDRA_HOSTILE_VERIFIER, "--verify-memory-mb", "256"};
    auto startServer = [&] {
        std::vector<std::string> arguments{
            "--listen", "127.0.0.1:0",       "--verifiers", "0",         "--verify-queue",
            "5000",     "--adds-per-minute", "0",           "--threads", "2"};
        arguments.insert(arguments.end(), verifierFlags.begin(), verifierFlags.end());
        return std::make_unique<ServerProcess>(arguments, environment);
    };
    auto startWorker = [&] {
        std::vector<std::string> arguments{"verify-worker", "--verifiers", "1"};
        arguments.insert(arguments.end(), verifierFlags.begin(), verifierFlags.end());
        return std::make_unique<ServerProcess>(arguments, environment);
    };

    auto server = startServer();
    std::atomic<int> port = server->waitUntilListening();
    ASSERT_GT(port, 0) << server->errors();
    std::vector<std::unique_ptr<ServerProcess>> workers;
    for (int i = 0; i < 3; ++i)
        workers.push_back(startWorker());

    // Clients send every replay until it is answered 200, as the game would after an answer
    // that never came (the server killed) or a 503; anything else is a failure.
    std::atomic<int> next{0};
    std::atomic<int> answered{0};
    std::atomic<int> retries{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 24; ++c) {
        clients.emplace_back([&] {
            for (int i = next++; i < kReplays; i = next++) {
                const std::string name = "player " + std::to_string(i);
                const std::int32_t score = 1000 + i;
                const std::string replay =
                    testing::hostileReplay(1, "score " + std::to_string(score));
                const std::string target =
                    protocol::replayRequest(protocol::replayAddress(""), name, score, 1, kKey);
                for (;;) {
                    auto client = testing::loopbackClient(port);
                    client.set_read_timeout(60);
                    const auto result = client.Post(target, replay, "application/octet-stream");
                    if (result && result->status == 200) {
                        if (result->body != protocol::scoreText(score) + "\n")
                            ++wrong;
                        break;
                    }
                    if (result && result->status != 503) {
                        ++wrong;
                        break;
                    }
                    ++retries;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                ++answered;
            }
        });
    }
    auto waitFor = [&](int count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (answered < count && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    waitFor(kReplays / 4);
    workers[0]->signal(SIGKILL);
    workers[0]->wait();
    workers[0] = startWorker();
    waitFor(kReplays / 2);
    server->signal(SIGKILL);
    server->wait();
    server = startServer();
    port = server->waitUntilListening();
    ASSERT_GT(port, 0) << server->errors();
    waitFor(kReplays);
    for (auto& client : clients)
        client.join();

    EXPECT_EQ(answered, kReplays);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(countIn(database, "SELECT count(*) FROM verification_jobs"), kReplays);
    EXPECT_EQ(countIn(database,
                      "SELECT count(*) FROM verification_jobs"
                      " WHERE state = 'done' AND verdict = 'verified'"),
              kReplays);
    EXPECT_EQ(countIn(database, "SELECT count(*) FROM scores WHERE verified"), kReplays);
    // One row per replay: no name stored twice, and each with its own score.
    EXPECT_EQ(countIn(database, "SELECT count(DISTINCT name) FROM scores"), kReplays);
    EXPECT_EQ(countIn(database,
                      "SELECT count(*) FROM scores WHERE score <> 1000 +"
                      " substr(name, 8)::integer"),
              0);
    for (auto& worker : workers) {
        worker->signal(SIGTERM);
        EXPECT_EQ(worker->wait(), 0) << worker->errors();
    }
    std::cout << "[ figures  ] " << retries << " requests sent again, "
              << countIn(database, "SELECT count(*) FROM verification_attempts") - kReplays
              << " jobs begun more than once\n";
}

TEST(VerificationScaleOut, OnlyAServerOnPostgresMayLeaveItsReplaysToWorkersElsewhere) {
    testing::TempFolder folder;
    ServerSettings settings = testing::RunningServer::testSettings(kKey);
    settings.verifiers = 0;
    settings.verifierPath = (folder.path() / "no-such-verifier").string();
    const auto sqlite = openScoreStore((folder.path() / "scores.db").string());
    EXPECT_THROW(ScoreServer(settings, *sqlite, [](const std::string&) {}), std::runtime_error);
    // On PostgreSQL it needs no verifier program at all.
    std::string database;
    try {
        database = testing::freshPostgresDatabase();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    settings.database = database;
    const auto postgres = openScoreStore(database, 1);
    std::vector<std::string> log;
    ScoreServer server(settings, *postgres,
                       [&log](const std::string& line) { log.push_back(line); });
    EXPECT_NE(server.verificationNote().find("0 verifiers here"), std::string::npos)
        << server.verificationNote();
    EXPECT_NE(server.verification(), nullptr);
}

}  // namespace
}  // namespace volandra::server
