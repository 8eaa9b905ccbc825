#pragma once
// Timed routines as C++20 coroutines. An awaiter only says when it wants to wake; the scheduler
// alone decides when a routine runs, and resumes due routines in the order they began waiting.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Scheduler;

// An id plus a generation, so a handle to a routine that has ended finds nothing.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no routine
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class Routine {
public:
    struct promise_type {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended at birth: StartRoutine runs it, so it always has an owner first.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        std::exception_ptr error;
        Scheduler* scheduler = nullptr;
        uint32_t slot = 0;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    Handle Release() { return std::exchange(handle, {}); }

private:
    Handle handle;
};

enum class WakeKind : uint8_t { GameTime, RealTime, NextFrame };

namespace detail {
void SuspendRoutine(Routine::Handle h, WakeKind kind, double seconds);
}

// Waits `seconds` of game time: stands still while the time scale is 0.
struct WaitGameSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendRoutine(h, WakeKind::GameTime, seconds);
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendRoutine(h, WakeKind::RealTime, seconds);
    }
    void await_resume() const noexcept {}
};

// Waits until the routines of the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendRoutine(h, WakeKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
