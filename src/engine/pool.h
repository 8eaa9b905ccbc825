#pragma once
// Templates (what a pool copies) and pools of reusable scene objects.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class SceneObject;
class Transform;

// A named recipe that builds a scene object. Its address is its identity: a pool reuses a
// copy only for the template it was made from.
class Template {
public:
    Template(std::string name, std::function<void(SceneObject&)> build)
        : name(std::move(name)), build(std::move(build)) {}
    const std::string& Name() const { return name; }
    SceneObject* Instantiate(Runtime& runtime, Transform* parent) const;

private:
    std::string name;
    std::function<void(SceneObject&)> build;
};

class Pool : public Component {
public:
    // An active copy of `t` under the pool's object, at the local origin.
    SceneObject* Spawn(const Template& t);
    // The same, at world `position`; rotation is accepted for symmetry and ignored (2-D).
    SceneObject* Spawn(const Template& t, Vec3 position, Vec3 rotation = {});
    // Deactivates and keeps for reuse; a copy not spawned from this pool changes nothing.
    void Despawn(SceneObject* copy);
    void DespawnAll();

    int SpawnedCount() const { return spawnedCount; }
    int CopyCount() const { return static_cast<int>(copies.size()); }
    bool IsSpawned(const SceneObject* copy) const;
    // Spawned copies in spawn-slot order.
    template <class F>
    void ForEachSpawned(F&& f) const {
        for (const Copy& c : copies) {
            if (c.spawned) f(*c.object);
        }
    }

    void OnDestroyed() override;
    void Forget(int slot);  // a pooled copy is being destroyed

private:
    struct Copy {
        SceneObject* object = nullptr;
        const Template* source = nullptr;
        bool spawned = false;
        int nextFree = -1;  // the free list runs through the copies themselves
    };
    struct FreeList {
        const Template* source;
        int head;
    };
    int& FreeHead(const Template& t);

    std::vector<Copy> copies;
    std::vector<FreeList> freeLists;
    int spawnedCount = 0;
};

}  // namespace engine
