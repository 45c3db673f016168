// volandra-scores: the game's online high-score server, its moderation commands, and its
// verifier workers for other machines.

#include "common/PlayerName.h"
#include "server/CommandLine.h"
#include "server/ScoreServer.h"
#include "server/ServerLog.h"
#include "server/store/PostgresScoreStore.h"
#include "server/store/PostgresSql.h"
#include "server/store/ScoreStore.h"
#include "server/store/SqliteBackup.h"
#include "server/verify/PostgresVerifierWorkers.h"

#include <libpq-fe.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

using namespace volandra::server;

namespace {

using Priority = ServerLog::Priority;

/// The program's log, the journal's way under systemd (ServerLog.h).
const ServerLog& serverLog() {
    static const ServerLog log;
    return log;
}

/// How much an event of the server's own matters: most are what it did (a request refused, a
/// connection closed); a few say it could not do what it should.
Priority priorityOf(const std::string& event) {
    for (const char* trouble : {"cannot ", "serving at most ", "stopping with "}) {
        if (event.starts_with(trouble))
            return Priority::Warning;
    }
    return Priority::Info;
}

/// A password written into --db can be read by every user of the machine in the process list;
/// libpq takes it from PGPASSWORD or ~/.pgpass just as well.
void warnAboutVisiblePassword(const std::string& database) {
    if (!database.starts_with("postgres")) {
        return;
    }
    PQconninfoOption* options = PQconninfoParse(database.c_str(), nullptr);
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val && *option->val) {
            serverLog().write(Priority::Warning,
                              "warning: the password in --db is visible to every user of this "
                              "machine; give it in PGPASSWORD or ~/.pgpass instead");
        }
    }
    PQconninfoFree(options);
}

int runAdmin(const Command& command) {
    // Checked before the database is opened, so that a refused command creates nothing.
    if (command.kind == Command::Kind::AdminRename) {
        if (auto problem =
                volandra::PlayerName::problem(command.newName, command.settings.nameLimit)) {
            throw UsageError(*problem);
        }
    }
    const std::string& database = command.settings.database;
    if (command.kind == Command::Kind::AdminBackup && database.starts_with("postgres")) {
        throw UsageError(
            "admin backup copies an SQLite database; back a PostgreSQL one up with "
            "pg_dump (see the README)");
    }
    if (!database.starts_with("postgres") && !std::filesystem::exists(database)) {
        // Moderation works on a table that exists; a mistyped path must not make an empty one.
        throw UsageError("no score database at " + database);
    }
    if (command.kind == Command::Kind::AdminBackup) {
        if (!command.overwrite && std::filesystem::exists(command.backupFile))
            throw UsageError(command.backupFile + " exists: give --overwrite to replace it");
        const std::int64_t scores =
            backupSqliteDatabase(database, command.backupFile, command.overwrite);
        std::cout << "backed up " << scores << " scores to " << command.backupFile << '\n';
        return 0;
    }
    warnAboutVisiblePassword(database);
    const auto store = openScoreStore(database, 1);
    switch (command.kind) {
        case Command::Kind::AdminList:
            std::cout << "id\tdifficulty\tscore\tname\n";
            for (const ScoreEntry& entry : store->all()) {
                std::cout << entry.id << '\t' << entry.difficulty << '\t' << entry.score << '\t'
                          << entry.name << '\n';
            }
            return 0;
        case Command::Kind::AdminDelete:
            if (!store->remove(command.entryId)) {
                serverLog().write(Priority::Error,
                                  "no entry with id " + std::to_string(command.entryId));
                return 1;
            }
            return 0;
        case Command::Kind::AdminRename:
            if (!store->rename(command.entryId, command.newName)) {
                serverLog().write(Priority::Error,
                                  "no entry with id " + std::to_string(command.entryId));
                return 1;
            }
            return 0;
        default:
            return 2;
    }
}

/// The replay verifier the settings name, or else volandra-verify beside this program, as
/// installed and as the build lays its programs out; made absolute, since each verifier runs in
/// a folder of its own, where a relative path names nothing.
void findVerifier(ServerSettings& settings) {
    if (!settings.verifierPath.empty()) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(settings.verifierPath, error);
        if (!error)
            settings.verifierPath = absolute.string();
        return;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        settings.verifierPath = (self.parent_path() / "volandra-verify").string();
}

/// Verifiers over the servers' job table until SIGTERM or SIGINT, each ending after its job
/// under way; a job cut short by a harder stop goes to another worker.
int runVerifyWorker(Command command) {
    ServerSettings& settings = command.settings;
    findVerifier(settings);
    if (const auto problem = verifierProblem(settings.verifierPath))
        throw std::runtime_error("cannot run the replay verifier " + settings.verifierPath + ": " +
                                 *problem);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    auto log = [](const std::string& event) { serverLog().write(priorityOf(event), event); };

    warnAboutVisiblePassword(settings.database);
    {
        // The job table is made here when no server has made it yet.
        std::unique_ptr<PGconn, decltype(&PQfinish)> connection(
            postgres::connect(settings.database), &PQfinish);
        PostgresScoreStore::prepareTables(connection.get());
    }
    VerifierWorkersSettings workers;
    workers.database = settings.database;
    workers.program = settings.verifierPath;
    workers.limits.cpuSeconds = settings.verifyCpuSeconds;
    workers.limits.memoryMegabytes = settings.verifyMemoryMegabytes;
    workers.limits.deadlineSeconds = settings.verifyDeadlineSeconds;
    workers.workers = std::max<std::size_t>(
        1, settings.verifiers.value_or(std::max(1u, std::thread::hardware_concurrency() / 2)));
    PostgresVerifierWorkers running(workers, log);
    log("verify-worker: " + std::to_string(workers.workers) + " verifiers with " + workers.program);
    int received = 0;
    sigwait(&stopSignals, &received);
    log(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
    running.stop();
    return 0;
}

/// Reads the command line, the configuration file and the key again and gives the server what
/// may change while it serves; a file or key that cannot be used changes nothing.

void reload(const std::vector<std::string>& arguments, ScoreServer& server) {
    Command next;
    try {
        next = parseCommandLine(arguments);
        next.settings.sharedKey = readSharedKey(next.keyFile);
        findVerifier(next.settings);
    } catch (const std::exception& error) {
        serverLog().write(
            Priority::Warning,
            std::string("reload refused, the running settings kept: ") + error.what());
        return;
    }
    for (const std::string& name : server.reconfigure(next.settings)) {
        serverLog().write(Priority::Notice,
                          name + " changed: it takes effect when the server is restarted");
    }
    serverLog().write(Priority::Info,
                      "reloaded " + (next.configFile.empty() ? std::string("the key")
                                                             : next.configFile + " and the key"));
}

int runServer(Command command, const std::vector<std::string>& arguments) {
    command.settings.sharedKey = readSharedKey(command.keyFile);
    for (const std::string& file :
         {command.settings.tlsCertificate, command.settings.tlsPrivateKey}) {
        if (!file.empty() && !std::ifstream(file)) {
            throw UsageError("cannot read " + file);
        }
    }

    // SIGTERM, SIGINT and SIGHUP are taken by one waiting thread, so that every other thread
    // (started after this mask) runs undisturbed, and shutdown and reload happen in ordinary
    // code.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto log = [](const std::string& event) { serverLog().write(priorityOf(event), event); };

    findVerifier(command.settings);
    warnAboutVisiblePassword(command.settings.database);
    const auto store =
        openScoreStore(command.settings.database, command.settings.databaseConnections);
    ScoreServer server(command.settings, *store, log);
    // Every thread and the socket are had before the line that says the server is up.
    server.start();
    log(server.verificationNote());
    std::thread signalWaiter([&] {
        for (;;) {
            int received = 0;
            sigwait(&handled, &received);
            if (received == SIGHUP) {
                reload(arguments, server);
                continue;
            }
            log(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
            server.stop();
            return;
        }
    });
    const bool tls = !command.settings.tlsCertificate.empty();
    std::cout << "listening on " << (tls ? "https://" : "http://") << command.settings.listenHost
              << ":" << server.port() << std::endl;
    if (server.adminPort() > 0) {
        std::cout << "admin listening on http://" << command.settings.adminListenHost << ":"
                  << server.adminPort() << std::endl;
    }

    server.run();
    signalWaiter.join();
    // Leaving scope closes the store, which commits every accepted add before returning.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        command = parseCommandLine(arguments);
        if (command.kind == Command::Kind::Help) {
            std::cout << usageText();
            return 0;
        }
        if (command.kind == Command::Kind::Manual) {
            std::cout << manualText();
            return 0;
        }
        if (command.kind == Command::Kind::Serve) {
            return runServer(command, arguments);
        }
        if (command.kind == Command::Kind::VerifyWorker) {
            return runVerifyWorker(command);
        }
        return runAdmin(command);
    } catch (const UsageError& error) {
        serverLog().write(Priority::Error, error.what());
        return 2;
    } catch (const std::exception& error) {
        serverLog().write(Priority::Error, error.what());
        return 1;
    }
}
