#pragma once
// Adds waiting for a store's single writer: the writer commits everything that queued up during
// the previous commit in one transaction, so one sync serves many adds, and then tells each add's
// caller. Producers are any threads; the one consumer is the store's writer thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "server/metrics/Histogram.h"
#include "server/store/ScoreStore.h"

namespace volandra::server {

class GroupCommitQueue {
  public:
    /// One add and what to call once it is committed (or has failed).
    struct PendingAdd {
        ScoreEntry entry;
        ScoreStore::AddDone done;

        /// Tells the caller its add is stored with `entry.id`.
        void succeed() { done(entry.id, nullptr); }
        /// Tells the caller its add was not stored.
        void fail(std::exception_ptr error) { done(0, std::move(error)); }
    };

    /// Queues an add; throws std::runtime_error once the queue is closed (`done` is then never
    /// called).
    void push(ScoreEntry entry, ScoreStore::AddDone done);

    /// Waits up to `wait` for adds and takes all of them (at most `maxBatch`); empty when none
    /// came, or when the queue is closed and drained.
    std::vector<PendingAdd> takeBatch(std::chrono::milliseconds wait, std::size_t maxBatch);

    /// Refuses further adds; adds already queued are still handed out by takeBatch.
    void close();

    /// True once closed and every queued add has been handed out.
    bool drained() const;

    /// The size of every batch takeBatch() handed out.
    const Histogram& batchSizes() const { return batchSizes_; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PendingAdd> pending_;
    bool closed_ = false;
    Histogram batchSizes_{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
};

}  // namespace volandra::server
