#pragma once
// The game's score protocol answered over a store: parses, checks and answers the add, table,
// position and replay requests (paths and fields from common/ScoreProtocol.h), counting adds and
// replays against the add limits. A replay is handed to a verifier (verify/ReplayVerifier) and
// its score stored, marked verified, only when the verifier played it to the claimed score.
// With requireVerified, tables and positions count verified scores only and the plain add is
// refused. Knows nothing of sockets or HTTP framing, so tests drive it directly.
//
// Threads: answer() may be called from any number of threads at once. Every answer but an add's
// and a replay's is given before answer() returns; an add's is given on the store's writer thread
// once the add is committed and synced (or has failed), a replay's on the verifier's or the
// store's thread, so a Reply must not block. A new endpoint is a path in the protocol and a
// branch of answer().

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ServerSettings.h"
#include "server/protocol/AddCounts.h"
#include "server/protocol/AddRateLimiter.h"
#include "server/protocol/LiveValue.h"
#include "server/store/ScoreStore.h"
#include "server/verify/ReplayVerifier.h"

namespace volandra::server {

/// An answer to one request, before it is written out.
struct ProtocolAnswer {
    int status = 200;
    std::string body;           ///< the table, the position, empty for an add, a reason otherwise
    std::string rejection;      ///< why the request was refused (logged); empty when served
    int retryAfterSeconds = 0;  ///< set with status 429
};

class ScoreService {
  public:
    /// `store`, `limiter` and `verifier` must outlive the protocol; `settings.sharedKey` must not
    /// be empty. Without a verifier the replay request is unknown (404), and requireVerified is
    /// refused (std::invalid_argument).
    ScoreService(ScoreStore& store, AddRateLimiter& limiter, const ServerSettings& settings,
                 ReplayVerifier* verifier = nullptr);

    /// Receives the answer to one request.
    using Reply = std::function<void(ProtocolAnswer answer)>;

    /// Answers a request for `target` (path and query as sent) from `clientAddress`, with
    /// `body` (a replay's bytes; empty for every other request). `reply` is called exactly once:
    /// before this returns, except for an add that is being stored, whose answer comes from the
    /// store's thread once it is committed, and a replay being verified.
    void answer(std::string_view method, std::string_view target, const std::string& clientAddress,
                std::string body, Reply reply);
    void answer(std::string_view method, std::string_view target, const std::string& clientAddress,
                Reply reply) {
        answer(method, target, clientAddress, {}, std::move(reply));
    }

    /// The same, waiting for the answer.
    ProtocolAnswer answer(std::string_view method, std::string_view target,
                          const std::string& clientAddress, std::string body = {});

    /// What every answer to a /scores/ request says in its Volandra-Replays field: "accepted"
    /// or "required" (common/ScoreProtocol); empty when replays are not verified here.
    std::string_view replaysField() const;

    /// Takes the key, the table length and the name limit of `settings` for every request that
    /// comes after (a request under way keeps what it began with); any thread. The key must not
    /// be empty.
    void reconfigure(const ServerSettings& settings);

    /// What became of the adds so far.
    const AddCounts& addCounts() const { return *addCounts_; }

    /// Every path of the protocol, for those who count requests by path (a new endpoint's path
    /// goes here too, or its requests are counted as "other").
    static const std::vector<std::string_view>& servedPaths();

  private:
    /// What a request is answered with; replaced whole by reconfigure(), never changed.
    struct Live {
        std::string sharedKey;
        std::size_t tableLength;
        std::size_t nameLimit;
        bool requireVerified;
    };
    static Live liveOf(const ServerSettings& settings, const ReplayVerifier* verifier);

    /// The add to store, or the answer refusing it.
    struct CheckedAdd {
        std::optional<ProtocolAnswer> refused;
        AddCounts::Refusal why = AddCounts::Refusal::Malformed;  ///< set with `refused`
        ScoreEntry entry;
    };
    CheckedAdd checkAdd(const Live& live, std::string_view query, const std::string& clientAddress);
    void addScore(const Live& live, std::string_view query, const std::string& clientAddress,
                  Reply& reply);
    void verifyReplay(const Live& live, std::string_view query, const std::string& clientAddress,
                      std::string replay, Reply& reply);
    /// Answers a replay's verdict, storing a verified score in `store` first; it may come after
    /// the service has gone, and holds nothing of it.
    static void answerVerdict(ScoreStore& store, Verdict verdict, ScoreEntry entry,
                              const Reply& reply);
    ProtocolAnswer table(const Live& live, int difficulty);
    ProtocolAnswer position(const Live& live, std::string_view query);

    ScoreStore& store_;
    AddRateLimiter& limiter_;
    ReplayVerifier*
        verifier_;  ///< null when replays are not verified; fixed for the service's life
    LiveValue<Live> live_;
    std::shared_ptr<AddCounts> addCounts_;  ///< shared with the adds the store holds
};

}  // namespace volandra::server
