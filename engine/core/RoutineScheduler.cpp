#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Tolerance on the game clock, so that a sum of frame times such as ten steps of 0.1 s counts
// as the full second it stands for.
constexpr double kClockTolerance = 1e-9;
}  // namespace

void suspendRoutine(Routine::Handle handle, RoutineWait wait) {
    RoutineScheduler* scheduler = handle.promise().scheduler;
    if (!scheduler)
        throw std::logic_error("a routine waited without being started by a component");
    scheduler->registerWait(handle, std::move(wait));
}

RoutineScheduler::~RoutineScheduler() {
    cancelAll();
}

void RoutineScheduler::start(const Component* owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle)
        return;
    handle.promise().scheduler = this;
    run(handle, owner);
}

void RoutineScheduler::run(Routine::Handle handle, const Component* owner) {
    const Component* outerOwner = runningOwner_;
    const bool outerCancel = cancelRunning_;
    runningOwner_ = owner;
    cancelRunning_ = false;
    handle.resume();
    const bool cancelledWhileRunning = cancelRunning_;
    runningOwner_ = outerOwner;
    cancelRunning_ = outerCancel;

    if (handle.done()) {
        if (auto failure = handle.promise().failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                log_->error(std::string("routine ended by an exception: ") + e.what());
            } catch (...) {
                log_->error("routine ended by an exception");
            }
        }
        handle.destroy();
    } else if (cancelledWhileRunning) {
        // The owner was cancelled while this routine ran; it has just registered its next wait.
        cancel(owner);
    }
}

void RoutineScheduler::registerWait(Routine::Handle handle, RoutineWait wait) {
    const double due = clock_ + wait.seconds - kClockTolerance;
    waiting_.push_back(Entry{handle, runningOwner_, std::move(wait), frame_, due});
}

bool RoutineScheduler::isDue(const Entry& entry, std::uint64_t frame, double clock) const {
    if (entry.frameRegistered >= frame)
        return false;
    switch (entry.wait.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            return clock >= entry.dueClock;
        case RoutineWait::Kind::Until:
            return entry.wait.predicate();
    }
    return true;
}

void RoutineScheduler::resumeDue(std::uint64_t frame, double clock) {
    frame_ = frame;
    clock_ = clock;
    // Only the routines that were waiting when the pass began are checked. Those that begin a
    // wait during the pass are appended, so compacting at the end keeps every routine in the
    // order it began waiting. Entries are reached by index: a resumption may grow the list.
    const std::size_t waitingAtStart = waiting_.size();
    ++passDepth_;
    for (std::size_t i = 0; i < waitingAtStart; ++i) {
        if (waiting_[i].cancelled || !isDue(waiting_[i], frame, clock))
            continue;
        waiting_[i].cancelled = true;  // leaves the list; run() frees or re-registers it
        const Routine::Handle handle = waiting_[i].handle;
        const Component* owner = waiting_[i].owner;
        run(handle, owner);
    }
    --passDepth_;
    std::erase_if(waiting_, [](const Entry& e) { return e.cancelled; });
}

void RoutineScheduler::cancel(const Component* owner) {
    if (owner && owner == runningOwner_)
        cancelRunning_ = true;
    for (Entry& entry : waiting_) {
        if (entry.owner == owner && !entry.cancelled) {
            entry.cancelled = true;
            entry.handle.destroy();
        }
    }
    // During a pass the list is compacted when the pass ends.
    if (passDepth_ == 0)
        std::erase_if(waiting_, [](const Entry& e) { return e.cancelled; });
}

void RoutineScheduler::cancelAll() {
    for (Entry& entry : waiting_) {
        if (!entry.cancelled)
            entry.handle.destroy();
        entry.cancelled = true;
    }
    if (passDepth_ == 0)
        waiting_.clear();
}

std::size_t RoutineScheduler::waitingCount() const {
    return static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(),
                                                  [](const Entry& e) { return !e.cancelled; }));
}

std::size_t RoutineScheduler::routineCount(const Component* owner) const {
    return static_cast<std::size_t>(
        std::count_if(waiting_.begin(), waiting_.end(),
                      [owner](const Entry& e) { return e.owner == owner && !e.cancelled; }));
}

}  // namespace engine
