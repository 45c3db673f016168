// The server's command line with its configuration file: the file's settings over the defaults,
// the flags over the file, a clear refusal naming the line, and the key file's mode.

#include "server/CommandLine.h"

#include "support/ServerProcess.h"
#include "support/server/TestDatabases.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>

namespace volandra::server {
namespace {

using testing::TempFolder;

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so a caller can parse the path at once. An existing file of that name is truncated, so a
// test may reuse one name for several texts.
std::string writeFile(const TempFolder& folder, const std::string& name, const std::string& text) {
    const std::string path = (folder.path() / name).string();
    std::ofstream(path) << text;
    return path;
}

/// The message parseCommandLine refuses `arguments` with; empty when it takes them.
std::string refusal(const std::vector<std::string>& arguments) {
    // Only UsageError counts as a refusal. Another exception type passes through and fails the
    // calling test instead of being compared as a message.
    try {
        parseCommandLine(arguments);
    } catch (const UsageError& error) {
        return error.what();
    }
    return {};
}

TEST(ServerCommandLine, TheConfigurationFileSetsWhatNoFlagGives) {
    TempFolder folder;
    // Each line tries a different form the parser must take: a comment, an empty line, spaces
    // around the whole setting, no spaces around "=", a CRLF ending, and a name given twice.
    const std::string config = writeFile(folder, "scores.conf",
                                         "# the table\n"
                                         "\n"
                                         "  table-length = 25  \n"
                                         "listen=0.0.0.0:9000\r\n"
                                         "allow-origin = https://a.example.org\n"
                                         "allow-origin = https://B.example.org\n"
                                         "key-file = /etc/volandra/scores.key\n"
                                         "db = /var/lib/volandra-scores/scores.db\n"
                                         "adds-per-minute = 30\n");
    const Command fromFile = parseCommandLine({"--config", config});
    EXPECT_EQ(fromFile.settings.tableLength, 25u);
    EXPECT_EQ(fromFile.settings.listenHost, "0.0.0.0");
    EXPECT_EQ(fromFile.settings.listenPort, 9000);
    EXPECT_EQ(fromFile.settings.allowedOrigins,
              (std::vector<std::string>{"https://a.example.org", "https://b.example.org"}));
    EXPECT_EQ(fromFile.keyFile, "/etc/volandra/scores.key");
    EXPECT_EQ(fromFile.settings.addsPerMinute, 30);
    // The file does not mention the name limit, so the default must survive the parse.
    EXPECT_EQ(fromFile.settings.nameLimit, defaultServerSettings().nameLimit);

    // Flags win, before the file is named or after; a list flag replaces the file's list.
    const Command flagsWin =
        parseCommandLine({"--table-length", "5", "--config", config, "--allow-origin",
                          "https://c.example.org", "--key-file", "/run/key"});
    // The flag stands before --config here and --allow-origin after it, so neither may depend on
    // the order of the arguments: 5 wins over the file's 25.
    EXPECT_EQ(flagsWin.settings.tableLength, 5u);
    EXPECT_EQ(flagsWin.settings.allowedOrigins, std::vector<std::string>{"https://c.example.org"});
    EXPECT_EQ(flagsWin.keyFile, "/run/key");
    // No flag gives an address, so the file's port still holds beside the flags that won.
    EXPECT_EQ(flagsWin.settings.listenPort, 9000);

    // The file's database is enough for the moderation commands.
    const Command admin = parseCommandLine({"--config", config, "admin", "list"});
    EXPECT_EQ(admin.kind, Command::Kind::AdminList);
    EXPECT_EQ(admin.settings.database, "/var/lib/volandra-scores/scores.db");
}

TEST(ServerCommandLine, ABadConfigurationFileIsRefusedNamingItsLine) {
    TempFolder folder;
    struct Case {
        std::string text;
        std::string message;  ///< after "PATH:"
    } cases[] = {
        {"table-length = 10\nbogus = 1\n", "2: unknown setting 'bogus' (see --help)"},
        {"# fine\ntable-length = 0\n", "2: bad value for --table-length: '0'"},
        {"table-length 10\n", "1: not a setting (expected name = value, or # for a comment)"},
        {"Listen = 1.2.3.4:5\n", "1: not a setting"},
        {"= 5\n", "1: not a setting"},
        {"config = /etc/other.conf\n", "1: unknown setting 'config'"},
        {"help = yes\n", "1: unknown setting 'help'"},
        {"allow-origin = https://a.org\r\nX: y\n", "2: not a setting"},
        {"\n\nallow-origin = *\n", "3: bad value for --allow-origin"},
        {"adds-per-minute =\n", "1: bad value for --adds-per-minute: ''"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same bad.conf, so the path in the expected message stays the
        // same and only the text changes.
        const std::string config = writeFile(folder, "bad.conf", c.text);
        // Position 0 ties the message to the start, path first. A file that is wrongly accepted
        // gives an empty refusal, where find returns npos, so that fails here too.
        EXPECT_EQ(refusal({"--config", config}).find(config + ":" + c.message), 0u)
            << c.text << " -> " << refusal({"--config", config});
    }
    const std::string missing = (folder.path() / "missing.conf").string();
    EXPECT_NE(refusal({"--config", missing}).find("cannot read the configuration file " + missing),
              std::string::npos);
    // The folder itself is passed as the file, and a directory must get its own reason in the
    // message.
    EXPECT_NE(refusal({"--config", folder.path().string()}).find("it is a directory"),
              std::string::npos);
    // A bad flag is reported before the file is looked at.
    EXPECT_EQ(refusal({"--config", missing, "--threads", "x"}), "bad value for --threads: 'x'");
}

TEST(ServerCommandLine, AKeyFileOthersCanReadOrWriteIsRefused) {
    TempFolder folder;
    const std::string key = (folder.path() / "key").string();
    testing::writeKeyFile(key, "Pr0gram-key_for+tests!!\n");
    // The key file ends in a newline, which must not become part of the key, or every check value
    // made with it would differ.
    EXPECT_EQ(readSharedKey(key), "Pr0gram-key_for+tests!!");
    // systemd's credential copy is read-only for its owner.
    ASSERT_EQ(::chmod(key.c_str(), 0400), 0);
    EXPECT_EQ(readSharedKey(key), "Pr0gram-key_for+tests!!");
    // The modes cover separate cases: 0644 lets group and others read, 0640 the group alone, and
    // 0602 lets others write without reading. Only the first element names std::pair; the braces
    // after it convert to that type.
    for (const auto& [mode, shown] : {std::pair{0644, "0644"}, {0640, "0640"}, {0602, "0602"}}) {
        ASSERT_EQ(::chmod(key.c_str(), mode), 0);
        try {
            // Reaching the line after this call means nothing was thrown, so the failure is
            // recorded there by hand.
            readSharedKey(key);
            ADD_FAILURE() << shown << " was taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the key file " + key + " is open to its group or others (mode " + shown +
                          "): make it readable by its owner only (chmod 600)");
        }
    }
}

TEST(ServerCommandLine, VerifyWorkerNeedsThePostgresDatabaseAndOneVerifier) {
    const std::string postgres = "postgresql:///scores?host=/run/postgresql";
    const Command worker =
        parseCommandLine({"verify-worker", "--db", postgres, "--verifiers", "3"});
    EXPECT_EQ(worker.kind, Command::Kind::VerifyWorker);
    EXPECT_EQ(worker.settings.verifiers, std::size_t{3});
    // The setting is optional so that "not given" stays distinct from a given 0, which the next
    // check expects to be kept as 0.
    EXPECT_EQ(parseCommandLine({"--db", postgres, "verify-worker"}).settings.verifiers,
              std::nullopt)
        << "unset: half the cores";
    EXPECT_EQ(parseCommandLine({"--db", postgres, "--verifiers", "0"}).settings.verifiers,
              std::size_t{0})
        << "a front that verifies nothing itself";
    EXPECT_NE(refusal({"verify-worker"}).find("verify-worker needs --db postgresql://"),
              std::string::npos);
    EXPECT_NE(refusal({"verify-worker", "--db", "scores.db"}).find("needs --db postgresql://"),
              std::string::npos);
    // Zero verifiers is accepted without the verify-worker command but refused with it.
    EXPECT_NE(refusal({"verify-worker", "--db", postgres, "--verifiers", "0"})
                  .find("one verifier at least"),
              std::string::npos);
    EXPECT_NE(refusal({"verify-worker", "--db", postgres, "now"}).find("unexpected argument 'now'"),
              std::string::npos);
}

// The file the package installs as /etc/volandra/scores.conf names every setting, each at its
// default but the package's own database.
TEST(ServerCommandLine, TheShippedConfigurationShowsEverySettingAtItsDefault) {
    std::ifstream shipped(VOLANDRA_SOURCE_DIR "/packaging/scores/scores.conf");
    ASSERT_TRUE(shipped);
    std::string uncommented;
    std::set<std::string> named;
    // "# name = default" is a setting at its default; "#   name = value" an example.
    static const std::regex setting(R"(^(# )?([a-z-]+) =.*)");
    // This pattern would also match a single space after "#", so the loop must try the other one
    // first. "#   name = value" fails that one, because a letter has to follow "# ".
    static const std::regex example(R"(^#\s+([a-z-]+) = .*)");
    for (std::string line; std::getline(shipped, line);) {
        std::smatch match;
        if (std::regex_match(line, match, setting)) {
            named.insert(match[2]);
            // Group 1 is "# " or unmatched with length 0, so "# name = 1" becomes "name = 1" and a
            // line without the mark is kept whole.
            uncommented += line.substr(match[1].length()) + "\n";
        } else if (std::regex_match(line, match, example)) {
            // An example's value is not a default, so only its name is noted and the line stays
            // out of the text parsed below.
            named.insert(match[1]);
        }
    }
    // The regex iterators point into this string, so it must be a named variable that outlives the
    // loop.
    const std::string usage = usageText();
    static const std::regex flag(R"(\n  --([a-z-]+))");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), flag);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        // --config names the file; the others are toggles, for the command line alone.
        if (name != "config" && name != "help" && name != "manual" && name != "overwrite") {
            EXPECT_TRUE(named.contains(name)) << name << " is not in the shipped file";
        }
    }
    TempFolder folder;
    // The collected lines go through the real parser, so an unknown name or a bad value in the
    // shipped file throws here.
    Command command = parseCommandLine({"--config", writeFile(folder, "every.conf", uncommented)});
    EXPECT_EQ(command.settings.database, "/var/lib/volandra-scores/scores.db");
    EXPECT_EQ(command.keyFile, "/etc/volandra/scores.key");
    // The database is the one setting meant to differ. Once checked, it is put back to the default
    // so that the whole struct can be compared at once; the key file lies outside that struct and
    // has its own check.
    command.settings.database = defaultServerSettings().database;
    EXPECT_TRUE(command.settings == defaultServerSettings()) << uncommented;
}

}  // namespace
}  // namespace volandra::server
