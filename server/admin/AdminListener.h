#pragma once
// The operator's listener, on an address of its own apart from the public one (loopback by
// default): GET /healthz answers 200 when the store answers a trivial query and 503 with the
// reason when not, GET /metrics the metrics in Prometheus' text format; every other path is 404
// and every other method 405, and nothing of the score protocol is served here (nor is any of
// this on the public address).
//
// One thread of its own runs every admin connection, one request each (answered with
// Connection: close), each under a five-second deadline, at most 16 at once: a scraper or a
// health check is one client asking now and then, so nothing here competes with the public
// server's threads. The health check runs on that thread and may block while the database
// does (a PostgreSQL server that does not answer holds /metrics behind it meanwhile).
//
// Lifecycle: construct (binds), start() (the thread), stop() from any thread, destroy (stops and
// joins).

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "server/metrics/MetricsRegistry.h"

namespace volandra::server {

class AdminListener {
  public:
    /// Nothing when the store answers; otherwise why not, for the 503's body.
    using HealthCheck = std::function<std::optional<std::string>()>;
    using LogSink = std::function<void(const std::string& line)>;

    /// Binds `host`:`port` (port 0 picks a free one); throws std::runtime_error when it cannot.
    /// `metrics`, `health` and `log` must outlive the listener.
    AdminListener(const std::string& host, int port, const MetricsRegistry& metrics,
                  HealthCheck health, LogSink log);
    ~AdminListener();

    AdminListener(const AdminListener&) = delete;
    AdminListener& operator=(const AdminListener&) = delete;

    int port() const { return port_; }

    /// Starts the thread and begins accepting; a second call does nothing.
    void start();
    /// Stops accepting and ends every admin connection; any thread.
    void stop();

    /// The answer to one request, as status and body; public for the tests.
    struct Answer {
        int status = 200;
        std::string contentType = "text/plain; charset=utf-8";
        std::string body;
    };
    Answer answer(std::string_view method, std::string_view target) const;

  private:
    class Connection;
    void accept();

    const MetricsRegistry& metrics_;
    HealthCheck health_;
    LogSink log_;
    /// Admin connections open; before io_, whose handlers hold connections until it goes.
    std::atomic<int> open_{0};
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace volandra::server
