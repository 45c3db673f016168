#pragma once
// Keeps a window loop at most at a target rate when vertical sync does not: wait() sleeps off
// what is left of the frame's share of time since the previous wait(). A loop that falls behind
// by more than a frame starts afresh instead of rushing to catch up.

#include <chrono>

namespace engine {

class FrameLimiter {
  public:
    /// `framesPerSecond` <= 0 never waits.
    explicit FrameLimiter(double framesPerSecond);
    /// Sleeps until this frame's time is up.
    void wait();
    /// Seconds each frame is given (0 when unlimited).
    double framePeriod() const { return period_.count(); }

  private:
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> period_;
    Clock::time_point next_;
    bool started_ = false;
};

}  // namespace engine
