/*
 * Turns the score server's arguments and optional configuration file into a checked Command, and
 * reads the shared key. One flag table, built by serverFlags, drives the parsing: its readers
 * write straight into the Command they were bound to, the configuration file goes through those
 * same readers, and the help and manual texts are generated from the table. parseCommandLine reads
 * the arguments twice, first into a throwaway Command to learn the file's name, then into the real
 * one on top of the file's settings, so that the later write wins. Bad values surface as
 * UsageError, worded for the operator.
 */
#include "server/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <type_traits>

#include <sys/stat.h>

#include "cli/FlagTable.h"
#include "common/RegularFile.h"
#include "server/ConfigFile.h"

namespace volandra::server {

namespace {

/// A key is a line: a path to something else (a device, a log) must not be read whole.
constexpr std::uint64_t kLongestKeyFile = 4096;

// Accepts the text only if all of it is one number of at least smallest; flag serves the message
// alone. std::from_chars skips no spaces and takes no plus sign, so " 5", "+5", "5s" and an empty
// text are refused, as are a number too large for the type and "-1" for an unsigned one.
template <typename Number>
Number parseNumber(const std::string& flag, const std::string& text, Number smallest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool finite = true;
    // The comparison with smallest would not catch these: NaN compares false with everything, and
    // positive infinity is above any bound.
    if constexpr (std::is_floating_point_v<Number>)
        finite = std::isfinite(value);  // "nan" and "inf" parse, but mean no setting
    if (error != std::errc{} || end != text.data() + text.size() || !finite || value < smallest)
        throw UsageError("bad value for " + flag + ": '" + text + "'");
    return value;
}

// Splits at the last colon, so a bracketed IPv6 host keeps its own colons: "[::1]:8080" gives host
// "::1" and port 8080. The outputs are written only after both halves have passed, so a throw
// leaves host and port as they were.
void parseAddress(const std::string& flag, const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    // A colon in first place means an empty host, which is refused too.
    if (colon == std::string::npos || colon == 0)
        throw UsageError("bad value for " + flag + ": '" + text + "' (expected HOST:PORT)");
    std::string named = text.substr(0, colon);
    if (named.size() > 2 && named.front() == '[' && named.back() == ']')
        named = named.substr(1, named.size() - 2);
    // 0 is let through because it asks for a free port; an empty port, as in "localhost:", fails
    // in parseNumber.
    const int number = parseNumber<int>(flag, text.substr(colon + 1), 0);
    if (number > 65535)
        throw UsageError("bad value for " + flag + ": port " + std::to_string(number));
    host = named;
    port = number;
}

/// An origin as a browser sends it: http or https, a host of letters, digits, dots and dashes
/// (or a bracketed IPv6 address), an optional port, nothing after; kept in lower case, the form
/// browsers send. A wildcard is refused: each origin is named. Anything else, a line break above
/// all, could add a header of its own to every answer.
std::string parseOrigin(const std::string& flag, const std::string& value) {
    // Static, so the pattern is compiled once, on the first call. regex_match has to cover the
    // whole value, which is what refuses a path, a trailing slash or a second line.
    static const std::regex origin(
        R"(https?://([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?)");
    if (!std::regex_match(value, origin)) {
        // Not echoed: the value may hold line breaks or terminal controls.
        throw UsageError("bad value for " + flag + ": not an origin, scheme://host[:port]");
    }
    std::string lower = value;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

/// A default as the help text shows it: 30, 0.5.
std::string shortNumber(double value) {
    // A stream drops trailing zeros, where std::to_string would show 0.5 as 0.500000.
    std::ostringstream out;
    out << value;
    return out.str();
}

/// Every flag of volandra-scores, reading into `command`. `databaseGiven` records --db for the
/// admin commands, which need one named.
cli::FlagTable serverFlags(Command& command, bool& databaseGiven) {
    // Serves only the defaults quoted in the help texts. Nothing here puts defaults into command,
    // so a caller that wants them must set command.settings first.
    const ServerSettings d = defaultServerSettings();
    // The readers below hold references into command and to databaseGiven, so both must outlive
    // the returned table and stay where they are.
    ServerSettings& s = command.settings;
    // Makes a reader for a whole number. Capturing target by reference binds to the setting
    // itself, not to this lambda's parameter, so the reader stays valid after count returns.
    auto count = [](std::size_t& target, std::size_t smallest) {
        return [&target, smallest](const std::string& flag, const std::string& value) {
            target = parseNumber<std::size_t>(flag, value, smallest);
        };
    };
    // Readers are given their flag's name, so that a message names the flag as typed.
    cli::FlagTable table;
    auto add = [&table](const std::string& name, const std::string& valueName,
                        const std::string& help,
                        std::function<void(const std::string&, const std::string&)> read) {
        // name and read are copied into the stored reader because add's parameters are gone by the
        // time the table is parsed.
        table.option(name, valueName, help,
                     [name, read](const std::string& value) { read(name, value); });
    };
    auto text = [](std::string& target) {
        return [&target](const std::string&, const std::string& value) { target = value; };
    };
    add("--config", "FILE",
        "configuration file: one setting a line, name = value, the names\n"
        "those of these flags without their dashes; the flags win over it",
        text(command.configFile));
    add("--listen", "HOST:PORT",
        "address to serve (default " + d.listenHost + ":" + std::to_string(d.listenPort) +
            "; port 0 picks a free one)",
        [&s](const std::string& flag, const std::string& value) {
            parseAddress(flag, value, s.listenHost, s.listenPort);
        });
    add("--admin-listen", "HOST:PORT",
        "address of /healthz and /metrics, apart from the public one\n(default " +
            d.adminListenHost + ":" + std::to_string(d.adminListenPort) +
            "; empty for none; keep it off the internet)",
        [&s](const std::string& flag, const std::string& value) {
            // An empty value has no colon and parseAddress would refuse it, so it is handled
            // first. It turns the admin address off, and lets the command line drop one that the
            // configuration file set.
            if (value.empty()) {
                s.adminListenHost.clear();
                s.adminListenPort = 0;
                return;
            }
            parseAddress(flag, value, s.adminListenHost, s.adminListenPort);
        });
    add("--db", "DATABASE", "SQLite file, or postgresql://... (default " + d.database + ")",
        [&s, &databaseGiven](const std::string&, const std::string& value) {
            // The configuration file goes through this reader as well, so a db line there also
            // counts as naming the database.
            s.database = value;
            databaseGiven = true;
        });
    add("--key-file", "FILE", "file holding the shared key (one trailing newline ignored)",
        text(command.keyFile));
    add("--allow-origin", "ORIGIN",
        "page origin whose scripts may read GET answers (CORS), scheme://host[:port];\n"
        "repeat for more; default none",
        [&s](const std::string& flag, const std::string& value) {
            // Appends, so repeated flags and repeated lines of the file collect; parseCommandLine
            // keeps the two sources from mixing.
            s.allowedOrigins.push_back(parseOrigin(flag, value));
        });
    add("--tls-cert", "FILE", "PEM certificate; with --tls-key serves HTTPS",
        text(s.tlsCertificate));
    add("--tls-key", "FILE", "PEM private key", text(s.tlsPrivateKey));
    add("--table-length", "N",
        "entries in a table answer (default " + std::to_string(d.tableLength) + ")",
        count(s.tableLength, 1));
    add("--name-limit", "N",
        "longest name, in characters (default " + std::to_string(d.nameLimit) + ")",
        count(s.nameLimit, 1));
    // The counterpart of count for fractional settings. The limits per minute pass 0 as smallest,
    // since 0 switches a limit off, while the bursts pass 1.
    auto rate = [](double& target, double smallest) {
        return [&target, smallest](const std::string& flag, const std::string& value) {
            target = parseNumber<double>(flag, value, smallest);
        };
    };
    add("--adds-per-minute", "N",
        "good adds per client address (an IPv6 one by its /64),\n0 for no add limit at all "
        "(default " +
            shortNumber(d.addsPerMinute) + ")",
        [&s](const std::string& flag, const std::string& value) {
            s.addsPerMinute = parseNumber<double>(flag, value, 0);
        });
    add("--add-burst", "N",
        "adds a quiet address may send at once (default " + shortNumber(d.addBurst) + ")",
        [&s](const std::string& flag, const std::string& value) {
            // An add costs a whole token, so a burst below 1 is refused here rather than quietly
            // raised, as AddRateLimiter would do.
            s.addBurst = parseNumber<double>(flag, value, 1);
        });
    add("--network-adds-per-minute", "N",
        "good adds per IPv4 /24 or IPv6 /48, all its addresses together,\n0 for no such limit "
        "(default " +
            shortNumber(d.networkAddsPerMinute) + ")",
        rate(s.networkAddsPerMinute, 0));
    add("--network-add-burst", "N",
        "adds a quiet network may send at once (default " + shortNumber(d.networkAddBurst) + ")",
        rate(s.networkAddBurst, 1));
    add("--name-adds-per-minute", "N",
        "good adds per address and name, 0 for no such limit (default " +
            shortNumber(d.nameAddsPerMinute) + ")",
        rate(s.nameAddsPerMinute, 0));
    add("--name-add-burst", "N",
        "adds of one name a quiet address may send at once (default " +
            shortNumber(d.nameAddBurst) + ")",
        rate(s.nameAddBurst, 1));
    add("--failed-adds-per-minute", "N",
        "adds with a wrong check value per address, 0 for no limit\n(default " +
            shortNumber(d.failedAddsPerMinute) + ")",
        rate(s.failedAddsPerMinute, 0));
    add("--failed-add-burst", "N",
        "failed adds a quiet address may send at once (default " + shortNumber(d.failedAddBurst) +
            ")",
        rate(s.failedAddBurst, 1));
    add("--uri-limit", "BYTES",
        "longest request target (default " + std::to_string(d.uriLimit) + ")",
        count(s.uriLimit, 64));
    add("--header-limit", "BYTES",
        "largest header block (default " + std::to_string(d.headerLimit) + ")",
        count(s.headerLimit, 256));
    add("--header-count", "N",
        "most header lines in a request (default " + std::to_string(d.headerCount) + ")",
        count(s.headerCount, 1));
    add("--read-timeout", "SECONDS",
        "longest wait for a client's next bytes, or for a write\n(default " +
            std::to_string(d.readTimeoutSeconds) + ")",
        [&s](const std::string& flag, const std::string& value) {
            s.readTimeoutSeconds = parseNumber<int>(flag, value, 1);
        });
    add("--keep-alive", "SECONDS",
        "how long an idle connection is kept (default " + std::to_string(d.keepAliveSeconds) + ")",
        [&s](const std::string& flag, const std::string& value) {
            s.keepAliveSeconds = parseNumber<int>(flag, value, 0);
        });
    add("--request-deadline", "SECONDS",
        "longest a client may take to send a whole request, from\nits first byte; 0 for none "
        "(default " +
            shortNumber(d.requestDeadlineSeconds) + ")",
        [&s](const std::string& flag, const std::string& value) {
            // The value is stored before its upper bound is checked; the Command being filled is
            // local to parseCommandLine, so a throw discards it. Exactly 86400 passes.
            s.requestDeadlineSeconds = parseNumber<double>(flag, value, 0);
            if (s.requestDeadlineSeconds > 86400)
                throw UsageError("bad value for --request-deadline: more than a day");
        });
    add("--requests-per-connection", "N",
        "requests served on one connection (default " + std::to_string(d.keepAliveRequests) + ")",
        count(s.keepAliveRequests, 1));
    add("--max-connections", "N",
        "open connections in all (default " + std::to_string(d.maxConnections) + ")",
        count(s.maxConnections, 1));
    add("--connections-per-address", "N",
        "open connections from one client address (default " +
            std::to_string(d.connectionsPerAddress) + ")",
        count(s.connectionsPerAddress, 1));
    add("--threads", "N", "I/O threads serving every connection, 0 for one per core (default 0)",
        [&s](const std::string& flag, const std::string& value) {
            s.threads = parseNumber<std::size_t>(flag, value, 0);
            if (s.threads > 4096)
                throw UsageError("bad value for --threads: more than 4096");
        });
    add("--verifier", "PATH",
        "program that plays a sent replay again (default: volandra-verify\n"
        "beside this program); replays are not verified when it cannot run",
        text(s.verifierPath));
    add("--verifiers", "N",
        "verifier processes at once here (default half the cores); 0 for\n"
        "none, with PostgreSQL, whose jobs verify-worker processes take",
        [&s](const std::string& flag, const std::string& value) {
            // Stored even when it is 0, because verifiers is optional and an explicit 0 means
            // something else than never having been set; the verify-worker check in
            // parseCommandLine relies on that difference.
            s.verifiers = parseNumber<std::size_t>(flag, value, 0);
            if (*s.verifiers > 1024)
                throw UsageError("bad value for --verifiers: more than 1024");
        });
    add("--verify-queue", "N",
        "replays waiting for a verifier at most (with PostgreSQL, in its\n"
        "job table), 503 beyond (default " +
            std::to_string(d.verifyQueue) + ")",
        count(s.verifyQueue, 1));
    add("--verify-cpu-seconds", "SECONDS",
        "CPU time of one verifier (default " + shortNumber(d.verifyCpuSeconds) + ")",
        [&s](const std::string& flag, const std::string& value) {
            // The smallest value is 0.001 rather than 0, so unlike the memory setting this one has
            // no value for "no limit".
            s.verifyCpuSeconds = parseNumber<double>(flag, value, 0.001);
            if (s.verifyCpuSeconds > 3600)
                throw UsageError("bad value for --verify-cpu-seconds: more than an hour");
        });
    add("--verify-memory-mb", "MIB",
        "address space of one verifier, 0 for no limit (default " +
            std::to_string(d.verifyMemoryMegabytes) + ")",
        count(s.verifyMemoryMegabytes, 0));
    add("--verify-deadline-seconds", "SECONDS",
        "wall time of one verifier before it is killed (default " +
            shortNumber(d.verifyDeadlineSeconds) + ")",
        [&s](const std::string& flag, const std::string& value) {
            s.verifyDeadlineSeconds = parseNumber<double>(flag, value, 0.001);
            if (s.verifyDeadlineSeconds > 3600)
                throw UsageError("bad value for --verify-deadline-seconds: more than an hour");
        });
    // A switch takes no value on the command line and can only turn the setting on, so leaving it
    // out does not undo a true in the configuration file.
    table.toggle("--require-verified",
                 "tables and positions count verified scores only, and a plain\n"
                 "add is refused (403): scores come as replays",
                 [&s] { s.requireVerified = true; });
    add("--db-connections", "N",
        "PostgreSQL reader connections (default " + std::to_string(d.databaseConnections) + ")",
        count(s.databaseConnections, 1));
    table.toggle("--overwrite", "admin backup: replace FILE when it exists (not a setting)",
                 [&command] { command.overwrite = true; });
    return table;
}

}  // namespace

// Shared by usageText and manualText; a change to the forms parseCommandLine accepts has to be
// repeated here by hand.
constexpr const char* kSynopsis =
    "volandra-scores [--config FILE] [options]\n"
    "volandra-scores [--config FILE] admin --db DATABASE list | delete ID | rename ID NAME\n"
    "volandra-scores [--config FILE] admin --db DATABASE backup FILE [--overwrite]\n"
    "volandra-scores [--config FILE] verify-worker --db postgresql://... [options]";
// Some of this prose restates rules enforced in code, such as the one-verifier minimum and the
// order in which file and flags apply, so the two have to be changed together.
constexpr const char* kDescription =
    "Serves the game's online high-score tables over HTTP (HTTPS with --tls-cert and\n"
    "--tls-key). The shared key comes from --key-file or the environment variable\n"
    "VOLANDRA_SCORE_KEY. A PostgreSQL password goes in PGPASSWORD or ~/.pgpass, not in\n"
    "--db, which every user of the machine can read in the process list.\n\n"
    "admin backup copies a live SQLite database into FILE with SQLite's online backup,\n"
    "written beside it under a temporary name and then renamed; an existing FILE is kept\n"
    "unless --overwrite is given. A PostgreSQL database is backed up with pg_dump.\n\n"
    "With a PostgreSQL database, sent replays wait in its job table for any server's\n"
    "verifiers; verify-worker runs --verifiers of them (at least one) with no HTTP front, on\n"
    "any machine that reaches the database, until SIGTERM or SIGINT.\n\n"
    "Every option but --config is also a setting of the file that --config names, one a\n"
    "line: the option's name without its dashes, '=', and its value (\"table-length = 25\";\n"
    "allow-origin may come on several lines); a line starting with # is a comment. Options\n"
    "given on the command line win over the file.";

std::string usageText() {
    // Only the names and help texts of the table are wanted, so scratch and databaseGiven merely
    // give the readers something to bind to. The table is a temporary and is gone before either of
    // them.
    Command scratch;
    bool databaseGiven = false;
    return std::string("usage: ") + kSynopsis + "\n" + kDescription + "\n\noptions:\n" +
           serverFlags(scratch, databaseGiven).usage();
}

std::string manualText() {
    // Built from the same table as usageText, so the manual and the help list the same flags.
    Command scratch;
    bool databaseGiven = false;
    return serverFlags(scratch, databaseGiven)
        .manualPage({"volandra-scores", 1, "the Volandra game's online high-score server",
                     kSynopsis, kDescription});
}

namespace {

/// Gives each setting of the configuration file to its flag's reader, as if given on the
/// command line before every flag.
void readConfigInto(const std::string& path, const cli::FlagTable& table) {
    // Lines are applied in the order they stand, so the last of two lines for one setting wins,
    // except for allow-origin, which collects.
    for (const ConfigLine& line : readConfigFile(path)) {
        const std::string where = configLineName(path, line.number);
        // The table holds names with their dashes: "table-length" in the file is looked up as
        // "--table-length", and only a full match counts.
        const std::string flagName = "--" + line.name;
        const auto flag =
            std::find_if(table.flags().begin(), table.flags().end(),
                         [&](const cli::FlagTable::Flag& f) { return f.name == flagName; });
        // One file names no other: what it would read is the operator's to put in it.
        if (flag == table.flags().end() || line.name == "config")
            throw UsageError(where + ": unknown setting '" + line.name + "' (see --help)");
        // A flag with no value reader is a switch.
        if (!flag->readValue) {
            // A switch is a setting of true or false.
            if (line.value == "true") {
                flag->readToggle();
                continue;
            }
            // Nothing is called for false, which leaves the setting as it was.
            if (line.value == "false")
                continue;
            throw UsageError(where + ": " + line.name + " is true or false");
        }
        // The readers name only the flag, so the file and line are put in front: a "table-length =
        // 0" ends as that place followed by "bad value for --table-length: '0'".
        try {
            flag->readValue(line.value);
        } catch (const UsageError& error) {
            throw UsageError(where + ": " + error.what());
        }
    }
}

}  // namespace

// Help and manual return after the first pass, before the configuration file is opened, so --help
// works even when that file is broken. The later checks run on the merged settings: a certificate
// named in the file may pair with a key named on the command line. With no positional word the
// Command keeps its default kind.
Command parseCommandLine(const std::vector<std::string>& arguments) {
    // The command line is read alone first: it names the configuration file, is checked before
    // anything is opened, and says whether it lists origins of its own.
    Command given;
    // The test of given.settings.allowedOrigins further down takes any origin found there as typed
    // by the user, which holds only as long as the default list is empty.
    given.settings = defaultServerSettings();
    {
        // The second pass records whether a database was named, so the answer of this one is not
        // needed.
        bool ignored = false;
        cli::FlagTable table = serverFlags(given, ignored);
        // Words such as admin are accepted and dropped here; they are judged after the second
        // pass.
        table.positional([](const std::string&) {});
        const cli::FlagTable::Result read = table.parse(arguments);
        if (read.helpAsked || read.manualAsked) {
            // Help wins when both are asked for.
            given.kind = read.helpAsked ? Command::Kind::Help : Command::Kind::Manual;
            return given;
        }
    }

    // Starts afresh instead of reusing given: applying the file on top of given would let the file
    // override the flags.
    Command command;
    command.settings = defaultServerSettings();
    // A read-only view of the settings that the table's readers write to, so the checks below see
    // the final values.
    const ServerSettings& s = command.settings;
    std::vector<std::string> positional;
    bool databaseGiven = false;
    cli::FlagTable table = serverFlags(command, databaseGiven);
    if (!given.configFile.empty())
        readConfigInto(given.configFile, table);
    // A repeatable flag given on the command line replaces the file's list rather than adding
    // to it, as every other flag replaces the file's value.
    if (!given.settings.allowedOrigins.empty())
        command.settings.allowedOrigins.clear();
    table.positional([&positional](const std::string& word) { positional.push_back(word); });
    // Reads the same arguments again, now over the file's settings. The result can be dropped
    // because help and manual were answered in the first pass.
    table.parse(arguments);
    // Compares two truth values, so it is true when exactly one of the files is given; neither is
    // plain HTTP, both is HTTPS.
    if (s.tlsCertificate.empty() != s.tlsPrivateKey.empty())
        throw UsageError("--tls-cert and --tls-key go together");
    if (positional.empty())
        return command;
    if (positional[0] == "verify-worker") {
        // Workers share a server's job table, which only PostgreSQL holds across machines.
        if (positional.size() > 1)
            throw UsageError("unexpected argument '" + positional[1] + "' (see --help)");
        // PostgreSQL accepts both spellings of the scheme, so both are recognised; a plain file
        // name is not.
        if (!s.database.starts_with("postgresql://") && !s.database.starts_with("postgres://"))
            throw UsageError("verify-worker needs --db postgresql://... (the servers' database)");
        // An unset optional does not equal 0, so leaving --verifiers out passes and only an
        // explicit 0 is refused.
        if (s.verifiers == std::size_t{0})
            throw UsageError("verify-worker runs one verifier at least (--verifiers)");
        command.kind = Command::Kind::VerifyWorker;
        return command;
    }
    if (positional[0] != "admin")
        throw UsageError("unexpected argument '" + positional[0] + "' (see --help)");
    // Tests that a database was named, not which one: an admin command never falls back to the
    // default silently, yet naming that same default is accepted.
    if (!databaseGiven)
        throw UsageError("admin needs --db DATABASE (or db in the configuration file)");
    // A bare "admin" gives an empty action, which matches no branch and ends in the message
    // listing the actions. A wrong number of words, such as "delete" without an ID, ends there
    // too.
    const std::string action = positional.size() > 1 ? positional[1] : "";
    if (action == "list" && positional.size() == 2) {
        command.kind = Command::Kind::AdminList;
    } else if (action == "delete" && positional.size() == 3) {
        command.kind = Command::Kind::AdminDelete;
        // The action's name stands in for the flag's, so a bad ID reads "bad value for delete:
        // 'x'". IDs below 1 are refused.
        command.entryId = parseNumber<std::int64_t>("delete", positional[2], 1);
    } else if (action == "rename" && positional.size() == 4) {
        command.kind = Command::Kind::AdminRename;
        command.entryId = parseNumber<std::int64_t>("rename", positional[2], 1);
        // Taken as typed, with no name limit applied here. The word count must be exactly four, so
        // a name with spaces has to be quoted to arrive as one argument.
        command.newName = positional[3];
    } else if (action == "backup" && positional.size() == 3) {
        command.kind = Command::Kind::AdminBackup;
        // --overwrite is a flag and not one of the counted words, so the count stays three with or
        // without it.
        command.backupFile = positional[2];
    } else {
        throw UsageError("admin takes: list | delete ID | rename ID NAME | backup FILE");
    }
    return command;
}

// A key file, when named, is the only source tried: if it cannot be used, this throws and does not
// fall back to the environment variable.
std::string readSharedKey(const std::string& keyFile) {
    std::string key;
    if (!keyFile.empty()) {
        FileRead file = readRegularFile(keyFile, {"key file", kLongestKeyFile});
        if (!file.ok())
            throw UsageError(file.error);
        // A key that others of the machine can read is no secret, and one they can write is not
        // the operator's. systemd's credential copy (LoadCredential) is 0400, the server's own.
        struct stat status {};
        // Any permission bit for group or others is enough to refuse the file: 0640 and 0604 fail,
        // while 0600 and 0400 pass.
        if (::stat(keyFile.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO))) {
            char mode[8];
            // The mask leaves at most four octal digits, so the text and its terminator fit in the
            // eight characters.
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
            throw UsageError("the key file " + keyFile + " is open to its group or others (mode " +
                             mode + "): make it readable by its owner only (chmod 600)");
        }
        key = std::move(file.text);
        // The newline goes before the carriage return, so a line ending in both loses both; the
        // other way round the carriage return would stay in the key. At most one of each is
        // removed, and spaces are kept.
        if (key.ends_with("\n"))
            key.pop_back();
        if (key.ends_with("\r"))
            key.pop_back();
        if (key.empty())
            throw UsageError("the key file " + keyFile + " holds no key");
    } else if (const char* fromEnvironment = std::getenv("VOLANDRA_SCORE_KEY")) {
        // Used exactly as set, without the trimming that a key file gets.
        key = fromEnvironment;
    }
    // Catches a variable that is unset as well as one set to nothing; an empty key file has
    // already thrown above.
    if (key.empty())
        throw UsageError("no shared key: give --key-file FILE or set VOLANDRA_SCORE_KEY");
    return key;
}

}  // namespace volandra::server
