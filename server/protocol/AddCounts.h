#pragma once
// What became of the adds the protocol was asked for: stored, or refused and why. Kept by
// ScoreService, read by the metrics page; each count is a relaxed atomic (metrics/Counter.h).

#include <array>
#include <cstddef>
#include <string_view>

#include "server/metrics/Counter.h"

namespace volandra::server {

struct AddCounts {
    /// Why an add was not stored, as the metrics page labels it.
    enum class Refusal {
        Malformed,         ///< 400: a field missing or bad, a name the rule refuses
        WrongCheckValue,   ///< 403
        TooManyFailures,   ///< 429 by the failed-add limit
        AddressLimit,      ///< 429 by the address's limit
        NetworkLimit,      ///< 429 by the network's limit
        NameLimit,         ///< 429 by the limit of one name from one address
        StoreUnavailable,  ///< 503: the store refused or failed the add
        VerifiedOnly,      ///< 403: the server stores verified scores only (replays)
        Count
    };
    static constexpr std::array<std::string_view, static_cast<std::size_t>(Refusal::Count)>
        kRefusalNames{"malformed",     "wrong_check_value", "too_many_failures", "address_limit",
                      "network_limit", "name_limit",        "store_unavailable", "verified_only"};

    void refused(Refusal why) { refusals[static_cast<std::size_t>(why)].add(); }

    Counter accepted;  ///< committed and answered 200
    std::array<Counter, static_cast<std::size_t>(Refusal::Count)> refusals;
};

}  // namespace volandra::server
