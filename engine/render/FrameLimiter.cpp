/*
 * Paces a loop by a deadline carried from call to call: wait() sleeps up to it and moves it on by
 * one period, so a slightly late frame shortens the next sleep.
 */
#include "engine/render/FrameLimiter.h"

#include <thread>

namespace engine {

FrameLimiter::FrameLimiter(double framesPerSecond)
    : period_(framesPerSecond > 0.0 ? 1.0 / framesPerSecond : 0.0) {}

void FrameLimiter::wait() {
    if (period_.count() <= 0.0)
        return;
    const auto period = std::chrono::duration_cast<Clock::duration>(period_);
    const Clock::time_point now = Clock::now();
    // At 50 frames per second the period is 20 ms: a call 15 ms late keeps the schedule, one 25 ms
    // late starts a new one from now.
    if (!started_ || now > next_ + period) {
        started_ = true;
        next_ = now + period;
        return;
    }
    if (now < next_)
        std::this_thread::sleep_until(next_);
    next_ += period;
}

}  // namespace engine
