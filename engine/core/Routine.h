#pragma once
// Timed routines: C++20 coroutines owned by the component that started them.
//
//   engine::Routine MotorJuegos::Pitido() {
//       co_await engine::seconds(2.0f);
//       ...
//   }
//   startRoutine(Pitido());
//
// A routine runs at once up to its first wait. The waits:
//   seconds(t)   resumes on the first frame whose game clock has moved at least t since the wait
//                began (t <= 0: the next frame);
//   nextFrame()  resumes on the next frame;
//   until(pred)  checks pred once per frame from the next frame on, resumes when it holds;
//   a Pending<T> (a request: HTTP, advert load) resumes once it completes, giving its value.
// Waiting routines resume after every component's update of the frame, in the order they began
// waiting. A routine ends when it returns, when its component is destroyed or when the scene
// holding that component is unloaded; its frame is freed then.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Coroutine.h"

namespace engine {

class Component;
class RoutineScheduler;

/// What a suspended routine waits for. Built by the awaitables below.
struct RoutineWait {
    enum class Kind { Seconds, NextFrame, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> predicate;
};

class Routine {
  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr failure;

        Routine get_return_object() {
            return Routine(coroutine::coroutine_handle<promise_type>::from_promise(*this));
        }
        coroutine::suspend_always initial_suspend() noexcept { return {}; }
        coroutine::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };
    using Handle = coroutine::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    /// Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Registers `handle` with its scheduler to wait for `wait`. Defined in RoutineScheduler.cpp.
void suspendRoutine(Routine::Handle handle, RoutineWait wait);

/// Awaitable for the waits on time, frames and conditions.
struct WaitFor {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) { suspendRoutine(handle, std::move(wait)); }
    void await_resume() const noexcept {}
};

/// Waits `t` seconds of game time.
inline WaitFor seconds(double t) {
    return {RoutineWait{RoutineWait::Kind::Seconds, t, {}}};
}
/// Waits for the next frame.
inline WaitFor nextFrame() {
    return {RoutineWait{RoutineWait::Kind::NextFrame, 0.0, {}}};
}
/// Waits until `predicate` holds, checking it once per frame from the next frame on.
inline WaitFor until(std::function<bool()> predicate) {
    return {RoutineWait{RoutineWait::Kind::Until, 0.0, std::move(predicate)}};
}

/// The result of work done in the background (a request, an advert load). The worker calls
/// `complete` once from any thread; the main thread polls `ready` or awaits it in a routine.
template <typename T>
class Pending {
  public:
    Pending() : state_(std::make_shared<State>()) {}

    bool ready() const { return state_->done.load(std::memory_order_acquire); }
    /// The value. Reading it before ready() is a bug: the worker may be writing it.
    const T& value() const {
        VOLANDRA_ASSERT(ready(), "a Pending's value read before the work completed");
        return state_->value;
    }

    /// Stores the value and marks the work done. Later calls are ignored.
    void complete(T value) const {
        bool expected = false;
        if (!state_->claimed.compare_exchange_strong(expected, true))
            return;
        state_->value = std::move(value);
        state_->done.store(true, std::memory_order_release);
    }

    bool await_ready() const noexcept { return ready(); }
    void await_suspend(Routine::Handle handle) const {
        auto state = state_;
        suspendRoutine(handle, RoutineWait{RoutineWait::Kind::Until, 0.0, [state] {
                                               return state->done.load(std::memory_order_acquire);
                                           }});
    }
    T await_resume() const { return state_->value; }

  private:
    struct State {
        std::atomic<bool> claimed{false};
        std::atomic<bool> done{false};
        T value{};
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
