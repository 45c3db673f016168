#pragma once
// The HTTP front of the score server: the listening socket, a fixed pool of I/O threads, the
// connection table and, for a store whose reads may block, a pool for that blocking work.
//
// Threads: each I/O thread runs one io_context, and a connection lives on one of them from
// accept to close (dealt in turn), so a connection's handlers need no strand; accepting and
// stop() run on a strand of the first. Answers that may wait on the store (a PostgreSQL read)
// are worked out on the blocking pool and handed back to the connection's thread; an add's
// answer comes from the store's writer thread once it is committed.
//
// Lifecycle: construct (binds the port, loads the TLS files), start() (the threads; run() starts
// them when needed and waits for them), stop() from any thread (stops accepting, closes every
// connection after the answer under way), destroy (stops and joins).

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerSettings.h"
#include "server/http/ConnectionTable.h"
#include "server/http/FrontMetrics.h"
#include "server/http/HttpSession.h"
#include "server/protocol/ScoreService.h"
#include "server/store/ScoreStore.h"

namespace volandra::server {

class HttpFront {
  public:
    using LogSink = std::function<void(const std::string& line)>;

    /// Binds to the settings' address, with the connection cap lowered to what the open-file
    /// limit allows; throws std::runtime_error when it cannot bind or load the TLS files.
    /// `service`, `store` and `log` must outlive the front.
    HttpFront(const ServerSettings& settings, ScoreService& service, ScoreStore& store,
              const LogSink& log);
    /// Stops and waits for the I/O threads.
    ~HttpFront();

    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    /// The bound TCP port.
    int port() const { return port_; }

    /// Starts the I/O threads and begins accepting; throws std::runtime_error when a thread
    /// cannot be started. A second call does nothing.
    void start();
    /// start(), then waits until every I/O thread has ended after stop().
    void run();
    /// Stops accepting and asks every connection to close after its answer; any thread, once.
    void stop();

    /// Takes the allowed origins of `settings` for every request that comes after; any thread.
    /// Everything else of the front (address, limits, threads) stays as it started.
    void reconfigure(const ServerSettings& settings);

    /// What the front has counted.
    const FrontMetrics& metrics() const { return metrics_; }
    /// Connections open now.
    std::size_t openConnections() const { return table_.size(); }

  private:
    void loadTls();
    void listen();
    static std::vector<std::unique_ptr<boost::asio::io_context>> makeContexts(std::size_t threads);
    void accept();
    void admit(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket);
    void refused(HttpSession& session, const std::string& address, const char* reason);
    void logClosedForRoom();
    void scheduleTrim();
    void joinThreads();

    // In this order: a connection still held by a handler when io_ is destroyed leaves table_
    // through context_; work waiting in blockingWork_ holds work on io_.
    ServerSettings settings_;
    FrontMetrics metrics_;  ///< outlives every connection, which counts in it
    ConnectionTable table_;
    AnswersInFlight answersInFlight_;  ///< outlives the I/O contexts and the table
    std::optional<boost::asio::ssl::context> tls_;
    SessionContext context_;
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    boost::asio::io_context& io_;  ///< the first, which also accepts
    /// Serialises the accepting handlers and stop(): the acceptor is not thread-safe.
    boost::asio::strand<boost::asio::io_context::executor_type> acceptStrand_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retryAccept_;
    boost::asio::steady_timer trimTimer_;
    /// Holds every io_context's thread until stop(); used on acceptStrand_ (and by start()).
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>
        keepRunning_;
    std::size_t nextContext_ = 0;  ///< used on acceptStrand_ only
    std::optional<boost::asio::thread_pool> blockingWork_;
    int port_ = 0;
    std::atomic<bool> stopRequested_{false};
    std::size_t refusedSinceLog_ = 0;  ///< used on acceptStrand_ only
    std::chrono::steady_clock::time_point lastRefusalLog_;
    std::size_t closedForRoomLogged_ = 0;  ///< used on acceptStrand_ only
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace volandra::server
