// What the store does with a file it cannot use: it reports it once, moves it aside untouched
// (never over another file) and starts afresh; with nowhere to write it keeps values in memory;
// a file it may read but not write it reads. Also where the file lives by default.

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "engine/services/SqlitePrefsStore.h"

namespace {

using engine::SqlitePrefsStore;
using prefs_test::TempFolder;

// A real preferences file with enough rows to span several pages.
void makeRealStore(const std::string& path) {
    // Log and store both end with this function, so the file is closed before a caller cuts or
    // overwrites it.
    engine::Log log;
    SqlitePrefsStore store(path, log);
    // Each value is 100 copies of one letter, cycling from a to z: key0 holds a's, key25 z's,
    // key26 a's again. The values alone take 30000 bytes, more than seven pages of 4096.
    for (int i = 0; i < 300; ++i)
        store.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The cast keeps
// the low eight bits of each number drawn.
std::string garbage(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// One way for a file to be unusable. The name labels failures; make must leave the bad file at
// exactly the path it is given, because the test opens the store there.
struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    /// A file left next to it (a journal) that must travel with it, or none.
    std::optional<std::string> sideFile = std::nullopt;
};

// The list is built once, on first use, but the files are not: each lambda runs when the test
// calls it with a path in a fresh folder.
const std::vector<BadFile>& badFiles() {
    static const std::vector<BadFile> files = {
        {"random bytes", [](const std::string& p) { prefs_test::writeFile(p, garbage(8192)); }},
        {"a text file",
         [](const std::string& p) {
             prefs_test::writeFile(p, "user_name=Noname\nfx_volume=0.7\n");
         }},
        {"random bytes with a write-ahead log beside them",
         [](const std::string& p) {
             prefs_test::writeFile(p, garbage(4096));
             prefs_test::writeFile(p + "-wal", garbage(1000));
         },
         "-wal"},
        {"another program's database",
         [](const std::string& p) {
             // A sound SQLite database, so opening it as one succeeds; what gives it away is what
             // it holds.
             prefs_test::runSql(p,
                                "CREATE TABLE scores (name TEXT, points INTEGER);"
                                "INSERT INTO scores VALUES ('Ana', 1200);");
         }},
        {"a prefs table of another layout under our marker",
         [](const std::string& p) {
             // The marker is written out as numbers here. If the store's application id or schema
             // version changes, these must follow, or the case no longer gets as far as the
             // table's layout. The same goes for the next case.
             prefs_test::runSql(p,
                                "PRAGMA application_id = 1450142800; PRAGMA user_version = 1;"
                                "CREATE TABLE prefs (key TEXT, value INTEGER);");
         }},
        {"our marker without the table",
         [](const std::string& p) {
             prefs_test::runSql(p,
                                "PRAGMA application_id = 1450142800; PRAGMA user_version = 1;"
                                "CREATE TABLE other (x);");
         }},
        {"a store cut to half its length",
         [](const std::string& p) {
             // The first page survives the cut, so the file still begins like a real database and
             // the damage shows in the pages that are gone.
             makeRealStore(p);
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         }},
        {"a store with a page overwritten",
         [](const std::string& p) {
             makeRealStore(p);
             std::string bytes = prefs_test::readFile(p);
             // Overwrites bytes 12288 to 16383, the fourth page when pages are 4096 bytes. The
             // store's 30000 bytes of values put that range inside the file, so its length stays
             // the same and the header page is untouched.
             bytes.replace(4096 * 3, 4096, std::string(4096, '\xff'));
             prefs_test::writeFile(p, bytes);
         }},
    };
    return files;
}

// Each bad file goes through two openings: the first must move it aside, report it and start a
// fresh store; the second must find that fresh store in order and have nothing to say.
TEST(SqlitePrefsRecovery, UnusableFileIsReportedOnceMovedAsideAndReplaced) {
    for (const auto& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        TempFolder folder;
        const std::string path = folder.file("prefs.sqlite");
        bad.make(path);
        // Taken before the store opens, since afterwards the path holds the replacement. The moved
        // file is compared with this copy byte for byte.
        const std::string original = prefs_test::readFile(path);
        const std::string originalSide =
            bad.sideFile ? prefs_test::readFile(path + *bad.sideFile) : "";
        engine::Log log;
        // Capturing starts before the store exists because the report is made while it is being
        // constructed.
        log.startCapture();
        {
            SqlitePrefsStore store(path, log);
            EXPECT_TRUE(store.persistent());
            const std::string moved = store.movedAsideTo();
            // rfind with position 0 can match at the start alone, so this asks whether the new
            // name begins with the old path plus the suffix. It is an ASSERT because the reads
            // below need a real name; a failure also ends the remaining cases.
            ASSERT_EQ(moved.rfind(path + ".corrupt-", 0), 0u) << moved;
            EXPECT_EQ(prefs_test::readFile(moved), original);
            if (bad.sideFile) {
                EXPECT_EQ(prefs_test::readFile(moved + *bad.sideFile), originalSide);
            }

            // Exactly one line, so a repeated report fails too. The ASSERT also guards front(),
            // which must not be called on an empty list.
            ASSERT_EQ(log.captured().size(), 1u);
            const auto& line = log.captured().front();
            EXPECT_EQ(line.level, engine::LogLevel::Error);
            // The report has to name both the file that failed and where it went, so a player can
            // find the old one.
            EXPECT_NE(line.text.find(path), std::string::npos) << line.text;
            EXPECT_NE(line.text.find(moved), std::string::npos) << line.text;

            // The two damaged stores did hold key1, as 100 b's, so for them an empty answer shows
            // that nothing was salvaged into the new file.
            EXPECT_EQ(store.getString("key1"), "");  // nothing of the bad file leaks in
            store.setString("user_name", "Ana");
        }
        // Drops the report of the first opening, so the check for an empty log below covers the
        // reopening alone.
        log.clearCapture();
        SqlitePrefsStore reopened(path, log);
        EXPECT_EQ(reopened.getString("user_name"), "Ana");
        EXPECT_EQ(reopened.movedAsideTo(), "");
        EXPECT_TRUE(log.captured().empty());
    }
}

// Builds the time part of a moved file's name in UTC: time 0 gives 19700101-000000. It has to
// match the form the store uses, or the squatting files below would stand in nobody's way.
std::string stampAt(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    // The stamp takes 15 characters and a terminator, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

TEST(SqlitePrefsRecovery, MovingAsideNeverReplacesAnExistingFile) {
    TempFolder folder;
    const std::string path = folder.file("prefs.sqlite");
    // Squat on the names of this second and the next ones, then fail twice in a row.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> squatters;
    // Three consecutive seconds are taken, so the names still collide if the clock ticks on
    // between here and the moment the store picks one.
    for (int second = 0; second < 3; ++second) {
        squatters.push_back(path + ".corrupt-" + stampAt(now + second));
        prefs_test::writeFile(squatters.back(), "squatter " + std::to_string(second));
    }
    std::vector<std::string> moved;
    // The second round overwrites the fresh store left by the first with bad content. Each store
    // closes at the end of its round, so the file is not open when it is replaced. Both rounds
    // usually fall within the same second, which makes the first moved file an obstacle for the
    // second.
    for (const char* content : {"first bad file", "second bad file"}) {
        prefs_test::writeFile(path, content);
        engine::Log log;
        SqlitePrefsStore store(path, log);
        moved.push_back(store.movedAsideTo());
        EXPECT_EQ(prefs_test::readFile(moved.back()), content);
    }
    // Different names show that the first moved file was not replaced by the second; the loop
    // below checks the names and contents of the squatters.
    EXPECT_NE(moved[0], moved[1]);
    for (int second = 0; second < 3; ++second) {
        EXPECT_NE(moved[0], squatters[second]);
        EXPECT_NE(moved[1], squatters[second]);
        EXPECT_EQ(prefs_test::readFile(squatters[second]), "squatter " + std::to_string(second));
    }
}

// SQLite takes a file of zero bytes for a new, empty database, so there is nothing to rescue: no
// move and no log line, and the store is usable at once.
TEST(SqlitePrefsRecovery, EmptyFileIsAFreshStoreNotAnError) {
    TempFolder folder;
    const std::string path = folder.file("prefs.sqlite");
    prefs_test::writeFile(path, "");
    engine::Log log;
    log.startCapture();
    SqlitePrefsStore store(path, log);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.movedAsideTo(), "");
    EXPECT_TRUE(log.captured().empty());
    store.setInt("dificultad_actual", 2);
    EXPECT_EQ(store.getInt("dificultad_actual"), 2);
}

TEST(SqlitePrefsRecovery, WithNowhereToWriteValuesLiveInMemoryForTheRun) {
    TempFolder folder;
    // A folder that is a plain file: no file can be made under it, even by root.
    prefs_test::writeFile(folder.file("not-a-folder"), "x");
    // The empty path is what defaultPath() gives when no home is known, so it must lead to the
    // same fallback as a path that cannot be created.
    for (const std::string& path : {folder.file("not-a-folder/prefs.sqlite"), std::string()}) {
        SCOPED_TRACE("path '" + path + "'");
        engine::Log log;
        log.startCapture();
        SqlitePrefsStore store(path, log);
        EXPECT_FALSE(store.persistent());
        ASSERT_EQ(prefs_test::errorCount(log), 1);
        EXPECT_NE(log.captured().front().text.find("keeping preferences in memory"),
                  std::string::npos);
        EXPECT_EQ(store.getInt("score_max"), 0);
        store.setInt("score_max", 900);
        store.setString("user_name", "Ana");
        // The second write to one key checks that memory replaces values as the file does, and the
        // float read below that it keeps types apart.
        store.setString("user_name", "Eva");
        EXPECT_EQ(store.getInt("score_max"), 900);
        EXPECT_EQ(store.getString("user_name"), "Eva");
        EXPECT_EQ(store.getFloat("user_name"), 0.0f);
        // Still the one error from opening: the writes since then have added none.
        EXPECT_EQ(prefs_test::errorCount(log), 1);
    }
}

/// Runs `body` in a child process that file modes bind: as root, whom they do not bind, the
/// child first becomes the unprivileged user "nobody". True when `body` returned true.
bool runUnprivileged(const std::function<bool()>& body) {
    return prefs_test::runInChild([&] {
        // The order matters: groups and group id must be changed while the process is still root,
        // because setuid gives up the right to do so. If a step fails the answer is false, so the
        // test fails instead of passing with root's powers.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return false;
        return body();
    });
}

TEST(SqlitePrefsRecovery, AFileThatCannotBeWrittenIsReadAndChangesLastTheRun) {
    namespace fs = std::filesystem;
    // Turns familiar octal modes into the enum that std::filesystem takes.
    const auto mode = [](unsigned bits) { return static_cast<fs::perms>(bits); };
    struct Case {
        const char* name;
        fs::perms folder, file;
        // Used unless a case gives its own name, as the last one does.
        const char* folderName = "volandra";
    } cases[] = {
        {"the file read-only", mode(0777), mode(0444)},
        // SQLite cannot make the side files through which it reads a write-ahead-log file.
        {"the folder read-only", mode(0555), mode(0666)},
        // A name that an SQLite URI would read as parameters unless it is escaped.
        {"both read-only", mode(0555), mode(0444), "my prefs?mode=rwc#%41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder top;
        const std::string folder = top.file(c.folderName);
        // The folder and the store are made with ordinary modes and the store is closed again; the
        // restrictions come afterwards, or there would be nothing to read.
        fs::create_directory(folder);
        const std::string path = folder + "/prefs.sqlite";
        {
            engine::Log log;
            SqlitePrefsStore store(path, log);
            store.setString("user_name", "Ana");
            store.setInt("score_max", 1200);
            store.setFloat("fx_volume", 0.5f);
        }
        const std::string before = prefs_test::readFile(path);
        // The child may run as another user, who needs search permission on the enclosing folder
        // to reach the file at all.
        fs::permissions(top.path(), mode(0755));
        fs::permissions(folder, c.folder);
        fs::permissions(path, c.file);

        // The expectations inside run in another process, so their failures do not reach this
        // one's test result. The child sums them up as the returned bool, and the EXPECT_TRUE here
        // carries that back.
        EXPECT_TRUE(runUnprivileged([&] {
            engine::Log log;
            log.startCapture();
            SqlitePrefsStore store(path, log);
            EXPECT_TRUE(store.readOnly());
            EXPECT_FALSE(store.persistent());
            EXPECT_EQ(store.getString("user_name"), "Ana");
            EXPECT_EQ(store.getInt("score_max"), 1200);
            EXPECT_FLOAT_EQ(store.getFloat("fx_volume"), 0.5f);
            // Writes are refused by the file and kept until the game quits.
            store.setInt("score_max", 1500);
            store.setString("user_name", "Eva");
            store.setInt("skip_help", 1);
            EXPECT_EQ(store.getInt("score_max"), 1500);
            EXPECT_EQ(store.getString("user_name"), "Eva");
            EXPECT_TRUE(store.hasKey("skip_help"));
            // A key not written in this run still comes from the file, so the kept changes lie
            // over the file's values and do not replace them as a whole.
            EXPECT_FLOAT_EQ(store.getFloat("fx_volume"), 0.5f);
            // One line for it all, at open.
            EXPECT_EQ(log.captured().size(), 1u);
            for (const auto& line : log.captured())
                EXPECT_NE(line.text.find("changes are kept for this run only"), std::string::npos)
                    << line.text;
            return !::testing::Test::HasFailure();
        })) << "the unprivileged run failed";

        // Modes are put back so that the file can be opened for writing again and the temporary
        // folder can be cleared away.
        fs::permissions(folder, mode(0755));
        fs::permissions(path, mode(0644));
        // Compared before the next store opens the file, since a writable opening could change it
        // by itself.
        EXPECT_EQ(prefs_test::readFile(path), before) << "the file was changed";
        engine::Log log;
        SqlitePrefsStore store(path, log);
        // The old 1200 and not 1500: the refused writes reached neither the file nor any note that
        // the next start would save.
        EXPECT_EQ(store.getInt("score_max"), 1200);
        EXPECT_FALSE(store.hasKey("skip_help"));
    }
}

// Sets (or, with nullptr, clears) an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the variable.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An unset variable and an empty one are restored differently: no old value means unset, an
    // empty string is set again as empty.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    // Not a copy: the name must outlive the object, as the string literals used below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SqlitePrefsRecovery, DefaultPathFollowsTheUsersDataFolder) {
    TempFolder folder;
    const std::string data = folder.file("data");
    const std::string home = folder.file("home");
    struct Case {
        const char* name;
        // No value unsets the variable, while an empty string sets it to nothing; the cases need
        // both.
        std::optional<std::string> xdgDataHome, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"data home set", data, home, data + "/volandra/prefs.sqlite"},
        {"only home set", std::nullopt, home, home + "/.local/share/volandra/prefs.sqlite"},
        {"empty data home", std::string(), home, home + "/.local/share/volandra/prefs.sqlite"},
        {"relative data home is ignored", std::string("rel/data"), home,
         home + "/.local/share/volandra/prefs.sqlite"},
        {"neither set", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are restored at the end of each round, so no case sees the settings of
        // another.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome ? c.xdgDataHome->c_str() : nullptr);
        ScopedEnv homeVar("HOME", c.home ? c.home->c_str() : nullptr);
        const std::string path = SqlitePrefsStore::defaultPath();
        EXPECT_EQ(path, c.expected);
        if (!path.empty()) {
            // Nothing in the test makes these folders, so defaultPath() must have created them.
            // The cases share one temporary folder: the first to use the home path shows the
            // creation, and later ones find it there.
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));
        }
    }
}

}  // namespace
