#include "server/http/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>

#include <cstdio>
#include <cstring>

#include "common/ScoreProtocol.h"

namespace volandra::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

namespace {

/// `text` made safe for one log line: bytes outside printable ASCII become \xHH, and long texts
/// are cut at `limit` bytes.
std::string printableForLog(std::string_view text, std::size_t limit = 200) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(static_cast<char>(byte));
        } else {
            out.append("\\x").push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0f]);
        }
    }
    if (text.size() > limit)
        out.append("...");
    return out;
}

/// How long a closing connection may take to say goodbye (TLS close, unread bytes drained), and
/// how much it may send meanwhile: enough for the client to read our last answer before the
/// close, never enough to keep a connection open.
constexpr std::chrono::seconds kClosingTime{1};
constexpr std::size_t kMostDiscarded = 64 * 1024;
constexpr int kCapRetryAfterSeconds = 5;

std::chrono::milliseconds seconds(double value) {
    return std::chrono::milliseconds(static_cast<long long>(value * 1000));
}

}  // namespace

HttpSession::HttpSession(SessionContext& context, asio::io_context& io,
                         asio::ip::tcp::socket socket, std::string address, int port)
    : context_(context),
      io_(io),
      stream_(context.tls ? std::variant<PlainStream, TlsStream>(std::in_place_type<TlsStream>,
                                                                 std::move(socket), *context.tls)
                          : std::variant<PlainStream, TlsStream>(std::in_place_type<PlainStream>,
                                                                 std::move(socket))),
      address_(std::move(address)),
      port_(port),
      // Room for one whole head at its limits and a little of the next pipelined request.
      buffer_(context.headLimits.requestLine + context.headLimits.headerBlock + 8192),
      scanner_(context.headLimits),
      idleSince_(Clock::now()) {}

HttpSession::~HttpSession() {
    if (!addressKey_.empty())
        context_.table.leave(addressKey_, this);
}

beast::tcp_stream& HttpSession::lowest() {
    return std::visit(
        [](auto& stream) -> beast::tcp_stream& { return beast::get_lowest_layer(stream); },
        stream_);
}

std::string HttpSession::peer() const {
    return address_ + ":" + std::to_string(port_);
}

void HttpSession::start() {
    asio::dispatch(lowest().get_executor(), [self = shared_from_this()] {
        if (auto* tls = std::get_if<TlsStream>(&self->stream_)) {
            self->waiting_ = Wait::Idle;
            self->lowest().expires_after(
                std::chrono::seconds(self->context_.settings.readTimeoutSeconds));
            tls->async_handshake(asio::ssl::stream_base::server, [self](error_code error) {
                if (error) {
                    self->closeNow();
                    return;
                }
                self->idleSince_ = Clock::now();
                self->readRequest();
            });
            return;
        }
        self->readRequest();
    });
}

void HttpSession::refuse(std::string reason) {
    asio::dispatch(lowest().get_executor(),
                   [self = shared_from_this(), reason = std::move(reason)] {
                       // Answered at once, before any TLS handshake: a refused client of an HTTPS
                       // server sees a failed handshake, which it retries as it would a 503.
                       if (std::holds_alternative<TlsStream>(self->stream_)) {
                           self->closeNow();
                           return;
                       }
                       ProtocolAnswer answer{503, reason + "\n", "", kCapRetryAfterSeconds};
                       self->answering_ = true;
                       self->refusing_ = true;
                       self->respond(std::move(answer), 11, true);
                   });
}

void HttpSession::closeSoon() {
    asio::post(lowest().get_executor(), [self = shared_from_this()] {
        self->closing_ = true;
        if (!self->answering_ && !self->closed_) {
            // Idle or part-way through receiving a request: nothing is lost by closing now.
            self->closeNow();
        }
    });
}

void HttpSession::readRequest() {
    if (closing_) {
        closeNow();
        return;
    }
    const std::string_view buffered(static_cast<const char*>(buffer_.data().data()),
                                    buffer_.size());
    switch (scanner_.scan(buffered)) {
        case RequestHeadScanner::Verdict::Complete:
            handleHead();
            return;
        case RequestHeadScanner::Verdict::LineTooLong:
            reject(414, "request target too long");
            return;
        case RequestHeadScanner::Verdict::HeaderTooLarge:
            reject(431, "headers too large");
            return;
        case RequestHeadScanner::Verdict::TooManyHeaders:
            reject(431, "too many header lines");
            return;
        case RequestHeadScanner::Verdict::NeedMore:
            break;
    }
    const auto& settings = context_.settings;
    const auto now = Clock::now();
    Clock::time_point until;
    if (!requestBegun_) {
        waiting_ = Wait::Idle;
        until = idleSince_ + std::chrono::seconds(settings.keepAliveSeconds);
        if (!idleInTable_ && !addressKey_.empty() && context_.table.tracksIdle()) {
            context_.table.idle(this);
            idleInTable_ = true;
        }
    } else {
        waiting_ = Wait::NextBytes;
        until = now + std::chrono::seconds(settings.readTimeoutSeconds);
        if (settings.requestDeadlineSeconds > 0) {
            const auto deadline = requestStarted_ + seconds(settings.requestDeadlineSeconds);
            if (deadline < until) {
                until = deadline;
                waiting_ = Wait::WholeRequest;
            }
        }
    }
    lowest().expires_at(until);
    const std::size_t room = std::min<std::size_t>(4096, buffer_.max_size() - buffer_.size());
    auto handler = [self = shared_from_this()](error_code error, std::size_t bytes) {
        self->onRead(error, bytes);
    };
    std::visit(
        [&](auto& stream) { stream.async_read_some(buffer_.prepare(room), std::move(handler)); },
        stream_);
}

void HttpSession::onRead(error_code error, std::size_t bytes) {
    if (error) {
        if (error == beast::error::timeout && context_.log) {
            if (waiting_ == Wait::WholeRequest) {
                char limit[32];
                std::snprintf(limit, sizeof limit, "%.1f s",
                              context_.settings.requestDeadlineSeconds);
                context_.log("closed the connection from " + peer() + ": no whole request within " +
                             limit);
            } else if (waiting_ == Wait::NextBytes) {
                context_.log("closed the connection from " + peer() + ": nothing sent for " +
                             std::to_string(context_.settings.readTimeoutSeconds) + " s");
            }
        }
        closeNow();
        return;
    }
    buffer_.commit(bytes);
    if (!requestBegun_ && bytes > 0) {
        leaveIdle();
        requestBegun_ = true;
        requestStarted_ = Clock::now();
    }
    readRequest();
}

void HttpSession::handleHead() {
    const std::size_t headLength = scanner_.headLength();
    http::request_parser<http::empty_body> parser;
    // The scanner has held the head to its limits already; the parser only reads its grammar.
    parser.header_limit(static_cast<std::uint32_t>(headLength + 1));
    parser.eager(false);
    error_code error;
    parser.put(asio::buffer(buffer_.data().data(), headLength), error);
    if (error && error != http::error::need_more) {
        reject(400, "malformed request");
        return;
    }
    if (!parser.is_header_done()) {
        reject(400, "malformed request");
        return;
    }
    buffer_.consume(headLength);
    scanner_.reset();
    const auto& request = parser.get();
    answerStarted_ = Clock::now();
    const std::string_view sentTarget(request.target().data(), request.target().size());
    requestPath_ = sentTarget.substr(0, std::min(sentTarget.find('?'), context_.settings.uriLimit));
    if (request.target().size() > context_.settings.uriLimit) {
        reject(414, "request target too long");
        return;
    }
    pending_ = PendingRequest{};
    pending_.method = std::string(request.method_string());
    pending_.target = std::string(request.target());
    pending_.version = request.version();
    pending_.keepAlive = request.keep_alive();
    const bool chunked = parser.chunked() || request.count(http::field::transfer_encoding) > 0;
    const auto length = parser.content_length();
    const bool hasBody = chunked || (length && *length > 0);
    // Only a replay comes with a body; the replays of a server that verifies none are no page.
    const bool replays =
        requestPath_ == ScoreProtocol::kReplayPath && !context_.service.replaysField().empty();
    const bool takesBody = pending_.method == "POST" && replays;
    corsOrigin(request, replays);
    if (hasBody && !takesBody) {
        // The body is never read: answering and closing keeps its bytes from being taken for a
        // next request on the same connection.
        reject(413, "requests carry no body");
        return;
    }
    if (chunked) {
        reject(411, "a replay is sent with its Content-Length");
        return;
    }
    if (hasBody && *length > ScoreProtocol::kMaxReplayBytes) {
        // Refused unread, as above: the connection closes after the answer.
        reject(413, "a replay is at most " + std::to_string(ScoreProtocol::kMaxReplayBytes / 1024) +
                        " KiB");
        return;
    }
    if (pending_.method == "OPTIONS" && replays && originsNamed_) {
        answerPreflight(request);
        return;
    }
    body_.clear();
    if (hasBody) {
        body_.resize(static_cast<std::size_t>(*length));
        bodyRead_ = 0;
        readBody();
        return;
    }
    dispatchRequest();
}

void HttpSession::corsOrigin(const http::request<http::empty_body>& request, bool replays) {
    allowOrigin_.clear();
    const std::vector<std::string>& allowedOrigins = context_.allowedOrigins.get();
    originsNamed_ = !allowedOrigins.empty();
    // GETs, and a replay's POST and its preflight, may be read by a page of an allowed origin.
    corsAnswer_ =
        originsNamed_ && (pending_.method == "GET" ||
                          (replays && (pending_.method == "POST" || pending_.method == "OPTIONS")));
    if (!corsAnswer_)
        return;
    // The request's own origin is echoed only when it is one of the named ones: an arbitrary
    // Origin is never reflected.
    const auto origin = request.find(http::field::origin);
    if (origin == request.end())
        return;
    const std::string_view sent(origin->value().data(), origin->value().size());
    for (const std::string& allowed : allowedOrigins) {
        if (sent == allowed) {
            allowOrigin_ = allowed;
            break;
        }
    }
}

void HttpSession::answerPreflight(const http::request<http::empty_body>& request) {
    ++served_;
    const bool close = !pending_.keepAlive || served_ >= context_.settings.keepAliveRequests;
    requestBegun_ = buffer_.size() > 0;
    requestStarted_ = Clock::now();
    answering_ = true;
    const auto method = request.find(http::field::access_control_request_method);
    const bool asksPost = method != request.end() && method->value() == "POST";
    if (allowOrigin_.empty() || !asksPost) {
        respond(ProtocolAnswer{403, "no cross-origin replays from this origin\n",
                               "preflight from an origin not allowed", 0},
                pending_.version, close);
        return;
    }
    preflight_ = true;
    respond(ProtocolAnswer{204, "", "", 0}, pending_.version, close);
}

void HttpSession::readBody() {
    // What came with the head first; the rest from the socket, under the deadlines of a
    // request's head.
    const std::size_t fromBuffer = std::min(buffer_.size(), body_.size() - bodyRead_);
    if (fromBuffer > 0) {
        std::memcpy(body_.data() + bodyRead_, buffer_.data().data(), fromBuffer);
        buffer_.consume(fromBuffer);
        bodyRead_ += fromBuffer;
    }
    if (bodyRead_ == body_.size()) {
        dispatchRequest();
        return;
    }
    if (closing_) {
        closeNow();
        return;
    }
    const auto& settings = context_.settings;
    waiting_ = Wait::NextBytes;
    Clock::time_point until = Clock::now() + std::chrono::seconds(settings.readTimeoutSeconds);
    if (settings.requestDeadlineSeconds > 0) {
        const auto deadline = requestStarted_ + seconds(settings.requestDeadlineSeconds);
        if (deadline < until) {
            until = deadline;
            waiting_ = Wait::WholeRequest;
        }
    }
    lowest().expires_at(until);
    auto handler = [self = shared_from_this()](error_code error, std::size_t bytes) {
        if (error) {
            self->onRead(error, 0);
            return;
        }
        self->bodyRead_ += bytes;
        self->readBody();
    };
    std::visit(
        [&](auto& stream) {
            stream.async_read_some(asio::buffer(body_.data() + bodyRead_, body_.size() - bodyRead_),
                                   std::move(handler));
        },
        stream_);
}

void HttpSession::dispatchRequest() {
    // A replay's time to its answer counts from its last byte.
    answerStarted_ = Clock::now();
    ++served_;
    const bool close = !pending_.keepAlive || served_ >= context_.settings.keepAliveRequests;
    const unsigned version = pending_.version;
    // Bytes already here belong to the next, pipelined request; its time starts now.
    requestBegun_ = buffer_.size() > 0;
    requestStarted_ = Clock::now();
    answering_ = true;

    auto self = shared_from_this();
    // The io_context must not run out of work while the store or a verifier holds the answer.
    auto work = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(
        io_.get_executor());
    // The store's writer may let go of the reply after the server has stopped: the token is
    // let go last (members go in reverse order), once the connection and the work guard, which
    // point into the server, are gone.
    struct Held {
        std::shared_ptr<void> inFlight;
        std::shared_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work;
        std::shared_ptr<HttpSession> self;
    };
    Held held{context_.answersInFlight ? context_.answersInFlight->hold() : nullptr, work, self};
    ScoreService::Reply reply = [held, version, close](ProtocolAnswer answer) {
        asio::dispatch(held.self->lowest().get_executor(),
                       [self = held.self, work = held.work, version, close,
                        answer = std::move(answer)]() mutable {
                           self->respond(std::move(answer), version, close);
                       });
    };
    std::string method = std::move(pending_.method);
    std::string target = std::move(pending_.target);
    std::string body = std::move(body_);
    body_ = std::string();
    if (context_.blockingWork) {
        asio::post(*context_.blockingWork, [self, method = std::move(method),
                                            target = std::move(target), body = std::move(body),
                                            reply = std::move(reply)]() mutable {
            self->context_.service.answer(method, target, self->address_, std::move(body), reply);
        });
    } else {
        context_.service.answer(method, target, address_, std::move(body), std::move(reply));
    }
}

void HttpSession::reject(int status, const std::string& reason) {
    answerStarted_ = Clock::now();
    if (context_.log)
        context_.log("rejected " + std::to_string(status) + " from " + address_ + ": " + reason);
    answering_ = true;
    respond(ProtocolAnswer{status, reason + "\n", "", 0}, 11, true);
}

void HttpSession::respond(ProtocolAnswer answer, unsigned version, bool close) {
    if (closed_)
        return;
    if (!answer.rejection.empty() && context_.log) {
        context_.log("rejected " + std::to_string(answer.status) + " " +
                     printableForLog(requestPath_) + " from " + address_ + ": " +
                     printableForLog(answer.rejection));
    }
    if (context_.metrics && !refusing_) {
        context_.metrics->requests.count(requestPath_, answer.status);
        context_.metrics->latencySeconds.observe(
            std::chrono::duration<double>(Clock::now() - answerStarted_).count());
    }
    close = close || closing_;
    response_ = Response{};
    response_.version(version == 10 ? 10 : 11);
    response_.result(static_cast<http::status>(answer.status));
    response_.set(http::field::content_type, "text/plain; charset=utf-8");
    if (answer.retryAfterSeconds > 0)
        response_.set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
    if (answer.status == 405)
        response_.set(http::field::allow,
                      requestPath_ == ScoreProtocol::kReplayPath ? "POST" : "GET");
    // Whether this server plays replays again, on every answer to a score request.
    const std::string_view replays = context_.service.replaysField();
    const bool scoreRequest = requestPath_.starts_with("/scores/");
    if (scoreRequest && !replays.empty() && !refusing_)
        response_.set(ScoreProtocol::kReplaysHeader, replays);
    // A page of an allowed origin (the browser's game) may read what a GET or a replay's POST
    // was answered, errors too, so that it can tell a refusal from a failure, and the field
    // above. No credentials: the table is public and an add carries its own key.
    if (corsAnswer_) {
        response_.set(http::field::vary, "Origin");
        if (!allowOrigin_.empty()) {
            response_.set(http::field::access_control_allow_origin, allowOrigin_);
            if (scoreRequest && !replays.empty())
                response_.set(http::field::access_control_expose_headers,
                              ScoreProtocol::kReplaysHeader);
            if (preflight_) {
                response_.set(http::field::access_control_allow_methods, "POST");
                response_.set(http::field::access_control_allow_headers, "Content-Type");
                response_.set(http::field::access_control_max_age, "600");
            }
        }
    }
    corsAnswer_ = false;
    preflight_ = false;
    allowOrigin_.clear();
    response_.body() = std::move(answer.body);
    response_.keep_alive(!close);
    response_.prepare_payload();
    lowest().expires_after(std::chrono::seconds(context_.settings.readTimeoutSeconds));
    auto handler = [self = shared_from_this(), close](error_code error, std::size_t) {
        self->onWritten(error, close);
    };
    std::visit([&](auto& stream) { http::async_write(stream, response_, std::move(handler)); },
               stream_);
}

void HttpSession::onWritten(error_code error, bool close) {
    answering_ = false;
    response_ = Response{};
    requestPath_.clear();
    if (error) {
        closeNow();
        return;
    }
    if (close || closing_) {
        closeGracefully();
        return;
    }
    idleSince_ = Clock::now();
    if (requestBegun_)
        requestStarted_ = idleSince_;
    readRequest();
}

void HttpSession::closeGracefully() {
    waiting_ = Wait::Closing;
    lowest().expires_after(kClosingTime);
    if (auto* tls = std::get_if<TlsStream>(&stream_)) {
        tls->async_shutdown([self = shared_from_this()](error_code) { self->closeNow(); });
        return;
    }
    // Our side is finished; reading what the client still sends (up to a bound) lets our last
    // answer reach it before the close, instead of a reset that would discard it.
    error_code ignored;
    lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    drain();
}

void HttpSession::drain() {
    lowest().async_read_some(asio::buffer(discard_),
                             [self = shared_from_this()](error_code error, std::size_t bytes) {
                                 self->discarded_ += bytes;
                                 if (error || self->discarded_ > kMostDiscarded) {
                                     self->closeNow();
                                     return;
                                 }
                                 self->drain();
                             });
}

void HttpSession::leaveIdle() {
    if (!idleInTable_)
        return;
    context_.table.busy(this);
    idleInTable_ = false;
}

void HttpSession::closeNow() {
    if (closed_)
        return;
    closed_ = true;
    leaveIdle();
    error_code ignored;
    lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    lowest().close();
}

}  // namespace volandra::server
