/*
 * Gives tests temporary folders and empty databases on either backend. For SQLite only a file path
 * is composed, while for PostgreSQL a server is found or started, a uniquely named database is
 * created over a short-lived admin connection, and the server's connection string is rewritten to
 * point at it. A server started here is shared by all later calls in the process and is stopped
 * during static destruction.
 */
#include "support/server/TestDatabases.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace volandra::server::testing {

TempFolder::TempFolder() {
    // mkdtemp overwrites the trailing XXXXXX in place, so the pattern has to be a mutable string
    // and holds the real path only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "volandra-test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string backendName(Backend backend) {
    return backend == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// For SQLite nothing is created here, and the file name is fixed, so two calls with the same
// folder give the same path.
std::string freshDatabase(Backend backend, const std::filesystem::path& folder) {
    return backend == Backend::Sqlite ? (folder / "scores.db").string() : freshPostgresDatabase();
}

namespace {

std::string runCommand(const std::string& command, int& status) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        status = -1;
        return {};
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    // Releasing first makes this the one pclose call and lets its status be kept; the deleter only
    // covers an exception while reading.
    status = pclose(pipe.release());
    return output;
}

/// The cluster this test program started, stopped when the program exits.
class OwnCluster {
  public:
    OwnCluster() {
        int status = 0;
        const std::string script = std::string(VOLANDRA_SOURCE_DIR) + "/scripts/pg-cluster";
        const std::string output = runCommand(
            script + " start --no-sync --watch " + std::to_string(getpid()) + " 2>&1", status);
        // The script's first line is read as the cluster folder and the second as the connection
        // string. Since stderr is merged in, a failure message carries the script's own errors.
        std::istringstream lines(output);
        std::getline(lines, folder_);
        std::getline(lines, connection_);
        if (status != 0 || !connection_.starts_with("postgresql://")) {
            throw std::runtime_error("scripts/pg-cluster could not start PostgreSQL: " + output);
        }
    }
    ~OwnCluster() {
        int status = 0;
        runCommand(
            std::string(VOLANDRA_SOURCE_DIR) + "/scripts/pg-cluster stop '" + folder_ + "' 2>&1",
            status);
    }
    const std::string& connection() const { return connection_; }

  private:
    std::string folder_;
    std::string connection_;
};

std::string clusterConnection() {
    // A variable that is set but empty counts as unset.
    if (const char* given = std::getenv("VOLANDRA_TEST_PG"); given && *given) {
        return given;
    }
    static std::mutex mutex;
    static std::unique_ptr<OwnCluster> cluster;
    std::lock_guard lock(mutex);
    // If starting throws, the pointer stays null and the next call tries again.
    if (!cluster) {
        cluster = std::make_unique<OwnCluster>();
    }
    return cluster->connection();
}

std::string percentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high four bits come first: '@' is 0x40 and becomes %40.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

/// `base` with its database replaced by `database`, as a postgresql:// address.
std::string withDatabase(const std::string& base, const std::string& database) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(base.c_str(), &error);
    if (!options) {
        std::string message = error ? error : "unreadable connection string";
        PQfreemem(error);
        throw std::runtime_error("VOLANDRA_TEST_PG: " + message);
    }
    std::string uri = "postgresql:///" + database;
    char separator = '?';
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val && std::string(option->keyword) != "dbname") {
            uri += separator + std::string(option->keyword) + "=" + percentEncode(option->val);
            separator = '&';
        }
    }
    PQconninfoFree(options);
    return uri;
}

}  // namespace

std::string freshPostgresDatabase() {
    const std::string base = clusterConnection();
    // The counter separates names within this process; the process id and random number separate
    // programs sharing one server.
    static std::atomic<int> counter{0};
    std::random_device entropy;
    const std::string name = "volandra_test_" + std::to_string(getpid()) + "_" +
                             std::to_string(entropy() % 100000) + "_" + std::to_string(counter++);
    PGconn* admin = PQconnectdb(base.c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(admin);
        PQfinish(admin);
        throw std::runtime_error("cannot connect to the test PostgreSQL: " + message);
    }
    // The name is made here from digits only, so it can go into the statement as it is.
    PGresult* result = PQexec(admin, ("CREATE DATABASE " + name + " TEMPLATE template0").c_str());
    const bool created = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the connection's message buffer.
    const std::string message = PQerrorMessage(admin);
    PQclear(result);
    PQfinish(admin);
    if (!created) {
        throw std::runtime_error("cannot create a test database: " + message);
    }
    return withDatabase(base, name);
}

}  // namespace volandra::server::testing
