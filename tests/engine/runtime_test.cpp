/*
 * Drives the runtime one frame at a time and compares the journal written by probe components with
 * the exact order expected. Most tests build a scene, prime it with a first frame, drop those
 * entries with Take(), then act and read the journal again. Comparing whole journals means that an
 * extra or missing entry fails a test as surely as a swapped one. Between them the tests fix the
 * order within a frame: events, starts, frame hooks, routines, deferred destroys, a scene change,
 * and the commit of settings written by frame and destroy hooks.
 */
#include "engine/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/widgets.h"
#include "probe.h"
#include "support/runtime_fixture.h"

namespace engine_testing {
namespace {

using engine::SceneObject;
using testing::ElementsAre;

class RuntimeFrameTest : public WithJournal, public testing_support::RuntimeTest {
protected:
    // The object and its probe share one name, so a journal entry such as "early.start" also tells
    // which object it came from. Without a parent the object is a root.
    Probe& MakeProbe(const std::string& name, engine::Transform* parent = nullptr) {
        return *Create(name, parent)->AddComponent<Probe>(journal, name);
    }
};

TEST_F(RuntimeFrameTest, FrameRunsEventsThenStartsThenFramesThenRoutines) {
    SceneObject* button = Create("button");
    button->AddComponent<engine::Button>()->onClick = [&] {
        journal.push_back("click");
        MakeProbe("late");  // created by an event: starts in this same frame
    };
    Probe& early = MakeProbe("early");
    // The routine runs up to its first wait inside StartRoutine, so "routine0" is already in the
    // journal and the Take() below drops it. With one wait, the next frame has only "routine.end"
    // and "routine.freed" left to write.
    early.StartRoutine(early.Ticks("routine", 1, engine::WaitFrame{}));
    Take();
    Backend().Click("button");

    Frames(1);

    // "late" is made by the click, yet it starts and has its frame beside "early", which shows
    // that events are handled before the start pass. It comes second because it was created
    // second.
    EXPECT_EQ(Take(), (Journal{"click", "early.start", "late.start", "early.frame", "late.frame",
                               "routine.end", "routine.freed"}));
}

TEST_F(RuntimeFrameTest, ComponentAddedDuringOnFrameStartsNextFrame) {
    Probe& a = MakeProbe("a");
    a.onFrame = [&] {
        a.onFrame = nullptr;
        MakeProbe("b");
    };

    Frames(1);
    // "b" is made in the frame pass, when this frame's starts are already over, so it gets neither
    // a start nor a frame until the next one. There its start comes before the frame of "a".
    EXPECT_EQ(Take(), (Journal{"a.start", "a.frame"}));
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"b.start", "a.frame", "b.frame"}));
}

TEST_F(RuntimeFrameTest, ComponentOnAnInactiveObjectStartsWhenItIsActivated) {
    Probe& p = MakeProbe("p");
    // Hidden before the first frame runs; one frame earlier the probe would have started and had
    // nothing left to wait for.
    p.Object().SetActive(false);
    Frames(2);
    EXPECT_TRUE(Take().empty());

    p.Object().SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"p.start", "p.frame"}));
}

// Frames in which nothing could wake a waiting component skip the start pass: each way of
// waking one must still start it, after idle frames.
struct WakeCase {
    const char* name;
    // Runs before the first frame, so the probe is kept from starting at all.
    void (*hide)(SceneObject& probe, SceneObject& holder);
    // Runs after the idle frames and must be enough by itself to get the probe started. Both are
    // plain function pointers, so the lambdas given for them cannot capture and get the objects as
    // arguments.
    void (*wake)(SceneObject& probe, SceneObject& holder);
};

class StartWakeTest : public RuntimeFrameTest, public testing::WithParamInterface<WakeCase> {};

TEST_P(StartWakeTest, WaitingComponentStartsInTheFrameAfterItIsWoken) {
    SceneObject* holder = Create("holder");
    Probe& p = MakeProbe("p", &holder->GetTransform());
    GetParam().hide(p.Object(), *holder);
    // More than one idle frame, so the runtime has had the chance to begin skipping the start pass
    // before the wake comes.
    Frames(3);
    EXPECT_TRUE(Take().empty());

    GetParam().wake(p.Object(), *holder);
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"p.start", "p.frame"}));
}

// In "ParentShown" and "MovedUnderAShownParent" the probe's own object stays active and only its
// holder hides it. The last case never shows the holder again: becoming a root is what wakes the
// probe.
INSTANTIATE_TEST_SUITE_P(
    Ways, StartWakeTest,
    testing::Values(
        WakeCase{"ParentShown", [](SceneObject&, SceneObject& h) { h.SetActive(false); },
                 [](SceneObject&, SceneObject& h) { h.SetActive(true); }},
        WakeCase{"Enabled",
                 [](SceneObject& p, SceneObject&) { p.GetComponent<Probe>()->enabled = false; },
                 [](SceneObject& p, SceneObject&) { p.GetComponent<Probe>()->enabled = true; }},
        WakeCase{"MovedUnderAShownParent", [](SceneObject&, SceneObject& h) { h.SetActive(false); },
                 [](SceneObject& p, SceneObject&) { p.GetTransform().SetParent(nullptr); }}),
    CaseName{});

TEST_F(RuntimeFrameTest, ComponentShownByAnotherOnStartAfterItWasPassedOverStartsNextFrame) {
    SceneObject* hidden = Create("hidden");
    MakeProbe("waiting", &hidden->GetTransform());
    hidden->SetActive(false);
    Probe& waker = MakeProbe("waker");
    waker.onStart = [&] { hidden->SetActive(true); };

    Frames(1);
    // "waiting" comes before "waker" in the start pass and was still hidden when its turn came.
    // Being shown later in that pass gives it no frame either, since a component has no OnFrame
    // before its OnStart.
    EXPECT_EQ(Take(), (Journal{"waker.start", "waker.frame"}));
    Frames(1);
    // "waiting" started a frame later than "waker" but has its frame first, so frame order does
    // not follow the order of starting.
    EXPECT_EQ(Take(), (Journal{"waiting.start", "waiting.frame", "waker.frame"}));
}

// --- destroying ---

struct DestroyCase {
    const char* name;
    // Chooses DestroyImmediate when true and the deferred Destroy when false.
    bool atOnce;
    Journal journal;  // from the call to the end of the next frame
};

class RuntimeDestroyTest : public RuntimeFrameTest,
                           public testing::WithParamInterface<DestroyCase> {};

TEST_P(RuntimeDestroyTest, DestroyEndsTheObjectAndItsChildrenWhenItSays) {
    SceneObject* parent = Create("parent");
    Probe& child = MakeProbe("child", &parent->GetTransform());
    Probe& grandchild = MakeProbe("grandchild", &child.GetTransform());
    // Taken while the probes are alive: once the objects are destroyed, `child` and `grandchild`
    // are dangling references, and the checks at the end may use only these pointer values.
    SceneObject* childObject = &child.Object();
    SceneObject* grandchildObject = &grandchild.Object();
    Frames(1);
    Take();

    if (GetParam().atOnce) {
        engine::DestroyImmediate(childObject);
        EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
    } else {
        engine::Destroy(childObject);
        EXPECT_EQ(parent->GetTransform().ChildCount(), 1);
        EXPECT_TRUE(Rt().Contains(childObject));
    }
    // In the immediate case this frame must add nothing, which shows that destroyed probes get no
    // further OnFrame.
    Frames(1);

    EXPECT_EQ(Take(), GetParam().journal);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
    EXPECT_FALSE(Rt().Contains(childObject));
    EXPECT_FALSE(Rt().Contains(grandchildObject));
}

INSTANTIATE_TEST_SUITE_P(
    Destroys, RuntimeDestroyTest,
    testing::Values(
        // Children go first, so a parent's OnDestroyed never sees them half gone.
        DestroyCase{"Immediate", true, {"grandchild.destroyed", "child.destroyed"}},
        // Deferred: the object still has its frame, then goes at the end of it.
        DestroyCase{
            "Deferred",
            false,
            {"child.frame", "grandchild.frame", "grandchild.destroyed", "child.destroyed"}}),
    CaseName());

TEST_F(RuntimeFrameTest, ObjectDestroyedTwiceInOneFrameEndsOnce) {
    MakeProbe("p");
    SceneObject* object = Rt().Find("p");
    Frames(1);
    Take();

    engine::Destroy(object);
    engine::Destroy(object);
    // Ends the object now, while two deferred requests for it are pending. The next frame has to
    // pass over both, or it would destroy an object that is already gone.
    engine::DestroyImmediate(object);
    Frames(1);

    EXPECT_EQ(Take(), Journal{"p.destroyed"});
}

TEST_F(RuntimeFrameTest, ObjectWaitingToStartCanBeDestroyedAtOnceByAnotherOnStart) {
    Probe& waiting = MakeProbe("waiting");
    waiting.Object().SetActive(false);  // so it is still waiting to start after this pass
    SceneObject* waitingObject = &waiting.Object();
    MakeProbe("destroyer").onStart = [&] { engine::DestroyImmediate(waitingObject); };

    Frames(3);

    // "waiting" has a destroyed entry but no start: OnDestroyed runs even for a component that
    // never started. The two later frames show that the start pass copes with its removal.
    EXPECT_THAT(Take(), ElementsAre("destroyer.start", "waiting.destroyed", "destroyer.frame",
                                    "destroyer.frame", "destroyer.frame"));
}

// --- scenes ---

TEST_F(RuntimeFrameTest, LoadingASceneKeepsOnlyTheRootsKeptAcrossScenes) {
    Probe& kept = MakeProbe("kept");
    engine::KeepAcrossScenes(&kept.Object());
    SceneObject* leaving = Create("leaving");
    Probe& keptChild = MakeProbe("kept child", &leaving->GetTransform());
    engine::KeepAcrossScenes(&keptChild.Object());  // lifted out to a root of its own
    MakeProbe("dropped child", &leaving->GetTransform());
    // Enough waits to outlast the test. It writes "kept routine0" here and "kept routine1" in the
    // first frame, both dropped by Take(), so the frame that changes the scene continues at 2 and
    // the one after at 3.
    kept.StartRoutine(kept.Ticks("kept routine", 1000, engine::WaitFrame{}));
    Frames(1);
    Take();

    Rt().LoadScene("next", [&](engine::Runtime& rt) {
        journal.push_back("build");
        rt.CreateObject("new root")->AddComponent<Probe>(journal, "new");
    });
    // The three are "kept", "leaving" and "kept child", which became a root as soon as it was
    // marked to be kept.
    EXPECT_EQ(Rt().Roots().size(), 3u);  // nothing changes before the end of the frame
    Frames(1);

    EXPECT_EQ(Rt().SceneName(), "next");
    std::vector<std::string> roots;
    for (const SceneObject* r : Rt().Roots()) roots.push_back(r->Name());
    EXPECT_THAT(roots, ElementsAre("kept", "kept child", "new root"));
    // The old scene has its whole frame, routines included, before it is torn down. The builder
    // runs after the destroys, so it never meets the objects that are leaving.
    EXPECT_THAT(Take(), ElementsAre("kept.frame", "kept child.frame", "dropped child.frame",
                                    "kept routine2", "dropped child.destroyed", "build"));
    Frames(1);
    // The new probe was built at the end of the last frame, so it starts in this one, and its
    // frame comes after those of the kept roots.
    EXPECT_THAT(Take(), ElementsAre("new.start", "kept.frame", "kept child.frame", "new.frame",
                                    "kept routine3"));
}

// --- the settings store's commit ---

TEST_F(RuntimeFrameTest, FrameWritesAreCommittedAtTheEndOfTheFrame) {
    OpenSettings();
    Probe& writer = MakeProbe("writer");
    writer.onFrame = [&] {
        Rt().GetSettings().SetInt("score", static_cast<int>(Rt().FrameIndex()));
        journal.push_back(Rt().GetSettings().HasPending() ? "pending" : "nothing pending");
    };
    // Written after the destroys: still lands in the same frame's commit.
    writer.onDestroyed = [&] { Rt().GetSettings().SetInt("destroyed", 1); };

    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("writer.start", "writer.frame", "pending"));
    EXPECT_FALSE(Rt().GetSettings().HasPending());

    // Deferred, so the writer still has its OnFrame in the coming frame, and its OnDestroyed then
    // writes a setting at the end of it. Nothing may be pending afterwards, so the commit has to
    // come after the destroys.
    engine::Destroy(&writer.Object());
    Frames(1);
    EXPECT_FALSE(Rt().GetSettings().HasPending());
    EXPECT_EQ(Rt().GetSettings().GetInt("destroyed"), 1);
}

}  // namespace
}  // namespace engine_testing

namespace engine_testing {
namespace {

// Controls are looked up through the runtime's index, so the index must follow the scene: a
// destroyed button leaves it, and the first of two with one name is the one a walk meets first.
TEST_F(RuntimeFrameTest, ButtonIndexFollowsTheSceneAndItsOrder) {
    SceneObject* menu = Create("menu");
    SceneObject* late = Create("late");
    SceneObject* deep = Create("deep", &menu->GetTransform());
    SceneObject* sibling = Create("sibling", &menu->GetTransform());
    auto* deepButton = deep->AddComponent<engine::Button>();
    auto* lateButton = late->AddComponent<engine::Button>();
    // Made after its later siblings' buttons, yet first in the scene.
    auto* firstChild = Create("first", &deep->GetTransform())->AddComponent<engine::Button>();
    sibling->AddComponent<engine::Canvas>();
    // The index lists buttons in the order they were added, not in scene order: `firstChild` is
    // last here although a walk meets it before `lateButton`. Picking the first of two with one
    // name therefore needs BeforeInScene.
    EXPECT_THAT(Rt().Buttons(), ElementsAre(deepButton, lateButton, firstChild));
    ASSERT_EQ(Rt().Canvases().size(), 1u);

    const struct {
        const engine::Transform* a;
        const engine::Transform* b;
        bool before;
    } cases[] = {
        {&menu->GetTransform(), &deep->GetTransform(), true},  // a holder before what it holds
        {&deep->GetTransform(), &menu->GetTransform(), false},
        {&firstChild->GetTransform(), &sibling->GetTransform(), true},  // depth first
        {&sibling->GetTransform(), &late->GetTransform(), true},        // roots in order
        {&late->GetTransform(), &firstChild->GetTransform(), false},
        {&deep->GetTransform(), &deep->GetTransform(), false},
    };
    // A depth-first walk goes menu, deep, first, sibling, late. The comparison is strict: a
    // transform is not before itself, as the last row checks.
    for (const auto& c : cases) {
        EXPECT_EQ(Rt().BeforeInScene(*c.a, *c.b), c.before)
            << c.a->Object().Name() << " / " << c.b->Object().Name();
    }

    // Takes the child "first" along with it, so two buttons leave the index in one call.
    Rt().DestroyImmediate(deep);
    EXPECT_THAT(Rt().Buttons(), ElementsAre(lateButton));
    Rt().DestroyImmediate(sibling);
    EXPECT_TRUE(Rt().Canvases().empty());
}

}  // namespace
}  // namespace engine_testing
