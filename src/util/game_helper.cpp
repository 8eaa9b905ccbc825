#include "util/game_helper.h"

#include <cmath>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

void GameHelper::DeleteAllChilds(engine::Transform& t) {
    // The children at the call, whatever destroying them goes on to do to the list.
    const std::vector<engine::Transform*> children = t.Children();  // NOLINT(performance-*)
    for (engine::Transform* child : children) engine::Destroy(&child->Object());
}

void GameHelper::DeleteDestroyImmediateAllChilds(engine::Transform& t) {
    const int n = t.ChildCount();
    // A child's destroy hook may take a sibling with it; never index past the end.
    for (int i = 0; i < n && t.ChildCount() > 0; ++i) {
        engine::DestroyImmediate(&t.GetChild(0)->Object());
    }
}

float GameHelper::Round(float value, int32_t digits) {
    const auto p = static_cast<float>(std::pow(10.0, digits));
    const float v = p * value;
    // So many places that p*value leaves float range (or value is not a number): nothing to
    // round. So few that p underflows: every float rounds to zero.
    if (!std::isfinite(v)) return value;
    if (p == 0.0f) return std::copysign(0.0f, value);

    const double wide = v;
    double i = 0;
    const double f = std::modf(wide, &i);
    double r = 0;
    // The +/-0.5 is added in double: in float it rounds 0.49999997 up to 1, and odd integers
    // from 2^23 on to the next even one.
    if (wide >= 0) {
        r = f == 0.5 ? (std::fmod(i, 2.0) == 0 ? i : i + 1) : std::floor(wide + 0.5);
    } else {
        r = f == -0.5 ? (std::fmod(i, 2.0) == 0 ? i : i - 1) : std::ceil(wide - 0.5);
    }
    return static_cast<float>(r) / p;
}

std::vector<engine::SceneObject*> GameHelper::GetAllObjectsInScene() {
    std::vector<engine::SceneObject*> list;
    // Objects kept across scenes belong to no scene, as with the engine's own scene change.
    for (engine::SceneObject* root : engine::Runtime::Current().Roots()) {
        if (!root->KeptAcrossScenes()) FindAllChild(root->GetTransform(), list);
    }
    return list;
}

void GameHelper::FindAllChild(engine::Transform& t, std::vector<engine::SceneObject*>& list) {
    list.push_back(&t.Object());
    for (int i = 0; i < t.ChildCount(); ++i) FindAllChild(*t.GetChild(i), list);
}

void GameHelper::SetSizeFollowWidth(engine::Image& img, int32_t maxWidth) {
    if (!img.sprite.IsSet()) return;
    const float w = img.sprite.size.x;
    const float h = img.sprite.size.y;
    // A sprite with no extent has no proportions to keep.
    if (w == 0 || h == 0) return;
    const auto width = static_cast<float>(maxWidth);
    img.size = {width, h / w * width};
}

void GameHelper::SetSizeFollowHeight(engine::Image& img, int32_t maxHeight) {
    if (!img.sprite.IsSet()) return;
    const float w = img.sprite.size.x;
    const float h = img.sprite.size.y;
    if (w == 0 || h == 0) return;
    const auto height = static_cast<float>(maxHeight);
    img.size = {height / (h / w), height};
}
