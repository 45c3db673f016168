/*
 * Passes adds from many threads to one consumer in arrival order, under one mutex. After close(),
 * push() throws while takeBatch() keeps emptying the queue until drained() is true.
 */
#include "server/store/GroupCommitQueue.h"

#include <stdexcept>

namespace volandra::server {

void GroupCommitQueue::push(ScoreEntry entry, ScoreStore::AddDone done) {
    PendingAdd add{std::move(entry), std::move(done)};
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            throw std::runtime_error("score store is shutting down");
        pending_.push_back(std::move(add));
    }
    changed_.notify_one();
}

std::vector<GroupCommitQueue::PendingAdd> GroupCommitQueue::takeBatch(
    std::chrono::milliseconds wait, std::size_t maxBatch) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so adds queued earlier are taken at once and a
    // closed queue doesn't sit out the wait.
    changed_.wait_for(lock, wait, [&] { return !pending_.empty() || closed_; });
    std::vector<PendingAdd> batch;
    while (!pending_.empty() && batch.size() < maxBatch) {
        batch.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
    if (!batch.empty())
        batchSizes_.observe(static_cast<double>(batch.size()));
    return batch;
}

void GroupCommitQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool GroupCommitQueue::drained() const {
    std::lock_guard lock(mutex_);
    // Once true this stays true, since push() adds nothing after closing, so the consumer can
    // stop.
    return closed_ && pending_.empty();
}

}  // namespace volandra::server
