#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace volandra::server {

/// Closes the server's connections that go longer than a deadline without delivering a whole
/// request, so that a client trickling its request a byte at a time (each byte inside the
/// per-read timeout) cannot hold a worker: the per-read timeout alone would let it stay for
/// hours. A connection is timed from when the watchdog first sees it, or from the end of its
/// last answer; while a request is being answered it is never closed. Thread-safe.
class ConnectionWatchdog {
  public:
    using Clock = std::chrono::steady_clock;
    using LogSink = std::function<void(const std::string& line)>;

    /// Watches the TCP connections accepted on local `port` of this process; a `deadline` of
    /// zero watches nothing.
    ConnectionWatchdog(int port, std::chrono::milliseconds deadline, LogSink log);
    /// Stops watching.
    ~ConnectionWatchdog();
    ConnectionWatchdog(const ConnectionWatchdog&) = delete;
    ConnectionWatchdog& operator=(const ConnectionWatchdog&) = delete;

    /// The connection from `address`:`port` has delivered a request and is being answered.
    void requestBegan(const std::string& address, int port);
    /// The answer to that request has been made; its deadline starts again.
    void requestEnded(const std::string& address, int port);

    /// Looks at every connection once and closes those past their deadline; returns how many
    /// it closed. The watchdog's own thread calls it periodically.
    int sweep(Clock::time_point now);

  private:
    struct Activity {
        Clock::time_point last;  ///< end of the last answer
        int busy = 0;            ///< requests being answered
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Activity> peers;
    };
    static constexpr std::size_t kShards = 16;

    Shard& shardOf(int peerPort) { return shards_[static_cast<std::size_t>(peerPort) % kShards]; }
    void watch();

    int port_;
    std::chrono::milliseconds deadline_;
    LogSink log_;
    std::array<Shard, kShards> shards_;
    std::unordered_map<std::string, Clock::time_point> firstSeen_;  ///< used by sweep() only
    std::mutex sweepMutex_;                                         ///< one sweep at a time
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace volandra::server
