#include "server/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace volandra::server {

namespace {

template <typename Number>
Number parseNumber(const std::string& flag, const std::string& text, Number smallest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool finite = true;
    if constexpr (std::is_floating_point_v<Number>) {
        finite = std::isfinite(value);  // "nan" and "inf" parse, but mean no setting
    }
    if (error != std::errc{} || end != text.data() + text.size() || !finite || value < smallest) {
        throw UsageError("bad value for " + flag + ": '" + text + "'");
    }
    return value;
}

void parseListen(const std::string& text, ServerSettings& settings) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw UsageError("bad value for --listen: '" + text + "' (expected HOST:PORT)");
    }
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const int port = parseNumber<int>("--listen", text.substr(colon + 1), 0);
    if (port > 65535) {
        throw UsageError("bad value for --listen: port " + std::to_string(port));
    }
    settings.listenHost = host;
    settings.listenPort = port;
}

}  // namespace

std::string usageText() {
    const ServerSettings d = defaultServerSettings();
    std::ostringstream out;
    out << "usage: volandra-scores [options]\n"
           "       volandra-scores admin --db DATABASE list | delete ID | rename ID NAME\n"
           "\n"
           "Serves the game's online high-score tables over HTTP (HTTPS with --tls-cert and\n"
           "--tls-key). The shared key comes from --key-file or the environment variable\n"
           "VOLANDRA_SCORE_KEY. A PostgreSQL password goes in PGPASSWORD or ~/.pgpass, not in\n"
           "--db, which every user of the machine can read in the process list.\n"
           "\n"
           "options:\n"
        << "  --listen HOST:PORT       address to serve (default " << d.listenHost << ":"
        << d.listenPort << "; port 0 picks a free one)\n"
        << "  --db DATABASE            SQLite file, or postgresql://... (default " << d.database
        << ")\n"
        << "  --key-file FILE          file holding the shared key (one trailing newline ignored)\n"
        << "  --tls-cert FILE          PEM certificate; with --tls-key serves HTTPS\n"
        << "  --tls-key FILE           PEM private key\n"
        << "  --table-length N         entries in a table answer (default " << d.tableLength
        << ")\n"
        << "  --name-limit N           longest name, in characters (default " << d.nameLimit
        << ")\n"
        << "  --adds-per-minute N      sustained adds per client address, 0 for no limit "
           "(default "
        << d.addsPerMinute << ")\n"
        << "  --add-burst N            adds a quiet address may send at once (default "
        << d.addBurst << ")\n"
        << "  --uri-limit BYTES        longest request target (default " << d.uriLimit << ")\n"
        << "  --header-limit BYTES     largest header block (default " << d.headerLimit << ")\n"
        << "  --read-timeout SECONDS   longest wait for a client's next bytes (default "
        << d.readTimeoutSeconds << ")\n"
        << "  --keep-alive SECONDS     how long an idle connection is kept (default "
        << d.keepAliveSeconds << ")\n"
        << "  --request-deadline SECONDS  longest a connection may take to send a whole request,\n"
           "                           0 for none (default "
        << d.requestDeadlineSeconds << ")\n"
        << "  --threads N              connections served at once (default " << d.threads << ")\n"
        << "  --db-connections N       PostgreSQL reader connections (default "
        << d.databaseConnections << ")\n"
        << "  --help                   show this text\n";
    return out.str();
}

Command parseCommandLine(const std::vector<std::string>& arguments) {
    Command command;
    command.settings = defaultServerSettings();
    ServerSettings& s = command.settings;
    std::vector<std::string> positional;
    bool databaseGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::string value;
        bool hasInlineValue = false;
        if (flag.starts_with("--")) {
            const std::size_t equals = flag.find('=');
            if (equals != std::string::npos) {
                value = flag.substr(equals + 1);
                flag = flag.substr(0, equals);
                hasInlineValue = true;
            }
        } else {
            positional.push_back(flag);
            continue;
        }
        if (flag == "--help") {
            command.kind = Command::Kind::Help;
            return command;
        }
        static const std::vector<std::string> kValued = {
            "--listen",     "--db",           "--key-file",       "--tls-cert",
            "--tls-key",    "--table-length", "--name-limit",     "--adds-per-minute",
            "--add-burst",  "--uri-limit",    "--header-limit",   "--read-timeout",
            "--keep-alive", "--threads",      "--db-connections", "--request-deadline"};
        if (std::find(kValued.begin(), kValued.end(), flag) == kValued.end()) {
            throw UsageError("unknown option " + flag + " (see --help)");
        }
        if (!hasInlineValue) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(flag + " needs a value");
            }
            value = arguments[++i];
        }
        if (flag == "--listen") {
            parseListen(value, s);
        } else if (flag == "--db") {
            s.database = value;
            databaseGiven = true;
        } else if (flag == "--key-file") {
            command.keyFile = value;
        } else if (flag == "--tls-cert") {
            s.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            s.tlsPrivateKey = value;
        } else if (flag == "--table-length") {
            s.tableLength = parseNumber<std::size_t>(flag, value, 1);
        } else if (flag == "--name-limit") {
            s.nameLimit = parseNumber<std::size_t>(flag, value, 1);
        } else if (flag == "--adds-per-minute") {
            s.addsPerMinute = parseNumber<double>(flag, value, 0);
        } else if (flag == "--add-burst") {
            s.addBurst = parseNumber<double>(flag, value, 1);
        } else if (flag == "--uri-limit") {
            s.uriLimit = parseNumber<std::size_t>(flag, value, 64);
        } else if (flag == "--header-limit") {
            s.headerLimit = parseNumber<std::size_t>(flag, value, 256);
        } else if (flag == "--read-timeout") {
            s.readTimeoutSeconds = parseNumber<int>(flag, value, 1);
        } else if (flag == "--keep-alive") {
            s.keepAliveSeconds = parseNumber<int>(flag, value, 0);
        } else if (flag == "--request-deadline") {
            s.requestDeadlineSeconds = parseNumber<double>(flag, value, 0);
            if (s.requestDeadlineSeconds > 86400) {
                throw UsageError("bad value for --request-deadline: more than a day");
            }
        } else if (flag == "--threads") {
            s.threads = parseNumber<std::size_t>(flag, value, 1);
        } else if (flag == "--db-connections") {
            s.databaseConnections = parseNumber<std::size_t>(flag, value, 1);
        } else {
            throw UsageError("unknown option " + flag + " (see --help)");
        }
    }
    if (s.tlsCertificate.empty() != s.tlsPrivateKey.empty()) {
        throw UsageError("--tls-cert and --tls-key go together");
    }
    if (positional.empty()) {
        return command;
    }
    if (positional[0] != "admin") {
        throw UsageError("unexpected argument '" + positional[0] + "' (see --help)");
    }
    if (!databaseGiven) {
        throw UsageError("admin needs --db DATABASE");
    }
    const std::string action = positional.size() > 1 ? positional[1] : "";
    if (action == "list" && positional.size() == 2) {
        command.kind = Command::Kind::AdminList;
    } else if (action == "delete" && positional.size() == 3) {
        command.kind = Command::Kind::AdminDelete;
        command.entryId = parseNumber<std::int64_t>("delete", positional[2], 1);
    } else if (action == "rename" && positional.size() == 4) {
        command.kind = Command::Kind::AdminRename;
        command.entryId = parseNumber<std::int64_t>("rename", positional[2], 1);
        command.newName = positional[3];
    } else {
        throw UsageError("admin takes: list | delete ID | rename ID NAME");
    }
    return command;
}

std::string readSharedKey(const std::string& keyFile) {
    std::string key;
    if (!keyFile.empty()) {
        std::ifstream in(keyFile, std::ios::binary);
        if (!in) {
            throw UsageError("cannot read the key file " + keyFile);
        }
        std::ostringstream contents;
        contents << in.rdbuf();
        key = contents.str();
        if (key.ends_with("\n")) {
            key.pop_back();
        }
        if (key.ends_with("\r")) {
            key.pop_back();
        }
    } else if (const char* fromEnvironment = std::getenv("VOLANDRA_SCORE_KEY")) {
        key = fromEnvironment;
    }
    if (key.empty()) {
        throw UsageError("no shared key: give --key-file FILE or set VOLANDRA_SCORE_KEY");
    }
    return key;
}

}  // namespace volandra::server
