#pragma once
// Work that runs once, a delay of real time from now, off the frame: on a thread of its own on
// the desktop, on a timer of the page in the browser, whose build has one thread and runs the
// job there between frames. The build picks the one it needs (desktop/DelayedJobThread.cpp or
// web/DelayedJobTimer.cpp).
//
// The job must not throw. Nothing may leave a worker thread (it would end the program), so one
// that throws anyway ends there, its exception dropped.

#include <functional>
#include <memory>

namespace engine {

class DelayedJob {
  public:
    DelayedJob();
    /// Cancels the job (see cancel()).
    ~DelayedJob();
    DelayedJob(const DelayedJob&) = delete;
    DelayedJob& operator=(const DelayedJob&) = delete;

    /// Runs `job` once `delaySeconds` of real time have passed, unless cancelled first. A job
    /// started earlier is cancelled.
    void start(double delaySeconds, std::function<void()> job);
    /// Once this returns, the job has either run to its end or will never run. A job still
    /// waiting out its delay is woken at once, so this never waits for the delay.
    void cancel();

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine
