/*
 * Forwards a component's requests to its object and the runtime's scheduler. The object pointer
 * starts null and is followed unchecked, so calls that need it cannot be made from a constructor.
 */
#include "engine/component.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

Transform& Component::GetTransform() const {
    return object->GetTransform();
}

Runtime& Component::GetRuntime() const {
    return object->GetRuntime();
}

std::weak_ptr<const void> Component::LifeToken() const {
    // An empty weak_ptr counts as expired, so a token requested after destruction is dead at once.
    if (destroyed) return {};
    if (!life) life = std::make_shared<const char>('\0');
    return life;
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed && object->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // `enabled` is not consulted: a disabled component on an active object can still start
    // routines.
    if (destroyed || !object->ActiveInHierarchy()) {
        // Same as the owner rule: an inactive owner could never keep the routine alive.
        Log::Error("routine not started: '" + object->Name() + "' is inactive");
        return {};
    }
    return GetRuntime().GetScheduler().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetRuntime().GetScheduler().Stop(handle);
}

void Component::StopAllRoutines() {
    GetRuntime().GetScheduler().StopAllOf(this);
}

}  // namespace engine
