#include "engine/control_finder.h"

#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

namespace engine_testing {
namespace {

// The screen, and the canvas laid out at its own pixels.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A canvas with two buttons and a menu layer that starts hidden: a full-screen dim with a
// do-nothing button of its own, and a choice on it.
class ControlFinderTest : public testing_support::RuntimeTest {
protected:
    ControlFinderTest() {
        Rt().GetApp().screen.width = kWidth;
        Rt().GetApp().screen.height = kHeight;
        canvas = Create("canvas");
        canvas->AddComponent<engine::Canvas>();
        play = AddButton("play", canvas);
        AddButton("hold", canvas);
        menu = Create("menu", &canvas->GetTransform());
        auto* dim = menu->AddComponent<engine::Image>();
        dim->sprite = {"dim", {kWidth, kHeight}};
        dim->color = {0, 0, 0, 160};
        menu->AddComponent<engine::Button>()->size = {kWidth, kHeight};
        AddButton("continue", menu);
        menu->SetActive(false);
        Frames(1);
    }
    engine::Button* AddButton(const std::string& name, engine::SceneObject* parent) {
        engine::SceneObject* o = Create(name, &parent->GetTransform());
        auto* face = o->AddComponent<engine::Image>();
        face->sprite = {"button", {200, 80}};
        auto* b = o->AddComponent<engine::Button>();
        b->size = {200, 80};
        return b;
    }
    engine::Button* Find(std::string_view name) { return finder.Find(Rt(), name); }

    engine::ControlFinder finder;
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* menu = nullptr;
    engine::Button* play = nullptr;
};

TEST_F(ControlFinderTest, IndexFollowsControlsMadeDestroyedAndRenamedAfterItWasBuilt) {
    ASSERT_EQ(Find("play"), play);
    EXPECT_EQ(Find("late"), nullptr);

    engine::Button* late = AddButton("late", canvas);
    EXPECT_EQ(Find("late"), late);

    play->Object().SetName("start");
    EXPECT_EQ(Find("play"), nullptr);
    EXPECT_EQ(Find("start"), play);

    Rt().DestroyImmediate(&late->Object());
    EXPECT_EQ(Find("late"), nullptr);
    // A second of the same name, made after the first: the one first in the scene is found.
    engine::Button* second = AddButton("hold", canvas);
    engine::Button* first = Find("hold");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    Rt().DestroyImmediate(&first->Object());
    EXPECT_EQ(Find("hold"), second);
}

TEST_F(ControlFinderTest, HiddenOrCoveredControlsAreNotFound) {
    engine::SceneObject& hold = Find("hold")->Object();
    hold.SetActive(false);
    EXPECT_EQ(Find("hold"), nullptr);
    hold.SetActive(true);

    menu->SetActive(true);
    EXPECT_EQ(Find("play"), nullptr) << "under the open menu";
    EXPECT_NE(Find("continue"), nullptr) << "on the open menu";
    // A clear layer covers nothing, however big.
    menu->GetComponent<engine::Image>()->color.a = 0;
    EXPECT_EQ(Find("play"), play);
    menu->GetComponent<engine::Image>()->color.a = 160;
    // Nor does a smaller one.
    menu->GetComponent<engine::Image>()->sprite.size = {kWidth - 10, 100};
    EXPECT_EQ(Find("play"), play);
}

TEST_F(ControlFinderTest, ButtonOffTheCanvasCountsWhileNoLayerIsShown) {
    engine::Button* bare = Create("bare")->AddComponent<engine::Button>();
    EXPECT_EQ(Find("bare"), bare);
    menu->SetActive(true);
    EXPECT_EQ(Find("bare"), nullptr);
}

}  // namespace
}  // namespace engine_testing
