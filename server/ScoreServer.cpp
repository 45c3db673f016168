#include "server/ScoreServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace volandra::server {

std::string printableForLog(std::string_view text, std::size_t limit) {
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
    if (text.size() > limit) {
        out.append("...");
    }
    return out;
}

ScoreServer::ScoreServer(const ServerSettings& settings, ScoreStore& store, LogSink log)
    : log_(std::move(log)),
      limiter_(settings.addsPerMinute, settings.addBurst),
      protocol_(store, limiter_, settings) {
    const bool tls = !settings.tlsCertificate.empty() || !settings.tlsPrivateKey.empty();
    if (tls) {
        if (settings.tlsCertificate.empty() || settings.tlsPrivateKey.empty()) {
            throw std::runtime_error("HTTPS needs both a certificate and a private key");
        }
        http_ = std::make_unique<httplib::SSLServer>(settings.tlsCertificate.c_str(),
                                                     settings.tlsPrivateKey.c_str());
        if (!http_->is_valid()) {
            throw std::runtime_error("cannot load the TLS certificate or private key");
        }
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    configure(settings);
    if (settings.listenPort == 0) {
        port_ = http_->bind_to_any_port(settings.listenHost);
    } else {
        port_ = http_->bind_to_port(settings.listenHost, settings.listenPort) ? settings.listenPort
                                                                              : -1;
    }
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on " + settings.listenHost + ":" +
                                 std::to_string(settings.listenPort));
    }
    // The HTTP library listens with a backlog of 5, so a burst of clients connecting at once
    // (a few dozen game clients, a load balancer's pool) would see dropped SYNs and wait a
    // second for the retry; listening again on the same socket only raises the backlog.
    if (listenSocket_ >= 0) {
        ::listen(listenSocket_, SOMAXCONN);
    }
    watchdog_ = std::make_unique<ConnectionWatchdog>(
        port_, std::chrono::milliseconds(static_cast<long>(settings.requestDeadlineSeconds * 1000)),
        log_);
}

ScoreServer::~ScoreServer() = default;

void ScoreServer::configure(const ServerSettings& settings) {
    const std::size_t threads = settings.threads;
    // One worker holds one connection for its whole life, so the pool bounds how many clients
    // (slow ones included) are served at once.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Without it every kept-alive answer waits ~40 ms for the client's delayed ACK. Set on the
    // listening socket; Linux hands it on to every accepted connection.
    http_->set_tcp_nodelay(true);
    // Replaces the library's own options (address reuse only), and keeps the listening socket.
    http_->set_socket_options([this](int socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        listenSocket_ = socket;
    });
    http_->set_read_timeout(settings.readTimeoutSeconds, 0);
    http_->set_write_timeout(settings.readTimeoutSeconds, 0);
    http_->set_keep_alive_timeout(settings.keepAliveSeconds);
    http_->set_keep_alive_max_count(settings.keepAliveRequests);
    // Requests carry no body; refusing one keeps a hostile client from making us buffer it.
    http_->set_payload_max_length(0);

    const std::size_t uriLimit = settings.uriLimit;
    const std::size_t headerLimit = settings.headerLimit;
    http_->set_pre_routing_handler([this, uriLimit, headerLimit](const httplib::Request& request,
                                                                 httplib::Response& response) {
        watchdog_->requestBegan(request.remote_addr, request.remote_port);
        struct AnswerMade {
            ConnectionWatchdog& watchdog;
            const httplib::Request& request;
            ~AnswerMade() { watchdog.requestEnded(request.remote_addr, request.remote_port); }
        } answerMade{*watchdog_, request};
        ProtocolAnswer answer;
        std::size_t headerBytes = 0;
        for (const auto& [field, value] : request.headers) {
            headerBytes += field.size() + value.size() + 4;  // ": " and CRLF
        }
        const bool hasBody = request.has_header("Transfer-Encoding") ||
                             request.get_header_value("Content-Length", 0).find_first_not_of("0") !=
                                 std::string::npos;
        if (hasBody) {
            // The body is never read: answering and closing keeps its bytes from being taken
            // for a next request on the same connection.
            answer = ProtocolAnswer{413, "requests carry no body\n", "request with a body"};
            response.set_header("Connection", "close");
        } else if (request.target.size() > uriLimit) {
            answer = ProtocolAnswer{414, "request target too long\n", "request target too long"};
        } else if (headerBytes > headerLimit) {
            answer = ProtocolAnswer{431, "headers too large\n", "headers too large"};
        } else {
            answer = protocol_.answer(request.method, request.target, request.remote_addr);
        }
        response.status = answer.status;
        response.set_content(answer.body, "text/plain; charset=utf-8");
        if (answer.retryAfterSeconds > 0) {
            response.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
        }
        if (!answer.rejection.empty() && log_) {
            const std::string_view target(request.target);
            log_("rejected " + std::to_string(answer.status) + " " +
                 printableForLog(target.substr(0, target.find('?'))) + " from " +
                 request.remote_addr + ": " + printableForLog(answer.rejection));
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // Requests httplib refuses itself (a malformed line, a body) never reach the handler above.
    http_->set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (response.status >= 400 && response.body.empty()) {
            const std::string reason = response.status == 414   ? "request target too long"
                                       : response.status == 413 ? "request with a body"
                                       : response.status == 431 ? "headers too large"
                                                                : "malformed request";
            response.set_content(reason + "\n", "text/plain; charset=utf-8");
            if (log_) {
                const std::string from =
                    request.remote_addr.empty() ? "" : " from " + request.remote_addr;
                log_("rejected " + std::to_string(response.status) + from + ": " + reason);
            }
        }
    });
}

void ScoreServer::run() {
    running_ = true;
    if (!stopRequested_) {
        http_->listen_after_bind();
    }
    running_ = false;
}

void ScoreServer::stop() {
    stopRequested_ = true;
    // httplib ignores a stop that comes before its accept loop has begun, so wait for that loop
    // when run() has been entered; a run() not yet entered sees stopRequested_ and returns.
    while (running_ && !http_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_->stop();
}

}  // namespace volandra::server
