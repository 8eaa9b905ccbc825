/*
 * Pins when coroutine routines run, wait, stop and die under the scheduler. A test starts a
 * routine on a component, advances the runtime with Frames and compares the journal, which Take
 * empties so that each check sees just the entries since the last one. StartRoutine runs the body
 * at once up to its first wait; after that the scheduler resumes it in a routine step that comes
 * after OnFrame. The ".freed" entries come from a local of the routine and show when its frame is
 * destroyed, while handles and LiveCount show what the scheduler still holds.
 */
#include "engine/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/runtime.h"
#include "engine/scheduler.h"
#include "probe.h"
#include "support/runtime_fixture.h"

namespace engine_testing {
namespace {

using engine::LogLevel;
using engine::LogLine;
using engine::WaitFrame;
using engine::WaitGameSeconds;
using engine::WaitRealSeconds;

// Routines shaped for one test each.
class Scripted : public Runner {
public:
    using Runner::Runner;

    // Stops itself through `stop`; what follows runs to the next wait and no further.
    engine::Routine StopsItself(std::function<void()> stop) {
        // Written when the coroutine frame is destroyed, whether the body finishes or is abandoned
        // at a wait.
        const FreedMark freed(*journal, "freed");
        journal->push_back("before");
        // This wait lets StartRoutine return, so the test can store the handle in self before stop
        // uses it.
        co_await WaitFrame{};
        stop();
        // A stop from inside marks the routine as not running at once, yet cannot free the frame
        // this code is executing in. The body goes on to the next co_await and is dropped there.
        journal->push_back(GetRuntime().GetScheduler().IsRunning(self) ? "after stop, running"
                                                                       : "after stop, stopped");
        co_await WaitFrame{};
        journal->push_back("after the next wait");
    }

    engine::Routine Throws(int waits) {
        // With 0 waits the exception is raised inside StartRoutine, with 1 or more inside the
        // scheduler's routine step.
        for (int i = 0; i < waits; ++i) co_await WaitFrame{};
        throw std::runtime_error("boom");
    }

    // Touches nothing of its owner after the destroy, as such a routine must not.
    engine::Routine DestroysItsObjectThenThrows() {
        co_await WaitFrame{};
        // This destroys the component that `this` points to, so even the journal member is off
        // limits afterwards. The coroutine's own frame must last until the throw.
        engine::DestroyImmediate(&Object());
        throw std::runtime_error("boom");
    }

    // Waits a frame, then starts a routine on `other` from inside the routine step.
    engine::Routine StartsAnother(Runner* other) {
        co_await WaitFrame{};
        journal->push_back("starting");
        // The new routine runs to its first wait within this call, which puts its first entry
        // between "starting" and "started".
        other->StartRoutine(other->Ticks("b", 3, WaitGameSeconds{0}));
        journal->push_back("started");
    }

    // Filled in by the test from StartRoutine's result; StopsItself reads it only after its first
    // wait.
    engine::RoutineHandle self;
};

class RoutineTest : public WithJournal, public testing_support::RuntimeTest {
protected:
    // The object gets the given name, which the scheduler's error messages quote.
    Scripted& Make(const std::string& name, engine::Transform* parent = nullptr) {
        return *Create(name, parent)->AddComponent<Scripted>(journal);
    }
    engine::Scheduler& Routines() { return Rt().GetScheduler(); }
};

TEST_F(RoutineTest, RoutineRunsAtOnceToItsFirstWaitThenOnceEachFrame) {
    Scripted& owner = Make("owner");

    const auto handle = owner.StartRoutine(owner.Ticks("a", 2, WaitFrame{}));
    EXPECT_EQ(Take(), Journal{"a0"});
    EXPECT_TRUE(Routines().IsRunning(handle));

    // Ticks with 2 waits needs two frames: the first resumes it into "a1", the second runs it to
    // the end and frees it.
    Frames(1);
    EXPECT_EQ(Take(), Journal{"a1"});
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"a.end", "a.freed"}));
    EXPECT_FALSE(Routines().IsRunning(handle));
    EXPECT_EQ(Routines().LiveCount(), 0);
}

TEST_F(RoutineTest, WaitFrameBegunInOnFrameResumesInTheNextFrameNotThisOne) {
    Probe& probe = *Create("probe")->AddComponent<Probe>(journal, "p");
    probe.onFrame = [&] {
        probe.onFrame = nullptr;
        probe.StartRoutine(probe.Ticks("t", 1, WaitFrame{}));
    };

    Frames(1);
    // OnFrame comes before the routine step, so the wait begun there could have been resumed in
    // this same frame. The absence of "t.end" shows that it was not.
    EXPECT_EQ(Take(), (Journal{"p.start", "p.frame", "t0"}));
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"p.frame", "t.end", "t.freed"}));
}

// --- waits on the clock ---

enum class Clocked { Game, Real };

// One row of the wait table. At 1/60 s a frame, a one-second wait is open after 59 frames and over
// after 61; at half scale these become 119 and 121. Frame 60 or 120 itself is avoided, where
// rounding of the summed steps could decide.
struct WaitCase {
    const char* name;
    Clocked clock;
    double seconds;
    float timeScale;
    int frames;  // at 1/60 s
    bool over;
};

class RoutineWaitTest : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, WaitEndsOnItsOwnClock) {
    const WaitCase& c = GetParam();
    // Set before the routine starts, so the scale holds for the whole wait.
    Rt().GetClock().SetTimeScale(c.timeScale);
    Scripted& owner = Make("owner");
    if (c.clock == Clocked::Game) {
        owner.StartRoutine(owner.Ticks("w", 1, WaitGameSeconds{c.seconds}));
    } else {
        owner.StartRoutine(owner.Ticks("w", 1, WaitRealSeconds{c.seconds}));
    }

    // The row with 0 frames shows that a wait of zero seconds still suspends instead of running on
    // inside StartRoutine.
    Frames(c.frames);

    // A routine still waiting keeps its frame, so an open wait leaves neither an end nor a freed
    // entry.
    EXPECT_EQ(Take(), c.over ? (Journal{"w0", "w.end", "w.freed"}) : Journal{"w0"});
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    testing::Values(
        WaitCase{"GameWaitNotOverAt59Frames", Clocked::Game, 1, 1, 59, false},
        WaitCase{"GameWaitOverAt61Frames", Clocked::Game, 1, 1, 61, true},
        WaitCase{"GameWaitStandsStillAtScaleZero", Clocked::Game, 1, 0, 600, false},
        WaitCase{"GameWaitAtHalfScaleNotOverAt119Frames", Clocked::Game, 1, 0.5f, 119, false},
        WaitCase{"GameWaitAtHalfScaleOverAt121Frames", Clocked::Game, 1, 0.5f, 121, true},
        WaitCase{"RealWaitAtScaleZeroNotOverAt59Frames", Clocked::Real, 1, 0, 59, false},
        WaitCase{"RealWaitAtScaleZeroOverAt61Frames", Clocked::Real, 1, 0, 61, true},
        WaitCase{"ZeroWaitStillYieldsUntilTheRoutineStep", Clocked::Game, 0, 1, 0, false},
        WaitCase{"ZeroWaitEndsInTheNextRoutineStep", Clocked::Game, 0, 1, 1, true}),
    CaseName());

TEST_F(RoutineTest, GameWaitPausedHalfwayNeedsOnlyTheTimeLeftAfterThePause) {
    Scripted& owner = Make("owner");
    owner.StartRoutine(owner.Ticks("w", 1, WaitGameSeconds{1}));
    // 30 frames before the pause and 29 after make 59/60 s of game time, still short; two more
    // reach 61/60 s. The 120 paused frames must add nothing.
    Frames(30);
    Rt().GetClock().SetTimeScale(0);
    Frames(120);
    Rt().GetClock().SetTimeScale(1);

    Frames(29);
    EXPECT_EQ(Take(), Journal{"w0"});
    Frames(2);
    EXPECT_EQ(Take(), (Journal{"w.end", "w.freed"}));
}

// --- stopping ---

struct SelfStopCase {
    const char* name;
    // Runs inside the routine, on the component that owns it.
    std::function<void(Scripted& owner)> stop;
};

class RoutineSelfStopTest : public RoutineTest, public testing::WithParamInterface<SelfStopCase> {};

TEST_P(RoutineSelfStopTest, RoutineStoppedWhileRunningEndsAtItsNextWait) {
    engine::SceneObject* parent = Create("parent");
    Scripted& owner = Make("owner", &parent->GetTransform());
    // The callable is a by-value parameter and so lives in the coroutine frame; it is still there
    // when the routine calls it a frame later.
    owner.self = owner.StartRoutine(owner.StopsItself([&] { GetParam().stop(owner); }));

    // The stop happens in the first frame; the other two would let a wrongly resumed routine write
    // its last entry.
    Frames(3);

    // "freed" appears once and after the stop entry, so the frame was neither destroyed under the
    // running code nor leaked.
    EXPECT_EQ(Take(), (Journal{"before", "after stop, stopped", "freed"}));
    EXPECT_FALSE(Routines().IsRunning(owner.self));
    EXPECT_EQ(Routines().LiveCount(), 0);
    EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RoutineSelfStopTest,
    testing::Values(
        SelfStopCase{"StopRoutineOnItsOwnHandle", [](Scripted& o) { o.StopRoutine(o.self); }},
        SelfStopCase{"StopAllRoutinesOfItsOwner", [](Scripted& o) { o.StopAllRoutines(); }},
        SelfStopCase{"DeactivatingItsObject", [](Scripted& o) { o.Object().SetActive(false); }},
        SelfStopCase{"DeactivatingItsParent",
                     [](Scripted& o) { o.GetTransform().Parent()->Object().SetActive(false); }}),
    CaseName());

struct OwnerEndCase {
    const char* name;
    // Ends the routine from outside, while it is suspended; gets the owner's object and the
    // routine's handle.
    std::function<void(engine::SceneObject& owner, engine::RoutineHandle)> end;
    Journal after;  // what the routine writes from the ending on
};

class RoutineOwnerEndTest : public RoutineTest, public testing::WithParamInterface<OwnerEndCase> {};

TEST_P(RoutineOwnerEndTest, RoutineEndsWithItsOwnerAndItsHandleGoesStale) {
    engine::SceneObject* root = Create("root");
    engine::SceneObject* mid = Create("mid", &root->GetTransform());
    // Two levels below root, so that rows can act on the parent or the grandparent and check that
    // the effect reaches down.
    Scripted& owner = Make("owner", &mid->GetTransform());
    Scripted& survivor = Make("survivor");
    // 1000 waits are far more than the frames run here, so the routine cannot finish by itself.
    const auto stale = owner.StartRoutine(owner.Ticks("t", 1000, WaitFrame{}));
    Frames(1);
    // Drops "t0" and "t1", so the comparison starts with what the ending causes.
    Take();

    GetParam().end(owner.Object(), stale);
    Frames(3);

    EXPECT_EQ(Take(), GetParam().after);
    EXPECT_FALSE(Routines().IsRunning(stale));
    EXPECT_EQ(Routines().LiveCount(), 0);

    // The freed slot goes to the next routine; the old handle must not reach it.
    const auto fresh = survivor.StartRoutine(survivor.Ticks("n", 1000, WaitFrame{}));
    // The stale handle is used through another component while a new routine is live; the stop has
    // to do nothing.
    survivor.StopRoutine(stale);
    Frames(1);
    EXPECT_TRUE(Routines().IsRunning(fresh));
    EXPECT_EQ(Take(), (Journal{"n0", "n1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RoutineOwnerEndTest,
    testing::Values(OwnerEndCase{"OwnerObjectDeactivated",
                                 [](engine::SceneObject& o, auto) { o.SetActive(false); },
                                 {"t.freed"}},
                    OwnerEndCase{"GrandparentDeactivated",
                                 [](engine::SceneObject& o, auto) {
                                     o.GetTransform().Parent()->Parent()->Object().SetActive(false);
                                 },
                                 {"t.freed"}},
                    OwnerEndCase{"OwnerObjectDestroyedAtOnce",
                                 [](engine::SceneObject& o, auto) { engine::DestroyImmediate(&o); },
                                 {"t.freed"}},
                    OwnerEndCase{"ParentDestroyedAtOnce",
                                 [](engine::SceneObject& o, auto) {
                                     engine::DestroyImmediate(&o.GetTransform().Parent()->Object());
                                 },
                                 {"t.freed"}},
                    // Deferred: the routine still has its turn in the frame of the destroy.
                    OwnerEndCase{"OwnerObjectDestroyedAtTheEndOfTheFrame",
                                 [](engine::SceneObject& o, auto) { engine::Destroy(&o); },
                                 {"t2", "t.freed"}},
                    OwnerEndCase{"StoppedByHandle",
                                 [](engine::SceneObject& o, engine::RoutineHandle h) {
                                     o.GetComponent<Scripted>()->StopRoutine(h);
                                 },
                                 {"t.freed"}}),
    CaseName());

TEST_F(RoutineTest, RoutineOnAnInactiveObjectDoesNotStart) {
    Scripted& owner = Make("owner");
    owner.Object().SetActive(false);

    const auto handle = owner.StartRoutine(owner.Ticks("t", 1, WaitFrame{}));
    // Switching the object on again must not start the refused routine late.
    owner.Object().SetActive(true);
    Frames(2);

    EXPECT_FALSE(handle);
    // Not even a freed entry: calling Ticks only creates the coroutine, and its body, with the
    // mark, never began.
    EXPECT_TRUE(journal.empty());
    EXPECT_THAT(log.lines, testing::ElementsAre(LogLine{
                               LogLevel::Error, "routine not started: 'owner' is inactive"}));
}

TEST_F(RoutineTest, ExceptionEndsOnlyItsRoutineAndIsLogged) {
    // The same outcome is expected whether the exception comes during StartRoutine or a frame
    // later in the routine step.
    for (const int waits : {0, 1}) {
        SCOPED_TRACE(waits);
        Scripted& owner = Make("owner");
        Probe& frames = *Create("frames")->AddComponent<Probe>(journal, "p");
        const auto ticking = owner.StartRoutine(owner.Ticks("t", 1000, WaitFrame{}));
        const auto throwing = owner.StartRoutine(owner.Throws(waits));

        Frames(2);

        // The other routine and the probe miss no turn: "t0" comes at the start, then each frame
        // gives "p.frame" followed by the next tick.
        EXPECT_EQ(Take(), (Journal{"t0", "p.start", "p.frame", "t1", "p.frame", "t2"}));
        EXPECT_TRUE(Routines().IsRunning(ticking));
        EXPECT_FALSE(Routines().IsRunning(throwing));
        EXPECT_THAT(log.lines,
                    testing::ElementsAre(LogLine{
                        LogLevel::Error, "routine of 'owner' ended by an exception: boom"}));
        // The second round creates objects anew and expects the same journal, so the old ones go
        // and their closing entries and the log line are dropped.
        engine::DestroyImmediate(&owner.Object());
        engine::DestroyImmediate(&frames.Object());
        Take();
        log.Clear();
    }
}

TEST_F(RoutineTest, ExceptionAfterTheRoutineDestroyedItsOwnerIsLoggedWithoutTheOwner) {
    Scripted& owner = Make("owner");
    owner.StartRoutine(owner.DestroysItsObjectThenThrows());

    Frames(2);

    // By the time the exception is logged the owner is gone, so its name is replaced by a question
    // mark.
    EXPECT_THAT(log.lines, testing::ElementsAre(LogLine{
                               LogLevel::Error, "routine of '?' ended by an exception: boom"}));
    EXPECT_EQ(Routines().LiveCount(), 0);
}

// --- order within a frame ---

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheyBeganWaiting) {
    Scripted& x = Make("x");
    Scripted& y = Make("y");
    Scripted& z = Make("z");
    // z is created last but started first, which separates start order from creation order.
    z.StartRoutine(z.Ticks("z", 1000, WaitFrame{}));
    y.StartRoutine(y.Ticks("long", 1, WaitGameSeconds{1.01}));
    x.StartRoutine(x.Ticks("x", 1000, WaitFrame{}));
    Take();
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"z1", "x1"}));  // the order they were started, not created
    Frames(29);
    // 30 frames have passed. The long wait of 1.01 s needs 60.6 frames and ends in frame 61; this
    // one needs 30.6 more and ends in frame 61 too, although it began later.
    x.StartRoutine(x.Ticks("short", 1, WaitGameSeconds{0.51}));  // due in the same frame as long
    Frames(30);
    Take();

    // Those that waited all along go before those that began a new wait a frame ago.
    Frames(1);
    // Both clock waits began before frame 60, when z and x last began theirs, so they resume first
    // and in their own starting order.
    EXPECT_EQ(Take(),
              (Journal{"long.end", "long.freed", "short.end", "short.freed", "z61", "x61"}));
}

TEST_F(RoutineTest, RoutineStartedDuringTheRoutineStepRunsOnceInThatFrame) {
    Scripted& a = Make("a");
    Scripted& b = Make("b");
    a.StartRoutine(a.StartsAnother(&b));

    Frames(1);
    // "b0" comes from the start itself. b's wait of zero seconds is already due, yet it is not
    // resumed in the step that is still going on; "b1" follows a frame later.
    EXPECT_EQ(Take(), (Journal{"starting", "b0", "started"}));
    Frames(1);
    EXPECT_EQ(Take(), Journal{"b1"});
}

}  // namespace
}  // namespace engine_testing
