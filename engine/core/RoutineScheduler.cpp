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
    waiting_.push_back(Entry{handle, runningOwner_, std::move(wait), frame_, clock_});
}

bool RoutineScheduler::isDue(const Entry& entry, std::uint64_t frame, double clock) const {
    if (entry.frameRegistered >= frame)
        return false;
    switch (entry.wait.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            return clock - entry.clockRegistered + kClockTolerance >= entry.wait.seconds;
        case RoutineWait::Kind::Until:
            return entry.wait.predicate();
    }
    return true;
}

void RoutineScheduler::resumeDue(std::uint64_t frame, double clock) {
    frame_ = frame;
    clock_ = clock;
    // Routines that begin waiting while this pass runs go to waiting_ and must come after the
    // ones kept from before, which began waiting earlier.
    resuming_.swap(waiting_);
    waiting_.clear();
    kept_.clear();
    kept_.reserve(resuming_.size());
    for (std::size_t i = 0; i < resuming_.size(); ++i) {
        Entry& entry = resuming_[i];
        if (entry.cancelled)
            continue;
        if (!isDue(entry, frame, clock)) {
            kept_.push_back(std::move(entry));
            entry.cancelled = true;  // now owned by kept_
            continue;
        }
        entry.cancelled = true;  // leaves the list; run() frees or re-registers it
        run(entry.handle, entry.owner);
    }
    resuming_.clear();
    kept_.insert(kept_.end(), std::make_move_iterator(waiting_.begin()),
                 std::make_move_iterator(waiting_.end()));
    waiting_.swap(kept_);
    kept_.clear();
}

void RoutineScheduler::cancel(const Component* owner) {
    if (owner && owner == runningOwner_)
        cancelRunning_ = true;
    auto cancelIn = [owner](std::vector<Entry>& entries, bool erase) {
        for (Entry& entry : entries) {
            if (entry.owner == owner && !entry.cancelled) {
                entry.cancelled = true;
                entry.handle.destroy();
            }
        }
        if (erase)
            std::erase_if(entries, [](const Entry& e) { return e.cancelled; });
    };
    cancelIn(waiting_, true);
    cancelIn(kept_, true);
    cancelIn(resuming_, false);  // the pass in progress skips cancelled entries
}

void RoutineScheduler::cancelAll() {
    for (auto* entries : {&waiting_, &kept_, &resuming_}) {
        for (Entry& entry : *entries) {
            if (!entry.cancelled)
                entry.handle.destroy();
            entry.cancelled = true;
        }
    }
    waiting_.clear();
    kept_.clear();
}

std::size_t RoutineScheduler::routineCount(const Component* owner) const {
    return static_cast<std::size_t>(std::count_if(
        waiting_.begin(), waiting_.end(), [owner](const Entry& e) { return e.owner == owner; }));
}

}  // namespace engine
