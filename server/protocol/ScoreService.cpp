/*
 * Answers the score protocol's requests: takes a method, target and body, and hands a
 * ProtocolAnswer to the reply callback. Table and position requests read the store and are
 * answered before answer() returns. Adds and replays share checkAdd(), which tests the form, then
 * the check value, then the limits; an add then goes to the store and a replay first to the
 * verifier, and their replies may come later on another thread. A request reads its settings once
 * from live_, which reconfigure() replaces whole.
 */
#include "server/protocol/ScoreService.h"

#include <algorithm>
#include <future>
#include <stdexcept>

#include "common/Md5.h"
#include "common/PlayerName.h"
#include "common/ScoreProtocol.h"
#include "server/protocol/ClientAddress.h"
#include "server/protocol/FormQuery.h"

namespace volandra::server {

namespace protocol = volandra::ScoreProtocol;

namespace {

// The client sees only the general text in the body; the store's own error goes into `rejection`.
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
    // The body must be built first, as the next line moves `reason` away.
    answer.body = reason + "\n";
    answer.rejection = std::move(reason);
    return answer;
}

/// The fields every ranked request carries, checked.
struct CheckedFields {
    // This and `hash` are views into the FormQuery, which must outlive them. The text is kept
    // beside the number because the check value is computed over the text as it was sent.
    std::string_view scoreText;
    std::int32_t score = 0;
    int difficulty = 0;
    std::string_view hash;
};

// Writes `fields` only when all three pass, and returns the refusal otherwise. The hash is only
// required to be present: adds and positions compute different check values, so each caller
// compares its own.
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
                           const ServerSettings& settings, ReplayVerifier* verifier)
    : store_(store),
      limiter_(limiter),
      verifier_(verifier),
      live_(liveOf(settings, verifier)),
      addCounts_(std::make_shared<AddCounts>()) {}

// Serves both the constructor and reconfigure(), so a reload is held to the same conditions as a
// start. It throws before anything is built from the bad settings.
ScoreService::Live ScoreService::liveOf(const ServerSettings& settings,
                                        const ReplayVerifier* verifier) {
    if (settings.sharedKey.empty())
        throw std::invalid_argument("the score server needs a shared key");
    if (settings.requireVerified && !verifier)
        throw std::invalid_argument("verified scores only, but no verifier to play replays");
    return Live{settings.sharedKey, settings.tableLength, settings.nameLimit,
                settings.requireVerified};
}

void ScoreService::reconfigure(const ServerSettings& settings) {
    // If liveOf() throws, set() is not reached and the earlier settings stay in force. The
    // verifier is the one given at construction; a reload cannot add or remove it.
    live_.set(liveOf(settings, verifier_));
}

std::string_view ScoreService::replaysField() const {
    if (!verifier_)
        return {};
    // Read from the live settings at each call, so the result can change after a reload.
    return live_.get().requireVerified ? protocol::kReplaysRequired : protocol::kReplaysAccepted;
}

const std::vector<std::string_view>& ScoreService::servedPaths() {
    // The replay's path is counted on its own from the start, answered or not.
    static const std::vector<std::string_view> paths{
        protocol::kAddPath,         protocol::kPositionPath,  protocol::kTablePathEasy,
        protocol::kTablePathMedium, protocol::kTablePathHard, protocol::kReplayPath};
    return paths;
}

void ScoreService::answer(std::string_view method, std::string_view target,
                          const std::string& clientAddress, std::string body, Reply reply) {
    const std::size_t mark = target.find('?');
    // Without a "?" `mark` is npos, and substr() then takes the whole target as the path.
    const std::string_view path = target.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    const auto tableDifficulty = protocol::tableDifficulty(path);
    // Without a verifier the replay path is unknown and gets the 404 below.
    const bool replay = path == protocol::kReplayPath && verifier_;
    const bool known =
        path == protocol::kAddPath || path == protocol::kPositionPath || tableDifficulty || replay;
    // The path is judged before the method, so a POST to an unknown path gets 404 and not 405.
    if (!known) {
        reply(reject(404, "no such page"));
        return;
    }
    // Loaded once and passed down, so that a reload in the middle of a request cannot mix old and
    // new settings.
    const Live& live = live_.get();
    // Must come before the GET check below, which would refuse the POST that a replay needs.
    if (replay) {
        if (method != "POST") {
            reply(reject(405, "a replay is sent with POST"));
            return;
        }
        verifyReplay(live, query, clientAddress, std::move(body), reply);
        return;
    }
    if (method != "GET") {
        reply(reject(405, "only GET is served"));
        return;
    }
    if (path == protocol::kAddPath) {
        if (live.requireVerified) {
            // Nothing of the request is looked at: no plain add is stored here, whatever it says.
            addCounts_->refused(AddCounts::Refusal::VerifiedOnly);
            reply(reject(403, "verified scores only: send " + std::string(protocol::kReplayPath)));
            return;
        }
        addScore(live, query, clientAddress, reply);
        return;
    }
    // The store is read on this thread, and what it throws becomes a 503. The reply is called
    // after the try block, so an exception from the reply itself is not answered a second time.
    ProtocolAnswer answer;
    try {
        answer = tableDifficulty ? table(live, *tableDifficulty) : position(live, query);
    } catch (const std::exception& error) {
        answer = unavailable(error.what());
    }
    reply(std::move(answer));
}

// Waits for the callback form, blocking the calling thread until the reply is called. It relies on
// each request being replied to exactly once: with no reply get() would not return, and a second
// set_value() would throw.
ProtocolAnswer ScoreService::answer(std::string_view method, std::string_view target,
                                    const std::string& clientAddress, std::string body) {
    std::promise<ProtocolAnswer> answered;
    auto answer = answered.get_future();
    // The `this->` is needed because the local future `answer` hides the member function.
    // Capturing the promise by reference works because this frame stays until the reply has come.
    this->answer(method, target, clientAddress, std::move(body),
                 [&answered](ProtocolAnswer given) { answered.set_value(std::move(given)); });
    return answer.get();
}

// Returns either a refusal with its reason for the counts, or an entry ready to store; `why` means
// something only when `refused` is set. Malformed requests return before the limiter is asked, so
// they use up no allowance.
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
    // One reading of the clock serves whichever of the two limiter calls below is made.
    const auto now = AddRateLimiter::Clock::now();
    // The value is computed from the unescaped name and the score's text, not from the parsed
    // number, so another spelling of the same score needs its own hash.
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
    // Asked last, so only an add that passed the other checks is charged. The charge is not given
    // back if the store or the verifier later turns the add down.
    if (const auto refusal = limiter_.admit(clientAddress, *name, now)) {
        ProtocolAnswer answer = reject(429, refusal->reason);
        answer.retryAfterSeconds = refusal->retryAfterSeconds;
        // The name and address limits give the client the same text, so the counts must tell them
        // apart by `limit`.
        const Refusal why = refusal->limit == AddRefusal::Limit::Network ? Refusal::NetworkLimit
                            : refusal->limit == AddRefusal::Limit::Name  ? Refusal::NameLimit
                                                                         : Refusal::AddressLimit;
        return {std::move(answer), why, {}};
    }
    // Malformed only fills the place of `why` here. The name is copied because it is a view into
    // `query`, which ends with this function, and the address is kept as its key, so an IPv6
    // client is recorded by its /64.
    return {std::nullopt, Refusal::Malformed,
            ScoreEntry{0, fields.difficulty, std::string(*name), fields.score, false,
                       clientAddressKey(clientAddress)}};
}

// Answers a refusal at once; otherwise the answer waits for the store's callback. That callback
// copies `reply`, since the reference may be gone by the time it runs.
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
        store_.storeWithoutWaiting(
            std::move(add.entry),
            [reply, counts = addCounts_](std::int64_t, std::exception_ptr error) {
                // Counted here and not when queued, so `accepted` holds only adds that the store
                // reported without an error.
                if (!error) {
                    counts->accepted.add();
                    reply(ProtocolAnswer{});
                    return;
                }
                counts->refused(AddCounts::Refusal::StoreUnavailable);
                // An exception_ptr can be looked into only by throwing it again. The catch-all
                // makes sure that an error of another type is answered too.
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

// Ends in a refusal, a full queue or a queued job whose verdict goes to answerVerdict(). None of
// these touches addCounts_, which is written only on the path of plain adds.
void ScoreService::verifyReplay(const Live& live, std::string_view queryText,
                                const std::string& clientAddress, std::string replay,
                                Reply& reply) {
    // The add's very checks and limits: a replay is an add that brings its proof.
    CheckedAdd add = checkAdd(live, queryText, clientAddress);
    if (add.refused) {
        reply(std::move(*add.refused));
        return;
    }
    VerificationJob job;
    job.replay = std::move(replay);
    job.claimedScore = add.entry.score;
    job.claimedDifficulty = add.entry.difficulty;
    job.name = add.entry.name;
    job.from = add.entry.from;
    // Moved only now, because the job above copies its claims from the same entry.
    ScoreEntry entry = std::move(add.entry);
    // Set before the replay has been played, which holds because answerVerdict() stores the entry
    // only on a Verified verdict and drops it on the others.
    entry.verified = true;
    // The verdict may come after the service has gone (a store's or verifier's thread): it
    // holds what it uses.
    const ReplayVerifier::Submission taken =
        verifier_->submit(std::move(job), [&store = store_, entry, reply](Verdict verdict) {
            answerVerdict(store, std::move(verdict), entry, reply);
        });
    if (!taken.queued) {
        ProtocolAnswer answer = reject(503, "the replay queue is full");
        // A wait of 0 is raised to 1, so the client is not told to come back at once.
        answer.retryAfterSeconds = std::max(1, taken.retryAfterSeconds);
        reply(std::move(answer));
    }
}

// Turns a verdict into the reply. Only Verified leaves the switch and goes on to the store; the
// other kinds reply and return, so a new kind must do the same or it would be stored as verified.
void ScoreService::answerVerdict(ScoreStore& store, Verdict verdict, ScoreEntry entry,
                                 const Reply& reply) {
    using Kind = Verdict::Kind;
    switch (verdict.kind) {
        case Kind::Verified:
            break;
        case Kind::OtherScore: {
            ProtocolAnswer answer;
            answer.status = 409;
            // The body is the score that the replay gave, while the reason goes only into
            // `rejection`.
            answer.body = protocol::scoreText(verdict.replayedScore) + "\n";
            answer.rejection = verdict.reason;
            reply(std::move(answer));
            return;
        }
        case Kind::OtherDifficulty:
            reply(reject(409, verdict.reason));
            return;
        case Kind::Unplayable:
        case Kind::OverLimits:
            reply(reject(400, verdict.reason));
            return;
        case Kind::Unavailable: {
            ProtocolAnswer answer = reject(503, "replay verification unavailable");
            // Appended after reject() has built the body, so the client does not see the
            // verifier's reason.
            answer.rejection += ": " + verdict.reason;
            answer.retryAfterSeconds = 5;
            reply(std::move(answer));
            return;
        }
    }
    // Must be made before the entry is moved into the store below.
    const std::string stored = protocol::scoreText(entry.score) + "\n";
    // A nonzero id skips the store and answers at once, so this function adds no entry of its own
    // for it.
    if (verdict.storedId != 0) {
        reply(ProtocolAnswer{200, stored, "", 0});
        return;
    }
    try {
        store.storeWithoutWaiting(std::move(entry),
                                  [reply, stored](std::int64_t, std::exception_ptr error) {
                                      if (!error) {
                                          reply(ProtocolAnswer{200, stored, "", 0});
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
        reply(unavailable(error.what()));
    }
}

ProtocolAnswer ScoreService::table(const Live& live, int difficulty) {
    ProtocolAnswer answer;
    // With verified scores only, the table leaves the other entries out, matching what position()
    // counts. An empty result gives an empty body, and exceptions are left to answer().
    const auto entries = live.requireVerified ? store_.topVerified(difficulty, live.tableLength)
                                              : store_.top(difficulty, live.tableLength);
    for (const ScoreEntry& entry : entries)
        answer.body += protocol::tableLine(entry.name, entry.score);
    return answer;
}

// Checks the same fields as an add but takes no name and does not ask the limiter, as nothing is
// stored.
ProtocolAnswer ScoreService::position(const Live& live, std::string_view queryText) {
    std::string error;
    const auto query = FormQuery::parse(queryText, error);
    if (!query)
        return reject(400, error);
    CheckedFields fields;
    if (auto refused = checkFields(*query, fields))
        return *refused;
    // This check value covers the score's text without a name, so an add's hash is not meant to
    // fit here.
    if (!constantTimeEquals(protocol::positionCheckValue(fields.scoreText, live.sharedKey),
                            fields.hash))
        return reject(403, "wrong check value");
    ProtocolAnswer answer;
    const std::int64_t greater = live.requireVerified
                                     ? store_.countGreaterVerified(fields.difficulty, fields.score)
                                     : store_.countGreater(fields.difficulty, fields.score);
    // Positions start at 1: with 3 greater scores the body is "4", and with none it is "1".
    answer.body = std::to_string(1 + greater);
    return answer;
}

}  // namespace volandra::server
