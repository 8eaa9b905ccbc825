#pragma once
// Small stateless helpers for scene objects and layout.

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Transform;
}  // namespace engine

class GameHelper {
public:
    GameHelper() = delete;

    // Deferred: the children stay counted under `t` until the frame ends.
    static void DeleteAllChilds(engine::Transform& t);
    static void DeleteDestroyImmediateAllChilds(engine::Transform& t);

    // To `digits` decimal places (negative: tens, hundreds, ...), halves to the even neighbour.
    static float Round(float value, int32_t digits);

    // Every object of the current scene, each before its children.
    static std::vector<engine::SceneObject*> GetAllObjectsInScene();
    static void FindAllChild(engine::Transform& t, std::vector<engine::SceneObject*>& list);

    // Sizes `img` to the given width or height, keeping its sprite's proportions.
    static void SetSizeFollowWidth(engine::Image& img, int32_t maxWidth);
    static void SetSizeFollowHeight(engine::Image& img, int32_t maxHeight);
};
