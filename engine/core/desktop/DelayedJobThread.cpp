#include "engine/core/DelayedJob.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace engine {

/// One thread per job: the delay is a wait that a stop request ends early.
struct DelayedJob::Worker {
    std::jthread thread;
};

DelayedJob::DelayedJob() = default;

DelayedJob::~DelayedJob() {
    cancel();
}

void DelayedJob::start(double delaySeconds, std::function<void()> job) {
    cancel();
    auto worker = std::make_unique<Worker>();
    worker->thread = std::jthread([delaySeconds, job = std::move(job)](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_for(lock, stop, std::chrono::duration<double>(delaySeconds),
                      [] { return false; });
        if (stop.stop_requested())
            return;
        try {
            job();
        } catch (...) {
            // See the header: an exception must not leave the thread.
        }
    });
    worker_ = std::move(worker);
}

void DelayedJob::cancel() {
    // The jthread asks its wait to stop and joins.
    worker_.reset();
}

}  // namespace engine
