#pragma once

#include "server/ScoreStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

namespace volandra::server {

/// Adds waiting for the store's single writer: callers block on their future while the writer
/// commits everything that queued up during the previous commit in one transaction, so one sync
/// serves many adds.
class GroupCommitQueue {
  public:
    /// One add and the promise its caller waits on (fulfilled with the stored id).
    struct PendingAdd {
        ScoreEntry entry;
        std::promise<std::int64_t> stored;
    };

    /// Queues an add; throws std::runtime_error once the queue is closed.
    std::future<std::int64_t> push(ScoreEntry entry);

    /// Waits up to `wait` for adds and takes all of them (at most `maxBatch`); empty when none
    /// came, or when the queue is closed and drained.
    std::vector<PendingAdd> takeBatch(std::chrono::milliseconds wait, std::size_t maxBatch);

    /// Refuses further adds; adds already queued are still handed out by takeBatch.
    void close();

    /// True once closed and every queued add has been handed out.
    bool drained() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PendingAdd> pending_;
    bool closed_ = false;
};

}  // namespace volandra::server
