#pragma once
// The calling thread's CPU time spent inside draw calls, where the OpenGL driver does most of its
// work on that thread (software drivers shade vertices there). The renderer's frame statistics
// keep it apart, so that its own CPU time per frame can be told from the driver's.

#include <time.h>

namespace engine {

class DriverClock {
  public:
    /// Seconds of this thread's CPU time since some fixed moment.
    static double threadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    /// Times one call into the driver.
    template <typename Call>
    void time(Call&& call) {
        const double start = threadSeconds();
        call();
        seconds_ += threadSeconds() - start;
    }
    double seconds() const { return seconds_; }
    void reset() { seconds_ = 0.0; }

  private:
    double seconds_ = 0.0;
};

}  // namespace engine
