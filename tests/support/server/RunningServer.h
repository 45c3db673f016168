#pragma once

#include "server/ScoreServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace volandra::server::testing {

/// A client of a server on loopback `port`, with short timeouts.
inline httplib::Client loopbackClient(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    // Targets are sent exactly as built, already escaped the way the game escapes them.
    client.set_url_encode(false);
    return client;
}

/// GETs `target`: "status body", or "error" when no answer came.
inline std::string statusAndBody(httplib::Client& client, const std::string& target) {
    const auto result = client.Get(target.c_str());
    return result ? std::to_string(result->status) + " " + result->body : "error";
}

/// A ScoreServer on a loopback port, served on its own thread for the life of this object, with
/// the log lines it wrote kept for inspection.
class RunningServer {
  public:
    RunningServer(ServerSettings settings, ScoreStore& store)
        : server_(settings, store,
                  [this](const std::string& line) {
                      std::lock_guard lock(logMutex_);
                      log_.push_back(line);
                      logged_.notify_all();
                  }),
          thread_([this] { server_.run(); }) {}

    ~RunningServer() {
        server_.stop();
        thread_.join();
    }

    int port() const { return server_.port(); }
    int adminPort() const { return server_.adminPort(); }

    /// The server's verifier figures, null when it verifies no replays.
    const VerificationCounters* verification() const { return server_.verification(); }

    /// A client of this server with short timeouts.
    httplib::Client client() const { return loopbackClient(port()); }

    std::vector<std::string> log() const {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    /// True once `line` has been logged, waiting up to `limit` for it.
    bool waitForLog(const std::string& line,
                    std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        std::unique_lock lock(logMutex_);
        return logged_.wait_for(
            lock, limit, [&] { return std::find(log_.begin(), log_.end(), line) != log_.end(); });
    }

    /// Settings for a test server: a loopback port of its own, a small worker pool and two
    /// verifiers.
    static ServerSettings testSettings(std::string key) {
        ServerSettings settings = defaultServerSettings();
        settings.listenPort = 0;
        settings.sharedKey = std::move(key);
        settings.threads = 4;
        settings.addsPerMinute = 0;
        settings.adminListenHost.clear();  // a test that wants them names a port of its own
        // The built verifier, as the program finds it beside itself.
        settings.verifierPath = VOLANDRA_BIN_DIR "/volandra-verify";
        settings.verifiers = 2;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's build of the verifier reserves terabytes of address space.
        settings.verifyMemoryMegabytes = 0;
#endif
        return settings;
    }

  private:
    mutable std::mutex logMutex_;
    mutable std::condition_variable logged_;
    std::vector<std::string> log_;
    ScoreServer server_;
    std::thread thread_;
};

}  // namespace volandra::server::testing
