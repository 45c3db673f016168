#pragma once

#include "server/AddRateLimiter.h"
#include "server/ConnectionWatchdog.h"
#include "server/ScoreProtocol.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace volandra::server {

/// The score protocol served over HTTP, or HTTPS when the settings name a certificate and key.
/// Lifecycle: construct (binds the port), run() on one thread, stop() from any other.
class ScoreServer {
  public:
    /// Receives one line per rejected request or notable event; never sees the shared key.
    using LogSink = std::function<void(const std::string& line)>;

    /// Binds to the settings' address; throws std::runtime_error when it cannot (port taken,
    /// unreadable certificate). `store` must outlive the server.
    ScoreServer(const ServerSettings& settings, ScoreStore& store, LogSink log);
    ~ScoreServer();

    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    /// The bound TCP port (useful when the settings asked for port 0).
    int port() const { return port_; }

    /// Serves until stop(); on return every connection has finished its request.
    void run();

    /// Stops accepting and lets the requests under way finish; safe from any thread.
    void stop();

  private:
    void configure(const ServerSettings& settings);

    LogSink log_;
    AddRateLimiter limiter_;
    ScoreProtocol protocol_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<ConnectionWatchdog> watchdog_;
    int listenSocket_ = -1;  ///< owned by http_
    int port_ = 0;
    std::atomic<bool> running_{false};        ///< run() has been entered and not yet left
    std::atomic<bool> stopRequested_{false};  ///< stop() has been called
};

/// `text` made safe for one log line: bytes outside printable ASCII become \xHH, and long texts
/// are cut at `limit` bytes.
std::string printableForLog(std::string_view text, std::size_t limit = 200);

}  // namespace volandra::server
