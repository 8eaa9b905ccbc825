#pragma once
// The routine scheduler of one runtime.

#include <cstdint>
#include <vector>

#include "engine/routine.h"

namespace engine {

class Clock;
class Component;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    // Stopping a running routine (itself, or one up the call stack) is a request acted on when
    // it next suspends; a waiting routine ends at once.
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    int LiveCount() const { return liveCount; }

    // Frame step 4: every routine whose wait is over, in the order they began waiting.
    // Routines that start or re-suspend during this step wait for a later frame.
    void ResumeDue();
    void SetFrame(uint64_t frame) { frameNow = frame; }

    // Called by the awaiters.
    void Suspend(uint32_t slot, WakeKind kind, double seconds);

private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        WakeKind kind = WakeKind::NextFrame;
        double deadline = 0;
        uint64_t frame = 0;
    };
    struct Waiter {
        uint32_t slot;
        uint32_t generation;
    };

    void Run(uint32_t slot);
    void Free(uint32_t slot);
    bool Due(const Slot& s) const;

    const Clock& clock;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<Waiter> waiting;
    std::vector<Waiter> current;
    std::vector<Waiter> kept;
    uint64_t frameNow = 0;
    int liveCount = 0;
};

}  // namespace engine
