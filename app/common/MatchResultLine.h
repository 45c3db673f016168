#pragma once
// The result line the runner, the verifier and the window print for a match: the game's own
// "key value" pairs, then "frames F game_seconds T" (T with two decimals).

#include <cstdio>
#include <string>

namespace volandra::app {

inline std::string resultLine(const std::string& result, long long frames, double gameSeconds) {
    char tail[96];
    std::snprintf(tail, sizeof tail, " frames %lld game_seconds %.2f", frames, gameSeconds);
    return result + tail;
}

}  // namespace volandra::app
