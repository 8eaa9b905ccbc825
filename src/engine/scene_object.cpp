/*
 * Keeps the scene tree and each object's shown state in step with the runtime's records. Moves and
 * active changes raise runtime counters, which tell the start pass to look again and make cached
 * shown states stale. World position and scale are worked out on demand by climbing the parents,
 * with no rotation.
 */
#include "engine/scene_object.h"

#include <algorithm>

#include "engine/pool.h"
#include "engine/runtime.h"

namespace engine {

// The local position stays as it is, so the object may shift in the world. It joins the end of its
// new siblings or the roots, last in scene order.
void Transform::SetParent(Transform* newParent) {
    if (newParent == parent) return;
    Runtime& rt = object->GetRuntime();
    if (parent) {
        std::erase(parent->children, this);
    } else {
        std::erase(rt.roots, object);
    }
    parent = newParent;
    ++rt.activations;  // under a shown parent now, perhaps
    ++rt.hierarchyRevision;
    if (parent) {
        parent->children.push_back(this);
    } else {
        rt.roots.push_back(object);
    }
}

Vec3 Transform::Position() const {
    if (!parent) return localPosition;
    const Vec3 base = parent->Position();
    const Vec3 s = parent->LossyScale();
    return {base.x + localPosition.x * s.x, base.y + localPosition.y * s.y,
            base.z + localPosition.z * s.z};
}

void Transform::SetPosition(Vec3 world) {
    if (!parent) {
        localPosition = world;
        return;
    }
    const Vec3 base = parent->Position();
    const Vec3 s = parent->LossyScale();
    // Undoes Position: under a parent at x 10 with scale 2, world 16 stores local 3. A zero scale
    // stores 0 instead of dividing by zero.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    localPosition = {div(world.x - base.x, s.x), div(world.y - base.y, s.y),
                     div(world.z - base.z, s.z)};
}

Vec3 Transform::LossyScale() const {
    if (!parent) return localScale;
    const Vec3 p = parent->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

SceneObject::SceneObject(Runtime& rt, std::string n)
    : runtime(&rt),
      name(std::move(n)),
      hierarchyRevision(&rt.hierarchyRevision),
      transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string n) {
    name = std::move(n);
    ++runtime->controlsRevision;
}

bool SceneObject::WorkOutShown() const {
    bool shown = true;
    // Stops at the first inactive ancestor, the object itself included.
    for (const Transform* t = &transform; shown && t; t = t->Parent()) shown = t->Object().active;
    shownInHierarchy = shown;
    shownRevision = runtime->hierarchyRevision;
    return shown;
}

namespace {
void StopRoutinesBelow(Transform& t, Scheduler& scheduler) {
    for (const auto& c : t.Object().Components()) scheduler.StopAllOf(c.get());
    for (Transform* child : t.Children()) {
        // Children already inactive had theirs ended when they went inactive.
        if (child->Object().ActiveSelf()) StopRoutinesBelow(*child, scheduler);
    }
}
}  // namespace

void SceneObject::SetActive(bool value) {
    if (active == value) return;
    // Read before the flag changes; afterwards a hide would look as if nothing had been showing,
    // and its routines would run on.
    const bool wasActive = ActiveInHierarchy();
    active = value;
    ++runtime->hierarchyRevision;
    if (value) ++runtime->activations;
    if (wasActive && !value) StopRoutinesBelow(transform, runtime->GetScheduler());
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, bool hasStart, bool hasFrame) {
    Component* raw = component.get();
    // The owner is set before OnCreated, so that hook can already reach its object and runtime.
    raw->object = this;
    components.push_back(std::move(component));
    runtime->Register(raw, hasStart, hasFrame);
    raw->OnCreated();
    return raw;
}

}  // namespace engine
