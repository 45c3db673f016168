// volandra-scores: the game's online high-score server, and its moderation commands.

#include "common/PlayerName.h"
#include "server/CommandLine.h"
#include "server/ScoreServer.h"
#include "server/store/ScoreStore.h"

#include <libpq-fe.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

using namespace volandra::server;

namespace {

/// A password written into --db can be read by every user of the machine in the process list;
/// libpq takes it from PGPASSWORD or ~/.pgpass just as well.
void warnAboutVisiblePassword(const std::string& database) {
    if (!database.starts_with("postgres")) {
        return;
    }
    PQconninfoOption* options = PQconninfoParse(database.c_str(), nullptr);
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val && *option->val) {
            std::cerr << "volandra-scores: warning: the password in --db is visible to every "
                         "user of this machine; give it in PGPASSWORD or ~/.pgpass instead\n";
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
    if (!database.starts_with("postgres") && !std::filesystem::exists(database)) {
        // Moderation works on a table that exists; a mistyped path must not make an empty one.
        throw UsageError("no score database at " + database);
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
                std::cerr << "volandra-scores: no entry with id " << command.entryId << '\n';
                return 1;
            }
            return 0;
        case Command::Kind::AdminRename:
            if (!store->rename(command.entryId, command.newName)) {
                std::cerr << "volandra-scores: no entry with id " << command.entryId << '\n';
                return 1;
            }
            return 0;
        default:
            return 2;
    }
}

int runServer(Command command) {
    command.settings.sharedKey = readSharedKey(command.keyFile);
    for (const std::string& file :
         {command.settings.tlsCertificate, command.settings.tlsPrivateKey}) {
        if (!file.empty() && !std::ifstream(file)) {
            throw UsageError("cannot read " + file);
        }
    }

    // SIGTERM and SIGINT are taken by one waiting thread, so that every other thread (started
    // after this mask) runs undisturbed and shutdown happens in ordinary code.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::mutex logMutex;
    auto log = [&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << "volandra-scores: " << line << '\n';
    };

    warnAboutVisiblePassword(command.settings.database);
    const auto store =
        openScoreStore(command.settings.database, command.settings.databaseConnections);
    ScoreServer server(command.settings, *store, log);
    // Every thread and the socket are had before the line that says the server is up.
    server.start();
    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        log(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
        server.stop();
    });
    const bool tls = !command.settings.tlsCertificate.empty();
    std::cout << "listening on " << (tls ? "https://" : "http://") << command.settings.listenHost
              << ":" << server.port() << std::endl;

    server.run();
    signalWaiter.join();
    // Leaving scope closes the store, which commits every accepted add before returning.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    try {
        command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (command.kind == Command::Kind::Help) {
            std::cout << usageText();
            return 0;
        }
        if (command.kind == Command::Kind::Manual) {
            std::cout << manualText();
            return 0;
        }
        if (command.kind == Command::Kind::Serve) {
            return runServer(command);
        }
        return runAdmin(command);
    } catch (const UsageError& error) {
        std::cerr << "volandra-scores: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "volandra-scores: " << error.what() << '\n';
        return 1;
    }
}
