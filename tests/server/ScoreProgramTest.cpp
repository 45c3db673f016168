// The volandra-scores program itself, run as a child process: its command line, its shared key,
// HTTPS, moderation, and shutdown on a signal.

#include "support/ServerProcess.h"
#include "support/server/ProtocolTargets.h"
#include "support/server/RawConnection.h"
#include "support/server/RunningServer.h"
#include "support/server/SelfSignedCertificate.h"
#include "support/server/TestDatabases.h"

#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace volandra::server {
namespace {

using testing::Backend;
using testing::loopbackClient;
using testing::ServerProcess;
using testing::statusAndBody;
using testing::TempFolder;

// The tests hand this key to the program through its environment or a key file, use it to build
// request targets, and later search the program's whole output for it, so the text has to be one
// that would not turn up there by chance.
constexpr const char* kKey = "Pr0gram-key_for+tests!!";

// One NAME=value entry for the child's environment. Runs that leave it out either name a key file,
// need no key, or test what happens when there is none.
std::string envKey() {
    return std::string("VOLANDRA_SCORE_KEY=") + kKey;
}

TEST(ScoreProgram, BadCommandLinesFailWithOneLineAndStatusTwo) {
    TempFolder folder;
    const std::string db = (folder.path() / "scores.db").string();
    const std::string missing = (folder.path() / "missing.pem").string();
    // Key files that are not one: a FIFO (read, it would wait for a writer for ever), one
    // longer than a key may be, an empty one.
    const std::string fifo = (folder.path() / "key.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string longKey = (folder.path() / "long.key").string();
    // The refusal expected below names a limit of 4 KiB, which is 4096 bytes, so 4097 is the
    // smallest size that has to be refused.
    testing::writeKeyFile(longKey, std::string(4097, 'k'));
    const std::string emptyKey = (folder.path() / "empty.key").string();
    testing::writeKeyFile(emptyKey, "");
    // One run of the program. Rows about a bad option pass the key as well, so a missing key
    // cannot be the reason for the failure; rows with an empty environment test the key file, the
    // missing key, or an admin command. `message` is only a fragment of the expected line.
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string message;
    } cases[] = {
        {{"--bogus"}, {envKey()}, "unknown option --bogus"},
        {{"--listen", "nowhere"}, {envKey()}, "bad value for --listen"},
        {{"--listen", "127.0.0.1:70000"}, {envKey()}, "bad value for --listen"},
        {{"--table-length", "0"}, {envKey()}, "bad value for --table-length"},
        {{"--adds-per-minute", "nan"}, {envKey()}, "bad value for --adds-per-minute"},
        {{"--network-add-burst", "0"}, {envKey()}, "bad value for --network-add-burst"},
        {{"--request-deadline", "inf"}, {envKey()}, "bad value for --request-deadline"},
        {{"--db"}, {envKey()}, "--db needs a value"},
        {{"--allow-origin", "https://a.org\r\nSet-Cookie: x"},
         {envKey()},
         "bad value for --allow-origin"},
        {{"--allow-origin", "https://a.org/path"}, {envKey()}, "bad value for --allow-origin"},
        {{"--allow-origin", "*"}, {envKey()}, "bad value for --allow-origin"},
        {{"--tls-cert", missing}, {envKey()}, "--tls-cert and --tls-key go together"},
        {{"--db", db, "--tls-cert", missing, "--tls-key", missing}, {envKey()}, "cannot read"},
        {{"--db", db}, {}, "no shared key"},
        {{"--db", db, "--key-file", missing}, {}, "cannot read the key file"},
        {{"admin", "list"}, {}, "admin needs --db"},
        {{"--db", db, "admin", "delete", "x"}, {}, "bad value for delete"},
        {{"--db", db, "admin", "rename", "1", "two\nlines"}, {}, "line break"},
        {{"serve"}, {envKey()}, "unexpected argument 'serve'"},
        {{"--db", db, "admin", "list"}, {}, "no score database at"},
        {{"--db", db, "--key-file", "/dev/zero"},
         {},
         "key file /dev/zero: it is a character device"},
        {{"--db", db, "--key-file", folder.path().string()}, {}, "it is a directory"},
        {{"--db", db, "--key-file", fifo}, {}, fifo + ": it is a FIFO"},
        {{"--db", db, "--key-file", longKey},
         {},
         longKey + ": it is larger than the 4 KiB a key file may hold"},
        {{"--db", db, "--key-file", emptyKey}, {}, emptyKey + " holds no key"},
        {{"--threads", "5000"}, {envKey()}, "bad value for --threads"},
        {{"--db", db, "admin", "backup"},
         {},
         "admin takes: list | delete ID | rename ID NAME | backup FILE"},
        {{"--db", db, "admin", "backup", "copy.db"}, {}, "no score database at"},
        {{"--admin-listen", "nowhere"}, {envKey()}, "bad value for --admin-listen"},
    };
    for (const auto& c : cases) {
        std::string output;
        const int status = testing::runProgram(c.arguments, output, c.environment);
        // The leading :: picks GoogleTest's namespace, because a plain `testing` in this file
        // means the project's own support namespace.
        const std::string shown = ::testing::PrintToString(c.arguments);
        // Status 2 is what this program uses for a command line it cannot act on; a well-formed
        // admin command that finds no such entry ends with 1, as the moderation test shows.
        EXPECT_EQ(status, 2) << shown << ": " << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << shown << ": " << output;
        // Exactly one line break must come out even when the offending argument holds one itself.
        // Echoing "two\nlines" or the origin with its CR LF unchanged would raise the count above
        // 1.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << shown << ": " << output;
    }
    // Nothing above may have created the database it was pointed at.
    EXPECT_FALSE(std::filesystem::exists(db));

    std::string help;
    // Help is asked for without a key or a database and still has to succeed.
    EXPECT_EQ(testing::runProgram({"--help"}, help), 0);
    for (const char* flag :
         {"--listen", "--db", "--key-file", "--tls-cert", "--tls-key", "admin"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
}

// Start-up fails with one line and a failure status, and never after saying it is listening.
TEST(ScoreProgram, AStartThatCannotHaveItsSocketOrThreadsFailsLoudly) {
    TempFolder folder;
    const std::string db = (folder.path() / "s.db").string();
    // Port 0 lets the system choose a free port, and waitUntilListening() returns the one chosen.
    // `holder` lives until the test ends, so that port stays taken during each start below.
    ServerProcess holder({"--listen", "127.0.0.1:0", "--db", db}, {envKey()});
    const int taken = holder.waitUntilListening();
    ASSERT_GT(taken, 0) << holder.errors();

    // One start that must fail. `what` labels the failure messages and `limits` are resource
    // limits for the child process alone. The address in the second row is from a block reserved
    // for documentation, so no interface should own it and the bind fails.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<ServerProcess::Limit> limits;
        const char* message;
    } cases[] = {
        {"port taken", {"--listen", "127.0.0.1:" + std::to_string(taken)}, {}, "cannot listen on"},
        {"no such address", {"--listen", "192.0.2.1:0"}, {}, "cannot listen on"},
        // Every new thread asks for a stack of 4 TiB, which no system gives.
        {"no threads", {"--threads", "4"}, {{RLIMIT_STACK, 1ull << 42}}, "thread"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // These starts use a database file other than the holder's, so two processes sharing one
        // file cannot be the cause of a failure.
        arguments.insert(arguments.end(), {"--db", (folder.path() / "other.db").string()});
        ServerProcess server(arguments, {envKey()}, c.limits);
        // The process must end by itself. Its streams are read after that, so a "listening on"
        // printed late would still be found.
        const int status = server.wait();
        const std::string output = server.output() + server.errors();
        EXPECT_NE(status, 0) << c.what << ": " << output;
        EXPECT_EQ(server.output().find("listening on"), std::string::npos) << c.what;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
        // The count runs over both streams together, so an error line on one and a stray message
        // on the other would fail as two.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.what << ": " << output;
    }
}

// The key reaches this server only through the file, since no environment entry is passed. The
// requests include two refused ones so that the log has rejection lines, and those are the places
// where a key or a full query could leak into the output.
TEST(ScoreProgram, TakesTheKeyFromAFileAndNeverWritesIt) {
    TempFolder folder;
    const auto keyFile = folder.path() / "key";
    // The line break at the end is what an editor or echo leaves behind; the server has to drop it
    // before it computes check values.
    testing::writeKeyFile(keyFile.string(), std::string(kKey) + "\n");
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", (folder.path() / "s.db").string(),
                          "--key-file", keyFile.string()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();
    auto client = loopbackClient(port);
    EXPECT_EQ(statusAndBody(client, testing::addTarget(kKey, "Ana", 10, 1)), "200 ");
    // The trailing line break of the file is not part of the key.
    EXPECT_EQ(statusAndBody(client, testing::addTarget(std::string(kKey) + "\n", "Eve", 99, 1))
                  .substr(0, 4),
              "403 ");
    // Appending "%0" leaves a percent sign with one digit instead of two. The answer is 400 and
    // not 403, so a query that cannot be decoded is reported as such and not as a wrong check
    // value.
    EXPECT_EQ(statusAndBody(client, testing::addTarget(kKey, "Bo", 5, 1) + "%0"),
              "400 bad %-escape in query\n");
    // Only Ana's row is there, so the refused adds of Eve and Bo stored nothing.
    EXPECT_EQ(statusAndBody(client, testing::tablePath(1)), "200 Ana\t10\n");
    // The only stored score is 10, so 11 would take first place.
    EXPECT_EQ(statusAndBody(client, testing::positionTarget(kKey, 11, 1)), "200 1");

    // The server is stopped before its output is searched, so lines written during shutdown are
    // covered too.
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

/// Waits up to five seconds for `text` in what `server` wrote to standard error.
bool waitForError(const ServerProcess& server, const std::string& text) {
    // 500 rounds of 10 ms make the five seconds. A match anywhere in errors() counts, including
    // one left by an earlier step, so callers must wait for a text that has not been written
    // before.
    for (int i = 0; i < 500; ++i) {
        if (server.errors().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// SIGHUP reads the configuration file and the key again: the new key and table length answer the
// next request on a connection that stays open throughout; a setting that needs a restart is said
// to, and a file or key that cannot be used changes nothing.
TEST(ScoreProgram, AReloadTakesTheNewKeyAndSettingsOnTheConnectionsItHolds) {
    // The test first fills the table under the old settings, then makes one good reload, then
    // three that must be refused. Every request goes over the same connection, which has to
    // survive all of them.
    TempFolder folder;
    const std::string key = (folder.path() / "key").string();
    const std::string config = (folder.path() / "scores.conf").string();
    const std::string newKey = "Another-key_for+reload!";
    testing::writeKeyFile(key, kKey);
    auto writeConfig = [&](const std::string& extra) {
        std::ofstream(config)
            << "db = " << (folder.path() / "s.db").string() << "\nkey-file = " << key
            << "\nlisten = 127.0.0.1:0\nadmin-listen =\nname-adds-per-minute = 0\n"
            << extra;
    };
    writeConfig("table-length = 3\n");
    // Neither a key nor a listen address is on the command line or in the environment; both come
    // from the configuration file, which is what SIGHUP reads again.
    ServerProcess server({"--config", config});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();

    testing::RawConnection connection(port);
    // Returns "status body", the same form as statusAndBody(), but over the shared connection. The
    // answer has to be read to its end before the next request is sent, or the next call would
    // read leftovers of this one.
    auto get = [&connection](const std::string& target) {
        std::string body;
        // HTTP/1.1 keeps a connection open unless one side asks to close it, so the request needs
        // no further header for that.
        connection.send("GET " + target + " HTTP/1.1\r\nHost: t\r\n\r\n");
        const int status = connection.readAnswer(&body);
        return std::to_string(status) + " " + body;
    };
    for (int score : {30, 20, 10})
        ASSERT_EQ(get(testing::addTarget(kKey, "Ana", score, 1)), "200 ");
    EXPECT_EQ(get(testing::tablePath(1)), "200 Ana\t30\nAna\t20\nAna\t10\n");

    // Both files have to be in place before SIGHUP, because the server reads them when the signal
    // arrives and not when they change.
    testing::writeKeyFile(key, newKey + "\n");
    writeConfig("table-length = 1\nthreads = 3\n");
    server.signal(SIGHUP);
    // A signal is handled at some later moment, so the test waits for the log line. A request sent
    // straight after the signal might still be judged by the old key.
    ASSERT_TRUE(waitForError(server, "reloaded " + config + " and the key")) << server.errors();
    // `threads` is the setting that cannot change in a running server. It must be reported, while
    // the key and the table length from the same reload take effect at once.
    EXPECT_NE(server.errors().find("threads changed: it takes effect when the server is restarted"),
              std::string::npos)
        << server.errors();
    // The old key stops working with the reload; there is no period in which both are accepted.
    EXPECT_EQ(get(testing::addTarget(kKey, "Old", 40, 1)).substr(0, 4), "403 ");
    EXPECT_EQ(get(testing::addTarget(newKey, "New", 50, 1)), "200 ");
    // Four scores are stored by now, 50, 30, 20 and 10, and the new length of 1 leaves only the
    // first.
    EXPECT_EQ(get(testing::tablePath(1)), "200 New\t50\n");

    // A reload that must be refused: `make` puts the files into the bad state and `message` is the
    // reason expected in the log. Each message is different, so waitForError() cannot be satisfied
    // by the line from an earlier round.
    struct Broken {
        std::function<void()> make;
        std::string message;
    } broken[] = {
        {[&] { writeConfig("table-length = many\n"); },
         config + ":6: bad value for --table-length: 'many'"},
        {[&] { writeConfig("tabel-length = 5\n"); }, config + ":6: unknown setting 'tabel-length'"},
        {[&] {
             // The configuration is made valid again, so the key file's mode is the only fault
             // left. If the new length of 5 were applied in spite of the refusal, Ana's rows would
             // reappear in the table.
             writeConfig("table-length = 5\n");
             ::chmod(key.c_str(), 0644);
         },
         "the key file " + key + " is open to its group or others"},
    };
    for (const Broken& b : broken) {
        b.make();
        server.signal(SIGHUP);
        EXPECT_TRUE(waitForError(server, "reload refused, the running settings kept: " + b.message))
            << server.errors();
        // An add with score 5 shows that the reloaded key still works. It does not alter the
        // table, which stays cut at one row and keeps showing 50.
        EXPECT_EQ(get(testing::addTarget(newKey, "New", 5, 1)), "200 ") << b.message;
        EXPECT_EQ(get(testing::tablePath(1)), "200 New\t50\n") << b.message;
    }
    // A wait of zero only asks whether the server has closed the connection by now. One reload
    // taken and three refused must not have cut it.
    EXPECT_FALSE(connection.closedWithin(std::chrono::milliseconds(0)));

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    const std::string everything = server.output() + server.errors();
    // Neither the old key nor the new one may appear, although the log names the key file and
    // quotes bad values from the configuration.
    EXPECT_EQ(everything.find(kKey), std::string::npos) << everything;
    EXPECT_EQ(everything.find(newKey), std::string::npos) << everything;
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
    // The scheme in the start-up line shows that the certificate options really switched the
    // listener to TLS.
    EXPECT_NE(server.output().find("listening on https://127.0.0.1:"), std::string::npos);

    // The client trusts exactly this certificate and checks that it names the host.
    httplib::SSLClient secure("127.0.0.1", port);
    // A self-signed certificate has no issuer to vouch for it, so the certificate itself is given
    // to the client as its trusted root.
    secure.set_ca_cert_path(certificate.certificate.string());
    secure.enable_server_certificate_verification(true);
    secure.set_connection_timeout(5);
    secure.set_read_timeout(10);
    // addTarget() has already percent-encoded the name, so the client must send the target exactly
    // as it was built.
    secure.set_url_encode(false);
    // The name has a space, an ampersand and a two-byte UTF-8 letter. An ampersand sent unencoded
    // would end the name field early, so getting the name back whole proves the round trip.
    const std::string target = testing::addTarget(kKey, "a b&\xc3\xb1", 77, 2);
    const auto added = secure.Get(target.c_str());
    // The result is empty when no answer came, and reading its status would then be invalid, so
    // this has to be an ASSERT that ends the test.
    ASSERT_TRUE(added) << httplib::to_string(added.error());
    EXPECT_EQ(added->status, 200);
    const auto table = secure.Get(testing::tablePath(2));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body, "a b&\xc3\xb1\t77\n");

    // A client that does not trust the certificate gets no answer; nor does plain HTTP.
    httplib::SSLClient untrusting("127.0.0.1", port);
    untrusting.enable_server_certificate_verification(true);
    // Nothing in this test creates none.pem, so this client has no root that would vouch for the
    // server.
    untrusting.set_ca_cert_path((folder.path() / "none.pem").string());
    EXPECT_FALSE(untrusting.Get(testing::tablePath(2)));
    auto plain = loopbackClient(port);
    const auto answer = plain.Get(testing::tablePath(2));
    // Plain HTTP sent to a TLS port may simply be cut off or may get an error status; both are
    // accepted, and only a successful answer is a failure.
    EXPECT_TRUE(!answer || answer->status >= 400);

    // SIGINT has to end the server as cleanly as the SIGTERM used in the other tests.
    server.signal(SIGINT);
    EXPECT_EQ(server.wait(), 0) << server.errors();
}

/// A database of the backend under test, for the program runs below.
class ScoreProgramBackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    // A database that cannot be made is reported with its reason through FAIL(), and GoogleTest
    // then skips the test body, so no test runs with an empty database_.
    void SetUp() override {
        try {
            database_ = testing::freshDatabase(GetParam(), folder_.path());
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
    }

    // The 0 for --adds-per-minute keeps the rate limit out of these tests; the shutdown test sends
    // hundreds of adds from a single address and would otherwise be refused.
    std::vector<std::string> serveArguments() const {
        return {"--listen", "127.0.0.1:0", "--db", database_, "--adds-per-minute", "0"};
    }

    TempFolder folder_;
    // The same text works as the program's --db value and as the argument of openScoreStore(), so
    // a test can look into the database the child process used.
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
    // Each client thread writes only to its own inner list, and the outer one never changes size,
    // so no lock is needed. The lists are read only after all threads are joined.
    std::vector<std::vector<std::string>> acceptedNames(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // `c` is captured by value because the loop goes on changing it while the threads run;
        // everything else is shared by reference.
        clients.emplace_back([&, c] {
            auto client = loopbackClient(port);
            for (int i = 0; i < 100000; ++i) {
                // Names such as "c3-17" are unique across all clients, so finding one in the
                // database proves that this very add was stored.
                const std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
                const auto result = client.Get(testing::addTarget(kKey, name, i, c % 3).c_str());
                // An add without a 200 may or may not have been stored, and the test claims
                // nothing about it. The name is not recorded and the thread ends here.
                if (!result || result->status != 200) {
                    return;  // the server has stopped (or is stopping)
                }
                acceptedNames[c].push_back(name);
                // Counted after the name is recorded, so a count of 300 means there are at least
                // 300 names to check.
                ++accepted;
            }
        });
    }
    // The minute's limit keeps a server that accepts too little from hanging the test; the check
    // at the end then fails for having fewer than 300 names.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (accepted < 300 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The signal is sent while the clients are still adding, so some requests are in progress as
    // the server stops. The clients end at their first failed request, which is why they are
    // joined after the server has gone.
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.errors();
    for (auto& client : clients) {
        client.join();
    }

    // The database is opened only once the server process has ended, so it shows what was really
    // written and nothing that was merely held in memory.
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
    // Without this check the test would also pass if hardly any add had been accepted.
    EXPECT_GE(checked, 300u);
}

// The admin commands run as separate processes on the database of the live server, and the
// server's answers must then follow. None of these runs is given the shared key.
TEST_P(ScoreProgramBackendTest, ModerationListsDeletesAndRenamesWhileTheServerRuns) {
    ServerProcess server(serveArguments(), {envKey()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();
    auto client = loopbackClient(port);
    ASSERT_EQ(statusAndBody(client, testing::addTarget(kKey, "junk", 900, 0)), "200 ");
    ASSERT_EQ(statusAndBody(client, testing::addTarget(kKey, "rude", 800, 0)), "200 ");
    ASSERT_EQ(statusAndBody(client, testing::addTarget(kKey, "fine", 700, 0)), "200 ");

    std::string listing;
    ASSERT_EQ(testing::runProgram({"admin", "--db", database_, "list"}, listing), 0) << listing;
    // Finds the id of a name in the listing, whose lines read id, difficulty, score, name with
    // tabs between them. For "7\t0\t900\tjunk\n" it finds the tab before junk, goes back to the
    // start of the line and cuts at the first tab, giving "7". On the first line rfind() finds
    // nothing, and npos + 1 wraps to 0, the right start.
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
    // The command is well formed but there is no such entry, so the status is 1 and not the 2 of a
    // bad command line.
    EXPECT_EQ(testing::runProgram({"admin", "--db", database_, "delete", "999999"}, output), 1);
    EXPECT_NE(output.find("no entry with id 999999"), std::string::npos) << output;

    // The running server follows the change (the SQLite one notices another process's commit).
    std::string table;
    // The change is allowed up to five seconds, 200 tries of 25 ms, to show up in the server's
    // answers.
    for (int attempt = 0; attempt < 200; ++attempt) {
        table = statusAndBody(client, testing::tablePath(0));
        if (table == "200 polite\t800\nfine\t700\n") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Checked again after the loop, so that running out of tries fails and prints the last table
    // seen.
    EXPECT_EQ(table, "200 polite\t800\nfine\t700\n");
    // Only polite with 800 is above 750, so the position is 2. Were the deleted 900 still counted,
    // it would be 3.
    EXPECT_EQ(statusAndBody(client, testing::positionTarget(kKey, 750, 0)), "200 2");

    // A backup of the live table; PostgreSQL's is pg_dump's.
    const std::string copy = (folder_.path() / "backup.db").string();
    const std::vector<std::string> backup{"admin", "--db", database_, "backup", copy};
    // For PostgreSQL the program refuses and points to pg_dump. The test ends here because the
    // steps below need the copy that only SQLite produces.
    if (GetParam() == Backend::Postgres) {
        EXPECT_EQ(testing::runProgram(backup, output), 2);
        EXPECT_NE(output.find("back a PostgreSQL one up with pg_dump"), std::string::npos)
            << output;
        return;
    }
    EXPECT_EQ(testing::runProgram(backup, output), 0) << output;
    // Three scores were added and one was deleted, which leaves 2. The exact comparisons here and
    // below also rely on runProgram() replacing `output` instead of appending to it.
    EXPECT_EQ(output, "backed up 2 scores to " + copy + "\n");
    // The same command a second time finds its own file in the way and must refuse; only
    // --overwrite lets it replace the copy.
    EXPECT_EQ(testing::runProgram(backup, output), 2);
    EXPECT_EQ(output, "volandra-scores: " + copy + " exists: give --overwrite to replace it\n");
    std::vector<std::string> replace = backup;
    replace.push_back("--overwrite");
    EXPECT_EQ(testing::runProgram(replace, output), 0) << output;
    std::string copied;
    // The copy is opened as a database in its own right, and it holds the new name, so the backup
    // includes the change made while the server ran.
    ASSERT_EQ(testing::runProgram({"admin", "--db", copy, "list"}, copied), 0) << copied;
    EXPECT_NE(copied.find("\t0\t800\tpolite\n"), std::string::npos) << copied;
}

/// Runs a shell command; its standard output, and its exit status in `status`.
std::string shell(const std::string& command, int& status) {
    // The pointer closes the pipe if reading throws. When popen() fails it is null, and the checks
    // on `pipe` below skip the reading and set the status to -1.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[512];
    // A line longer than the buffer arrives in pieces, which are simply joined again.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    // release() gives up ownership first, so pclose() is called once and its result, the command's
    // wait status, can be kept. It is 0 when the command succeeded.
    status = pipe ? pclose(pipe.release()) : -1;
    return output;
}

// The database restarts under load: while it is away requests may fail, but once it is back
// every pooled connection cut by the restart is reopened before any client sees a 503.
TEST(ScoreProgramPostgres, ARestartedDatabaseCostsNoAnswerOnceItIsBack) {
    const std::string script = std::string(VOLANDRA_SOURCE_DIR) + "/scripts/pg-cluster";
    int status = 0;
    // The script's first line of output is the cluster's folder and the second is the database.
    // Standard error is merged in, so when the start fails the first line, kept in `folder`, is
    // what the assertion below prints.
    std::istringstream started(
        shell(script + " start --no-sync --watch " + std::to_string(getpid()) + " 2>&1", status));
    std::string folder;
    std::string database;
    std::getline(started, folder);
    std::getline(started, database);
    ASSERT_EQ(status, 0) << folder;
    // Stops the cluster however the test ends, including a failed ASSERT, which returns early. It
    // is declared before the server and is therefore destroyed after it.
    struct StopCluster {
        std::string command;
        ~StopCluster() {
            int ignored = 0;
            shell(command, ignored);
        }
    } stopCluster{script + " stop '" + folder + "' >/dev/null 2>&1"};

    ServerProcess server({"--listen", "127.0.0.1:0", "--db", database, "--adds-per-minute", "0",
                          "--db-connections", "4", "--threads", "4"},
                         {envKey()});
    const int port = server.waitUntilListening();
    ASSERT_GT(port, 0) << server.errors();

    using Clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    // Holds the moment the restart was over, in clock ticks so that it fits an atomic. It starts
    // at the largest possible time, so no request counts as later until the real moment is stored.
    std::atomic<Clock::rep> backSince{Clock::time_point::max().time_since_epoch().count()};
    std::atomic<int> afterBack{0};
    std::atomic<int> failedAfterBack{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            auto client = loopbackClient(port);
            // Each client cycles through an add, a table and a position, so both writes and reads
            // meet the connections that the restart has cut.
            for (int i = 0; !stop && i < 100000; ++i) {
                const std::string target =
                    i % 3 == 0   ? testing::addTarget(kKey, "r" + std::to_string(c), i, c % 3)
                    : i % 3 == 1 ? std::string(testing::tablePath(c % 3))
                                 : testing::positionTarget(kKey, i, c % 3);
                // The start time is taken before sending. A request that began while the database
                // was away may fail without being counted, even if its answer arrives after the
                // return.
                const auto began = Clock::now().time_since_epoch().count();
                const auto result = client.Get(target.c_str());
                if (began > backSince) {
                    ++afterBack;
                    if (!result || result->status != 200) {
                        ++failedAfterBack;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Half a second of load first, so that the server has connections in use when the restart cuts
    // them.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shell(script + " restart '" + folder + "' 2>&1", status);
    EXPECT_EQ(status, 0);
    // Set only after the restart command has returned; from here on each new request must be
    // answered with 200.
    backSince = Clock::now().time_since_epoch().count();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    for (auto& client : clients) {
        client.join();
    }
    // Guards against an empty success: with hardly any requests after the restart, zero failures
    // would prove nothing.
    EXPECT_GT(afterBack, 50);
    EXPECT_EQ(failedAfterBack, 0) << server.errors().substr(0, 2000);
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
}

// Runs each TEST_P of the fixture once per backend and puts the backend's name into the test's
// name. The plain TESTs above run once.
INSTANTIATE_TEST_SUITE_P(Backends, ScoreProgramBackendTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server
