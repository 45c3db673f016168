#pragma once
// Counts that many threads add to at once are kept in stripes: each counting thread is dealt a
// stripe of its own on first use (in turn, so the I/O threads of one server land on different
// ones), and counts in cache lines that no other thread writes; a read adds the stripes up. A
// relaxed atomic add on a line of one's own costs a few cycles, where one on a line every thread
// writes costs a trip between the cores each time.

#include <atomic>
#include <cstddef>

namespace volandra::server {

/// Stripes per striped count: more than the I/O threads of most machines; beyond, threads share.
inline constexpr std::size_t kStripes = 16;
/// The size of the lines that two stripes must not share.
inline constexpr std::size_t kLineBytes = 64;

/// The stripe of the calling thread, in [0, kStripes).
inline std::size_t threadStripe() {
    static std::atomic<std::size_t> dealt{0};
    thread_local const std::size_t stripe =
        dealt.fetch_add(1, std::memory_order_relaxed) % kStripes;
    return stripe;
}

}  // namespace volandra::server
