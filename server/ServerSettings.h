#pragma once
// What the score server can be told, one struct that every room of the server reads: the front
// its limits, the request handler its key, table length and add limits, the store its database.
// Plain data, filled by the command line (CommandLine.h) and by tests; defaultServerSettings()
// gives the values used when a flag is absent. The shared key is never logged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace volandra::server {

struct ServerSettings {
    std::string listenHost;      ///< address to bind, e.g. 127.0.0.1 or 0.0.0.0
    int listenPort = 0;          ///< TCP port; 0 picks a free one
    std::string database;        ///< SQLite file path or postgresql:// connection string
    std::string sharedKey;       ///< appended to the hashed text of every check value; never logged
    std::string tlsCertificate;  ///< PEM certificate file; empty for plain HTTP
    std::string tlsPrivateKey;   ///< PEM private key file; empty for plain HTTP

    std::size_t tableLength = 10;  ///< entries in one table answer
    std::size_t nameLimit = 32;    ///< longest accepted name, in Unicode code points
    /// Good adds per client address (an IPv6 one by its /64): many players may share one
    /// address behind a carrier's NAT. 0 turns off every add limit.
    double addsPerMinute = 600;
    double addBurst = 120;  ///< adds a quiet address may send at once
    /// Good adds per IPv4 /24 or IPv6 /48, all its addresses together; 0 for no such limit.
    double networkAddsPerMinute = 600;
    double networkAddBurst = 120;     ///< adds a quiet network may send at once
    double nameAddsPerMinute = 6;     ///< good adds per address and name; 0 for no such limit
    double nameAddBurst = 3;          ///< adds of one name a quiet address may send at once
    double failedAddsPerMinute = 60;  ///< adds failing their check, per address; 0 for no limit
    double failedAddBurst = 20;

    std::size_t uriLimit = 2048;     ///< longest accepted request target, in bytes
    std::size_t headerLimit = 8192;  ///< largest accepted header block, in bytes
    std::size_t headerCount = 64;    ///< most header lines in one request
    int readTimeoutSeconds = 5;      ///< longest wait for the next bytes of a request, or a write
    int keepAliveSeconds = 5;        ///< how long an idle kept-alive connection is held
    /// Longest a connection may take to deliver a whole request, counted from its first byte;
    /// 0 disables the deadline.
    double requestDeadlineSeconds = 10;
    std::size_t keepAliveRequests = 1000;     ///< requests served on one connection before closing
    std::size_t maxConnections = 10000;       ///< open connections in all
    std::size_t connectionsPerAddress = 256;  ///< open connections from one client address
    /// I/O threads serving every connection; 0 for one per core.
    std::size_t threads = 0;
    std::size_t databaseConnections = 8;  ///< PostgreSQL reader connections
    /// Page origins ("https://play.example.org", lower case) whose scripts may read the answers
    /// to GET requests, as the browser's build of the game needs when it is served from another
    /// origin. A GET whose Origin header is one of them is answered with that origin in
    /// Access-Control-Allow-Origin; any other origin gets no such header, and credentials are
    /// never allowed. Empty (the default) sends no CORS header at all.
    std::vector<std::string> allowedOrigins;
    /// Where /healthz and /metrics are answered, apart from the public address; an empty host
    /// answers them nowhere.
    std::string adminListenHost;
    int adminListenPort = 0;  ///< 0 picks a free one

    /// The program that plays a sent replay again (volandra-verify). Empty, or a path that
    /// cannot be run, leaves replays unverified: the server then answers as one that knows no
    /// replays (unless requireVerified, which it then refuses to start with).
    std::string verifierPath;
    /// Verifier processes running at once here; unset for half the cores, at least one. 0 for
    /// none, with a PostgreSQL database only, whose job table workers elsewhere take from
    /// (`volandra-scores verify-worker`). One verifies a 130-second match in about 0.2 s of CPU.
    std::optional<std::size_t> verifiers;
    /// Replays waiting at most, 503 beyond: here, or with PostgreSQL in its job table, all the
    /// servers' together.
    std::size_t verifyQueue = 128;
    double verifyCpuSeconds = 10;             ///< CPU seconds per verifier (an hour's match is 5)
    std::size_t verifyMemoryMegabytes = 256;  ///< address space per verifier, MiB; 0 for none
    double verifyDeadlineSeconds = 30;        ///< wall seconds per verifier, then SIGKILL
    /// Tables and positions count verified scores only, and the plain add is refused.
    bool requireVerified = false;

    bool operator==(const ServerSettings&) const = default;
};

/// The settings used where no flag says otherwise.
inline ServerSettings defaultServerSettings() {
    ServerSettings settings;
    settings.listenHost = "127.0.0.1";
    settings.listenPort = 8080;
    settings.database = "volandra-scores.db";
    settings.adminListenHost = "127.0.0.1";
    settings.adminListenPort = 9090;
    return settings;
}

}  // namespace volandra::server
