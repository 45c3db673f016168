#pragma once
// A value that a reload replaces whole while requests read it. Reading is one acquire load of a
// pointer and takes no count, so readers on every I/O thread write no shared line (a shared
// pointer's count would be such a line, bounced between the threads twice a request). Every
// value ever set is kept until the LiveValue goes, so that what a reader loaded stays valid for
// as long as it may use it: reloads are an operator's, a few a day, and each keeps a few hundred
// bytes.
//
// Threads: get() from any thread; set() from any thread, one at a time under its lock.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace volandra::server {

template <typename T>
class LiveValue {
  public:
    LiveValue() : LiveValue(T{}) {}
    explicit LiveValue(T first) { set(std::move(first)); }

    LiveValue(const LiveValue&) = delete;
    LiveValue& operator=(const LiveValue&) = delete;

    /// The value set last; valid while this lives.
    const T& get() const { return *current_.load(std::memory_order_acquire); }

    /// Makes `next` the value of every get() that follows.
    void set(T next) {
        std::lock_guard lock(mutex_);
        kept_.push_back(std::make_unique<const T>(std::move(next)));
        current_.store(kept_.back().get(), std::memory_order_release);
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<const T>> kept_;  ///< every value set, the current one last
    std::atomic<const T*> current_{nullptr};
};

}  // namespace volandra::server
