// The volandra-scores program itself, run as a child process: its command line, its shared key,
// HTTPS, moderation, and shutdown on a signal.

#include "ProtocolTargets.h"
#include "SelfSignedCertificate.h"
#include "ServerProcess.h"
#include "TestDatabases.h"

#include "server/ScoreStore.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace volandra::server {
namespace {

using testing::Backend;
using testing::ServerProcess;
using testing::TempFolder;

constexpr const char* kKey = "Pr0gram-key_for+tests!!";

httplib::Client clientOf(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    client.set_url_encode(false);
    return client;
}

/// "status body", or "error" when no answer came.
std::string get(httplib::Client& client, const std::string& target) {
    const auto result = client.Get(target.c_str());
    return result ? std::to_string(result->status) + " " + result->body : "error";
}

std::string envKey() {
    return std::string("VOLANDRA_SCORE_KEY=") + kKey;
}

TEST(ScoreProgram, BadCommandLinesFailWithOneLineAndStatusTwo) {
    TempFolder folder;
    const std::string db = (folder.path() / "scores.db").string();
    const std::string missing = (folder.path() / "missing.pem").string();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* message;
    } cases[] = {
        {{"--bogus"}, {envKey()}, "unknown option --bogus"},
        {{"--listen", "nowhere"}, {envKey()}, "bad value for --listen"},
        {{"--listen", "127.0.0.1:70000"}, {envKey()}, "bad value for --listen"},
        {{"--table-length", "0"}, {envKey()}, "bad value for --table-length"},
        {{"--adds-per-minute", "nan"}, {envKey()}, "bad value for --adds-per-minute"},
        {{"--request-deadline", "inf"}, {envKey()}, "bad value for --request-deadline"},
        {{"--db"}, {envKey()}, "--db needs a value"},
        {{"--tls-cert", missing}, {envKey()}, "--tls-cert and --tls-key go together"},
        {{"--db", db, "--tls-cert", missing, "--tls-key", missing}, {envKey()}, "cannot read"},
        {{"--db", db}, {}, "no shared key"},
        {{"--db", db, "--key-file", missing}, {}, "cannot read the key file"},
        {{"admin", "list"}, {}, "admin needs --db"},
        {{"--db", db, "admin", "delete", "x"}, {}, "bad value for delete"},
        {{"--db", db, "admin", "rename", "1", "two\nlines"}, {}, "line break"},
        {{"serve"}, {envKey()}, "unexpected argument 'serve'"},
    };
    for (const auto& c : cases) {
        std::string output;
        const int status = testing::runProgram(c.arguments, output, c.environment);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(status, 2) << shown << ": " << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << shown << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << shown << ": " << output;
    }
    // Nothing above may have created the database it was pointed at.
    EXPECT_FALSE(std::filesystem::exists(db));

    std::string help;
    EXPECT_EQ(testing::runProgram({"--help"}, help), 0);
    for (const char* flag :
         {"--listen", "--db", "--key-file", "--tls-cert", "--tls-key", "admin"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
}

TEST(ScoreProgram, TakesTheKeyFromAFileAndNeverWritesIt) {
    TempFolder folder;
    const auto keyFile = folder.path() / "key";
    std::ofstream(keyFile) << kKey << "\n";
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", (folder.path() / "s.db").string(),
                          "--key-file", keyFile.string()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();
    auto client = clientOf(port);
    EXPECT_EQ(get(client, testing::addTarget(kKey, "Ana", 10, 1)), "200 ");
    // The trailing line break of the file is not part of the key.
    EXPECT_EQ(get(client, testing::addTarget(std::string(kKey) + "\n", "Eve", 99, 1)).substr(0, 4),
              "403 ");
    EXPECT_EQ(get(client, testing::addTarget(kKey, "Bo", 5, 1) + "%0"),
              "400 bad %-escape in query\n");
    EXPECT_EQ(get(client, testing::tablePath(1)), "200 Ana\t10\n");
    EXPECT_EQ(get(client, testing::positionTarget(kKey, 11, 1)), "200 1");

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    const std::string everything = server.output() + server.errors();
    EXPECT_EQ(everything.find(kKey), std::string::npos) << everything;
    EXPECT_NE(
        everything.find("rejected 403 /scores/addscore.php from 127.0.0.1: wrong check value"),
        std::string::npos)
        << everything;
    EXPECT_NE(everything.find("rejected 400 /scores/addscore.php from 127.0.0.1: bad %-escape"),
              std::string::npos)
        << everything;
    EXPECT_NE(everything.find("stopping on SIGTERM"), std::string::npos) << everything;
}

TEST(ScoreProgram, ServesHttpsWithTheGivenCertificateAndKey) {
    TempFolder folder;
    const testing::SelfSignedCertificate certificate(folder.path());
    ServerProcess server(
        {"--listen", "127.0.0.1:0", "--db", (folder.path() / "s.db").string(), "--tls-cert",
         certificate.certificate.string(), "--tls-key", certificate.privateKey.string()},
        {envKey()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();
    EXPECT_NE(server.output().find("listening on https://127.0.0.1:"), std::string::npos);

    // The client trusts exactly this certificate and checks that it names the host.
    httplib::SSLClient secure("127.0.0.1", port);
    secure.set_ca_cert_path(certificate.certificate.string());
    secure.enable_server_certificate_verification(true);
    secure.set_connection_timeout(5);
    secure.set_read_timeout(10);
    secure.set_url_encode(false);
    const std::string target = testing::addTarget(kKey, "a b&\xc3\xb1", 77, 2);
    const auto added = secure.Get(target.c_str());
    ASSERT_TRUE(added) << httplib::to_string(added.error());
    EXPECT_EQ(added->status, 200);
    const auto table = secure.Get(testing::tablePath(2));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body, "a b&\xc3\xb1\t77\n");

    // A client that does not trust the certificate gets no answer; nor does plain HTTP.
    httplib::SSLClient untrusting("127.0.0.1", port);
    untrusting.enable_server_certificate_verification(true);
    untrusting.set_ca_cert_path((folder.path() / "none.pem").string());
    EXPECT_FALSE(untrusting.Get(testing::tablePath(2)));
    auto plain = clientOf(port);
    const auto answer = plain.Get(testing::tablePath(2));
    EXPECT_TRUE(!answer || answer->status >= 400);

    server.signal(SIGINT);
    EXPECT_EQ(server.wait(), 0) << server.errors();
}

/// A database of the backend under test, for the program runs below.
class ScoreProgramBackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        try {
            database_ = testing::freshDatabase(GetParam(), folder_.path());
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
    }

    std::vector<std::string> serveArguments() const {
        return {"--listen", "127.0.0.1:0", "--db", database_, "--adds-per-minute", "0"};
    }

    TempFolder folder_;
    std::string database_;
};

// Clients keep adding while the server is told to stop: every add answered 200 must be stored,
// and the server must end by itself with status 0.
TEST_P(ScoreProgramBackendTest, StoppingOnSigtermLosesNoAcceptedScore) {
    ServerProcess server(serveArguments(), {envKey()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();

    constexpr int kClients = 16;
    std::atomic<int> accepted{0};
    std::vector<std::vector<std::string>> acceptedNames(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            auto client = clientOf(port);
            for (int i = 0; i < 100000; ++i) {
                const std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
                const auto result = client.Get(testing::addTarget(kKey, name, i, c % 3).c_str());
                if (!result || result->status != 200) {
                    return;  // the server has stopped (or is stopping)
                }
                acceptedNames[c].push_back(name);
                ++accepted;
            }
        });
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (accepted < 300 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.errors();
    for (auto& client : clients) {
        client.join();
    }

    const auto store = openScoreStore(database_, 1);
    std::set<std::string> stored;
    for (const auto& entry : store->all()) {
        stored.insert(entry.name);
    }
    std::size_t checked = 0;
    for (const auto& names : acceptedNames) {
        for (const auto& name : names) {
            EXPECT_TRUE(stored.contains(name)) << name;
            ++checked;
        }
    }
    EXPECT_GE(checked, 300u);
}

TEST_P(ScoreProgramBackendTest, ModerationListsDeletesAndRenamesWhileTheServerRuns) {
    ServerProcess server(serveArguments(), {envKey()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();
    auto client = clientOf(port);
    ASSERT_EQ(get(client, testing::addTarget(kKey, "junk", 900, 0)), "200 ");
    ASSERT_EQ(get(client, testing::addTarget(kKey, "rude", 800, 0)), "200 ");
    ASSERT_EQ(get(client, testing::addTarget(kKey, "fine", 700, 0)), "200 ");

    std::string listing;
    ASSERT_EQ(testing::runProgram({"admin", "--db", database_, "list"}, listing), 0) << listing;
    const auto idOf = [&](const std::string& name) {
        const std::size_t at = listing.find("\t" + name + "\n");
        const std::size_t lineStart = listing.rfind('\n', at) + 1;
        return listing.substr(lineStart, listing.find('\t', lineStart) - lineStart);
    };
    EXPECT_NE(listing.find("\t0\t900\tjunk\n"), std::string::npos) << listing;

    std::string output;
    EXPECT_EQ(testing::runProgram({"admin", "--db", database_, "delete", idOf("junk")}, output), 0)
        << output;
    EXPECT_EQ(
        testing::runProgram({"admin", "--db", database_, "rename", idOf("rude"), "polite"}, output),
        0)
        << output;
    EXPECT_EQ(testing::runProgram({"admin", "--db", database_, "delete", "999999"}, output), 1);
    EXPECT_NE(output.find("no entry with id 999999"), std::string::npos) << output;

    // The running server follows the change (the SQLite one notices another process's commit).
    std::string table;
    for (int attempt = 0; attempt < 200; ++attempt) {
        table = get(client, testing::tablePath(0));
        if (table == "200 polite\t800\nfine\t700\n") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(table, "200 polite\t800\nfine\t700\n");
    EXPECT_EQ(get(client, testing::positionTarget(kKey, 750, 0)), "200 2");
}

INSTANTIATE_TEST_SUITE_P(Backends, ScoreProgramBackendTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server
