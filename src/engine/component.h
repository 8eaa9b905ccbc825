#pragma once
// Components carry the behaviour; the runtime calls their hooks in the frame order.

#include <cstdint>
#include <memory>

#include "engine/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Runtime;

// The engine's own widget families, told apart without asking the type system: the scene walks
// and lookups meet every component of the scene each time, and a tag costs one compare.
enum class ComponentKind : uint8_t {
    Other,
    SpriteRenderer,
    Camera,
    Canvas,
    Text,
    Image,
    Button,
    TouchArea,
    Animator,
    AudioSource,
    ScrollList,
    Anchor,
};

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *object; }
    ComponentKind Kind() const { return kind; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;
    bool IsActiveAndEnabled() const;

    // Runs `routine` at once up to its first wait. The routine belongs to this component:
    // destroying it or deactivating its object ends the routine.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    bool enabled = true;

    // Expires when the component is freed, so whoever keeps a pointer to it beyond one call
    // (an event callback) can tell before using it. Made on first request.
    std::weak_ptr<const void> LifeToken() const;

    virtual void OnCreated() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnQuit() {}
    // The application goes to the background (true: the window lost focus, the phone's app was
    // left) or comes back to the front (false). No frames run while it is away.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDestroyed() {}

protected:
    explicit Component(ComponentKind k) : kind(k) {}

private:
    friend class Runtime;
    friend class SceneObject;
    SceneObject* object = nullptr;
    ComponentKind kind = ComponentKind::Other;
    bool started = false;
    bool destroyed = false;
    mutable std::shared_ptr<const char> life;
};

}  // namespace engine
