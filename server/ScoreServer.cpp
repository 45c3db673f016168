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
    {"db-connections",
     [](const auto& a, const auto& b) { return a.databaseConnections == b.databaseConnections; }},
};

}  // namespace

ScoreServer::ScoreServer(const ServerSettings& settings, ScoreStore& store, LogSink log)
    : log_(std::move(log)),
      settings_(settings),
      limiter_(addLimitsOf(settings)),
      service_(store, limiter_, settings),
      front_(settings_, service_, store, log_) {}

ScoreServer::~ScoreServer() = default;

int ScoreServer::port() const {
    return front_.port();
}

void ScoreServer::start() {
    front_.start();
}

void ScoreServer::run() {
    front_.run();
}

void ScoreServer::stop() {
    front_.stop();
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
