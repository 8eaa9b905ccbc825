#pragma once
// Scene objects: a name, an active flag, a transform in a hierarchy, and components.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math.h"

namespace engine {

class Component;
class Pool;
class Runtime;
class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : object(&owner) {}

    SceneObject& Object() const { return *object; }
    Transform* Parent() const { return parent; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const { return children[static_cast<size_t>(index)]; }
    const std::vector<Transform*>& Children() const { return children; }

    // Keeps the local position and scale; the world values follow the new parent.
    void SetParent(Transform* newParent);

    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 p) { localPosition = p; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s) { localScale = s; }

    Vec3 Position() const;  // world
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;  // world scale, the product of the chain

private:
    friend class Runtime;
    SceneObject* object;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
};

class SceneObject {
public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string n);
    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }

    bool ActiveSelf() const { return active; }
    // Asked for every component in every frame; the hierarchy seldom changes between.
    bool ActiveInHierarchy() const {
        return shownRevision == *hierarchyRevision ? shownInHierarchy : WorkOutShown();
    }
    // Deactivating ends the routines of every component below (as the owner rule says).
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    Runtime& GetRuntime() const { return *runtime; }
    bool IsDestroyPending() const { return destroyPending; }
    bool KeptAcrossScenes() const { return keepAcrossScenes; }

private:
    friend class Runtime;
    friend class Pool;
    Component* Attach(std::unique_ptr<Component> component, bool hasStart, bool hasFrame);
    bool WorkOutShown() const;

    Runtime* runtime;
    std::string name;
    bool active = true;
    // ActiveInHierarchy's answer, and the runtime's hierarchy revision it was worked out at.
    const uint64_t* hierarchyRevision;
    mutable uint64_t shownRevision = 0;
    mutable bool shownInHierarchy = false;
    bool destroyPending = false;
    bool keepAcrossScenes = false;
    Transform transform;
    std::vector<std::unique_ptr<Component>> components;
    // Pool bookkeeping lives in the pooled object itself.
    Pool* pool = nullptr;
    int32_t poolSlot = -1;
};

}  // namespace engine

#include "engine/component.h"

namespace engine {

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    // Only components that have the hooks join the per-frame lists, so a scene full of widgets
    // costs the frame nothing.
    constexpr bool hasStart = !std::is_same_v<decltype(&T::OnStart), void (Component::*)()>;
    constexpr bool hasFrame = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    Attach(std::move(owned), hasStart, hasFrame);
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    if constexpr (requires { T::kKind; }) {
        // The engine's widgets are final and tagged: no cast to try.
        for (const auto& c : components) {
            if (c->Kind() == T::kKind) return static_cast<T*>(c.get());
        }
    } else {
        for (const auto& c : components) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform.Children()) {
        if (auto* t = child->Object().GetComponentInChildren<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
