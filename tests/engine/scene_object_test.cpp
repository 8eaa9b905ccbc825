/*
 * Builds small object trees and checks how local values become world values along the chain, what
 * a change of parent does to them, and how hiding an object reaches those beneath it. The chain
 * test compares the world position and scale of a grandchild with values worked out by hand, then
 * sets the position to check the way back. The other tests move objects between parents and ask
 * for the result after each change. Parents are created first, because a child is given its
 * parent's transform on creation.
 */
#include "engine/scene_object.h"

#include <gtest/gtest.h>

#include <functional>

#include "probe.h"
#include "support/runtime_fixture.h"

namespace engine_testing {
namespace {

using engine::Vec3;

struct TransformCase {
    const char* name;
    Vec3 parentPosition;
    Vec3 parentScale;
    Vec3 childLocal;
    Vec3 childScale;
    // In ScaledParent the child stands at (10 + 2*1, 20 + 4*2, 0) = (12, 28, 0), and the
    // grandchild adds its (1, 1, 1) times the scale (2, 4, 1), which gives (14, 32, 1).
    Vec3 world;       // of a grandchild at local (1, 1, 1)
    // The scales above it multiplied axis by axis: in ScaledParentAndChild (2*0.5, 4*0.25, 1*2) =
    // (1, 1, 2).
    Vec3 lossyScale;  // of that grandchild
};

class TransformTest : public testing_support::RuntimeTest,
                      public testing::WithParamInterface<TransformCase> {};

TEST_P(TransformTest, WorldValuesFollowTheScaledChainAndSetPositionInvertsThem) {
    const TransformCase& c = GetParam();
    engine::Transform& parent = Create("parent")->GetTransform();
    parent.SetLocalPosition(c.parentPosition);
    parent.SetLocalScale(c.parentScale);
    engine::Transform& child = Create("child", &parent)->GetTransform();
    child.SetLocalPosition(c.childLocal);
    child.SetLocalScale(c.childScale);
    engine::Transform& grandchild = Create("grandchild", &child)->GetTransform();
    grandchild.SetLocalPosition({1, 1, 1});

    // Exact comparison works because the positions are small whole numbers and the scales powers
    // of two, which floats multiply and divide without rounding.
    EXPECT_EQ(grandchild.Position(), c.world);
    EXPECT_EQ(grandchild.LossyScale(), c.lossyScale);

    // Moving away first gives the second SetPosition real work: it must divide the scales out
    // again and arrive at the local (1, 1, 1).
    const Vec3 moved = c.world + Vec3{4, 4, 4};
    grandchild.SetPosition(moved);
    EXPECT_EQ(grandchild.Position(), moved);
    grandchild.SetPosition(c.world);
    EXPECT_EQ(grandchild.LocalPosition(), (Vec3{1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Chains, TransformTest,
    testing::Values(
        TransformCase{
            "Unscaled", {10, 20, 0}, {1, 1, 1}, {1, 2, 0}, {1, 1, 1}, {12, 23, 1}, {1, 1, 1}},
        TransformCase{
            "ScaledParent", {10, 20, 0}, {2, 4, 1}, {1, 2, 0}, {1, 1, 1}, {14, 32, 1}, {2, 4, 1}},
        TransformCase{"ScaledParentAndChild",
                      {10, 20, 0},
                      {2, 4, 1},
                      {1, 2, 0},
                      {0.5f, 0.25f, 2},
                      {13, 29, 2},
                      {1, 1, 2}}),
    CaseName());

class ReparentTest : public testing_support::RuntimeTest {};

TEST_F(ReparentTest, ReparentingKeepsTheLocalValues) {
    engine::Transform& a = Create("a")->GetTransform();
    a.SetLocalPosition({10, 0, 0});
    engine::Transform& b = Create("b")->GetTransform();
    b.SetLocalPosition({0, 10, 0});
    b.SetLocalScale({2, 2, 2});
    engine::Transform& child = Create("child", &a)->GetTransform();
    child.SetLocalPosition({1, 1, 0});

    child.SetParent(&b);

    EXPECT_EQ(child.LocalPosition(), (Vec3{1, 1, 0}));
    // b stands at (0, 10, 0) with scale 2, so the unchanged local (1, 1, 0) lands at (0 + 2*1, 10
    // + 2*1, 0).
    EXPECT_EQ(child.Position(), (Vec3{2, 12, 0}));
    EXPECT_EQ(a.ChildCount(), 0);
    ASSERT_EQ(b.ChildCount(), 1);
    EXPECT_EQ(b.GetChild(0), &child);

    child.SetParent(nullptr);
    EXPECT_EQ(child.Position(), (Vec3{1, 1, 0}));
    EXPECT_EQ(Rt().Roots().size(), 3u);
}

// Whether an object is shown is asked every frame and kept between changes: each change above
// it, one after another, must show in the next answer.
TEST_F(ReparentTest, WhetherAnObjectIsShownFollowsEveryChangeAboveIt) {
    engine::SceneObject* root = Create("root");
    engine::SceneObject* mid = Create("mid", &root->GetTransform());
    engine::SceneObject* leaf = Create("leaf", &mid->GetTransform());
    engine::SceneObject* hidden = Create("hidden");
    hidden->SetActive(false);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool shown;
    };
    // The steps share the same four objects and nothing is reset between them, so their order
    // matters: "its parent hidden" needs the grandparent shown again by the step before.
    const Step steps[] = {
        {"as made", [] {}, true},
        {"its grandparent hidden", [&] { root->SetActive(false); }, false},
        {"its grandparent shown", [&] { root->SetActive(true); }, true},
        {"its parent hidden", [&] { mid->SetActive(false); }, false},
        {"its parent shown", [&] { mid->SetActive(true); }, true},
        {"moved under a hidden object",
         [&] { mid->GetTransform().SetParent(&hidden->GetTransform()); }, false},
        {"that object shown", [&] { hidden->SetActive(true); }, true},
        {"that object hidden", [&] { hidden->SetActive(false); }, false},
        {"moved to the top", [&] { mid->GetTransform().SetParent(nullptr); }, true},
        {"itself hidden", [&] { leaf->SetActive(false); }, false},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(leaf->ActiveInHierarchy(), step.shown) << step.what;
        // Asked again with nothing changed, as the next frame does.
        EXPECT_EQ(leaf->ActiveInHierarchy(), step.shown) << step.what;
    }
    // An object made under a hidden one is hidden from the first ask.
    EXPECT_FALSE(Create("late", &hidden->GetTransform())->ActiveInHierarchy());
}

}  // namespace
}  // namespace engine_testing
