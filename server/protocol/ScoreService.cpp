#include "server/protocol/ScoreService.h"

#include <future>
#include <stdexcept>

#include "common/Md5.h"
#include "common/PlayerName.h"
#include "common/ScoreProtocol.h"
#include "server/protocol/FormQuery.h"

namespace volandra::server {

namespace protocol = volandra::ScoreProtocol;

namespace {

ProtocolAnswer unavailable(const std::string& error) {
    ProtocolAnswer answer;
    answer.status = 503;
    answer.body = "score store unavailable\n";
    answer.rejection = "score store unavailable: " + error;
    return answer;
}

ProtocolAnswer reject(int status, std::string reason) {
    ProtocolAnswer answer;
    answer.status = status;
    answer.body = reason + "\n";
    answer.rejection = std::move(reason);
    return answer;
}

/// The fields every ranked request carries, checked.
struct CheckedFields {
    std::string_view scoreText;
    std::int32_t score = 0;
    int difficulty = 0;
    std::string_view hash;
};

std::optional<ProtocolAnswer> checkFields(const FormQuery& query, CheckedFields& fields) {
    const auto score = query.find(protocol::kScoreField);
    const auto difficulty = query.find(protocol::kDifficultyField);
    const auto hash = query.find(protocol::kHashField);
    if (!score)
        return reject(400, "missing field score");
    if (!difficulty)
        return reject(400, "missing field diff");
    if (!hash)
        return reject(400, "missing field hash");
    const auto scoreValue = protocol::parseScoreText(*score);
    if (!scoreValue)
        return reject(400, "score is not a 32-bit decimal integer");
    const auto difficultyValue = protocol::parseDifficultyText(*difficulty);
    if (!difficultyValue)
        return reject(400, "diff is not 0, 1 or 2");
    fields = CheckedFields{*score, *scoreValue, *difficultyValue, *hash};
    return std::nullopt;
}

}  // namespace

ScoreService::ScoreService(ScoreStore& store, AddRateLimiter& limiter,
                           const ServerSettings& settings)
    : store_(store),
      limiter_(limiter),
      live_(liveOf(settings)),
      addCounts_(std::make_shared<AddCounts>()) {}

ScoreService::Live ScoreService::liveOf(const ServerSettings& settings) {
    if (settings.sharedKey.empty())
        throw std::invalid_argument("the score server needs a shared key");
    return Live{settings.sharedKey, settings.tableLength, settings.nameLimit};
}

void ScoreService::reconfigure(const ServerSettings& settings) {
    live_.set(liveOf(settings));
}

const std::vector<std::string_view>& ScoreService::servedPaths() {
    // The replay's path is counted on its own from the start, answered or not.
    static const std::vector<std::string_view> paths{
        protocol::kAddPath,         protocol::kPositionPath,  protocol::kTablePathEasy,
        protocol::kTablePathMedium, protocol::kTablePathHard, protocol::kReplayPath};
    return paths;
}

void ScoreService::answer(std::string_view method, std::string_view target,
                          const std::string& clientAddress, Reply reply) {
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    const auto tableDifficulty = protocol::tableDifficulty(path);
    const bool known =
        path == protocol::kAddPath || path == protocol::kPositionPath || tableDifficulty;
    if (!known) {
        reply(reject(404, "no such page"));
        return;
    }
    if (method != "GET") {
        reply(reject(405, "only GET is served"));
        return;
    }
    const Live& live = live_.get();
    if (path == protocol::kAddPath) {
        addScore(live, query, clientAddress, reply);
        return;
    }
    ProtocolAnswer answer;
    try {
        answer = tableDifficulty ? table(live, *tableDifficulty) : position(live, query);
    } catch (const std::exception& error) {
        answer = unavailable(error.what());
    }
    reply(std::move(answer));
}

ProtocolAnswer ScoreService::answer(std::string_view method, std::string_view target,
                                    const std::string& clientAddress) {
    std::promise<ProtocolAnswer> answered;
    auto answer = answered.get_future();
    this->answer(method, target, clientAddress,
                 [&answered](ProtocolAnswer given) { answered.set_value(std::move(given)); });
    return answer.get();
}

ScoreService::CheckedAdd ScoreService::checkAdd(const Live& live, std::string_view queryText,
                                                const std::string& clientAddress) {
    std::string error;
    const auto query = FormQuery::parse(queryText, error);
    using Refusal = AddCounts::Refusal;
    if (!query)
        return {reject(400, error), Refusal::Malformed, {}};
    const auto name = query->find(protocol::kNameField);
    if (!name)
        return {reject(400, "missing field name"), Refusal::Malformed, {}};
    CheckedFields fields;
    if (auto refused = checkFields(*query, fields))
        return {std::move(refused), Refusal::Malformed, {}};
    if (auto problem = PlayerName::problem(*name, live.nameLimit))
        return {reject(400, *problem), Refusal::Malformed, {}};
    const auto now = AddRateLimiter::Clock::now();
    if (!constantTimeEquals(protocol::addCheckValue(*name, fields.scoreText, live.sharedKey),
                            fields.hash)) {
        // Counted apart from good adds: a forger behind a shared address runs out of failures,
        // not of the adds of the players beside it.
        if (const auto retryAfter = limiter_.failed(clientAddress, now)) {
            ProtocolAnswer answer = reject(429, "too many failed adds from this address");
            answer.retryAfterSeconds = *retryAfter;
            return {std::move(answer), Refusal::TooManyFailures, {}};
        }
        return {reject(403, "wrong check value"), Refusal::WrongCheckValue, {}};
    }
    if (const auto refusal = limiter_.admit(clientAddress, *name, now)) {
        ProtocolAnswer answer = reject(429, refusal->reason);
        answer.retryAfterSeconds = refusal->retryAfterSeconds;
        const Refusal why = refusal->limit == AddRefusal::Limit::Network ? Refusal::NetworkLimit
                            : refusal->limit == AddRefusal::Limit::Name  ? Refusal::NameLimit
                                                                         : Refusal::AddressLimit;
        return {std::move(answer), why, {}};
    }
    return {std::nullopt, Refusal::Malformed,
            ScoreEntry{0, fields.difficulty, std::string(*name), fields.score}};
}

void ScoreService::addScore(const Live& live, std::string_view queryText,
                            const std::string& clientAddress, Reply& reply) {
    CheckedAdd add = checkAdd(live, queryText, clientAddress);
    if (add.refused) {
        addCounts_->refused(add.why);
        reply(std::move(*add.refused));
        return;
    }
    try {
        // The callback holds the counts: a store may call it after the service has gone.
        store_.addWithoutWaiting(
            add.entry.difficulty, std::move(add.entry.name), add.entry.score,
            [reply, counts = addCounts_](std::int64_t, std::exception_ptr error) {
                if (!error) {
                    counts->accepted.add();
                    reply(ProtocolAnswer{});
                    return;
                }
                counts->refused(AddCounts::Refusal::StoreUnavailable);
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& failure) {
                    reply(unavailable(failure.what()));
                } catch (...) {
                    reply(unavailable("unknown error"));
                }
            });
    } catch (const std::exception& error) {
        // Refused before it was queued (the store is closing): `done` will never be called.
        addCounts_->refused(AddCounts::Refusal::StoreUnavailable);
        reply(unavailable(error.what()));
    }
}

ProtocolAnswer ScoreService::table(const Live& live, int difficulty) {
    ProtocolAnswer answer;
    for (const ScoreEntry& entry : store_.top(difficulty, live.tableLength))
        answer.body += protocol::tableLine(entry.name, entry.score);
    return answer;
}

ProtocolAnswer ScoreService::position(const Live& live, std::string_view queryText) {
    std::string error;
    const auto query = FormQuery::parse(queryText, error);
    if (!query)
        return reject(400, error);
    CheckedFields fields;
    if (auto refused = checkFields(*query, fields))
        return *refused;
    if (!constantTimeEquals(protocol::positionCheckValue(fields.scoreText, live.sharedKey),
                            fields.hash))
        return reject(403, "wrong check value");
    ProtocolAnswer answer;
    answer.body = std::to_string(1 + store_.countGreater(fields.difficulty, fields.score));
    return answer;
}

}  // namespace volandra::server
