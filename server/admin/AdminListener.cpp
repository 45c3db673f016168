/*
 * Answers health checks and metrics scrapes over HTTP from one thread running one io_context. The
 * constructor binds and listens at once, start() arms the first accept and launches the thread,
 * and accept() hands each socket to a Connection, which reads one request, calls answer() and
 * writes the result. A Connection lives as long as a pending handler holds it, and open_ counts
 * those lifetimes. The destructor joins the thread before the members its handlers use are
 * destroyed.
 */
#include "server/admin/AdminListener.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <memory>
#include <stdexcept>

namespace volandra::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::chrono::seconds kDeadline{5};
// Serves both as the cap on open connections and as the kernel's backlog of those not yet
// accepted.
constexpr int kMostOpen = 16;
constexpr std::uint32_t kLargestHead = 8192;

}  // namespace

/// One admin request, read, answered and closed.
class AdminListener::Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(AdminListener& listener, tcp::socket socket)
        : listener_(listener), stream_(std::move(socket)) {
        ++listener_.open_;
        parser_.header_limit(kLargestHead);
        // A request that announces even one byte of body fails to parse, and onRead() answers it
        // 400.
        parser_.body_limit(0);
    }
    ~Connection() { --listener_.open_; }

    // Separate from the constructor because shared_from_this() needs an owning shared_ptr to exist
    // already. The handler's copy then keeps the connection alive; once the last handler is gone,
    // the socket closes and the count drops.
    void start() {
        stream_.expires_after(kDeadline);
        http::async_read(
            stream_, buffer_, parser_,
            [self = shared_from_this()](error_code error, std::size_t) { self->onRead(error); });
    }

  private:
    void onRead(error_code error) {
        Answer answer;
        unsigned version = 11;
        if (error) {
            if (error == beast::error::timeout || error == http::error::end_of_stream)
                return;  // nothing (whole) was asked
            answer = {400, "text/plain; charset=utf-8", "malformed request\n"};
        } else {
            const auto& request = parser_.get();
            version = request.version();
            // The views point into parser_, which outlives this synchronous call. A slow health
            // check holds up every other admin connection here, as they share the thread.
            answer = listener_.answer(
                std::string_view(request.method_string().data(), request.method_string().size()),
                std::string_view(request.target().data(), request.target().size()));
        }
        response_.version(version == 10 ? 10 : 11);
        response_.result(static_cast<http::status>(answer.status));
        response_.set(http::field::content_type, answer.contentType);
        if (answer.status == 405)
            response_.set(http::field::allow, "GET");
        response_.body() = std::move(answer.body);
        response_.keep_alive(false);
        // Must follow the body's assignment, since it takes Content-Length from the body's size.
        response_.prepare_payload();
        // The write gets five seconds of its own, whatever the read and the health check took.
        stream_.expires_after(kDeadline);
        // response_ is a member because the asynchronous write refers to it until it completes.
        http::async_write(stream_, response_, [self = shared_from_this()](error_code, std::size_t) {
            error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    AdminListener& listener_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{kLargestHead + 1024};
    http::request_parser<http::empty_body> parser_;
    http::response<http::string_body> response_;
};

AdminListener::AdminListener(const std::string& host, int port, const MetricsRegistry& metrics,
                             HealthCheck health, LogSink log)
    : metrics_(metrics), health_(std::move(health)), log_(std::move(log)), io_(1), acceptor_(io_) {
    const std::string where = host + ":" + std::to_string(port);
    error_code error;
    tcp::resolver resolver(io_);
    const auto found = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || found.empty()) {
        throw std::runtime_error("cannot listen for the admin pages on " + where + ": " +
                                 (error ? error.message() : "no such address"));
    }
    // Only the first address the name resolves to is bound.
    const tcp::endpoint endpoint = *found.begin();
    // Each step runs only while `error` is clear, so the exception carries the message of the
    // first one that failed.
    acceptor_.open(endpoint.protocol(), error);
    if (!error)
        acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor_.bind(endpoint, error);
    if (!error)
        acceptor_.listen(kMostOpen, error);
    if (error) {
        throw std::runtime_error("cannot listen for the admin pages on " + where + ": " +
                                 error.message());
    }
    // Read back from the socket, so that a requested port 0 becomes the port the system picked.
    port_ = acceptor_.local_endpoint().port();
}

AdminListener::~AdminListener() {
    stop();
    if (thread_.joinable())
        thread_.join();
}

void AdminListener::start() {
    if (thread_.joinable())
        return;
    // Comes before the thread starts: with no accept pending, io_.run() would find no work and
    // return at once.
    accept();
    thread_ = std::thread([this] { io_.run(); });
}

// The closing is posted so that the acceptor is touched on the thread that runs its handlers,
// whichever thread calls this.
void AdminListener::stop() {
    // Closing the acceptor ends the accepting; stopping the context ends the connections, whose
    // sockets close as their handlers are dropped.
    asio::post(io_, [this] {
        error_code ignored;
        acceptor_.close(ignored);
        io_.stop();
    });
    // Without a thread nobody runs the posted handler, so the context is stopped directly.
    if (!thread_.joinable())
        io_.stop();
}

void AdminListener::accept() {
    acceptor_.async_accept([this](error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor_.is_open())
            return;
        if (!error) {
            // At 16 open the new socket is dropped unanswered. Connections are created on this
            // same thread, so the count cannot rise between the check and the creation.
            if (open_ < kMostOpen) {
                std::make_shared<Connection>(*this, std::move(socket))->start();
            }
            // else: the socket closes here; a scraper tries again at its next interval.
        } else if (log_ && error != asio::error::connection_aborted) {
            log_("cannot accept an admin connection: " + error.message());
        }
        // Arms the next accept after a success, a refusal or a passing error alike; without it the
        // listener would take one connection and fall silent.
        accept();
    });
}

AdminListener::Answer AdminListener::answer(std::string_view method,
                                            std::string_view target) const {
    // The query is cut off, so "/metrics?x=1" is served as "/metrics"; with no '?' find() gives
    // npos and the whole target stays.
    const std::string_view path = target.substr(0, target.find('?'));
    // The path is judged before the method: a POST to an unknown page gets 404, a POST to /metrics
    // 405.
    if (path != "/healthz" && path != "/metrics")
        return {404, "text/plain; charset=utf-8", "no such page\n"};
    if (method != "GET")
        return {405, "text/plain; charset=utf-8", "only GET is served\n"};
    if (path == "/metrics")
        return {200, std::string(kMetricsContentType), metrics_.render()};
    // With no health check given, the store counts as healthy.
    if (const auto trouble = health_ ? health_() : std::nullopt)
        return {503, "text/plain; charset=utf-8", "store unavailable: " + *trouble + "\n"};
    return {200, "text/plain; charset=utf-8", "ok\n"};
}

}  // namespace volandra::server
