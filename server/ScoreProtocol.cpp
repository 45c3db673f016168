/*
 * Turns a request's method, path and query into an answer for the game's score pages. Requests are
 * first routed by path and method; table and position requests are answered before the call
 * returns, while an accepted add is handed to the store and answered from its completion callback.
 * Adds and position requests must carry a check value, an MD5 over request fields followed by the
 * shared key. Refusals travel as ordinary answers with a status and a reason, while exceptions
 * from the store become status 503.
 */
#include "server/ScoreProtocol.h"

#include "common/Md5.h"
#include "server/FormQuery.h"
#include "server/ScoreRules.h"

#include <future>
#include <stdexcept>

namespace volandra::server {

namespace {

// The client gets only a fixed text; the detail in `error` goes into `rejection`, which is meant
// for the log.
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
    // The body copies `reason` before the next line moves it away, so the two statements must keep
    // this order.
    answer.body = reason + "\n";
    answer.rejection = std::move(reason);
    return answer;
}

/// The fields every ranked request carries, checked.
struct CheckedFields {
    // Kept as sent beside the parsed number, because the check value is computed over these exact
    // characters.
    std::string_view scoreText;
    std::int32_t score = 0;
    int difficulty = 0;
    std::string_view hash;
};

// Returns the refusal, or nullopt once `fields` is filled; on a refusal `fields` is left
// untouched. Presence is tested before format, so a request with a bad score and no hash is told
// about the missing hash.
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

void ScoreProtocol::answer(std::string_view method, std::string_view target,
                           const std::string& clientAddress, Reply reply) {
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    // Without a '?' `mark` is npos, and npos + 1 wraps to 0, which would make the whole target the
    // query; hence the separate case.
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    const bool known = path == "/scores/addscore.php" || path == "/scores/myposition.php" ||
                       path == "/scores/display_easy.php" || path == "/scores/display_medium.php" ||
                       path == "/scores/display.php";
    // The path is judged before the method, so a POST to an unknown page gets 404 and 405 is kept
    // for pages that exist.
    if (!known) {
        reply(reject(404, "no such page"));
        return;
    }
    if (method != "GET") {
        reply(reject(405, "only GET is served"));
        return;
    }
    // Adds leave before the try block below because their outcome may arrive after this function
    // has returned; addScore handles store errors itself.
    if (path == "/scores/addscore.php") {
        addScore(query, clientAddress, reply);
        return;
    }
    ProtocolAnswer answer;
    try {
        if (path == "/scores/myposition.php") {
            answer = position(query);
        } else {
            answer = table(path == "/scores/display_easy.php"     ? 0
                           : path == "/scores/display_medium.php" ? 1
                                                                  : 2);
        }
    } catch (const std::exception& error) {
        answer = unavailable(error.what());
    }
    // Called outside the try, so an exception thrown by `reply` itself is not mistaken for a store
    // failure and answered a second time.
    reply(std::move(answer));
}

// Blocks on a future that the reply fulfils. An add therefore holds the caller until the store
// reports back, so this must not run on the thread that delivers those reports.
ProtocolAnswer ScoreProtocol::answer(std::string_view method, std::string_view target,
                                     const std::string& clientAddress) {
    std::promise<ProtocolAnswer> answered;
    auto answer = answered.get_future();
    this->answer(method, target, clientAddress,
                 [&answered](ProtocolAnswer given) { answered.set_value(std::move(given)); });
    return answer.get();
}

// Checks run from form to check value to rate: a malformed request returns before the limiter is
// touched, and `admit` sees only adds whose check value matched.
ScoreProtocol::CheckedAdd ScoreProtocol::checkAdd(std::string_view queryText,
                                                  const std::string& clientAddress) {
    std::string error;
    const auto query = FormQuery::parse(queryText, error);
    if (!query) {
        return {reject(400, error), {}};
    }
    const auto name = query->find("name");
    if (!name) {
        return {reject(400, "missing field name"), {}};
    }
    CheckedFields fields;
    if (auto refused = checkFields(*query, fields)) {
        return {std::move(refused), {}};
    }
    if (auto problem = ScoreRules::nameProblem(*name, nameLimit_)) {
        return {reject(400, *problem), {}};
    }
    // For name "Ann" and score "1500" the hashed text is "Ann1500" followed by the key; order and
    // spelling must match what the client hashed.
    std::string hashed(*name);
    hashed.append(fields.scoreText).append(sharedKey_);
    const auto now = AddRateLimiter::Clock::now();
    if (!constantTimeEquals(md5Hex(hashed), fields.hash)) {
        // Counted apart from good adds: a forger behind a shared address runs out of failures,
        // not of the adds of the players beside it.
        if (const auto retryAfter = limiter_.failed(clientAddress, now)) {
            ProtocolAnswer answer = reject(429, "too many failed adds from this address");
            answer.retryAfterSeconds = *retryAfter;
            return {std::move(answer), {}};
        }
        return {reject(403, "wrong check value"), {}};
    }
    // A value here means the add is over its limit and gives the seconds to wait; no value lets it
    // through.
    if (const auto retryAfter = limiter_.admit(clientAddress, *name, now)) {
        ProtocolAnswer answer = reject(429, "too many adds from this address");
        answer.retryAfterSeconds = *retryAfter;
        return {std::move(answer), {}};
    }
    // The id 0 is only a filler: addScore passes on the difficulty, name and score.
    return {std::nullopt, ScoreEntry{0, fields.difficulty, std::string(*name), fields.score}};
}

void ScoreProtocol::addScore(std::string_view queryText, const std::string& clientAddress,
                             Reply& reply) {
    CheckedAdd add = checkAdd(queryText, clientAddress);
    if (add.refused) {
        reply(std::move(*add.refused));
        return;
    }
    try {
        // The callback captures `reply` by copy, since the reference may be gone by the time the
        // add is committed.
        store_.addWithoutWaiting(add.entry.difficulty, std::move(add.entry.name), add.entry.score,
                                 [reply](std::int64_t, std::exception_ptr error) {
                                     if (!error) {
                                         // A default answer is status 200 with an empty body,
                                         // which is how a stored add is reported.
                                         reply(ProtocolAnswer{});
                                         return;
                                     }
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
        reply(unavailable(error.what()));
    }
}

// Writes one "name, tab, score" line per entry in the order the store gives; no entries means an
// empty body with status 200. Store exceptions pass through to the catch in `answer`.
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
    // Unlike for an add, no name goes into this hash: score "1500" is hashed as "1500" followed by
    // the key.
    std::string hashed(fields.scoreText);
    hashed.append(sharedKey_);
    if (!constantTimeEquals(md5Hex(hashed), fields.hash)) {
        return reject(403, "wrong check value");
    }
    ProtocolAnswer answer;
    // Equal scores share a position: with 900, 700 and 700 stored, asking for 700 finds one
    // greater score and answers 2.
    answer.body = std::to_string(1 + store_.countGreater(fields.difficulty, fields.score));
    return answer;
}

}  // namespace volandra::server
