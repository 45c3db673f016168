#pragma once
// Answers a connection has handed to the store and not yet had back. The store's writer may
// still hold such an answer (and, through it, the connection and its I/O context) after the
// front has stopped; the front waits for every one to be let go before it destroys what those
// connections point at (the connection table, the I/O contexts). Any thread may hold and let
// go; one thread waits.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace volandra::server {

class AnswersInFlight {
  public:
    /// A token for one answer in flight: counted until its last copy is destroyed.
    std::shared_ptr<void> hold() {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        return std::shared_ptr<void>(nullptr, [this](void*) {
            std::lock_guard lock(mutex_);
            if (--count_ == 0)
                none_.notify_all();
        });
    }

    /// Waits until no token is held, or `limit` has passed; true when none is held.
    bool waitForNone(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return none_.wait_for(lock, limit, [this] { return count_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable none_;
    std::size_t count_ = 0;
};

}  // namespace volandra::server
