#pragma once
// Keeps the waiting routines of a scene and resumes them once per frame, after every
// component's update, in the order they began waiting.
//
// Invariants: a routine registered during frame N is not checked before frame N + 1; a routine
// whose owner is cancelled is freed without being resumed again; the scheduler owns the frame of
// every routine it holds and frees all of them when it is destroyed.

#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Log;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(Log& log) : log_(&log) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Runs `routine` at once up to its first wait, on behalf of `owner`.
    void start(const Component* owner, Routine routine);

    /// Tells the scheduler a new frame has begun: waits that begin from now on count from it.
    void beginFrame(std::uint64_t frame, double clock) {
        frame_ = frame;
        clock_ = clock;
    }
    /// Resumes every routine whose wait is over, given the frame number and game clock.
    void resumeDue(std::uint64_t frame, double clock);

    /// Frees every routine started by `owner`; none of them runs again.
    void cancel(const Component* owner);
    void cancelAll();

    /// Routines waiting right now (tests, benchmarks).
    std::size_t waitingCount() const;
    std::size_t routineCount(const Component* owner) const;

    /// Called by the awaitables while `handle` suspends. Not for game code.
    void registerWait(Routine::Handle handle, RoutineWait wait);

  private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        RoutineWait wait;
        std::uint64_t frameRegistered;
        double dueClock;  ///< game clock from which a Seconds wait is over
        bool cancelled = false;
    };

    /// Resumes `handle` with `owner` recorded as running; frees it if it has finished.
    void run(Routine::Handle handle, const Component* owner);
    bool isDue(const Entry& entry, std::uint64_t frame, double clock) const;

    Log* log_;
    std::vector<Entry> waiting_;
    int passDepth_ = 0;
    const Component* runningOwner_ = nullptr;
    bool cancelRunning_ = false;
    std::uint64_t frame_ = 0;
    double clock_ = 0.0;
};

}  // namespace engine
