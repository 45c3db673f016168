// bench_server: timing and robustness runs against a running volandra-scores on loopback, and
// micro-benchmarks of the in-memory ranking. bench/server/run drives it for both backends.
//
//   bench_server seed DATABASE COUNT [DIFFICULTY]     stores COUNT scores straight into DATABASE
//   bench_server load PORT PID KEYFILE SECONDS CONNECTIONS ADDS TABLES POSITIONS [DIFFICULTY]
//   bench_server reads PORT SECONDS CONNECTIONS       reads on a new connection each
//   bench_server malformed PORT PID COUNT             malformed requests, memory before/after
//   bench_server attack PORT PID SECONDS [ATTACK...]  a normal client's reads under each attack
//   bench_server [--benchmark_...]                    the Google Benchmark cases below

#include "AttackRun.h"
#include "LoadRun.h"
#include "MalformedRun.h"

#include "server/store/ScoreRanking.h"
#include "server/store/ScoreStore.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace volandra;

namespace {

std::int32_t randomScore(std::mt19937& random) {
    return std::uniform_int_distribution<std::int32_t>(0, 1000000)(random);
}

/// `count` scores of difficulty 2, drawn from `random`.
std::vector<server::ScoreEntry> randomEntries(std::int64_t count, std::mt19937& random) {
    std::vector<server::ScoreEntry> entries;
    for (std::int64_t i = 0; i < count; ++i) {
        entries.push_back(server::ScoreEntry{i + 1, 2, "seed", randomScore(random)});
    }
    return entries;
}

// Position queries against the order-statistic index at a given number of stored scores: the
// cost must grow with log N, so 1,000,000 scores may cost only a little more than 10,000.
void BM_RankingPosition(benchmark::State& state) {
    std::mt19937 random(42);
    server::ScoreRanking ranking;
    ranking.rebuild(randomEntries(state.range(0), random));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ranking.countGreater(2, randomScore(random)));
    }
}
BENCHMARK(BM_RankingPosition)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_RankingTable(benchmark::State& state) {
    std::mt19937 random(42);
    server::ScoreRanking ranking;
    ranking.rebuild(randomEntries(state.range(0), random));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ranking.top(2, 10));
    }
}
BENCHMARK(BM_RankingTable)->Arg(10000)->Arg(1000000);

void check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

/// Stores `count` random scores (0 .. 1,000,000) past the server, in one transaction: the
/// store's schema is made first by opening it, and its ranking is rebuilt when it next opens.
void seed(const std::string& database, long count, int difficulty) {
    server::openScoreStore(database, 1).reset();
    if (database.starts_with("postgres")) {
        PGconn* db = PQconnectdb(database.c_str());
        check(PQstatus(db) == CONNECTION_OK, PQerrorMessage(db));
        const std::string countText = std::to_string(count);
        const std::string difficultyText = std::to_string(difficulty);
        const char* values[] = {countText.c_str(), difficultyText.c_str()};
        PGresult* result =
            PQexecParams(db,
                         "INSERT INTO scores (difficulty, name, score)"
                         " SELECT CASE WHEN $2::int < 0 THEN g % 3 ELSE $2::int END, 'seed ' || g,"
                         "        floor(random() * 1000001)::int"
                         " FROM generate_series(1, $1::bigint) AS g",
                         2, nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string message = PQerrorMessage(db);
        PQclear(result);
        PQfinish(db);
        check(ok, "seeding: " + message);
    } else {
        sqlite3* db = nullptr;
        check(sqlite3_open(database.c_str(), &db) == SQLITE_OK, "cannot open " + database);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO scores (difficulty, name, score) VALUES (?1, ?2, ?3)",
                           -1, &insert, nullptr);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> scores(0, 1000000);
        for (long i = 0; i < count; ++i) {
            const std::string name = "seed " + std::to_string(i);
            sqlite3_bind_int(insert, 1, difficulty < 0 ? static_cast<int>(i % 3) : difficulty);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, randomScore(random));
            check(sqlite3_step(insert) == SQLITE_DONE, sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    // Opening once more rebuilds what the store derives from the scores (the PostgreSQL count
    // tree), so that the server under test starts as it would on an old database.
    server::openScoreStore(database, 1).reset();
}

void printSummary(const char* kind, const bench::LatencySummary& s) {
    std::printf("  %-9s %9llu requests  p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms\n", kind,
                static_cast<unsigned long long>(s.count), s.p50, s.p99, s.max);
}

void printLoad(const bench::LoadResult& r) {
    std::printf(
        "  %.0f requests/s over %.1f s, %.0f requests per server CPU-second (%.2f CPU-s), %llu "
        "failed\n",
        r.requestsPerSecond(), r.seconds, r.requestsPerCpuSecond(), r.serverCpuSeconds,
        static_cast<unsigned long long>(r.failures));
    printSummary("all", r.all);
    if (r.adds.count) {
        printSummary("adds", r.adds);
    }
    if (r.tables.count) {
        printSummary("tables", r.tables);
    }
    if (r.positions.count) {
        printSummary("positions", r.positions);
    }
}

std::string readKey(const std::string& file) {
    std::ifstream in(file);
    std::string key;
    std::getline(in, key);
    check(!key.empty(), "no key in " + file);
    return key;
}

int runMode(const std::vector<std::string>& args) {
    const std::string& mode = args[0];
    if (mode == "seed" && (args.size() == 3 || args.size() == 4)) {
        seed(args[1], std::stol(args[2]), args.size() == 4 ? std::stoi(args[3]) : -1);
        return 0;
    }
    if (mode == "load" && (args.size() == 9 || args.size() == 10)) {
        bench::LoadPlan plan;
        plan.port = std::stoi(args[1]);
        plan.serverPid = std::stoi(args[2]);
        plan.sharedKey = readKey(args[3]);
        plan.duration = std::chrono::milliseconds(static_cast<long>(std::stod(args[4]) * 1000));
        plan.connections = std::stoi(args[5]);
        plan.mix = {std::stod(args[6]), std::stod(args[7]), std::stod(args[8])};
        plan.difficulty = args.size() == 10 ? std::stoi(args[9]) : -1;
        printLoad(bench::runLoad(plan));
        return 0;
    }
    if (mode == "reads" && args.size() == 4) {
        bench::LoadPlan plan;
        plan.port = std::stoi(args[1]);
        plan.duration = std::chrono::milliseconds(static_cast<long>(std::stod(args[2]) * 1000));
        plan.connections = std::stoi(args[3]);
        plan.mix = {0, 2, 0};  // tables: positions need the key, and cost the same here
        plan.freshConnections = true;
        plan.sourceAddress = "127.0.0.2";  // the slow clients come from 127.0.0.1
        const auto result = bench::runLoad(plan);
        printLoad(result);
        return result.failures == 0 ? 0 : 1;
    }
    if (mode == "malformed" && args.size() == 4) {
        const auto r = bench::runMalformed(std::stoi(args[1]), std::stoi(args[2]),
                                           std::stoull(args[3]), 10000, 16);
        std::printf("  %llu malformed requests; answers:", static_cast<unsigned long long>(r.sent));
        for (const auto& [status, n] : r.statuses) {
            std::printf(" %s %llu", status < 0 ? "none" : std::to_string(status).c_str(),
                        static_cast<unsigned long long>(n));
        }
        const double grownMiB = (r.residentAfterKiB - r.residentBeforeKiB) / 1024.0;
        std::printf("\n  server memory %.1f MiB before, %.1f MiB after: grown %.2f MiB; %s\n",
                    r.residentBeforeKiB / 1024.0, r.residentAfterKiB / 1024.0, grownMiB,
                    r.stillServing ? "still serving" : "NOT SERVING");
        return r.stillServing && grownMiB <= 10 ? 0 : 1;
    }
    if (mode == "attack" && args.size() >= 4) {
        std::vector<std::string> attacks(args.begin() + 4, args.end());
        if (attacks.empty()) {
            attacks.assign(std::begin(bench::kAttacks), std::end(bench::kAttacks));
        }
        std::printf("  %-8s %8s %10s %10s %10s %12s %12s %12s\n", "attack", "reads", "no answer",
                    "p50 ms", "p99 ms", "idle MiB", "peak MiB", "after MiB");
        for (const auto& attack : attacks) {
            const auto r = bench::runAttack(
                std::stoi(args[1]), std::stoi(args[2]), attack,
                std::chrono::milliseconds(static_cast<long>(std::stod(args[3]) * 1000)));
            std::printf("  %-8s %8llu %10llu %10.3f %10.3f %12.1f %12.1f %12.1f\n", attack.c_str(),
                        static_cast<unsigned long long>(r.reads.count),
                        static_cast<unsigned long long>(r.unanswered), r.reads.p50, r.reads.p99,
                        r.idleKiB / 1024.0, r.peakKiB / 1024.0, r.afterKiB / 1024.0);
            std::fflush(stdout);
        }
        return 0;
    }
    std::cerr << "bench_server: bad arguments (see the top of bench/server/ServerBench.cpp)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-') {
        try {
            return runMode(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const std::exception& error) {
            std::cerr << "bench_server: " << error.what() << '\n';
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
