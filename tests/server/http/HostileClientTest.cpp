// The score server program under attack from hostile clients on loopback: endless heads, and
// crowds of slow and idle connections. Each attack is bounded in connections, bytes and time;
// the server's memory is read from /proc, and a normal client's reads must keep being answered.

#include "support/ServerProcess.h"
#include "support/server/ProtocolTargets.h"
#include "support/server/RawConnection.h"
#include "support/server/TestDatabases.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace volandra::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::RawConnection;
using testing::ServerProcess;

constexpr const char* kTableRequest = "GET /scores/display.php HTTP/1.1\r\nHost: x\r\n\r\n";

/// A field of /proc/PID/status in KiB (VmRSS, VmHWM), 0 when unreadable.
long statusKiB(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return 0;
}

/// The server program on a fresh SQLite file, with extra flags.
struct ServedProgram {
    testing::TempFolder folder;
    std::unique_ptr<ServerProcess> process;
    int port = -1;

    explicit ServedProgram(std::vector<std::string> flags) {
        std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--db",
                                           (folder.path() / "s.db").string()};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        process = std::make_unique<ServerProcess>(
            arguments, std::vector<std::string>{"VOLANDRA_SCORE_KEY=hostile-test-key"});
        port = process->waitUntilListening();
    }

    /// One table read on a new connection: its status, -1 when none came.
    int read() const {
        RawConnection connection(port);
        return connection.send(kTableRequest) ? connection.readAnswer() : -1;
    }
};

TEST(HostileClients, EndlessHeadsAreCutOffAndTheirMemoryIsGivenBack) {
    ServedProgram server({"--threads", "4"});
    ASSERT_GT(server.port, 0) << server.process->errors();
    ASSERT_EQ(server.read(), 200);
    const int pid = server.process->pid();
    const long idleKiB = statusKiB(pid, "VmRSS");

    struct Attack {
        const char* what;
        std::string start;
        std::string piece;  ///< sent again and again
        int status;
    } attacks[] = {
        {"endless request line", "GET /scores/display.php?", std::string(16384, 'a'), 414},
        {"endless header line", "GET / HTTP/1.1\r\nX-Long: ", std::string(16384, 'b'), 431},
        {"endless small headers", "GET / HTTP/1.1\r\n",
         [] {
             std::string many;
             for (int i = 0; i < 2000; ++i) {
                 many += "X-Small: y\r\n";
             }
             return many;
         }(),
         431},
    };
    constexpr std::size_t kMostSent = 256u << 20;  // what one connection may try to send
    for (const Attack& attack : attacks) {
        std::vector<int> statuses(4, 0);
        std::vector<std::size_t> sent(4, 0);
        std::vector<std::thread> attackers;
        for (int a = 0; a < 4; ++a) {
            attackers.emplace_back([&, a] {
                RawConnection connection(server.port);
                const auto giveUp = Clock::now() + 20s;
                bool open = connection.send(attack.start);
                while (open && sent[a] < kMostSent && Clock::now() < giveUp) {
                    open = connection.send(attack.piece);
                    sent[a] += attack.piece.size();
                }
                statuses[a] = connection.readAnswer();
            });
        }
        for (auto& attacker : attackers) {
            attacker.join();
        }
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(statuses[a], attack.status) << attack.what;
            // Cut off after a few kilobytes; what was sent sat in the kernel's buffers.
            EXPECT_LT(sent[a], 64u << 20) << attack.what;
        }
        const long peakKiB = statusKiB(pid, "VmHWM");
        long afterKiB = statusKiB(pid, "VmRSS");
        for (int wait = 0; wait < 20 && afterKiB - idleKiB > 16 * 1024; ++wait) {
            std::this_thread::sleep_for(100ms);
            afterKiB = statusKiB(pid, "VmRSS");
        }
        std::cout << attack.what << ": server memory idle " << idleKiB / 1024 << " MiB, peak "
                  << peakKiB / 1024 << " MiB, after " << afterKiB / 1024 << " MiB\n";
        EXPECT_LT(peakKiB - idleKiB, 64 * 1024) << attack.what;
        EXPECT_LT(afterKiB - idleKiB, 16 * 1024) << attack.what;
        EXPECT_EQ(server.read(), 200) << attack.what;
    }
}

/// `count` connections spread over loopback addresses 127.0.0.FIRST and up, `perAddress` each.
std::vector<std::unique_ptr<RawConnection>> connectCrowd(int port, int count, int first,
                                                         int perAddress) {
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < count; ++i) {
        const std::string source = "127.0.0." + std::to_string(first + i / perAddress);
        crowd.push_back(std::make_unique<RawConnection>(port, source.c_str()));
    }
    return crowd;
}

TEST(HostileClients, SlowAndIdleCrowdsLeaveANormalClientsReadsAnswered) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 4000) {
        GTEST_SKIP() << "needs 4000 open files, the limit is " << files.rlim_cur;
    }
    ServedProgram server({"--threads", "4", "--request-deadline", "3", "--keep-alive", "60",
                          "--read-timeout", "10"});
    ASSERT_GT(server.port, 0) << server.process->errors();
    ASSERT_EQ(server.read(), 200);
    const int pid = server.process->pid();
    const long idleKiB = statusKiB(pid, "VmRSS");

    // 2,000 kept-alive clients that asked once and stay, 200 per address.
    auto idle = connectCrowd(server.port, 2000, 20, 200);
    for (auto& connection : idle) {
        ASSERT_TRUE(connection->send(kTableRequest));
        ASSERT_EQ(connection->readAnswer(), 200);
    }
    // 1,100 clients sending a valid request a header line a second, 220 per address.
    auto slow = connectCrowd(server.port, 1100, 10, 220);
    const auto slowSince = Clock::now();
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
        for (auto& connection : slow) {
            connection->send("GET /scores/display.php HTTP/1.1\r\n");
        }
        while (!stop && Clock::now() - slowSince < 8s) {
            std::this_thread::sleep_for(1s);
            for (auto& connection : slow) {
                connection->send("X-Slow: 1\r\n");
            }
        }
    });

    // The normal client: reads on new connections, one every 20 ms, while both crowds are in.
    std::vector<double> millis;
    int failed = 0;
    while (Clock::now() - slowSince < 2500ms) {
        const auto began = Clock::now();
        if (server.read() != 200) {
            ++failed;
        }
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        std::this_thread::sleep_for(20ms);
    }
    const long crowdedKiB = statusKiB(pid, "VmRSS");
    stop = true;
    trickler.join();
    std::sort(millis.begin(), millis.end());
    const double p99 = millis[millis.size() * 99 / 100];
    std::cout << millis.size() << " reads among 2,000 idle and 1,100 slow connections: p99 " << p99
              << " ms, max " << millis.back() << " ms; server memory " << idleKiB / 1024
              << " MiB idle, " << crowdedKiB / 1024 << " MiB with the crowds\n";
    EXPECT_EQ(failed, 0);
    EXPECT_GE(millis.size(), 20u);
    // A bound with a wide margin for sanitizers and a loaded machine; the figure itself is
    // measured by bench/server.
    EXPECT_LT(p99, 1000);
    EXPECT_LT(crowdedKiB - idleKiB, 128 * 1024);

    // The slow ones are cut at their deadline (3 s from their first byte); the idle ones stay.
    std::size_t slowClosed = 0;
    for (auto& connection : slow) {
        slowClosed +=
            connection->closedWithin(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::max(Clock::duration(0), slowSince + 8s - Clock::now())));
    }
    EXPECT_EQ(slowClosed, slow.size());
    std::size_t idleOpen = 0;
    for (auto& connection : idle) {
        idleOpen += !connection->hasBytesWithin(0ms);
    }
    EXPECT_EQ(idleOpen, idle.size());
    EXPECT_EQ(server.read(), 200);
}

}  // namespace
}  // namespace volandra::server
