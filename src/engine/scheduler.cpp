#include "engine/scheduler.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace engine {
namespace {
// Waits end a hair early rather than a frame late: game intervals are floats (0.1f is a little
// over 0.1), and frame deltas summed in doubles land just under round deadlines.
constexpr double kDeadlineSlack = 1e-6;
}  // namespace

namespace detail {
void SuspendRoutine(Routine::Handle h, WakeKind kind, double seconds) {
    h.promise().scheduler->Suspend(h.promise().slot, kind, seconds);
}
}  // namespace detail

Scheduler::Scheduler(const Clock& c) : clock(c) {
    // Room for a busy frame, so steady play does not grow these.
    slots.reserve(64);
    waiting.reserve(64);
    current.reserve(64);
    kept.reserve(64);
}

Scheduler::~Scheduler() {
    for (uint32_t i = 0; i < slots.size(); ++i) {
        if (slots[i].live) Free(i);
    }
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    Slot& s = slots[index];
    s.handle = h;
    s.owner = owner;
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    h.promise().scheduler = this;
    h.promise().slot = index;
    ++liveCount;
    const RoutineHandle handle{index, s.generation};
    Run(index);
    return handle;
}

void Scheduler::Run(uint32_t index) {
    Routine::Handle h = slots[index].handle;
    slots[index].running = true;
    h.resume();
    // The slot vector may have grown while the routine ran; index again.
    Slot& s = slots[index];
    s.running = false;
    if (h.done()) {
        if (std::exception_ptr error = h.promise().error) {
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            const std::string owner = s.owner ? s.owner->Object().Name() : std::string("?");
            Log::Error(fmt::format("routine of '{}' ended by an exception: {}", owner, what));
        }
        Free(index);
    } else if (s.stopRequested) {
        Free(index);
    }
}

void Scheduler::Free(uint32_t index) {
    Slot& s = slots[index];
    Routine::Handle h = s.handle;
    s.handle = {};
    s.live = false;
    s.owner = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    freeSlots.push_back(index);
    --liveCount;
    h.destroy();
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& s = slots[handle.index];
    if (s.running) {
        s.stopRequested = true;
    } else {
        Free(handle.index);
    }
}

void Scheduler::StopAllOf(const Component* owner) {
    for (uint32_t i = 0; i < slots.size(); ++i) {
        if (slots[i].live && slots[i].owner == owner) {
            Stop({i, slots[i].generation});
            // A running routine goes on to its next wait, perhaps past its owner: forget it.
            if (slots[i].live) slots[i].owner = nullptr;
        }
    }
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    return handle && handle.index < slots.size() && slots[handle.index].live &&
           slots[handle.index].generation == handle.generation &&
           !slots[handle.index].stopRequested;
}

void Scheduler::Suspend(uint32_t index, WakeKind kind, double seconds) {
    Slot& s = slots[index];
    s.kind = kind;
    s.frame = frameNow;
    switch (kind) {
        case WakeKind::GameTime:
            s.deadline = clock.GameTime() + seconds;
            break;
        case WakeKind::RealTime:
            s.deadline = clock.RealTime() + seconds;
            break;
        case WakeKind::NextFrame:
            s.deadline = 0;
            break;
    }
    waiting.push_back({index, s.generation});
}

bool Scheduler::Due(const Slot& s) const {
    switch (s.kind) {
        case WakeKind::GameTime:
            return clock.GameTime() + kDeadlineSlack >= s.deadline;
        case WakeKind::RealTime:
            return clock.RealTime() + kDeadlineSlack >= s.deadline;
        case WakeKind::NextFrame:
            return frameNow > s.frame;
    }
    return false;
}

void Scheduler::ResumeDue() {
    // Everything that suspends from here on lands in `waiting`, after the older waiters.
    current.swap(waiting);
    waiting.clear();
    kept.clear();
    for (const Waiter& w : current) {
        const Slot& s = slots[w.slot];
        if (!s.live || s.generation != w.generation) continue;  // ended while waiting
        if (Due(s)) {
            Run(w.slot);
        } else {
            kept.push_back(w);
        }
    }
    kept.insert(kept.end(), waiting.begin(), waiting.end());
    waiting.swap(kept);
    current.clear();
}

}  // namespace engine
