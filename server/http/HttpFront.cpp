#include "server/http/HttpFront.h"

#include <malloc.h>
#include <sys/resource.h>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <stdexcept>

#include "server/protocol/ClientAddress.h"

namespace volandra::server {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

/// How often the memory of closed connections may be handed back (and the idle connections
/// closed for room are logged), and after how many connections held at once it is worth doing.
constexpr std::chrono::seconds kTrimInterval{2};
constexpr std::size_t kTrimAfterConnections = 256;

/// Method, two spaces and " HTTP/1.1" around the target on a request line.
constexpr std::size_t kRequestLineOverhead = 32;

/// Descriptors kept for everything but connections: the listening socket, the store's files
/// and database connections, the log.
constexpr std::size_t kReservedDescriptors = 64;

/// Raises the open-file limit as far as allowed and returns how many connections fit in it.
std::size_t connectionsTheDescriptorsAllow() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024 - kReservedDescriptors;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const auto usable = static_cast<std::size_t>(limit.rlim_cur);
    return usable > 2 * kReservedDescriptors ? usable - kReservedDescriptors : usable / 2;
}

/// `settings` with the connection cap lowered to what the open-file limit allows.
ServerSettings withinDescriptorLimit(const ServerSettings& settings,
                                     const std::function<void(const std::string&)>& log) {
    ServerSettings within = settings;
    const std::size_t fit = connectionsTheDescriptorsAllow();
    if (within.maxConnections > fit) {
        if (log) {
            log("serving at most " + std::to_string(fit) +
                " connections: the open-file limit allows no more");
        }
        within.maxConnections = fit;
    }
    return within;
}

}  // namespace

HttpFront::HttpFront(const ServerSettings& settings, ScoreService& service, ScoreStore& store,
                     const LogSink& log)
    : settings_(withinDescriptorLimit(settings, log)),
      metrics_(ScoreService::servedPaths()),
      table_(settings_.maxConnections, settings_.connectionsPerAddress),
      context_{settings_, service,           table_, log,      nullptr, nullptr,
               {},        &answersInFlight_, {},     &metrics_},
      contexts_(makeContexts(settings_.threads)),
      io_(*contexts_.front()),
      acceptStrand_(asio::make_strand(io_)),
      acceptor_(acceptStrand_),
      retryAccept_(acceptStrand_),
      trimTimer_(acceptStrand_) {
    context_.headLimits.requestLine = settings.uriLimit + kRequestLineOverhead;
    context_.headLimits.headerBlock = settings.headerLimit;
    context_.headLimits.headerCount = settings.headerCount;
    reconfigure(settings);
    if (store.readsMayBlock()) {
        blockingWork_.emplace(std::max<std::size_t>(1, settings.databaseConnections));
        context_.blockingWork = &*blockingWork_;
    }
    if (!settings.tlsCertificate.empty() || !settings.tlsPrivateKey.empty())
        loadTls();
    listen();
}

HttpFront::~HttpFront() {
    stop();
    joinThreads();
    // An add the store is still committing holds its connection: let it go first. The store's
    // writer commits within its batch time; the bound only keeps a wedged store from holding
    // the exit for ever.
    if (!answersInFlight_.waitForNone(std::chrono::seconds(10)) && context_.log)
        context_.log("stopping with answers still held by the store");
}

void HttpFront::start() {
    std::lock_guard lock(threadsMutex_);
    if (!threads_.empty())
        return;
    accept();
    scheduleTrim();
    // Each thread runs one io_context, kept running until stop() even while none of its
    // connections has anything to do.
    for (auto& context : contexts_)
        keepRunning_.emplace_back(context->get_executor());
    const std::size_t count = contexts_.size();
    try {
        for (auto& context : contexts_)
            threads_.emplace_back([&io = *context] { io.run(); });
    } catch (const std::system_error& error) {
        for (auto& context : contexts_)
            context->stop();
        for (auto& thread : threads_)
            thread.join();
        threads_.clear();
        throw std::runtime_error("cannot start " + std::to_string(count) +
                                 " I/O threads: " + error.what());
    }
}

void HttpFront::run() {
    start();
    joinThreads();
}

void HttpFront::stop() {
    if (stopRequested_.exchange(true))
        return;
    asio::post(acceptStrand_, [this] {
        error_code ignored;
        acceptor_.close(ignored);
        retryAccept_.cancel();
        trimTimer_.cancel();
        table_.closeAll();
        // Each thread ends once its connections have closed and their answers are written.
        keepRunning_.clear();
    });
}

void HttpFront::reconfigure(const ServerSettings& settings) {
    context_.allowedOrigins.set(settings.allowedOrigins);
}

void HttpFront::loadTls() {
    if (settings_.tlsCertificate.empty() || settings_.tlsPrivateKey.empty())
        throw std::runtime_error("HTTPS needs both a certificate and a private key");
    tls_.emplace(asio::ssl::context::tls_server);
    tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                      asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
    error_code error;
    tls_->use_certificate_chain_file(settings_.tlsCertificate, error);
    if (!error)
        tls_->use_private_key_file(settings_.tlsPrivateKey, asio::ssl::context::pem, error);
    if (error) {
        throw std::runtime_error("cannot load the TLS certificate or private key: " +
                                 error.message());
    }
    context_.tls = &*tls_;
}

void HttpFront::listen() {
    const std::string where = settings_.listenHost + ":" + std::to_string(settings_.listenPort);
    error_code error;
    tcp::resolver resolver(io_);
    const auto found =
        resolver.resolve(settings_.listenHost, std::to_string(settings_.listenPort),
                         tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || found.empty()) {
        throw std::runtime_error("cannot listen on " + where + ": " +
                                 (error ? error.message() : "no such address"));
    }
    const tcp::endpoint endpoint = *found.begin();
    acceptor_.open(endpoint.protocol(), error);
    if (!error)
        acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor_.bind(endpoint, error);
    if (!error) {
        // A burst of clients connecting at once must not see dropped SYNs.
        acceptor_.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error)
        throw std::runtime_error("cannot listen on " + where + ": " + error.message());
    port_ = acceptor_.local_endpoint().port();
}

/// One io_context per I/O thread: a connection lives on one thread from accept to close, so
/// its handlers need no strand and the threads share no queue.
std::vector<std::unique_ptr<asio::io_context>> HttpFront::makeContexts(std::size_t threads) {
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (std::size_t i = 0; i < threads; ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    return contexts;
}

void HttpFront::accept() {
    // Connections are dealt to the threads in turn.
    asio::io_context& next = *contexts_[nextContext_++ % contexts_.size()];
    acceptor_.async_accept(next, [this, &next](error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor_.is_open())
            return;
        if (error) {
            // Out of descriptors or memory for a moment: wait rather than spin, the
            // connections we hold will close by their own limits.
            if (context_.log && error != asio::error::connection_aborted)
                context_.log("cannot accept a connection: " + error.message());
            retryAccept_.expires_after(std::chrono::milliseconds(50));
            retryAccept_.async_wait([this](error_code waited) {
                if (!waited && acceptor_.is_open())
                    accept();
            });
            return;
        }
        admit(next, std::move(socket));
        accept();
    });
}

void HttpFront::admit(asio::io_context& io, tcp::socket socket) {
    error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error)
        return;  // already gone
    socket.set_option(tcp::no_delay(true), error);
    std::string address =
        peer.address().is_v6() && peer.address().to_v6().is_v4_mapped()
            ? asio::ip::make_address_v4(asio::ip::v4_mapped, peer.address().to_v6()).to_string()
            : peer.address().to_string();
    std::string key = clientAddressKey(address);
    auto session =
        std::make_shared<HttpSession>(context_, io, std::move(socket), address, peer.port());
    switch (table_.enter(key, session)) {
        case ConnectionTable::Entry::Admitted:
            metrics_.connectionsAccepted.add();
            session->countedUnder(std::move(key));
            session->start();
            return;
        case ConnectionTable::Entry::TableFull:
            metrics_.refusedTableFull.add();
            refused(*session, address, "too many connections");
            return;
        case ConnectionTable::Entry::AddressFull:
            metrics_.refusedAddressFull.add();
            refused(*session, address, "too many connections from this address");
            return;
    }
}

void HttpFront::refused(HttpSession& session, const std::string& address, const char* reason) {
    session.refuse(reason);
    // One line a second at most: a flood of connections must not become a flood of lines.
    const auto now = std::chrono::steady_clock::now();
    ++refusedSinceLog_;
    if (context_.log && now - lastRefusalLog_ >= std::chrono::seconds(1)) {
        context_.log("refused " + std::to_string(refusedSinceLog_) +
                     " connection(s), the last from " + address + ": " + reason);
        refusedSinceLog_ = 0;
        lastRefusalLog_ = now;
    }
}

/// Every few seconds, when most of the connections held since the last look have closed,
/// the memory they used is handed back to the system: the allocator would keep it for
/// connections that may never come again.
void HttpFront::logClosedForRoom() {
    const std::size_t closed = table_.closedForRoom();
    if (context_.log && closed > closedForRoomLogged_) {
        context_.log("closed " + std::to_string(closed - closedForRoomLogged_) +
                     " idle connection(s) to make room for new ones");
    }
    closedForRoomLogged_ = closed;
}

void HttpFront::scheduleTrim() {
    trimTimer_.expires_after(kTrimInterval);
    trimTimer_.async_wait([this](error_code error) {
        if (error || stopRequested_)
            return;
        const std::size_t peak = table_.takePeak();
        if (peak >= kTrimAfterConnections && table_.size() < peak / 2)
            malloc_trim(0);
        // One line per look at most: a crowd of idle connections must not become a flood of
        // lines.
        logClosedForRoom();
        scheduleTrim();
    });
}

void HttpFront::joinThreads() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads = std::move(threads_);
        threads_.clear();
    }
    for (auto& thread : threads)
        thread.join();
}

}  // namespace volandra::server
