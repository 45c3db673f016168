#pragma once

#include <filesystem>
#include <string>

namespace volandra::server::testing {

/// A folder under the system temp folder, deleted with everything in it on scope exit.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// The connection string of a new, empty PostgreSQL database for one test. The cluster comes
/// from VOLANDRA_TEST_PG, or else is started once per test program through scripts/pg-cluster
/// and stopped when the program exits. Throws std::runtime_error with the reason when
/// PostgreSQL cannot be reached or started.
std::string freshPostgresDatabase();

/// The backends every store and server test runs on.
enum class Backend { Sqlite, Postgres };

/// "Sqlite" or "Postgres", for test names.
std::string backendName(Backend backend);

/// A new, empty database of `backend` for one test: a file in `folder` for SQLite, a fresh
/// PostgreSQL database otherwise (see freshPostgresDatabase, whose errors it throws).
std::string freshDatabase(Backend backend, const std::filesystem::path& folder);

}  // namespace volandra::server::testing
