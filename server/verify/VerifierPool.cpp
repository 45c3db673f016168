/*
 * Plays submitted replays on a fixed set of threads fed from one bounded queue. submit() appends a
 * job and wakes a worker; work() takes the oldest one, judges it outside the lock and hands the
 * verdict to its callback. mutex_ guards queue_, stopping_ and secondsPerJob_, while the counters
 * are atomics. stop() raises the flag and empties the queue but joins nothing; the destructor does
 * that.
 */
#include "server/verify/VerifierPool.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace volandra::server {

VerifierPool::VerifierPool(VerifierPoolSettings settings)
    : settings_(std::move(settings)),
      process_(settings_.program, settings_.limits, settings_.temporaryFolder) {
    // A setting of 0 becomes 1, since without a thread queued jobs would never be played.
    const std::size_t workers = std::max<std::size_t>(1, settings_.workers);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (const std::system_error& error) {
        stop();
        for (auto& worker : workers_)
            worker.join();
        throw std::runtime_error(std::string("cannot start the verifier threads: ") + error.what());
    }
}

VerifierPool::~VerifierPool() {
    stop();
    for (auto& worker : workers_)
        worker.join();
}

ReplayVerifier::Submission VerifierPool::submit(VerificationJob job, Done done) {
    std::unique_lock lock(mutex_);
    if (stopping_ || queue_.size() >= settings_.queueCap) {
        ++counters_.queueFull;
        return {false, std::max(1, secondsToDrain())};
    }
    queue_.push_back({std::move(job), std::move(done)});
    ++counters_.queued;
    // Unlocked first, so the woken worker does not run straight into a held mutex.
    lock.unlock();
    changed_.notify_one();
    return {true, 0};
}

void VerifierPool::stop() {
    std::deque<Pending> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Taking the whole queue under the lock lets the callbacks run without it, so one that
        // calls submit() does not deadlock. A second stop() finds the queue empty and repeats no
        // verdict.
        dropped.swap(queue_);
        counters_.queued -= dropped.size();
    }
    changed_.notify_all();
    for (Pending& pending : dropped) {
        Verdict verdict{Verdict::Kind::Unavailable, 0, "the server is stopping",
                        VerifierOutcome::End::NotStarted};
        count(counters_, verdict);
        // Runs on the thread that called stop(), not on a worker.
        pending.done(std::move(verdict));
    }
}

// Call with mutex_ held. The extra 1 is the job being refused: 7 waiting at 0.5 s each on 2
// workers gives 8 * 0.5 / 2 = 2 s. Jobs already being played are not counted.
int VerifierPool::secondsToDrain() const {
    const double workers = static_cast<double>(std::max<std::size_t>(1, workers_.size()));
    return static_cast<int>(
        std::ceil(static_cast<double>(queue_.size() + 1) * secondsPerJob_ / workers));
}

void VerifierPool::work() {
    for (;;) {
        Pending pending;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, and nothing is left
            pending = std::move(queue_.front());
            queue_.pop_front();
            --counters_.queued;
            ++counters_.running;
        }
        Verdict verdict;
        if (auto byHeader = judgeHeader(pending.job)) {
            verdict = std::move(*byHeader);
        } else {
            const auto started = std::chrono::steady_clock::now();
            verdict = judge(pending.job, process_.run(pending.job.replay));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            std::lock_guard lock(mutex_);
            // Only played jobs reach this, so quick header refusals do not pull the average down.
            // An average of 0.5 s and a job of 3 s give 0.4 + 0.6 = 1.0 s.
            secondsPerJob_ = 0.8 * secondsPerJob_ + 0.2 * took.count();
        }
        // Dropped before the verdict is given, so that a caller counting on the verdict sees
        // the job gone.
        pending.job.replay.clear();
        pending.job.replay.shrink_to_fit();
        // Both counters are settled before the callback, so a caller reading them on its verdict
        // finds the job counted and no longer running.
        count(counters_, verdict);
        --counters_.running;
        pending.done(std::move(verdict));
    }
}

}  // namespace volandra::server
