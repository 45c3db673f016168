#pragma once
// The score server as a whole: the protocol's add limits and request handler (protocol/) over a
// store (store/) and the verifiers of sent replays (verify/: a pool of verifier processes, or
// for a PostgreSQL store the job table that workers of any server share), served over HTTP/1.1, or
// HTTPS when the settings name a certificate and key, by the HTTP front (http/), with /healthz and
// /metrics on an address of their own (admin/) when the settings name one. It owns the limiter, the
// verifiers, the handler, the front, the metrics' registry and the admin listener; the store is the
// caller's and must outlive it.
//
// Lifecycle: construct (binds the port), start() (the I/O threads), run() until stop().

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/ServerSettings.h"
#include "server/admin/AdminListener.h"
#include "server/http/HttpFront.h"
#include "server/metrics/MetricsRegistry.h"
#include "server/protocol/AddRateLimiter.h"
#include "server/protocol/ScoreService.h"
#include "server/store/ScoreStore.h"
#include "server/verify/ReplayVerifier.h"

namespace volandra::server {

class ScoreServer {
  public:
    /// Receives one line per rejected request or notable event; never sees the shared key.
    using LogSink = std::function<void(const std::string& line)>;

    /// Binds to the settings' address; throws std::runtime_error when it cannot (port taken,
    /// unreadable certificate, verified scores required and no verifier that runs). A verifier
    /// that cannot run otherwise leaves replays unverified (verificationNote() says so).
    /// `store` must outlive the server.
    ScoreServer(const ServerSettings& settings, ScoreStore& store, LogSink log);
    /// Lets the verifiers give the verdicts they still owe before anything those reach goes.
    ~ScoreServer();

    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    /// The bound TCP port (useful when the settings asked for port 0).
    int port() const;
    /// The admin listener's bound port; 0 when the settings name no admin address.
    int adminPort() const;

    /// What /metrics shows: the server's own families, to which a part of the program that
    /// counts something of its own adds one line (MetricsRegistry::add) before start().
    MetricsRegistry& metrics() { return metrics_; }

    /// Starts the I/O threads and begins accepting; throws std::runtime_error when a thread
    /// cannot be started (and then serves nothing). Called by run() when not called before.
    void start();

    /// Serves until stop(); on return every connection has been closed, each after the answer
    /// it was being given.
    void run();

    /// Stops accepting and closes every connection once its answer under way is written (the
    /// replays still waiting for a local verifier are answered 503); safe from any thread, also
    /// before run().
    void stop();

    /// The verifiers' figures (queued, running, verdicts by kind), or null when replays are not
    /// verified here.
    const VerificationCounters* verification() const;
    /// One line on the replays: verified with which verifier, or why not.
    const std::string& verificationNote() const { return verificationNote_; }

    /// Takes what can change while serving from `next` (the key, the table length, the name
    /// limit, the add limits, the allowed origins) for every request that comes after, keeping
    /// every connection; returns the names (as the flags', "listen") of the settings that differ
    /// but cannot change until a restart, which keep their running values. Any thread; the
    /// key must not be empty.
    std::vector<std::string> reconfigure(const ServerSettings& next);

  private:
    // In this order: the front holds references to the handler, which holds the limiter and
    // the verifiers. The verifiers' verdicts reach the store and the front's connections: the
    // destructor ends them first.
    LogSink log_;
    ServerSettings settings_;  ///< as started, with what reconfigure() changed
    AddRateLimiter limiter_;
    std::string verificationNote_;
    std::unique_ptr<ReplayVerifier> verifier_;  ///< null when replays are not verified
    ScoreService service_;
    HttpFront front_;
    std::mutex reconfigureMutex_;  ///< one reconfigure() at a time, over settings_
    // Last: the registry's families read the front, the handler and the store.
    MetricsRegistry metrics_;
    std::optional<AdminListener> admin_;
};

}  // namespace volandra::server
