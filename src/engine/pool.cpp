/*
 * Hands out scene objects built from templates and takes them back for reuse. A copy's index in
 * copies is its identity, and the object itself carries that index and its pool, so finding its
 * record needs no search. Despawned copies form one free list per template, linked through
 * nextFree and ended by -1; Forget unlinks a copy that is being destroyed.
 */
#include "engine/pool.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

SceneObject* Template::Instantiate(Runtime& runtime, Transform* parent) const {
    SceneObject* object = runtime.CreateObject(name, parent);
    if (build) build(*object);
    return object;
}

// The reference points into freeLists and may dangle once another template's first use grows that
// vector, so callers use it at once.
int& Pool::FreeHead(const Template& t) {
    for (FreeList& f : freeLists) {
        if (f.source == &t) return f.head;
    }
    freeLists.push_back({&t, -1});
    return freeLists.back().head;
}

SceneObject* Pool::Spawn(const Template& t) {
    int& head = FreeHead(t);
    SceneObject* object;
    if (head >= 0) {
        // The last copy despawned goes out first: despawning slots 0, 1 and 2 of one template
        // leaves the chain 2, 1, 0, so this takes 2 and head becomes 1.
        Copy& c = copies[static_cast<size_t>(head)];
        head = c.nextFree;
        c.nextFree = -1;
        c.spawned = true;
        object = c.object;
        object->GetTransform().SetParent(&GetTransform());
        object->GetTransform().SetLocalPosition({});
        object->SetActive(true);
    } else {
        object = t.Instantiate(GetRuntime(), &GetTransform());
        object->pool = this;
        object->poolSlot = static_cast<int32_t>(copies.size());
        copies.push_back({object, &t, true, -1});
    }
    ++spawnedCount;
    return object;
}

SceneObject* Pool::Spawn(const Template& t, Vec3 position, Vec3 /*rotation*/) {
    SceneObject* object = Spawn(t);
    object->GetTransform().SetPosition(position);
    return object;
}

bool Pool::IsSpawned(const SceneObject* copy) const {
    return copy && copy->pool == this && copy->poolSlot >= 0 &&
           copies[static_cast<size_t>(copy->poolSlot)].spawned;
}

void Pool::Despawn(SceneObject* copy) {
    if (!IsSpawned(copy)) {
        Log::Error("pool '" + Object().Name() + "': despawn of an object it has not spawned");
        return;
    }
    Copy& c = copies[static_cast<size_t>(copy->poolSlot)];
    c.spawned = false;
    int& head = FreeHead(*c.source);
    c.nextFree = head;
    head = copy->poolSlot;
    --spawnedCount;
    copy->SetActive(false);
}

void Pool::DespawnAll() {
    for (Copy& c : copies) {
        if (c.spawned && c.object) Despawn(c.object);
    }
}

void Pool::Forget(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= copies.size()) return;
    Copy& c = copies[static_cast<size_t>(slot)];
    if (c.spawned) --spawnedCount;
    // Leave the slot in place (indices are identities); a forgotten copy is never handed out.
    if (!c.spawned) {
        int& head = FreeHead(*c.source);
        if (head == slot) {
            head = c.nextFree;
        } else {
            // Forgetting slot 1 in the chain 2, 1, 0 makes slot 2 point at 0.
            for (int i = head; i >= 0; i = copies[static_cast<size_t>(i)].nextFree) {
                if (copies[static_cast<size_t>(i)].nextFree == slot) {
                    copies[static_cast<size_t>(i)].nextFree = c.nextFree;
                    break;
                }
            }
        }
    }
    c = Copy{};
}

void Pool::OnDestroyed() {
    for (Copy& c : copies) {
        // A copy moved out from under the pool can outlive it; without this, its own destruction
        // would call Forget on a freed pool.
        if (c.object) c.object->pool = nullptr;
    }
    copies.clear();
    freeLists.clear();
    spawnedCount = 0;
}

}  // namespace engine
