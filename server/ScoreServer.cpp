#include "server/ScoreServer.h"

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

}  // namespace volandra::server
