// How the server treats connections themselves: slow senders are cut off at the request
// deadline, steady kept-alive clients are not, and answers are never held back by Nagle.

#include "RawConnection.h"
#include "RunningServer.h"
#include "TestDatabases.h"

#include "server/ScoreStore.h"

#include <dirent.h>
#include <netinet/tcp.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace volandra::server {
namespace {

using namespace std::chrono_literals;
using testing::RawConnection;
using testing::RunningServer;

constexpr const char* kTableRequest = "GET /scores/display.php HTTP/1.1\r\nHost: x\r\n\r\n";

/// A server on SQLite whose connections must deliver a whole request within `deadline`.
struct DeadlineFixture {
    testing::TempFolder folder;
    std::unique_ptr<ScoreStore> store = openScoreStore((folder.path() / "s.db").string(), 1);
    std::unique_ptr<RunningServer> server;

    explicit DeadlineFixture(double deadline = 1) {
        ServerSettings settings = RunningServer::testSettings("key");
        settings.requestDeadlineSeconds = deadline;
        settings.readTimeoutSeconds = 5;
        server = std::make_unique<RunningServer>(settings, *store);
    }
};

TEST(ConnectionLimits, ATricklingClientIsCutOffWhileOthersAreServed) {
    DeadlineFixture fixture;
    RawConnection slow(fixture.server->port());
    const int slowPort = slow.localPort();
    ASSERT_TRUE(slow.send("GET /scores/display.php HTTP/1.1\r\n"));
    // One header line every 200 ms: each inside the read timeout, the request never whole.
    bool cutOff = false;
    for (int i = 0; i < 75 && !cutOff; ++i) {
        cutOff = !slow.send("X-Slow: 1\r\n") || slow.closedWithin(200ms);
        if (i == 2) {
            auto client = fixture.server->client();
            const auto table = client.Get("/scores/display.php");
            ASSERT_TRUE(table);
            EXPECT_EQ(table->status, 200);
        }
    }
    EXPECT_TRUE(cutOff) << "a client trickling headers for 15 s was never cut off";
    // The socket is closed as the deadline passes; the line is written just after.
    EXPECT_TRUE(fixture.server->waitForLog(
        "closed the connection from 127.0.0.1:" + std::to_string(slowPort) +
        ": no whole request within 1.0 s"));
}

TEST(ConnectionLimits, AKeptAliveClientSendingWholeRequestsOutlivesTheDeadline) {
    DeadlineFixture fixture(2);
    RawConnection steady(fixture.server->port());
    for (int i = 0; i < 20; ++i) {  // 4 s in all, one request every 200 ms
        ASSERT_TRUE(steady.send(kTableRequest)) << i;
        ASSERT_EQ(steady.readAnswer(), 200) << i;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(fixture.server->log().empty());
}

/// TCP_NODELAY on the server's side of the connection from local `clientPort`; -1 if not found.
int serverSideNoDelay(int serverPort, int clientPort) {
    DIR* folder = opendir("/proc/self/fd");
    int found = -1;
    while (const dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (fd <= 2 || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode) ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != serverPort ||
            ntohs(peer.sin_port) != clientPort) {
            continue;
        }
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length);
        found = noDelay;
    }
    closedir(folder);
    return found;
}

TEST(ConnectionLimits, AcceptedConnectionsSendWithoutNagleDelay) {
    DeadlineFixture fixture;
    RawConnection client(fixture.server->port());
    ASSERT_TRUE(client.send(kTableRequest));
    ASSERT_EQ(client.readAnswer(), 200);
    EXPECT_EQ(serverSideNoDelay(fixture.server->port(), client.localPort()), 1);
}

}  // namespace
}  // namespace volandra::server
