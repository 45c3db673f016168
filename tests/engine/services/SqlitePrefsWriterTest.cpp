// The background writer: a file locked by another program holds up no setter, the writes land
// in the order made once the lock goes, reads see them at once, and closing the store loses
// none of them (or, on a file that stays locked, gives up after its limit and says so).

#include "engine/services/SqlitePrefsWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "PrefsTestSupport.h"
#include "engine/services/PrefsPendingWrites.h"
#include "engine/services/SqlitePrefsStore.h"

namespace {

using namespace std::chrono_literals;
using engine::SqlitePrefsStore;
using engine::SqlitePrefsWriterOptions;

/// Another program's connection to the file, holding its write lock until release().
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        release();
        sqlite3_close(db_);
    }
    bool locked() const { return locked_; }
    void release() {
        if (locked_)
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        locked_ = false;
    }

  private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

/// What the file itself holds under `key`, read by a connection of its own; -1 when missing.
int storedInt(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(select) == SQLITE_ROW)
            value = sqlite3_column_int(select, 0);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return value;
}

bool sawLineContaining(const engine::Log& log, engine::LogLevel level, const std::string& part) {
    for (const auto& line : log.captured())
        if (line.level == level && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

struct LockedFileFixture {
    prefs_test::TempFolder folder;
    std::string path = folder.file("prefs.sqlite");
    engine::Log log;
    LockedFileFixture() { log.startCapture(); }
    /// A preferences file from an earlier run, with "skip_help" and "dificultad_actual" at 0.
    void makeFile() {
        engine::Log quiet;
        SqlitePrefsStore earlier(path, quiet);
        earlier.setInt("skip_help", 0);
        earlier.setInt("dificultad_actual", 0);
    }
};

// Each attempt waits far longer than the test is allowed to run: a setter that waited for the
// lock would never come back in time, so returning at all shows that it did not.
constexpr SqlitePrefsWriterOptions kPatientWriter{600s, 5ms, 600s};

TEST(SqlitePrefsWriter, ALockedFileHoldsUpNoWriteAndTheWritesLandInOrderOnceItGoes) {
    LockedFileFixture fixture;
    SqlitePrefsStore store(fixture.path, fixture.log, kPatientWriter);
    ASSERT_TRUE(store.persistent());
    store.setInt("score_max", 10);
    store.flush();
    LockHolder other(fixture.path);
    ASSERT_TRUE(other.locked());

    // Thirty frames' worth of writes, the same key over and over among others.
    for (int i = 1; i <= 30; ++i) {
        store.setInt("score_max", 10 + i);
        store.setInt("numero_ejecuciones", i);
        store.setString("user_name", "name " + std::to_string(i));
    }
    EXPECT_EQ(store.getInt("score_max"), 40);
    EXPECT_EQ(store.getInt("numero_ejecuciones"), 30);
    EXPECT_EQ(store.getString("user_name"), "name 30");
    EXPECT_EQ(storedInt(fixture.path, "score_max"), 10);

    std::this_thread::sleep_for(50ms);
    store.poll();
    EXPECT_TRUE(
        sawLineContaining(fixture.log, engine::LogLevel::Warning, "is locked by another program"));

    other.release();
    // Made while the queue may still be draining: it must not overtake the queued writes.
    store.setInt("score_max", 99);
    store.flush();
    EXPECT_EQ(storedInt(fixture.path, "score_max"), 99);
    EXPECT_EQ(storedInt(fixture.path, "numero_ejecuciones"), 30);
    EXPECT_TRUE(sawLineContaining(fixture.log, engine::LogLevel::Info, "is free again"));
    EXPECT_EQ(prefs_test::errorCount(fixture.log), 0);

    // Once the lock is gone the writes go on as before.
    store.setInt("numero_ejecuciones", 31);
    store.flush();
    EXPECT_EQ(storedInt(fixture.path, "numero_ejecuciones"), 31);
    EXPECT_EQ(store.getInt("numero_ejecuciones"), 31);
}

TEST(SqlitePrefsWriter, ClosingTheStoreWaitsForTheWritesThatWaitForTheLock) {
    LockedFileFixture fixture;
    fixture.makeFile();
    LockHolder other(fixture.path);
    ASSERT_TRUE(other.locked());
    std::thread releaser;
    {
        SqlitePrefsStore store(fixture.path, fixture.log, kPatientWriter);
        store.setInt("dificultad_actual", 2);
        store.setFloat("fx_volume", 0.25f);
        releaser = std::thread([&other] {
            std::this_thread::sleep_for(100ms);
            other.release();
        });
        // The store goes with the lock still held: its destructor drains the writer.
    }
    releaser.join();
    engine::Log log;
    SqlitePrefsStore reopened(fixture.path, log);
    EXPECT_EQ(reopened.getInt("dificultad_actual"), 2);
    EXPECT_EQ(reopened.getFloat("fx_volume"), 0.25f);
}

TEST(SqlitePrefsWriter, AFileThatStaysLockedIsGivenUpAtTheLimitAndSaidSo) {
    LockedFileFixture fixture;
    fixture.makeFile();
    LockHolder other(fixture.path);
    ASSERT_TRUE(other.locked());
    {
        SqlitePrefsStore store(fixture.path, fixture.log, {20ms, 5ms, 200ms});
        store.setInt("skip_help", 1);
        store.setInt("dado_play", 1);
        EXPECT_EQ(store.getInt("skip_help"), 1);
    }
    EXPECT_TRUE(sawLineContaining(fixture.log, engine::LogLevel::Error,
                                  "2 writes to " + fixture.path + " were given up"));
    other.release();
    EXPECT_EQ(storedInt(fixture.path, "skip_help"), 0);
    EXPECT_EQ(prefs_test::integrityCheck(fixture.path), "ok");

    // Still noted beside the file: the next start saves them.
    engine::Log log;
    { SqlitePrefsStore next(fixture.path, log); }
    EXPECT_EQ(storedInt(fixture.path, "skip_help"), 1);
    EXPECT_EQ(storedInt(fixture.path, "dado_play"), 1);
}

TEST(SqlitePrefsWriter, AnEndedRunsNotedWritesAreSavedAtTheNextStartAndACutRecordIsLeftOut) {
    LockedFileFixture fixture;
    // A run that ends without closing its store (as a killed one does).
    ASSERT_TRUE(prefs_test::runInChild([&] {
        engine::Log log;
        auto* store = new SqlitePrefsStore(fixture.path, log);
        store->setInt("score_max", 77);
        store->setString("user_name", "Ana");
        return true;
    }));
    const std::string pending = engine::PrefsPendingWrites::pathFor(fixture.path);
    // The tail of an append that never finished.
    prefs_test::writeFile(pending,
                          prefs_test::readFile(pending) + std::string("\xA5\x02\x05\0", 4));
    {
        SqlitePrefsStore store(fixture.path, fixture.log);
        EXPECT_EQ(store.getInt("score_max"), 77);
        EXPECT_EQ(store.getString("user_name"), "Ana");
        EXPECT_TRUE(fixture.log.captured().empty());
        store.setInt("score_max", 78);
    }
    EXPECT_EQ(storedInt(fixture.path, "score_max"), 78);
    EXPECT_FALSE(std::filesystem::exists(pending)) << "a closed store leaves no note behind";
}

TEST(SqlitePrefsWriter, EveryWriteOfANormalRunIsInTheFileWhenTheStoreCloses) {
    LockedFileFixture fixture;
    {
        SqlitePrefsStore store(fixture.path, fixture.log);
        for (int i = 0; i < 200; ++i)
            store.setInt("key " + std::to_string(i), i);
    }
    for (int i = 0; i < 200; i += 37)
        EXPECT_EQ(storedInt(fixture.path, "key " + std::to_string(i)), i);
    EXPECT_TRUE(fixture.log.captured().empty());
}

}  // namespace
