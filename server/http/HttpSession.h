#pragma once
// One client connection, from accept to close: reads requests one after the other under the
// limits (head size and lines, time to the first byte and to the whole request, requests per
// connection; a body for a replay alone, of at most its cap, with its Content-Length),
// answers each in order through the request handler (ScoreService), and closes. It
// owns its socket and buffers; while it waits for an answer from the store, nothing reads from its
// socket, so a pipelining client gets its answers in order and cannot make the server buffer.
//
// Threads: every member is used only on the thread that runs the connection's io_context; an
// answer made on another thread (the store's writer, the blocking pool) is posted back to it.
// Lifetime: shared, held by its pending handlers; it leaves the connection table when destroyed.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "server/ServerSettings.h"
#include "server/http/AnswersInFlight.h"
#include "server/http/ConnectionTable.h"
#include "server/http/FrontMetrics.h"
#include "server/http/RequestHeadScanner.h"
#include "server/protocol/LiveValue.h"
#include "server/protocol/ScoreService.h"

namespace volandra::server {

/// What every connection of one server shares; owned by the server, outliving its connections.
struct SessionContext {
    using LogSink = std::function<void(const std::string& line)>;

    const ServerSettings& settings;
    ScoreService& service;  ///< answers every request
    ConnectionTable& table;
    LogSink log;
    /// Where answers that may block on the store are worked out; null when reads never block.
    boost::asio::thread_pool* blockingWork = nullptr;
    boost::asio::ssl::context* tls = nullptr;  ///< null for plain HTTP
    RequestHeadLimits headLimits;
    /// Counts the answers the store still holds, so that the server outlives them.
    AnswersInFlight* answersInFlight = nullptr;
    /// The origins allowed to read GET answers (settings.allowedOrigins until a reload replaces
    /// them whole); each request reads them once.
    LiveValue<std::vector<std::string>> allowedOrigins;
    FrontMetrics* metrics = nullptr;  ///< where requests are counted; null counts nothing
};

class HttpSession final : public Closable, public std::enable_shared_from_this<HttpSession> {
  public:
    using Clock = std::chrono::steady_clock;

    /// `socket` belongs to `io`, which one thread runs: every handler of the connection runs
    /// on that thread.
    HttpSession(SessionContext& context, boost::asio::io_context& io,
                boost::asio::ip::tcp::socket socket, std::string address, int port);
    /// Leaves the connection table if it was counted in.
    ~HttpSession() override;

    /// The connection table has counted it in under `addressKey`.
    void countedUnder(std::string addressKey) { addressKey_ = std::move(addressKey); }

    /// Begins serving; call once, from any thread.
    void start();

    /// Answers 503 with Retry-After, without reading a request, and closes: the connection
    /// came over a connection cap.
    void refuse(std::string reason);

    void closeSoon() override;

  private:
    using PlainStream = boost::beast::tcp_stream;
    using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    /// Which limit the current read runs against.
    enum class Wait { Idle, WholeRequest, NextBytes, Closing };

    boost::beast::tcp_stream& lowest();
    void readRequest();
    void onRead(boost::system::error_code error, std::size_t bytes);
    void handleHead();
    /// Notes whether the request's answer carries CORS headers, and for which origin.
    void corsOrigin(const boost::beast::http::request<boost::beast::http::empty_body>& request,
                    bool replays);
    /// Answers a page's preflight of a replay's POST: allowed for an allowed origin only.
    void answerPreflight(
        const boost::beast::http::request<boost::beast::http::empty_body>& request);
    void readBody();
    /// Hands the request read (head and body) to the handler.
    void dispatchRequest();
    void respond(ProtocolAnswer answer, unsigned version, bool close);
    void reject(int status, const std::string& reason);
    void onWritten(boost::system::error_code error, bool close);
    void closeGracefully();
    void drain();
    void closeNow();
    /// Tells the table this connection is no longer idle, if it had said it was.
    void leaveIdle();
    std::string peer() const;

    SessionContext& context_;
    boost::asio::io_context& io_;
    std::variant<PlainStream, TlsStream> stream_;
    std::string address_;
    int port_;
    std::string addressKey_;            ///< empty while not counted in the table
    boost::beast::flat_buffer buffer_;  ///< bytes received and not yet taken by a request
    RequestHeadScanner scanner_;
    Response response_;
    std::string requestPath_;  ///< of the request being answered, for the log; empty when unread
    Clock::time_point answerStarted_;  ///< the request being answered was read whole
    bool refusing_ = false;            ///< answering no request: the connection came over a cap
    bool corsAnswer_ = false;    ///< its answer carries CORS headers (origins allowed when it came)
    bool preflight_ = false;     ///< it is a replay's preflight allowed for its origin
    bool originsNamed_ = false;  ///< some origins were allowed when it came (Vary: Origin)
    std::string allowOrigin_;    ///< its Origin, when that is an allowed one; else empty
    /// The request whose head was read, while its body is read and until it is handed on.
    struct PendingRequest {
        std::string method;
        std::string target;
        unsigned version = 11;
        bool keepAlive = true;
    };
    PendingRequest pending_;
    std::string body_;                ///< a replay's body, sized by its Content-Length
    std::size_t bodyRead_ = 0;        ///< bytes of body_ received so far
    std::array<char, 2048> discard_;  ///< bytes read and dropped while closing
    std::size_t discarded_ = 0;
    Clock::time_point idleSince_;       ///< end of the last answer, or the accept
    Clock::time_point requestStarted_;  ///< first byte of the request being received
    bool requestBegun_ = false;
    bool idleInTable_ = false;  ///< the table holds it as idle (closable to make room)
    Wait waiting_ = Wait::Idle;
    std::size_t served_ = 0;
    bool answering_ = false;  ///< a request is being answered or its answer written
    bool closing_ = false;    ///< close once the answer under way is written
    bool closed_ = false;
};

}  // namespace volandra::server
