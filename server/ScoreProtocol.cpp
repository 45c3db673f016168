#include "server/ScoreProtocol.h"

#include "common/Md5.h"
#include "server/FormQuery.h"
#include "server/ScoreRules.h"

#include <stdexcept>

namespace volandra::server {

namespace {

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
    const auto score = query.find("score");
    const auto difficulty = query.find("diff");
    const auto hash = query.find("hash");
    if (!score) {
        return reject(400, "missing field score");
    }
    if (!difficulty) {
        return reject(400, "missing field diff");
    }
    if (!hash) {
        return reject(400, "missing field hash");
    }
    const auto scoreValue = ScoreRules::parseScore(*score);
    if (!scoreValue) {
        return reject(400, "score is not a 32-bit decimal integer");
    }
    const auto difficultyValue = ScoreRules::parseDifficulty(*difficulty);
    if (!difficultyValue) {
        return reject(400, "diff is not 0, 1 or 2");
    }
    fields = CheckedFields{*score, *scoreValue, *difficultyValue, *hash};
    return std::nullopt;
}

}  // namespace

ScoreProtocol::ScoreProtocol(ScoreStore& store, AddRateLimiter& limiter,
                             const ServerSettings& settings)
    : store_(store),
      limiter_(limiter),
      sharedKey_(settings.sharedKey),
      tableLength_(settings.tableLength),
      nameLimit_(settings.nameLimit) {
    if (sharedKey_.empty()) {
        throw std::invalid_argument("the score server needs a shared key");
    }
}

ProtocolAnswer ScoreProtocol::answer(std::string_view method, std::string_view target,
                                     const std::string& clientAddress) {
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    const bool known = path == "/scores/addscore.php" || path == "/scores/myposition.php" ||
                       path == "/scores/display_easy.php" || path == "/scores/display_medium.php" ||
                       path == "/scores/display.php";
    if (!known) {
        return reject(404, "no such page");
    }
    if (method != "GET") {
        return reject(405, "only GET is served");
    }
    try {
        if (path == "/scores/addscore.php") {
            return addScore(query, clientAddress);
        }
        if (path == "/scores/myposition.php") {
            return position(query);
        }
        return table(path == "/scores/display_easy.php"     ? 0
                     : path == "/scores/display_medium.php" ? 1
                                                            : 2);
    } catch (const std::exception& error) {
        ProtocolAnswer answer = reject(503, "score store unavailable");
        answer.rejection += std::string(": ") + error.what();
        return answer;
    }
}

ProtocolAnswer ScoreProtocol::addScore(std::string_view queryText,
                                       const std::string& clientAddress) {
    // Throttled before any check, so that guessing check values costs the same as adding.
    if (const auto retryAfter = limiter_.admit(clientAddress, AddRateLimiter::Clock::now())) {
        ProtocolAnswer answer = reject(429, "too many adds from this address");
        answer.retryAfterSeconds = *retryAfter;
        return answer;
    }
    std::string error;
    const auto query = FormQuery::parse(queryText, error);
    if (!query) {
        return reject(400, error);
    }
    const auto name = query->find("name");
    if (!name) {
        return reject(400, "missing field name");
    }
    CheckedFields fields;
    if (auto refused = checkFields(*query, fields)) {
        return *refused;
    }
    if (auto problem = ScoreRules::nameProblem(*name, nameLimit_)) {
        return reject(400, *problem);
    }
    std::string hashed(*name);
    hashed.append(fields.scoreText).append(sharedKey_);
    if (!constantTimeEquals(md5Hex(hashed), fields.hash)) {
        return reject(403, "wrong check value");
    }
    store_.add(fields.difficulty, std::string(*name), fields.score);
    return ProtocolAnswer{};
}

ProtocolAnswer ScoreProtocol::table(int difficulty) {
    ProtocolAnswer answer;
    for (const ScoreEntry& entry : store_.top(difficulty, tableLength_)) {
        answer.body.append(entry.name)
            .append("\t")
            .append(std::to_string(entry.score))
            .append("\n");
    }
    return answer;
}

ProtocolAnswer ScoreProtocol::position(std::string_view queryText) {
    std::string error;
    const auto query = FormQuery::parse(queryText, error);
    if (!query) {
        return reject(400, error);
    }
    CheckedFields fields;
    if (auto refused = checkFields(*query, fields)) {
        return *refused;
    }
    std::string hashed(fields.scoreText);
    hashed.append(sharedKey_);
    if (!constantTimeEquals(md5Hex(hashed), fields.hash)) {
        return reject(403, "wrong check value");
    }
    ProtocolAnswer answer;
    answer.body = std::to_string(1 + store_.countGreater(fields.difficulty, fields.score));
    return answer;
}

}  // namespace volandra::server
