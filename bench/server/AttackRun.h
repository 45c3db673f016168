#pragma once

#include "LoadRun.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace volandra::bench {

/// What a normal client saw, and what the server's memory did, during one attack.
struct AttackResult {
    LatencySummary reads;          ///< answered table reads on fresh connections
    std::uint64_t unanswered = 0;  ///< reads with no answer within 5 s, or not a 200
    long idleKiB = 0;              ///< server memory before the attack
    long peakKiB = 0;              ///< the most it held during the attack (sampled every 20 ms)
    long afterKiB = 0;             ///< a second after the attack ended
};

/// The attacks runAttack knows, by name: "line" (4 endless request lines), "header" (4 endless
/// header lines), "headers" (4 endless runs of small headers), "slow" (1,100 connections each
/// sending a valid request in pieces every 9 s), "idle" (2,000 kept-alive connections that
/// asked once), "crowd" (12,000 kept-alive connections from 60 addresses that asked once, each
/// opened again whenever the server closes it: more than the server's table holds), "none"
/// (the normal client alone). Attackers come from 127.0.0.10 and up, at most 200 connections an
/// address; the normal client from 127.0.0.2.
const char* const kAttacks[] = {"none", "line", "header", "headers", "slow", "idle", "crowd"};

/// Runs `attack` against the server on loopback `port` (process `serverPid`) for `duration`,
/// while a normal client reads a table on a fresh connection every 10 ms. Bounded: the
/// attackers stop at the end of `duration`, each having sent at most 128 MiB.
AttackResult runAttack(int port, int serverPid, const std::string& attack,
                       std::chrono::milliseconds duration);

}  // namespace volandra::bench
