/*
 * Checks that a pool hands out copies of templates, takes them back and reuses them without mixing
 * up templates, pools or destroyed objects. Spawn returns a free copy of the same template if
 * there is one and makes a new one otherwise; Despawn and DespawnAll switch copies off and keep
 * them. The tests tell reuse from creation by comparing pointers and by CopyCount, which includes
 * free copies, while SpawnedCount covers just those in use. Misuse is expected to leave an error
 * line in the log and the counts unchanged.
 */
#include "engine/pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/runtime.h"
#include "probe.h"
#include "support/runtime_fixture.h"

namespace engine_testing {
namespace {

using engine::LogLevel;
using engine::LogLine;
using engine::SceneObject;
using engine::Vec3;

class PoolTest : public testing_support::RuntimeTest {
protected:
    PoolTest() {
        SceneObject* holder = Create("pool");
        // The pool is moved and scaled so that world and local positions differ; at the origin
        // with scale 1, mixing them up would go unnoticed.
        holder->GetTransform().SetLocalPosition({5, 5, 0});
        holder->GetTransform().SetLocalScale({2, 2, 1});
        pool = holder->AddComponent<engine::Pool>();
        cell = Rt().AddTemplate("Cell", [](SceneObject&) {});
        block = Rt().AddTemplate("Block", [](SceneObject&) {});
    }
    engine::Transform& PoolTransform() { return pool->GetTransform(); }
    // The complete message expected in the log, which names the pool by its object's name.
    static std::string Error(const std::string& poolName) {
        return "pool '" + poolName + "': despawn of an object it has not spawned";
    }

    engine::Pool* pool = nullptr;
    const engine::Template* cell = nullptr;
    const engine::Template* block = nullptr;
};

// One row of the spawn table. A world position of (7, 1) under the pool becomes ((7 - 5) / 2, (1 -
// 5) / 2) = (1, -2) locally; without a position the copy belongs at the local origin.
struct SpawnCase {
    const char* name;
    bool reused;
    std::optional<Vec3> position;  // world
    Vec3 local;                    // where the copy ends up under the pool (at 5,5 scaled 2)
};

class PoolSpawnTest : public PoolTest, public testing::WithParamInterface<SpawnCase> {};

TEST_P(PoolSpawnTest, SpawnedCopyIsActiveUnderThePoolWhereItWasAsked) {
    const SpawnCase& c = GetParam();
    if (c.reused) {
        // A copy that was moved away and switched off before it went back to the pool.
        SceneObject* old = pool->Spawn(*cell);
        // Leaves the copy under no parent and far away, so a Spawn that merely switched it back on
        // would fail the parent and position checks below.
        old->GetTransform().SetParent(nullptr);
        old->GetTransform().SetLocalPosition({40, 40, 0});
        pool->Despawn(old);
    }

    SceneObject* copy = c.position ? pool->Spawn(*cell, *c.position) : pool->Spawn(*cell);

    // In the reused rows this also proves that the second Spawn made no new copy.
    EXPECT_EQ(pool->CopyCount(), 1);
    EXPECT_EQ(copy->Name(), "Cell");
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_EQ(copy->GetTransform().Parent(), &PoolTransform());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), c.local);
    if (c.position) {
        EXPECT_EQ(copy->GetTransform().Position(), *c.position);
    }
    EXPECT_TRUE(pool->IsSpawned(copy));
    EXPECT_EQ(pool->SpawnedCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Spawns, PoolSpawnTest,
    testing::Values(SpawnCase{"New", false, std::nullopt, {0, 0, 0}},
                    SpawnCase{"Reused", true, std::nullopt, {0, 0, 0}},
                    SpawnCase{"NewAtAPosition", false, Vec3{7, 1, 0}, {1, -2, 0}},
                    SpawnCase{"ReusedAtAPosition", true, Vec3{7, 1, 0}, {1, -2, 0}}),
    CaseName());

TEST_F(PoolTest, CopyIsReusedOnlyForItsOwnTemplate) {
    SceneObject* firstCell = pool->Spawn(*cell);
    pool->Despawn(firstCell);
    EXPECT_FALSE(firstCell->ActiveSelf());
    EXPECT_EQ(pool->SpawnedCount(), 0);

    // A free cell copy is waiting at this point, so handing out any free object regardless of
    // template would fail here.
    SceneObject* firstBlock = pool->Spawn(*block);
    EXPECT_NE(firstBlock, firstCell);
    EXPECT_EQ(firstBlock->Name(), "Block");
    EXPECT_FALSE(firstCell->ActiveSelf());

    EXPECT_EQ(pool->Spawn(*cell), firstCell);
    EXPECT_EQ(pool->CopyCount(), 2);
    EXPECT_EQ(pool->SpawnedCount(), 2);
}

TEST_F(PoolTest, DespawningWhatThePoolDidNotSpawnIsLoggedAndChangesNothing) {
    SceneObject* stranger = Create("stranger");
    engine::Pool* other = Create("other")->AddComponent<engine::Pool>();
    SceneObject* othersCopy = other->Spawn(*cell);
    SceneObject* despawned = pool->Spawn(*cell);
    pool->Despawn(despawned);
    SceneObject* spawned = pool->Spawn(*block);

    // Four ways to be wrong: never pooled, spawned by another pool, already given back, and null.
    // The block copy stays spawned throughout, so its count of 1 would reveal a stray removal.
    for (SceneObject* wrong :
         {stranger, othersCopy, despawned, static_cast<SceneObject*>(nullptr)}) {
        SCOPED_TRACE(wrong ? wrong->Name() : "null");
        // Cleared on each round so that ElementsAre sees exactly the one error of this call.
        log.Clear();
        const bool wasActive = wrong && wrong->ActiveSelf();

        pool->Despawn(wrong);

        EXPECT_THAT(log.lines, testing::ElementsAre(LogLine{LogLevel::Error, Error("pool")}));
        if (wrong) {
            EXPECT_EQ(wrong->ActiveSelf(), wasActive);
        }
        EXPECT_EQ(pool->SpawnedCount(), 1);
        EXPECT_EQ(other->SpawnedCount(), 1);
    }
    EXPECT_TRUE(pool->IsSpawned(spawned));
    EXPECT_EQ(pool->Spawn(*cell), despawned);  // still on the free list exactly once
    // Had the rejected second despawn listed the copy twice, this call would return an object
    // already in use.
    EXPECT_NE(pool->Spawn(*cell), despawned);
}

TEST_F(PoolTest, DespawnAllSwitchesEveryCopyOffAndKeepsThemForReuse) {
    SceneObject* a = pool->Spawn(*cell);
    SceneObject* b = pool->Spawn(*cell);
    SceneObject* c = pool->Spawn(*block);
    // One copy is already free when DespawnAll runs; it must be neither reported as an error nor
    // listed a second time.
    pool->Despawn(b);

    pool->DespawnAll();

    EXPECT_EQ(pool->SpawnedCount(), 0);
    for (SceneObject* copy : {a, b, c}) EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_TRUE(log.lines.empty());
    // Two cells and a block match the three free copies, so CopyCount stays at 3 only if each one
    // is reused. The final loop checks activity and not the order in which they return.
    pool->Spawn(*cell);
    pool->Spawn(*cell);
    pool->Spawn(*block);
    EXPECT_EQ(pool->CopyCount(), 3);
    for (SceneObject* copy : {a, b, c}) EXPECT_TRUE(copy->ActiveSelf());
}

TEST_F(PoolTest, DestroyedCopyIsNeverHandedOutAgain) {
    // Covers both places a destroyed copy could linger: among the spawned ones and on the free
    // list.
    for (const bool spawned : {true, false}) {
        SCOPED_TRACE(spawned);
        SceneObject* copy = pool->Spawn(*cell);
        if (!spawned) pool->Despawn(copy);
        engine::DestroyImmediate(copy);
        EXPECT_EQ(pool->SpawnedCount(), 0);

        SceneObject* next = pool->Spawn(*cell);
        // Asks the runtime whether the object is alive; comparing with the old pointer would prove
        // little, as a new object may get the same address.
        EXPECT_TRUE(Rt().Contains(next));
        EXPECT_TRUE(pool->IsSpawned(next));
        pool->DespawnAll();
        // Removes this round's copy so that the next round starts with nothing to reuse.
        engine::DestroyImmediate(next);
    }
}

}  // namespace
}  // namespace engine_testing
