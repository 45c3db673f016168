#include "LoadRun.h"

#include "HttpConnection.h"

#include "common/ScoreProtocol.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace volandra::bench {

namespace {

using Clock = std::chrono::steady_clock;

/// One client's share of the run.
struct ClientLog {
    std::vector<double> adds, tables, positions;
    std::uint64_t failures = 0;
};

void runClient(const LoadPlan& plan, int index, const std::atomic<bool>& stop, ClientLog& log) {
    HttpConnection connection(plan.port, plan.sourceAddress);
    std::mt19937 random(plan.seed * 7919u + static_cast<std::uint32_t>(index));
    std::discrete_distribution<int> kind({plan.mix.adds, plan.mix.tables, plan.mix.positions});
    std::uniform_int_distribution<int> difficulties(0, 2);
    std::uniform_int_distribution<std::int32_t> scores(0, 1000000);
    std::uint64_t added = 0;
    std::string target;
    while (!stop.load(std::memory_order_relaxed)) {
        const int k = kind(random);
        const int difficulty = plan.difficulty >= 0 ? plan.difficulty : difficulties(random);
        const std::int32_t score = scores(random);
        if (k == 0) {
            const std::string name =
                "load " + std::to_string(index) + "-" + std::to_string(added++);
            target = ScoreProtocol::addRequest(ScoreProtocol::addAddress(""), name, score,
                                               difficulty, plan.sharedKey);
        } else if (k == 1) {
            target = ScoreProtocol::tableAddress("", difficulty);
        } else {
            target = ScoreProtocol::positionRequest(ScoreProtocol::positionAddress(""), score,
                                                    difficulty, plan.sharedKey);
        }
        const auto began = Clock::now();
        if (plan.freshConnections) {
            connection.close();
        }
        const int status = connection.get(target);
        const double millis =
            std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        if (status != 200) {
            ++log.failures;
            continue;
        }
        (k == 0 ? log.adds : k == 1 ? log.tables : log.positions).push_back(millis);
    }
}

}  // namespace

LatencySummary summarize(std::vector<double>& millis) {
    LatencySummary summary;
    summary.count = millis.size();
    // Returns before the index arithmetic below, where size minus one would wrap around on an
    // empty list.
    if (millis.empty()) {
        return summary;
    }
    // Sorts the caller's own list, so its original order is lost.
    std::sort(millis.begin(), millis.end());
    // Takes the sample at the fraction times the count, rounded down: of 200 samples, p50 is index
    // 100 and p99 is index 198.
    const auto at = [&](double fraction) {
        return millis[std::min(millis.size() - 1,
                               static_cast<std::size_t>(fraction * millis.size()))];
    };
    summary.p50 = at(0.50);
    summary.p99 = at(0.99);
    summary.max = millis.back();
    return summary;
}

LoadResult runLoad(const LoadPlan& plan) {
    // Sized once before any thread starts, so the references the clients hold stay valid.
    std::vector<ClientLog> logs(static_cast<std::size_t>(plan.connections));
    std::atomic<bool> stop{false};
    // A serverPid of 0 means no process to measure, and the CPU time is then reported as 0.
    const double cpuBefore = plan.serverPid ? processCpuSeconds(plan.serverPid) : 0;
    const auto began = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < plan.connections; ++i) {
        clients.emplace_back(
            [&, i] { runClient(plan, i, stop, logs[static_cast<std::size_t>(i)]); });
    }
    std::this_thread::sleep_for(plan.duration);
    stop = true;
    for (auto& client : clients) {
        client.join();
    }
    LoadResult result;
    // Taken after the joins, so it includes the requests still under way when the flag was set and
    // can exceed the planned duration.
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    result.serverCpuSeconds = plan.serverPid ? processCpuSeconds(plan.serverPid) - cpuBefore : 0;
    std::vector<double> all, adds, tables, positions;
    for (auto& log : logs) {
        result.failures += log.failures;
        adds.insert(adds.end(), log.adds.begin(), log.adds.end());
        tables.insert(tables.end(), log.tables.begin(), log.tables.end());
        positions.insert(positions.end(), log.positions.begin(), log.positions.end());
    }
    all = adds;
    all.insert(all.end(), tables.begin(), tables.end());
    all.insert(all.end(), positions.begin(), positions.end());
    // Counts answers with status 200 only; the others are in failures.
    result.requests = all.size();
    result.all = summarize(all);
    result.adds = summarize(adds);
    result.tables = summarize(tables);
    result.positions = summarize(positions);
    return result;
}

double processCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields that follow start after its ")".
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Counting starts at 3 because the pid and the command name are fields 1 and 2, already
    // skipped.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {  // utime, stime
            ticks += std::stod(field);
        }
    }
    // The kernel counts in clock ticks: at 100 ticks a second, 250 user and 50 system ticks make 3
    // seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long processResidentKiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("VmRSS:")) {
            // stol skips the blanks after the label and stops at the unit, so "VmRSS:   5120 kB"
            // gives 5120. A process that is gone has no such line and yields 0.
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

}  // namespace volandra::bench
