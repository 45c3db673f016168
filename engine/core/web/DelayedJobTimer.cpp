#include "engine/core/DelayedJob.h"

#include <emscripten.h>

#include <utility>

namespace engine {

namespace {

/// What the page's timer carries to its callback, which owns it.
struct TimedJob {
    std::function<void()> job;
    std::shared_ptr<bool> cancelled;
};

void runTimedJob(void* argument) {
    std::unique_ptr<TimedJob> timed(static_cast<TimedJob*>(argument));
    if (*timed->cancelled)
        return;
    try {
        timed->job();
    } catch (...) {
        // See the header: a job must not throw; the page goes on.
    }
}

}  // namespace

/// The page's timer cannot be taken back, so a cancel leaves it a flag that says to do nothing.
/// One thread: the flag is never read while it is written.
struct DelayedJob::Worker {
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
};

DelayedJob::DelayedJob() = default;

DelayedJob::~DelayedJob() {
    cancel();
}

void DelayedJob::start(double delaySeconds, std::function<void()> job) {
    cancel();
    worker_ = std::make_unique<Worker>();
    auto* timed = new TimedJob{std::move(job), worker_->cancelled};
    emscripten_async_call(runTimedJob, timed, static_cast<int>(delaySeconds * 1000.0));
}

void DelayedJob::cancel() {
    if (worker_)
        *worker_->cancelled = true;
    worker_.reset();
}

}  // namespace engine
