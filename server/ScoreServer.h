#pragma once

#include "server/AddRateLimiter.h"
#include "server/ScoreService.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace volandra::server {

/// The score protocol served over HTTP/1.1, or HTTPS when the settings name a certificate and
/// key: a fixed pool of I/O threads serves every connection, each held to the settings' limits.
/// Lifecycle: construct (binds the port), start() (the threads), run() until stop().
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
    int port() const;

    /// Starts the I/O threads and begins accepting; throws std::runtime_error when a thread
    /// cannot be started (and then serves nothing). Called by run() when not called before.
    void start();

    /// Serves until stop(); on return every connection has been closed, each after the answer
    /// it was being given.
    void run();

    /// Stops accepting and closes every connection once its answer under way is written; safe
    /// from any thread, also before run().
    void stop();

  private:
    class Front;

    LogSink log_;
    ServerSettings settings_;
    AddRateLimiter limiter_;
    ScoreService protocol_;
    std::unique_ptr<Front> front_;
};

/// The add limits that `settings` asks for.
AddLimits addLimitsOf(const ServerSettings& settings);

/// `text` made safe for one log line: bytes outside printable ASCII become \xHH, and long texts
/// are cut at `limit` bytes.
std::string printableForLog(std::string_view text, std::size_t limit = 200);

}  // namespace volandra::server
