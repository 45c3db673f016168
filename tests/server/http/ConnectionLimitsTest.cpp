// How the server treats connections themselves: slow senders are cut off at the request
// deadline, steady kept-alive clients are not, connections are counted under their caps, and
// answers are never held back by Nagle.

#include "support/server/RawConnection.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include "server/store/ScoreStore.h"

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
    const auto log = fixture.server->log();
    EXPECT_TRUE(log.empty()) << "the server logged: " << (log.empty() ? "" : log.front());
}

TEST(ConnectionLimits, TheRequestIsTimedFromItsFirstByteAndANewConnectionOnAReusedPortAfresh) {
    testing::TempFolder folder;
    const auto store = openScoreStore((folder.path() / "s.db").string(), 1);
    ServerSettings settings = RunningServer::testSettings("key");
    settings.requestDeadlineSeconds = 1;
    settings.keepAliveSeconds = 4;
    RunningServer server(settings, *store);
    int localPort = 0;
    {
        // Idle past the request deadline, then a request sent at once is served.
        RawConnection first(server.port());
        localPort = first.localPort();
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(first.send(kTableRequest));
        EXPECT_EQ(first.readAnswer(), 200);
        // Most of a deadline spent on half a request, then the connection is dropped.
        ASSERT_TRUE(first.send("GET /scores/display.php HTTP/1.1\r\n"));
        std::this_thread::sleep_for(700ms);
        first.reset();
    }
    // The same client port at once: nothing of the old connection's time carries over.
    RawConnection second(server.port(), "127.0.0.1", localPort);
    ASSERT_EQ(second.localPort(), localPort);
    ASSERT_TRUE(second.send("GET /scores/display.php HTTP/1.1\r\n"));
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(second.send("Host: x\r\n\r\n"));
    EXPECT_EQ(second.readAnswer(), 200);
}

/// A table request with the first line of the next one after it: once the answer is read, the
/// connection is part-way through a request, so it is never closed to make room.
const std::string kRequestThenHalfAnother =
    std::string(kTableRequest) + "GET /scores/display.php HTTP/1.1\r\n";

/// Connects from `source` and reads what the server says unasked: a refusal, or nothing.
std::string refusedWith(int port, const char* source) {
    RawConnection over(port, source);
    char buffer[1024];
    const ssize_t n = ::recv(over.descriptor(), buffer, sizeof buffer, 0);
    const std::string answer(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_TRUE(over.closedWithin(3s)) << source;
    return answer;
}

TEST(ConnectionLimits, ConnectionsOverTheCapsAreAnswered503AndClosed) {
    testing::TempFolder folder;
    const auto store = openScoreStore((folder.path() / "s.db").string(), 1);
    ServerSettings settings = RunningServer::testSettings("key");
    settings.connectionsPerAddress = 2;
    settings.maxConnections = 3;
    RunningServer server(settings, *store);
    // Every connection held here is receiving a request, so none can be closed for room.
    auto held = std::make_unique<RawConnection>(server.port());
    RawConnection alsoHeld(server.port());
    ASSERT_TRUE(held->send(kRequestThenHalfAnother));
    ASSERT_EQ(held->readAnswer(), 200);
    ASSERT_TRUE(alsoHeld.send(kRequestThenHalfAnother));
    ASSERT_EQ(alsoHeld.readAnswer(), 200);

    std::string answer = refusedWith(server.port(), "127.0.0.1");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503 ")) << answer;
    EXPECT_NE(answer.find("\r\nRetry-After: "), std::string::npos) << answer;
    EXPECT_NE(answer.find("too many connections from this address"), std::string::npos) << answer;

    // Another address has room until the table is full.
    RawConnection other(server.port(), "127.0.0.2");
    ASSERT_TRUE(other.send(kRequestThenHalfAnother));
    EXPECT_EQ(other.readAnswer(), 200);
    answer = refusedWith(server.port(), "127.0.0.3");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503 ")) << answer;
    EXPECT_NE(answer.find("too many connections\n"), std::string::npos) << answer;

    // A closed connection gives its place back.
    held.reset();
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        RawConnection again(server.port());
        served = again.send(kTableRequest) && again.readAnswer() == 200;
        if (!served)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(served);
}

TEST(ConnectionLimits, IdleConnectionsMakeRoomForNewClientsLongestIdleFirst) {
    testing::TempFolder folder;
    const auto store = openScoreStore((folder.path() / "s.db").string(), 1);
    ServerSettings settings = RunningServer::testSettings("key");
    settings.maxConnections = 16;  // room is made from 15 on
    settings.keepAliveSeconds = 60;
    RunningServer server(settings, *store);
    // Seven connections part-way through a request (the table tracks idle ones from half
    // full), then seven kept-alive connections from seven addresses, idle in the order they
    // asked, then one more part-way through a request.
    std::vector<std::unique_ptr<RawConnection>> receiving;
    const auto startReceiving = [&] {
        receiving.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.30"));
        ASSERT_TRUE(receiving.back()->send(kRequestThenHalfAnother));
        ASSERT_EQ(receiving.back()->readAnswer(), 200);
    };
    for (int i = 0; i < 7; ++i)
        startReceiving();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 7; ++i) {
        const std::string source = "127.0.0." + std::to_string(10 + i);
        idle.push_back(std::make_unique<RawConnection>(server.port(), source.c_str()));
        ASSERT_TRUE(idle.back()->send(kTableRequest));
        ASSERT_EQ(idle.back()->readAnswer(), 200) << i;
        // The server counts a connection idle just after its answer is written, on its own
        // thread: a moment apart keeps the order in which they went idle the order made here.
        std::this_thread::sleep_for(20ms);
    }
    startReceiving();

    // Each new client is served, and stays kept alive; the longest idle connections are the
    // ones closed. (A client may find the table full for the moment a closed one takes to
    // leave it, and try again, as a browser would after a 503.)
    std::vector<std::unique_ptr<RawConnection>> fresh;
    for (int client = 0; client < 3; ++client) {
        bool served = false;
        for (int attempt = 0; attempt < 20 && !served; ++attempt) {
            auto connection = std::make_unique<RawConnection>(server.port(), "127.0.0.2");
            served = connection->send(kTableRequest) && connection->readAnswer() == 200;
            if (served)
                fresh.push_back(std::move(connection));
            else
                std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(served) << client;
    }
    // One closed for each client (more when a client had to try again), from the longest idle.
    std::this_thread::sleep_for(300ms);
    std::vector<int> closed;
    for (int i = 0; i < 7; ++i)
        if (idle[i]->closedWithin(10ms))
            closed.push_back(i);
    ASSERT_GE(closed.size(), 3u);
    for (std::size_t k = 0; k < closed.size(); ++k)
        EXPECT_EQ(closed[k], static_cast<int>(k)) << "not the longest idle first";
    // The most recently idle are still kept alive, and the request under way is answered.
    EXPECT_TRUE(idle[6]->send(kTableRequest));
    EXPECT_EQ(idle[6]->readAnswer(), 200);
    for (auto& under : receiving) {
        EXPECT_TRUE(under->send("Host: x\r\n\r\n"));
        EXPECT_EQ(under->readAnswer(), 200);
    }
    // Said in the log within one look of the front's timer (2 s), counted, not line by line.
    bool logged = false;
    for (int i = 0; i < 50 && !logged; ++i) {
        for (const std::string& line : server.log())
            logged |= line.starts_with("closed ") &&
                      line.ends_with(" idle connection(s) to make room for new ones");
        if (!logged)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(logged);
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
