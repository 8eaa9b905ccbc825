/*
 * Exercises the GameHelper functions: rounding to a number of digits, emptying a parent of its
 * children, listing objects, and resizing an image to its sprite's proportions. Rounding is tested
 * with plain values, while the other tests build a small object tree through the fixture, call one
 * helper and then compare child counts, object counts, names or sizes. Deferred deletion shows
 * only after a frame has run, so the order of checks around Frames matters.
 */
#include "util/game_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/widgets.h"
#include "support/runtime_fixture.h"

namespace {

class GameHelperTest : public testing_support::RuntimeTest {
protected:
    // Children are numbered from 0, so WithChildren("p", 3) makes four objects: p, p0, p1 and p2,
    // with p returned.
    engine::SceneObject* WithChildren(const std::string& name, int count) {
        engine::SceneObject* parent = Create(name);
        for (int i = 0; i < count; ++i) Create(name + std::to_string(i), &parent->GetTransform());
        return parent;
    }
    // Keeps order and duplicates, so comparing the result checks the sequence as well as the
    // membership.
    static std::vector<std::string> Names(const std::vector<engine::SceneObject*>& objects) {
        std::vector<std::string> names;
        names.reserve(objects.size());
        for (const auto* o : objects) names.push_back(o->Name());
        return names;
    }
};

// The halves are exact in binary, so they are true ties: 0.375 at two digits is 37.5 and goes to
// 38, while 0.125 is 12.5 and goes to 12. Negative digits round left of the point: 1250 at -2 is
// also 12.5, giving 1200.
TEST(GameHelperRound, RoundsToDigitsWithHalvesToEven) {
    struct Case {
        float value;
        int digits;
        float expected;
    };
    const Case cases[] = {
        {2.5f, 0, 2.0f},
        {3.5f, 0, 4.0f},
        {-2.5f, 0, -2.0f},
        {-3.5f, 0, -4.0f},
        {1.4f, 0, 1.0f},
        {-1.6f, 0, -2.0f},
        {0.375f, 2, 0.38f},
        {0.125f, 2, 0.12f},
        {1234.5f, -1, 1230.0f},
        {1250.0f, -2, 1200.0f},
        {0.0f, 3, 0.0f},
        // Adding the half in float would carry these to the next integer.
        {0.49999997f, 0, 0.0f},
        {-0.49999997f, 0, 0.0f},
        {8388609.0f, 0, 8388609.0f},
        {-8388609.0f, 0, -8388609.0f},
        // 10^digits past float range: nothing left to round, or everything rounds to zero.
        {1.5f, 40, 1.5f},
        {0.0f, 40, 0.0f},
        {1234.5f, -60, 0.0f},
    };
    for (const Case& c : cases) {
        // Exact comparison, except that 0.0 equals -0.0, so the sign of a zero result is not
        // checked.
        EXPECT_EQ(GameHelper::Round(c.value, c.digits), c.expected)
            << "Round(" << c.value << ", " << c.digits << ")";
    }
    // NaN is unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(GameHelper::Round(std::numeric_limits<float>::quiet_NaN(), 2)));
}

TEST_F(GameHelperTest, DeferredChildDeleteKeepsChildrenCountedUntilTheFrameEnds) {
    engine::SceneObject* parent = WithChildren("p", 3);
    engine::SceneObject* empty = Create("empty");

    GameHelper::DeleteAllChilds(parent->GetTransform());
    GameHelper::DeleteAllChilds(empty->GetTransform());

    EXPECT_EQ(parent->GetTransform().ChildCount(), 3);
    Frames(1);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
    // Just the two parents remain.
    EXPECT_EQ(Rt().ObjectCount(), 2);
}

TEST_F(GameHelperTest, ImmediateChildDeleteLeavesNoChildAtOnce) {
    engine::SceneObject* parent = WithChildren("p", 3);
    // Hangs below p1, so the final count of two also proves that descendants go with a deleted
    // child.
    Create("grandchild", &parent->GetTransform().GetChild(1)->Object().GetTransform());
    engine::SceneObject* empty = Create("empty");

    GameHelper::DeleteDestroyImmediateAllChilds(parent->GetTransform());
    GameHelper::DeleteDestroyImmediateAllChilds(empty->GetTransform());

    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
    EXPECT_EQ(Rt().ObjectCount(), 2);
}

// Takes a sibling down with it, so fewer children remain than were counted at the call.
class TakesSibling : public engine::Component {
public:
    // Needs its object still attached to the parent here. If p0 goes while p1 and p2 remain, p2
    // goes with it and p1 is left.
    void OnDestroyed() override {
        engine::Transform* parent = Object().GetTransform().Parent();
        engine::DestroyImmediate(&parent->GetChild(parent->ChildCount() - 1)->Object());
    }
};

TEST_F(GameHelperTest, ImmediateChildDeleteSurvivesChildrenVanishingOnTheWay) {
    engine::SceneObject* parent = WithChildren("p", 3);
    parent->GetTransform().GetChild(0)->Object().AddComponent<TakesSibling>();

    GameHelper::DeleteDestroyImmediateAllChilds(parent->GetTransform());

    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
}

TEST_F(GameHelperTest, SceneListingIsDepthFirstInRootOrder) {
    engine::SceneObject* a = Create("A");
    engine::SceneObject* a1 = Create("A1", &a->GetTransform());
    Create("A1a", &a1->GetTransform());
    Create("A2", &a->GetTransform())->SetActive(false);  // listed whatever its state
    Create("B");
    engine::KeepAcrossScenes(Create("kept"));  // outlives scenes, so belongs to none

    EXPECT_EQ(Names(GameHelper::GetAllObjectsInScene()),
              (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));

    // The list starts with A to show that FindAllChild appends without clearing. It adds A1 itself
    // before A1a, and the sibling A2 stays out.
    std::vector<engine::SceneObject*> list{a};
    GameHelper::FindAllChild(a1->GetTransform(), list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "A1", "A1a"}));
}

TEST_F(GameHelperTest, FollowSizeKeepsTheSpriteProportions) {
    struct Case {
        const char* what;
        engine::Sprite sprite;
        bool followWidth;
        int limit;
        engine::Vec2 expected;
    };
    // Differs from every computed size below, so an image left untouched can be told from a
    // resized one.
    const engine::Vec2 before{7, 9};
    const Case cases[] = {
        {"wide sprite by width", {"panel", {40, 20}}, true, 100, {100, 50}},
        {"wide sprite by height", {"panel", {40, 20}}, false, 100, {200, 100}},
        {"tall sprite by width", {"bar", {10, 30}}, true, 60, {60, 180}},
        {"tall sprite by height", {"bar", {10, 30}}, false, 60, {20, 60}},
        {"no sprite by width", {"", {40, 20}}, true, 100, before},
        {"no sprite by height", {"", {40, 20}}, false, 100, before},
        {"zero width by width", {"line", {0, 20}}, true, 100, before},
        {"zero width by height", {"line", {0, 20}}, false, 100, before},
        {"zero height by width", {"line", {40, 0}}, true, 100, before},
        {"zero height by height", {"line", {40, 0}}, false, 100, before},
    };
    // The followed side becomes the limit and the other scales with it: 40x20 by width 100 gives
    // 20 * 100 / 40 = 50. A zero side leaves the size alone even when it is not the divisor, as
    // with 40x0 by width.
    for (const Case& c : cases) {
        auto* img = Create(c.what)->AddComponent<engine::Image>();
        img->sprite = c.sprite;
        img->size = before;
        if (c.followWidth) {
            GameHelper::SetSizeFollowWidth(*img, c.limit);
        } else {
            GameHelper::SetSizeFollowHeight(*img, c.limit);
        }
        EXPECT_EQ(img->size, c.expected) << c.what;
    }
}

}  // namespace
