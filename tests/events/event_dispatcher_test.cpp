/*
 * Drives the event dispatcher through registrations, removals and posts, including those made
 * while a post is still running. Recorder components act as listeners and write what they hear
 * into one journal owned by the fixture, so the order of its entries is the order of the calls.
 * Tests reach the dispatcher directly or through Shortcut, which makes one when none exists. The
 * later tests destroy listeners or the dispatcher itself, at once or at the end of a frame, and
 * check who is still called.
 */
#include "events/event_dispatcher.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "events/callback.h"
#include "events/event_dispatcher_extension.h"
#include "support/runtime_fixture.h"

namespace Observer {
namespace {

using Shortcut = EventDispatcherExtension;
using Journal = std::vector<std::string>;

// Name of the scene object that carries the dispatcher; the tests use it to find and destroy that
// object.
constexpr const char* kDispatcherName = "Singleton - EventDispatcher";

// Answers events by writing "name.Event" into a shared journal; `then` runs after the entry.
class Recorder : public engine::Component {
public:
    // Borrowed from the fixture and set by Make. Record uses it unchecked, so a Recorder must have
    // it before it hears an event.
    Journal* journal = nullptr;
    std::string name;
    std::function<void()> then;

    void OnWin() { Record("Win"); }
    void OnLost() { Record("Lost"); }
    // A post without an argument arrives as an empty any. A value must be exactly an int, or
    // any_cast throws.
    void OnPause(const std::any& param) {
        Record(param.has_value() ? "Pause(" + std::to_string(std::any_cast<int>(param)) + ")"
                                 : "Pause()");
    }

private:
    void Record(const std::string& event) {
        // The entry goes in before `then` runs, so entries from a nested post follow the one that
        // caused them, and a throwing `then` still leaves its own entry.
        journal->push_back(name + "." + event);
        if (then) then();
    }
};

class EventDispatcherTest : public testing_support::RuntimeTest {
protected:
    // The scene object gets the same name as the recorder, so a test can find it with Find("b")
    // and destroy it. The reference dangles from then on.
    Recorder& Make(const std::string& name) {
        auto* r = Create(name)->AddComponent<Recorder>();
        r->journal = &journal;
        r->name = name;
        return *r;
    }
    // Builds a new Callback on each call, so removing a listener with it relies on callbacks
    // comparing equal by object and function.
    static Callback Win(Recorder& r) { return {&r, &Recorder::OnWin}; }
    // Tells a missing entry, -1, from an entry whose list is empty, 0.
    static int Count(EventID id) {
        const auto& map = EventDispatcher::Instance().Listeners();
        const auto it = map.find(id);
        return it == map.end() ? -1 : static_cast<int>(it->second->size());
    }
    // Returns the entries so far and leaves the journal empty, so the next check sees just what
    // came after.
    Journal TakeJournal() { return std::exchange(journal, {}); }

    Journal journal;
};

TEST_F(EventDispatcherTest, FirstShortcutRegistrationMakesTheNamedDispatcher) {
    Recorder& a = Make("a");
    // Making a recorder does not create a dispatcher, and asking HasInstance must not either.
    EXPECT_FALSE(EventDispatcher::HasInstance());

    Shortcut::RegisterListener(&a, EventID::Win, Win(a));

    ASSERT_TRUE(EventDispatcher::HasInstance());
    engine::SceneObject* object = Rt().Find(kDispatcherName);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<EventDispatcher>(), &EventDispatcher::Instance());
    EXPECT_EQ(object->GetTransform().Parent(), nullptr);
    // The dispatcher is an ordinary scene object at the root, which is why a scene change removes
    // it in a later test.
    EXPECT_FALSE(object->KeptAcrossScenes());

    Shortcut::PostEvent(&a, EventID::Win);
    Shortcut::PostEvent(&a, EventID::Lost);  // nothing registered: nothing happens
    EXPECT_EQ(journal, Journal{"a.Win"});
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(EventDispatcherTest, CallbackRegisteredTwiceRunsTwiceUntilOneRemoval) {
    Recorder& a = Make("a");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Win, Win(a));

    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), (Journal{"a.Win", "a.Win"}));

    // One removal takes out one of the two equal registrations, not both.
    bus.RemoveListener(EventID::Win, Win(a));
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), Journal{"a.Win"});
}

TEST_F(EventDispatcherTest, RemovalTakesOutOnlyTheLastOccurrenceOfThatCallback) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Recorder& c = Make("c");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Win, Win(b));
    bus.RegisterListener(EventID::Win, Win(a));

    // The list is a, b, a. Searching from the end leaves a, b; taking the first match would leave
    // b, a, and the journal would show it.
    bus.RemoveListener(EventID::Win, Win(a));
    // None of these is in the list: another function on a, the same function on c, and none.
    bus.RemoveListener(EventID::Win, {&a, &Recorder::OnLost});
    bus.RemoveListener(EventID::Win, Win(c));
    bus.RemoveListener(EventID::Win, Callback{});
    // Pause has no entry at all here, so this covers removal from an event nobody registered for.
    bus.RemoveListener(EventID::Pause, Win(a));

    bus.PostEvent(EventID::Win);
    EXPECT_EQ(journal, (Journal{"a.Win", "b.Win"}));
}

TEST_F(EventDispatcherTest, CallbacksAreTheSameOnlyForTheSameFunctionOnTheSameObject) {
    struct Base {
        void Hit() {}
        void Miss() {}
    };
    struct Derived : Base {};
    Base x;
    Base y;
    Derived d;
    // Both tokens hold 0 on purpose: their addresses give a function its identity, not their
    // values.
    const int tokenA = 0;
    const int tokenB = 0;
    struct Case {
        const char* what;
        Callback left;
        Callback right;
        bool same;
    };
    // Functions compare by token alone, so two different lambdas under tokenA are equal. A
    // function whose token is &x still differs from a member called on x, although both carry the
    // same address.
    const Case cases[] = {
        {"same function, same object", {&x, &Base::Hit}, {&x, &Base::Hit}, true},
        {"same function, other object", {&x, &Base::Hit}, {&y, &Base::Hit}, false},
        {"other function, same object", {&x, &Base::Hit}, {&x, &Base::Miss}, false},
        {"reached through a derived pointer",
         {&d, &Base::Hit},
         {static_cast<Base*>(&d), &Base::Hit},
         true},
        {"functions with one identity", Callback::FromFunction(&tokenA, [] {}),
         Callback::FromFunction(&tokenA, [](const std::any&) {}), true},
        {"functions with two identities", Callback::FromFunction(&tokenA, [] {}),
         Callback::FromFunction(&tokenB, [] {}), false},
        {"a function and a member", Callback::FromFunction(&x, [] {}), {&x, &Base::Hit}, false},
        {"none and a member", {}, {&x, &Base::Hit}, false},
    };
    // Compared in both directions, because equality has to be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.same) << c.what;
        EXPECT_EQ(c.right == c.left, c.same) << c.what;
    }
    // A null object is refused when the callback is built, whereas Callback{} is a valid way to
    // say none.
    EXPECT_THROW(Callback(static_cast<Base*>(nullptr), &Base::Hit), std::invalid_argument);
}

TEST_F(EventDispatcherTest, EmptiedEntryStaysUntilTheNextPostDropsIt) {
    Recorder& a = Make("a");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RemoveListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Lost, Callback{});  // registering none still makes the entry
    EXPECT_EQ(Count(EventID::Win), 0);
    EXPECT_EQ(Count(EventID::Lost), 0);

    // Neither post has anything to call; each one drops the empty entry of its own event, so the
    // counts go from 0 to -1.
    bus.PostEvent(EventID::Win);
    bus.PostEvent(EventID::Lost);

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Count(EventID::Win), -1);
    EXPECT_EQ(Count(EventID::Lost), -1);
}

TEST_F(EventDispatcherTest, CallbackRemovingItselfMidPostRunsOnceThenNever) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Win, Win(b));
    // The list shrinks while the post is walking it. b stands right behind the removed a and must
    // not be skipped.
    a.then = [&] { bus.RemoveListener(EventID::Win, Win(a)); };

    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), (Journal{"a.Win", "b.Win"}));
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), Journal{"b.Win"});
}

TEST_F(EventDispatcherTest, RegistrationMidPostReachesOnlyLaterPosts) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bool registered = false;
    a.then = [&] {
        // a answers both posts, so the flag keeps it from registering b a second time.
        if (!std::exchange(registered, true)) bus.RegisterListener(EventID::Win, Win(b));
    };

    // b joins while this post runs and is not called by it; the second post is the first to reach
    // b.
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), Journal{"a.Win"});
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), (Journal{"a.Win", "b.Win"}));
}

TEST_F(EventDispatcherTest, PostFromACallbackRunsToItsEndBeforeTheNextCallback) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Recorder& c = Make("c");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Win, Win(b));
    bus.RegisterListener(EventID::Lost, {&c, &Recorder::OnLost});
    bus.RegisterListener(EventID::Lost, {&b, &Recorder::OnLost});
    // The nested post starts inside a's answer, before the outer post has reached b.
    a.then = [&] { Shortcut::PostEvent(&a, EventID::Lost); };

    bus.PostEvent(EventID::Win);
    // Lost runs through c and then b, in the order they registered for it, and only then does the
    // outer Win go on to b.
    EXPECT_EQ(journal, (Journal{"a.Win", "c.Lost", "b.Lost", "b.Win"}));
}

TEST_F(EventDispatcherTest, FailingCallbackEndsThePostAndReachesThePoster) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Win, Win(b));
    a.then = [] { throw std::runtime_error("board gone"); };

    // The exception passes through the dispatcher unchanged, and b, which comes after a, is not
    // called.
    EXPECT_THROW(Shortcut::PostEvent(&a, EventID::Win), std::runtime_error);
    EXPECT_EQ(TakeJournal(), Journal{"a.Win"});
    // Both registrations outlive the failure, so the next post works as usual once a stops
    // throwing.
    EXPECT_EQ(Count(EventID::Win), 2);

    a.then = nullptr;
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), (Journal{"a.Win", "b.Win"}));
}

TEST_F(EventDispatcherTest, PostHandsItsArgumentToEveryCallback) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Shortcut::RegisterListener(&a, EventID::Pause, {&a, &Recorder::OnPause});
    Shortcut::RegisterListener(&b, EventID::Pause, {&b, &Recorder::OnPause});

    // The 7 travels as an std::any that each listener unpacks for itself. The first post reaches a
    // and b before the second begins.
    Shortcut::PostEvent(&a, EventID::Pause, 7);
    Shortcut::PostEvent(&a, EventID::Pause);

    EXPECT_EQ(journal, (Journal{"a.Pause(7)", "b.Pause(7)", "a.Pause()", "b.Pause()"}));
}

TEST_F(EventDispatcherTest, SecondDispatcherRemovesItselfAndTheFirstKeepsItsCallbacks) {
    Recorder& a = Make("a");
    Shortcut::RegisterListener(&a, EventID::Win, Win(a));
    EventDispatcher* first = &EventDispatcher::Instance();

    engine::SceneObject* second = Create("second bus");
    // The dispatcher finds that another one is in place as soon as it is added, and asks for its
    // own object to be destroyed.
    second->AddComponent<EventDispatcher>();

    EXPECT_EQ(&EventDispatcher::Instance(), first);
    EXPECT_TRUE(Rt().Contains(second));  // its destroy waits for the frame's end
    Frames(1);
    EXPECT_FALSE(Rt().Contains(second));
    ASSERT_TRUE(EventDispatcher::HasInstance());
    EXPECT_EQ(&EventDispatcher::Instance(), first);

    // The second one's teardown must not clear the instance or the registrations held by the
    // first.
    Shortcut::PostEvent(&a, EventID::Win);
    EXPECT_EQ(journal, Journal{"a.Win"});
}

// Sits on the dispatcher's object behind it, so its destroy hook sees what the dispatcher's
// own hook left.
class DestroySpy : public engine::Component {
public:
    // Both pointers lead to locals of the test, because the spy is gone by the time the results
    // are checked.
    int* listenersLeft = nullptr;
    bool* instanceLeft = nullptr;
    void OnDestroyed() override {
        *listenersLeft =
            static_cast<int>(Object().GetComponent<EventDispatcher>()->Listeners().size());
        *instanceLeft = EventDispatcher::HasInstance();
    }
};

TEST_F(EventDispatcherTest, DestroyedDispatcherTakesEveryRegistrationAlong) {
    Recorder& a = Make("a");
    Shortcut::RegisterListener(&a, EventID::Win, Win(a));
    Shortcut::RegisterListener(&a, EventID::Lost, {&a, &Recorder::OnLost});
    engine::SceneObject* object = Rt().Find(kDispatcherName);
    // The starting values are the opposite of what is expected, so the test also fails if the
    // spy's hook never runs.
    int listenersLeft = -1;
    bool instanceLeft = true;
    ASSERT_NE(object, nullptr);
    auto* spy = object->AddComponent<DestroySpy>();
    spy->listenersLeft = &listenersLeft;
    spy->instanceLeft = &instanceLeft;

    engine::Destroy(object);
    EXPECT_TRUE(EventDispatcher::HasInstance());  // until the frame ends
    Frames(1);

    EXPECT_EQ(listenersLeft, 0);
    EXPECT_FALSE(instanceLeft);
    EXPECT_FALSE(EventDispatcher::HasInstance());

    // No dispatcher exists at this point, so posting makes a new one. It starts without
    // registrations, and a hears nothing.
    Shortcut::PostEvent(&a, EventID::Win);
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(EventDispatcher::HasInstance());
    EXPECT_NE(Rt().Find(kDispatcherName), nullptr);
    EXPECT_TRUE(EventDispatcher::Instance().Listeners().empty());
}

TEST_F(EventDispatcherTest, SceneChangeTakesTheDispatcherAlong) {
    Recorder& a = Make("a");
    // a outlives the scene change, so its silence afterwards comes from the lost registration and
    // not from a being destroyed.
    engine::KeepAcrossScenes(&a.Object());
    Shortcut::RegisterListener(&a, EventID::Win, Win(a));

    Rt().LoadScene("next", [](engine::Runtime&) {});
    // The new scene takes over during this frame, and the old dispatcher goes with the old scene.
    Frames(1);

    EXPECT_FALSE(EventDispatcher::HasInstance());
    EXPECT_EQ(Rt().Find(kDispatcherName), nullptr);
    Shortcut::PostEvent(&a, EventID::Win);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventDispatcherTest, CallbackDestroyingTheDispatcherLetsThePostFinish) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Shortcut::RegisterListener(&a, EventID::Win, Win(a));
    Shortcut::RegisterListener(&b, EventID::Win, Win(b));
    // DestroyImmediate does not wait for the frame's end, so the dispatcher is destroyed while its
    // own PostEvent is still on the stack.
    a.then = [this] { engine::DestroyImmediate(Rt().Find(kDispatcherName)); };

    Shortcut::PostEvent(&a, EventID::Win);

    // b is still called, so the running post must not depend on the list the dispatcher drops when
    // it is destroyed. Finishing the post must not bring a new dispatcher into being either.
    EXPECT_EQ(journal, (Journal{"a.Win", "b.Win"}));
    EXPECT_FALSE(EventDispatcher::HasInstance());
}

TEST_F(EventDispatcherTest, ListenerDestroyedByAnEarlierCallbackIsNeverCalled) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Recorder& c = Make("c");
    auto& bus = EventDispatcher::Instance();
    // b stands between a and c, so the post has to step over the dead listener and still reach c.
    for (Recorder* r : {&a, &b, &c}) bus.RegisterListener(EventID::Win, Win(*r));
    // b goes at once, mid-post, without taking its callback out: its memory is gone.
    a.then = [this] { engine::DestroyImmediate(Rt().Find("b")); };

    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), (Journal{"a.Win", "c.Win"}));
    // b no longer exists, so the hook that looks it up by name must not run again.
    a.then = nullptr;
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(TakeJournal(), (Journal{"a.Win", "c.Win"})) << "nor in any later post";
}

TEST_F(EventDispatcherTest, DestroyedListenerHearsNoPostMadeAfterItWent) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::Win, Win(a));
    bus.RegisterListener(EventID::Lost, {&b, &Recorder::OnLost});
    bus.RegisterListener(EventID::Win, Win(b));
    // a's answer destroys b, then posts Lost inside the same Win post.
    a.then = [this, &bus] {
        engine::DestroyImmediate(Rt().Find("b"));
        bus.PostEvent(EventID::Lost);
    };

    bus.PostEvent(EventID::Win);
    // A single entry shows that b answered neither the nested Lost nor the rest of the Win post.
    EXPECT_EQ(TakeJournal(), Journal{"a.Win"});
}

}  // namespace
}  // namespace Observer
