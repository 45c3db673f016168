#include "server/ScoreServer.h"

#include <mutex>

namespace volandra::server {

namespace {

/// The add limits that `settings` asks for: an add rate of 0 turns every add limit off.
AddLimits addLimitsOf(const ServerSettings& settings) {
    AddLimits limits;
    limits.perAddressPerMinute = settings.addsPerMinute;
    limits.addressBurst = settings.addBurst;
    limits.perNetworkPerMinute = settings.networkAddsPerMinute;
    limits.networkBurst = settings.networkAddBurst;
    limits.perNamePerMinute = settings.nameAddsPerMinute;
    limits.nameBurst = settings.nameAddBurst;
    limits.failuresPerMinute = settings.failedAddsPerMinute;
    limits.failureBurst = settings.failedAddBurst;
    if (settings.addsPerMinute <= 0) {
        limits.perNetworkPerMinute = 0;
        limits.perNamePerMinute = 0;
        limits.failuresPerMinute = 0;
    }
    return limits;
}

/// `running` with what can change while serving taken from `next`.
ServerSettings withLiveSettings(ServerSettings running, const ServerSettings& next) {
    running.sharedKey = next.sharedKey;
    running.tableLength = next.tableLength;
    running.nameLimit = next.nameLimit;
    running.addsPerMinute = next.addsPerMinute;
    running.addBurst = next.addBurst;
    running.networkAddsPerMinute = next.networkAddsPerMinute;
    running.networkAddBurst = next.networkAddBurst;
    running.nameAddsPerMinute = next.nameAddsPerMinute;
    running.nameAddBurst = next.nameAddBurst;
    running.failedAddsPerMinute = next.failedAddsPerMinute;
    running.failedAddBurst = next.failedAddBurst;
    running.allowedOrigins = next.allowedOrigins;
    return running;
}

/// The settings that hold from the start to the end of a run, by their flags' names: the socket,
/// the store and the threads are had once, and every connection reads its limits as it goes.
struct FixedSetting {
    const char* name;
    bool (*same)(const ServerSettings&, const ServerSettings&);
};
constexpr FixedSetting kFixedSettings[] = {
    {"listen",
     [](const ServerSettings& a, const ServerSettings& b) {
         return a.listenHost == b.listenHost && a.listenPort == b.listenPort;
     }},
    {"db", [](const auto& a, const auto& b) { return a.database == b.database; }},
    {"tls-cert", [](const auto& a, const auto& b) { return a.tlsCertificate == b.tlsCertificate; }},
    {"tls-key", [](const auto& a, const auto& b) { return a.tlsPrivateKey == b.tlsPrivateKey; }},
    {"uri-limit", [](const auto& a, const auto& b) { return a.uriLimit == b.uriLimit; }},
    {"header-limit", [](const auto& a, const auto& b) { return a.headerLimit == b.headerLimit; }},
    {"header-count", [](const auto& a, const auto& b) { return a.headerCount == b.headerCount; }},
    {"read-timeout",
     [](const auto& a, const auto& b) { return a.readTimeoutSeconds == b.readTimeoutSeconds; }},
    {"keep-alive",
     [](const auto& a, const auto& b) { return a.keepAliveSeconds == b.keepAliveSeconds; }},
    {"request-deadline",
     [](const auto& a, const auto& b) {
         return a.requestDeadlineSeconds == b.requestDeadlineSeconds;
     }},
    {"requests-per-connection",
     [](const auto& a, const auto& b) { return a.keepAliveRequests == b.keepAliveRequests; }},
    {"max-connections",
     [](const auto& a, const auto& b) { return a.maxConnections == b.maxConnections; }},
    {"connections-per-address",
     [](const auto& a, const auto& b) {
         return a.connectionsPerAddress == b.connectionsPerAddress;
     }},
    {"threads", [](const auto& a, const auto& b) { return a.threads == b.threads; }},
    {"admin-listen",
     [](const ServerSettings& a, const ServerSettings& b) {
         return a.adminListenHost == b.adminListenHost && a.adminListenPort == b.adminListenPort;
     }},
    {"db-connections",
     [](const auto& a, const auto& b) { return a.databaseConnections == b.databaseConnections; }},
};

/// The server's own families of /metrics, read from where each is counted.
void addServerMetrics(MetricsRegistry& metrics, const HttpFront& front, const ScoreService& service,
                      const ScoreStore& store) {
    using Type = MetricsRegistry::Type;
    metrics.add("volandra_scores_requests_total", Type::Counter,
                "Requests answered, by path (\"other\" for any the server does not serve) and "
                "status.",
                [&front](MetricsWriter& out) { front.metrics().requests.write(out); });
    metrics.add(
        "volandra_scores_request_duration_seconds", Type::Histogram,
        "Seconds from a request read whole to its answer ready (an add's includes its "
        "commit).",
        [&front](MetricsWriter& out) { out.histogram({}, front.metrics().latencySeconds); });
    metrics.add(
        "volandra_scores_adds_accepted_total", Type::Counter, "Adds committed and answered 200.",
        [&service](MetricsWriter& out) { out.sample({}, service.addCounts().accepted.value()); });
    metrics.add("volandra_scores_adds_refused_total", Type::Counter, "Adds refused, by reason.",
                [&service](MetricsWriter& out) {
                    const AddCounts& counts = service.addCounts();
                    for (std::size_t i = 0; i < counts.refusals.size(); ++i) {
                        out.sample({{"reason", std::string(AddCounts::kRefusalNames[i])}},
                                   counts.refusals[i].value());
                    }
                });
    if (const Histogram* batches = store.batchSizes()) {
        metrics.add("volandra_scores_commit_batch_size", Type::Histogram,
                    "Adds committed together in one synced transaction.",
                    [batches](MetricsWriter& out) { out.histogram({}, *batches); });
    }
    metrics.add("volandra_scores_connections_open", Type::Gauge, "Connections open now.",
                [&front](MetricsWriter& out) {
                    out.sample({}, static_cast<std::uint64_t>(front.openConnections()));
                });
    metrics.add("volandra_scores_connections_accepted_total", Type::Counter,
                "Connections taken in.", [&front](MetricsWriter& out) {
                    out.sample({}, front.metrics().connectionsAccepted.value());
                });
    metrics.add(
        "volandra_scores_connections_refused_total", Type::Counter,
        "Connections refused with 503, by the cap they met.", [&front](MetricsWriter& out) {
            out.sample({{"reason", "max_connections"}}, front.metrics().refusedTableFull.value());
            out.sample({{"reason", "connections_per_address"}},
                       front.metrics().refusedAddressFull.value());
        });
}

}  // namespace

ScoreServer::ScoreServer(const ServerSettings& settings, ScoreStore& store, LogSink log)
    : log_(std::move(log)),
      settings_(settings),
      limiter_(addLimitsOf(settings)),
      service_(store, limiter_, settings),
      front_(settings_, service_, store, log_) {
    addServerMetrics(metrics_, front_, service_, store);
    if (!settings.adminListenHost.empty()) {
        admin_.emplace(
            settings.adminListenHost, settings.adminListenPort, metrics_,
            [&store]() -> std::optional<std::string> {
                try {
                    store.ping();
                    return std::nullopt;
                } catch (const std::exception& error) {
                    return error.what();
                }
            },
            log_);
    }
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::port() const {
    return front_.port();
}

int ScoreServer::adminPort() const {
    return admin_ ? admin_->port() : 0;
}

void ScoreServer::start() {
    front_.start();
    if (admin_)
        admin_->start();
}

void ScoreServer::run() {
    start();
    front_.run();
}

void ScoreServer::stop() {
    front_.stop();
    if (admin_)
        admin_->stop();
}

std::vector<std::string> ScoreServer::reconfigure(const ServerSettings& next) {
    std::lock_guard lock(reconfigureMutex_);
    const ServerSettings applied = withLiveSettings(settings_, next);
    std::vector<std::string> needRestart;
    for (const FixedSetting& setting : kFixedSettings) {
        if (!setting.same(settings_, next))
            needRestart.emplace_back(setting.name);
    }
    // A setting added to ServerSettings but to neither list above still differs here.
    if (needRestart.empty() && !(applied == next))
        needRestart.emplace_back("other settings");
    service_.reconfigure(applied);
    limiter_.setLimits(addLimitsOf(applied));
    front_.reconfigure(applied);
    settings_ = applied;
    return needRestart;
}

}  // namespace volandra::server
