#pragma once
// TimedSequence: a routine written as a C++20 coroutine that runs in steps on its behaviour and
// waits between them:
//
//   TimedSequence Blink() {
//       co_await WaitSeconds(1.0f);
//       star.SetActive(true);
//       co_await WaitFrame();
//   }
//   StartSequence(Blink());
//
// The scheduler owns the coroutine; it resumes it once per frame at the documented point and
// destroys it when it ends, is stopped, or its behaviour's object is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind {
    None,        // runs on at once (never suspended)
    Frame,       // the next frame, after Update
    EndOfFrame,  // the end of this frame, after rendering
    Seconds,     // scaled game time reached
    Realtime,    // unscaled time reached
    Until,       // a condition holds (checked once per frame, after Update)
};

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;                // for Seconds/Realtime
    std::function<bool()> condition;  // for Until
    long frameSet = 0;               // frame in which the wait began
};

class TimedSequence {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        bool finished = false;

        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle h) : handle_(h) {}
    TimedSequence(TimedSequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    TimedSequence& operator=(TimedSequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Finished() const { return !handle_ || handle_.promise().finished; }
    Handle GetHandle() const { return handle_; }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

namespace detail {
// Reads the frame clock when a wait begins (set by the engine).
double CurrentScaledTime();
double CurrentUnscaledTime();
long CurrentFrame();

struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) {
        state.frameSet = CurrentFrame();
        h.promise().wait = std::move(state);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter WaitFrame() { return {{WaitKind::Frame, 0, {}, 0}}; }
inline detail::WaitAwaiter WaitEndOfFrame() { return {{WaitKind::EndOfFrame, 0, {}, 0}}; }
inline detail::WaitAwaiter WaitSeconds(float seconds) {
    return {{WaitKind::Seconds, detail::CurrentScaledTime() + seconds, {}, 0}};
}
inline detail::WaitAwaiter WaitSecondsRealtime(float seconds) {
    return {{WaitKind::Realtime, detail::CurrentUnscaledTime() + seconds, {}, 0}};
}
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {{WaitKind::Until, 0, std::move(condition), 0}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return {{WaitKind::Until, 0, [c = std::move(condition)] { return !c(); }, 0}};
}

}  // namespace engine
