// The SQLite store's behaviour: typed values, missing keys, overwrites, values of another type,
// texts that are not plain ASCII, and values that outlive the process that wrote them.

#include "engine/services/SqlitePrefsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "PrefsTestSupport.h"

namespace {

using engine::MemoryPrefsStore;
using engine::SqlitePrefsStore;
using prefs_test::TempFolder;
using Value = MemoryPrefsStore::Value;

// Every kind of value the game stores, at the edges of its type.
const std::vector<std::pair<std::string, Value>>& sampleValues() {
    // Each value is spelled with its exact type, so the variant holds the intended alternative.
    // The keys must differ, since the tests put the whole list into one store. The text with a NUL
    // passes its length, 3, or it would end after the a; the one with a quote would break a
    // statement that pasted values into its SQL.
    static const std::vector<std::pair<std::string, Value>> values = {
        {"int_zero", std::int32_t{0}},
        {"int_one", std::int32_t{1}},
        {"int_negative", std::int32_t{-225}},
        {"int_max", std::numeric_limits<std::int32_t>::max()},
        {"int_min", std::numeric_limits<std::int32_t>::min()},
        {"float_volume", 0.7f},
        {"float_zero", 0.0f},
        {"float_negative", -225.0f},
        {"float_tiny", std::numeric_limits<float>::denorm_min()},
        {"float_max", std::numeric_limits<float>::max()},
        {"float_infinite", std::numeric_limits<float>::infinity()},
        {"text_empty", std::string()},
        {"text_ascii", std::string("Noname")},
        {"text_unicode", std::string("Peñarol ⚽ 日本語 🏆")},
        {"text_with_nul", std::string("a\0b", 3)},
        {"text_quote", std::string("'); DROP TABLE prefs; --")},
        {"text_long", std::string(20000, 'x')},
        {"clave con espacios y ñ", std::string("key text is free")},
    };
    return values;
}

// Picks the setter from the type the variant holds at run time, so that tests can run through
// mixed lists. Whatever is neither an integer nor a float goes to setString.
void write(engine::PrefsStore& store, const std::string& key, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
                store.setInt(key, v);
            else if constexpr (std::is_same_v<T, float>)
                store.setFloat(key, v);
            else
                store.setString(key, v);
        },
        value);
}

// The value reads back with its own type, bit for bit, and as the default with the other two.
void expectHolds(const engine::PrefsStore& store, const std::string& key, const Value& value) {
    SCOPED_TRACE("key " + key);
    // For values that equal a default, such as 0 or the empty text, this is the check that tells a
    // stored value from a missing one.
    EXPECT_TRUE(store.hasKey(key));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        EXPECT_EQ(store.getInt(key), *i);
        EXPECT_EQ(store.getFloat(key), 0.0f);
        EXPECT_EQ(store.getString(key), "");
    } else if (const auto* f = std::get_if<float>(&value)) {
        EXPECT_EQ(store.getInt(key), 0);
        const float read = store.getFloat(key);
        // Exact equality is meant: the smallest denormal, the largest float and infinity must come
        // back unrounded.
        EXPECT_EQ(read, *f);
        // Plus and minus zero compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(read), std::signbit(*f));
        EXPECT_EQ(store.getString(key), "");
    } else {
        EXPECT_EQ(store.getInt(key), 0);
        EXPECT_EQ(store.getFloat(key), 0.0f);
        // Strings compare by length and content, so a text cut at its NUL, or at 20000 characters
        // less one, fails here.
        EXPECT_EQ(store.getString(key), std::get<std::string>(value));
    }
}

// The folder is declared first because the path is built from it. Tests declare the fixture before
// their stores, so a store is destroyed while its log and folder still exist. Capturing starts
// here to include what a store logs on opening.
struct StoreFixture {
    TempFolder folder;
    std::string path = folder.file("prefs.sqlite");
    engine::Log log;
    StoreFixture() { log.startCapture(); }
};

TEST(SqlitePrefsStore, MissingKeysReadAsDefaults) {
    StoreFixture fixture;
    SqlitePrefsStore store(fixture.path, fixture.log);
    // Makes sure the defaults below come from a store backed by its file and not from the fallback
    // in memory.
    ASSERT_TRUE(store.persistent());
    for (const char* key : {"never_written", "", "user_name"}) {
        EXPECT_EQ(store.getInt(key), 0);
        EXPECT_EQ(store.getFloat(key), 0.0f);
        EXPECT_EQ(store.getString(key), "");
        EXPECT_FALSE(store.hasKey(key));
    }
    // Asking for a missing key is ordinary use, so it must leave no line in the log.
    EXPECT_TRUE(fixture.log.captured().empty());
}

TEST(SqlitePrefsStore, ValuesKeepTheirTypeInThisRunAndAfterReopening) {
    StoreFixture fixture;
    {
        SqlitePrefsStore store(fixture.path, fixture.log);
        for (const auto& [key, value] : sampleValues())
            write(store, key, value);
        // Reading starts after the last write, so a value that had spilled over another key would
        // show. At this point answers may still come from memory; the reopened store below has to
        // get them from the file.
        for (const auto& [key, value] : sampleValues())
            expectHolds(store, key, value);
    }
    SqlitePrefsStore reopened(fixture.path, fixture.log);
    for (const auto& [key, value] : sampleValues())
        expectHolds(reopened, key, value);
    EXPECT_TRUE(fixture.log.captured().empty());
}

TEST(SqlitePrefsStore, ValuesWrittenByOneProcessAreReadByAnother) {
    StoreFixture fixture;
    // The writer ends without closing the store, as a process that is stopped would.
    const bool wrote = prefs_test::runInChild([&] {
        engine::Log childLog;
        auto* store = new SqlitePrefsStore(fixture.path, childLog);
        for (const auto& [key, value] : sampleValues())
            write(*store, key, value);
        // False would mean that the values lived in the child's memory alone, and the comparison
        // in the parent would have nothing to find.
        return store->persistent();
    });
    ASSERT_TRUE(wrote);
    SqlitePrefsStore store(fixture.path, fixture.log);
    for (const auto& [key, value] : sampleValues())
        expectHolds(store, key, value);
    EXPECT_TRUE(fixture.log.captured().empty());
}

// A new value replaces the old one together with its type. After 3 and then the text "3", getInt
// must give 0 and not 3, which expectHolds checks through the other two getters. Writing an empty
// text stores it; it does not remove the key.
TEST(SqlitePrefsStore, LastWriteWinsWhateverItsType) {
    struct Case {
        const char* name;
        std::vector<Value> writes;
    };
    const std::vector<Case> cases = {
        {"int over int", {std::int32_t{1}, std::int32_t{2}}},
        {"float over float", {0.7f, 0.25f}},
        {"text over text", {std::string("Noname"), std::string("Ana")}},
        {"text over int", {std::int32_t{3}, std::string("3")}},
        {"int over float", {0.5f, std::int32_t{5}}},
        {"float over text", {std::string("x"), 1.0f}},
        {"empty text over text", {std::string("Ana"), std::string()}},
    };
    // One file serves all cases. The case name doubles as the key, so the names must stay
    // distinct.
    StoreFixture fixture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SqlitePrefsStore store(fixture.path, fixture.log);
            for (const auto& value : c.writes)
                write(store, c.name, value);
            // Checked once with the writing store still open and again after reopening, so that
            // memory and file must agree on which write came last.
            expectHolds(store, c.name, c.writes.back());
        }
        SqlitePrefsStore reopened(fixture.path, fixture.log);
        expectHolds(reopened, c.name, c.writes.back());
    }
}

// SQLite turns a bound NaN into NULL, which could not be read back as a float. The write has to be
// turned away whole: the earlier 0.7 stays and one error names the key.
TEST(SqlitePrefsStore, NanIsRefusedAndTheStoredValueKept) {
    StoreFixture fixture;
    SqlitePrefsStore store(fixture.path, fixture.log);
    store.setFloat("fx_volume", 0.7f);
    store.setFloat("fx_volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.getFloat("fx_volume"), 0.7f);
    EXPECT_EQ(prefs_test::errorCount(fixture.log), 1);
    EXPECT_TRUE(fixture.log.saw("prefs: not storing NaN under fx_volume"));
}

TEST(SqlitePrefsStore, FileCarriesTheMarkerOfAPreferencesFile) {
    StoreFixture fixture;
    { SqlitePrefsStore store(fixture.path, fixture.log); }
    // Reads the file through SQLite itself, after the store has closed, so the answer does not
    // depend on the store's own reading code.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fixture.path.c_str(), &db), SQLITE_OK);
    auto pragma = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_step(statement);
        const int value = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    // SQLite keeps both numbers in the file header and leaves them at 0 unless a program sets
    // them, so a match shows that the store wrote them.
    EXPECT_EQ(pragma("PRAGMA application_id"), SqlitePrefsStore::kApplicationId);
    EXPECT_EQ(pragma("PRAGMA user_version"), SqlitePrefsStore::kSchemaVersion);
    sqlite3_close(db);
}

}  // namespace
