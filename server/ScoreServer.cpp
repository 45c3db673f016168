/*
 * Assembles the score server from its settings and keeps the parts in step over a run. The front
 * is built over the service, and the service over the store, the add limiter and a replay verifier
 * that may be null; an optional admin listener shows metrics and the store's health. Construction
 * picks the verifier, start() and run() open the front before the admin listener, and stop() tells
 * the verifier first. A reload passes live settings to the running parts and returns the names of
 * those that must wait for a restart. The caller owns the store, which must outlive the server.
 */
#include "server/ScoreServer.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "server/verify/PostgresVerifier.h"
#include "server/verify/VerifierMetrics.h"
#include "server/verify/VerifierPool.h"

namespace volandra::server {

namespace {

/// The add limits that `settings` asks for: an add rate of 0 turns every add limit off.
AddLimits addLimitsOf(const ServerSettings& settings) {
    // Every field is copied first, so the switch-off below needs to touch only the rates that
    // could still be above zero.
    AddLimits limits;
    limits.perAddressPerMinute = settings.addsPerMinute;
    limits.addressBurst = settings.addBurst;
    limits.perNetworkPerMinute = settings.networkAddsPerMinute;
    limits.networkBurst = settings.networkAddBurst;
    limits.perNamePerMinute = settings.nameAddsPerMinute;
    limits.nameBurst = settings.nameAddBurst;
    limits.failuresPerMinute = settings.failedAddsPerMinute;
    limits.failureBurst = settings.failedAddBurst;
    // The address rate is already zero or less here, so the other three follow it: addsPerMinute 0
    // with networkAddsPerMinute 600 gives a network rate of 0. The bursts keep their values.
    if (settings.addsPerMinute <= 0) {
        limits.perNetworkPerMinute = 0;
        limits.perNamePerMinute = 0;
        limits.failuresPerMinute = 0;
    }
    return limits;
}

/// `running` with what can change while serving taken from `next`.
ServerSettings withLiveSettings(ServerSettings running, const ServerSettings& next) {
    // `running` is a copy, so a field not named here keeps the value in force. A new setting
    // belongs either here or in kFixedSettings; in both, it would be applied and still be reported
    // as needing a restart.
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
    // The flag's name without its dashes, handed back by reconfigure() when the setting differs.
    const char* name;
    // True when both settings agree on this flag. The lambdas capture nothing, so they convert to
    // plain function pointers and the table can be constexpr.
    bool (*same)(const ServerSettings&, const ServerSettings&);
};
constexpr FixedSetting kFixedSettings[] = {
    {"listen",
     [](const ServerSettings& a, const ServerSettings& b) {
         // Host and port share one row, so a change to either or both is reported once, as
         // "listen".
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
    // The verifiers are started once, with their program and limits.
    {"verifier", [](const auto& a, const auto& b) { return a.verifierPath == b.verifierPath; }},
    {"verifiers", [](const auto& a, const auto& b) { return a.verifiers == b.verifiers; }},
    {"verify-queue", [](const auto& a, const auto& b) { return a.verifyQueue == b.verifyQueue; }},
    {"verify-cpu-seconds",
     [](const auto& a, const auto& b) { return a.verifyCpuSeconds == b.verifyCpuSeconds; }},
    {"verify-memory-mb",
     [](const auto& a, const auto& b) {
         return a.verifyMemoryMegabytes == b.verifyMemoryMegabytes;
     }},
    {"verify-deadline-seconds",
     [](const auto& a, const auto& b) {
         return a.verifyDeadlineSeconds == b.verifyDeadlineSeconds;
     }},
};

/// The verifiers `settings` ask for, or null when the verifier cannot run; `note` says which.
/// A PostgreSQL store's replays go to its job table, which workers of every server share; a
/// server with no verifiers of its own there needs no verifier program.
std::unique_ptr<ReplayVerifier> makeVerifier(const ServerSettings& settings,
                                             const ScoreServer::LogSink& log, std::string& note) {
    // The prefix alone decides between the shared job table and a pool of this server's own. The
    // match is exact and case-sensitive.
    const bool shared = settings.database.starts_with("postgresql://") ||
                        settings.database.starts_with("postgres://");
    // Unset means half the hardware threads but at least one: 8 threads give 4, while 1 thread, or
    // an unknown count reported as 0, gives 1. An explicit 0 stays 0.
    const std::size_t workers =
        settings.verifiers.value_or(std::max(1u, std::thread::hardware_concurrency() / 2));
    // A pool of this server's own with no workers would never play a replay, so this stops
    // construction rather than leaving replays waiting.
    if (workers == 0 && !shared) {
        throw std::runtime_error(
            "no verifiers (--verifiers 0) needs a PostgreSQL database, whose replays workers "
            "elsewhere verify");
    }
    const std::string& program = settings.verifierPath;
    // With no workers here the program is neither checked nor needed, so its path may be empty for
    // a shared database.
    if (workers > 0) {
        const auto problem =
            program.empty() ? std::optional<std::string>("none named") : verifierProblem(program);
        if (problem) {
            // The reason leaves through `note`, whether the server goes on without a verifier or
            // refuses to start. Null is returned only when verified scores are optional; otherwise
            // the exception passes out of the ScoreServer constructor.
            note = "cannot run the replay verifier " + program + ": " + *problem;
            if (settings.requireVerified)
                throw std::runtime_error(note + " (verified scores only needs one)");
            note += "; replays are not verified";
            return nullptr;
        }
    }
    // Either kind of verifier gets the same limits for one replay.
    VerifierLimits limits;
    limits.cpuSeconds = settings.verifyCpuSeconds;
    limits.memoryMegabytes = settings.verifyMemoryMegabytes;
    limits.deadlineSeconds = settings.verifyDeadlineSeconds;
    const std::string only = settings.requireVerified ? "; verified scores only" : "";
    if (shared) {
        // The answer deadline set below is twice the play deadline, in milliseconds: 10 seconds
        // give 10 * 2000 = 20000 ms, half for waiting and half for playing.
        PostgresVerifierSettings queue;
        queue.workers.database = settings.database;
        queue.workers.program = program;
        queue.workers.limits = limits;
        queue.workers.workers = workers;
        queue.queueCap = settings.verifyQueue;
        // A replay waits for a worker, then plays within its deadline: the answer waits for both.
        queue.answerDeadline = std::chrono::milliseconds(
            static_cast<long long>(settings.verifyDeadlineSeconds * 2000));
        // The program is named only when workers run here; with none the text says "0 verifiers
        // here".
        note = "verifying replays through the database's job table, " +
               std::to_string(queue.queueCap) + " waiting at most; " + std::to_string(workers) +
               " verifiers here" + (workers > 0 ? " with " + program : std::string()) + only;
        return std::make_unique<PostgresVerifier>(queue, log);
    }
    note = "verifying replays with " + program + ": " + std::to_string(workers) + " at once, " +
           std::to_string(settings.verifyQueue) + " waiting at most" + only;
    VerifierPoolSettings pool;
    pool.program = program;
    pool.limits = limits;
    pool.workers = workers;
    pool.queueCap = settings.verifyQueue;
    return std::make_unique<VerifierPool>(std::move(pool));
}

/// The server's own families of /metrics, read from where each is counted.
void addServerMetrics(MetricsRegistry& metrics, const HttpFront& front, const ScoreService& service,
                      const ScoreStore& store) {
    using Type = MetricsRegistry::Type;
    // Each family is given a function that reads the live counters when metrics are written, so no
    // figure is copied at registration. The captures are references, so the front and the service
    // must live as long as the registry may be written.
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
                    // One index serves both arrays, so kRefusalNames must follow the order of
                    // `refusals` and have a name for each of its entries.
                    for (std::size_t i = 0; i < counts.refusals.size(); ++i) {
                        out.sample({{"reason", std::string(AddCounts::kRefusalNames[i])}},
                                   counts.refusals[i].value());
                    }
                });
    // A store that returns null here gets no batch family at all, rather than one stuck at zero.
    // The pointer is captured by value because the local variable ends with this block.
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
            // Both caps are samples of one family, told apart by `reason`, so their sum is the
            // total refused.
            out.sample({{"reason", "max_connections"}}, front.metrics().refusedTableFull.value());
            out.sample({{"reason", "connections_per_address"}},
                       front.metrics().refusedAddressFull.value());
        });
}

}  // namespace

// Members are initialized in the order the class declares them, whatever the order of this list.
// That order must put log_ and verificationNote_ before verifier_, since makeVerifier uses the one
// and writes the other, and the limiter and verifier before the service, and the service before
// the front. The later initializers take log_ because the parameter `log` has been moved from.
ScoreServer::ScoreServer(const ServerSettings& settings, ScoreStore& store, LogSink log)
    : log_(std::move(log)),
      settings_(settings),
      limiter_(addLimitsOf(settings)),
      verifier_(makeVerifier(settings, log_, verificationNote_)),
      service_(store, limiter_, settings, verifier_.get()),
      front_(settings_, service_, store, log_) {
    addServerMetrics(metrics_, front_, service_, store);
    // Without a verifier its families are left out of the metrics, so their absence means that
    // replays are not verified here.
    if (verifier_)
        addVerifierMetrics(metrics_, verifier_->counters());
    // An empty host means no admin listener; admin_ then stays empty and adminPort() gives 0.
    if (!settings.adminListenHost.empty()) {
        admin_.emplace(
            settings.adminListenHost, settings.adminListenPort, metrics_,
            [&store]() -> std::optional<std::string> {
                // The health check answers nothing when the ping succeeds and the error's text
                // when it throws. The text is copied into the string before the exception goes
                // away.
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

// The resets are explicit so that this order holds however the members are declared: the admin
// listener reads the verifier's counters, and last verdicts still need the service and the front.
// The service was given a plain pointer to the verifier, so no new request may reach it after the
// second reset.
ScoreServer::~ScoreServer() {
    // Nothing reads the verifiers' figures once they go.
    admin_.reset();
    // Waiting replays are answered at once, the ones being played within their deadline; every
    // verdict is given (to the store, the front's connections) before they go.
    verifier_.reset();
}

// Null when the server runs without a verifier. The counters belong to the verifier, so the
// pointer must not be used after this server is destroyed.
const VerificationCounters* ScoreServer::verification() const {
    return verifier_ ? &verifier_->counters() : nullptr;
}

int ScoreServer::port() const {
    return front_.port();
}

// 0 stands for no admin listener.
int ScoreServer::adminPort() const {
    return admin_ ? admin_->port() : 0;
}

// If the front fails to start with an exception, the admin listener is not started either.
void ScoreServer::start() {
    front_.start();
    if (admin_)
        admin_->start();
}

// Calls start() itself, so a caller uses either run() or start(), not both.
void ScoreServer::run() {
    start();
    front_.run();
}

// The verifier is told first, while the front can still carry verdicts to its connections. The
// admin listener comes last, so metrics stay readable while the others are being told.
void ScoreServer::stop() {
    if (verifier_)
        verifier_->stop();
    front_.stop();
    if (admin_)
        admin_->stop();
}

// Applies what can change while serving even when other settings need a restart, and returns the
// names of the latter. If `next` changes both tableLength and threads, the new table length takes
// effect and {"threads"} is returned; settings_ keeps the old thread count, so the same reload
// reports it again.
std::vector<std::string> ScoreServer::reconfigure(const ServerSettings& next) {
    // settings_ is read at the top and replaced at the end; without the lock, two reloads at once
    // could start from the same old settings and leave the parts on different ones.
    std::lock_guard lock(reconfigureMutex_);
    const ServerSettings applied = withLiveSettings(settings_, next);
    std::vector<std::string> needRestart;
    for (const FixedSetting& setting : kFixedSettings) {
        // The comparison is with the settings in force, so putting a fixed setting back to its
        // running value clears its report.
        if (!setting.same(settings_, next))
            needRestart.emplace_back(setting.name);
    }
    // A setting added to ServerSettings but to neither list above still differs here.
    if (needRestart.empty() && !(applied == next))
        needRestart.emplace_back("other settings");
    // The parts get `applied`, not `next`, so a changed setting that needs a restart reaches none
    // of them.
    service_.reconfigure(applied);
    // The limits are derived again in full, so an add rate of 0 in a reload switches off the other
    // add limits too.
    limiter_.setLimits(addLimitsOf(applied));
    front_.reconfigure(applied);
    // Stored last: if a step above throws, the next reload is still compared with the old
    // settings.
    settings_ = applied;
    return needRestart;
}

}  // namespace volandra::server
