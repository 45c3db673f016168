#pragma once

#include "server/AddRateLimiter.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"

#include <string>
#include <string_view>

namespace volandra::server {

/// An answer to one request, before it is written out.
struct ProtocolAnswer {
    int status = 200;
    std::string body;           ///< the table, the position, empty for an add, a reason otherwise
    std::string rejection;      ///< why the request was refused (logged); empty when served
    int retryAfterSeconds = 0;  ///< set with status 429
};

/// The game's score protocol over a store: parses, checks and answers the add, table and
/// position requests. Knows nothing of sockets, so it can be driven directly.
class ScoreProtocol {
  public:
    /// `store` and `limiter` must outlive the protocol; `settings.sharedKey` must not be empty.
    ScoreProtocol(ScoreStore& store, AddRateLimiter& limiter, const ServerSettings& settings);

    /// Answers a request for `target` (path and query as sent) from `clientAddress`.
    ProtocolAnswer answer(std::string_view method, std::string_view target,
                          const std::string& clientAddress);

  private:
    ProtocolAnswer addScore(std::string_view query, const std::string& clientAddress);
    ProtocolAnswer table(int difficulty);
    ProtocolAnswer position(std::string_view query);

    ScoreStore& store_;
    AddRateLimiter& limiter_;
    std::string sharedKey_;
    std::size_t tableLength_;
    std::size_t nameLimit_;
};

}  // namespace volandra::server
