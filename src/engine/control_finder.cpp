#include "engine/control_finder.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int kDepth = 256;  // no scene is nested this deep

// Where the canvas walk puts an object: the outermost canvas above it (or on it), its position
// in that canvas's pixels and the nearest button on the way (its own first). `canvas` stays
// null when the walk never reaches the object (something on the way hidden, or no canvas).
struct Place {
    const Transform* canvas = nullptr;
    Vec3 position{};
    const Button* owner = nullptr;
    bool ownButton = false;
};

Place PlaceOf(const SceneObject& o) {
    Place place;
    const Transform* path[kDepth];
    int n = 0;
    for (const Transform* t = &o.GetTransform(); t && n < kDepth; t = t->Parent()) {
        if (!t->Object().ActiveSelf()) return place;
        path[n++] = t;
    }
    int top = -1;
    for (int i = n - 1; i >= 0 && top < 0; --i) {
        if (path[i]->Object().GetComponent<Canvas>()) top = i;
    }
    if (top < 0) return place;
    // The same sums, in the same order, as the walk from the canvas down.
    const Transform* canvas = path[top];
    const Transform* parent = canvas->Parent();
    Vec3 scale = parent ? parent->LossyScale() : Vec3{1, 1, 1};
    const Vec3 local = canvas->LocalPosition();
    Vec3 position{-local.x * scale.x, -local.y * scale.y, -local.z * scale.z};
    for (int i = top; i >= 0; --i) {
        const Vec3 l = path[i]->LocalPosition();
        const Vec3 ls = path[i]->LocalScale();
        position = {position.x + l.x * scale.x, position.y + l.y * scale.y,
                    position.z + l.z * scale.z};
        scale = {scale.x * ls.x, scale.y * ls.y, scale.z * ls.z};
        if (const Button* b = path[i]->Object().GetComponent<Button>()) {
            place.owner = b;
            place.ownButton = i == 0;
        }
    }
    place.canvas = canvas;
    place.position = position;
    return place;
}

bool OnCanvas(const SceneObject& o) {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        if (t->Object().GetComponent<Canvas>()) return true;
    }
    return false;
}

}  // namespace

void ControlFinder::Refresh(Runtime& runtime) {
    if (revision == runtime.ControlsRevision()) return;
    revision = runtime.ControlsRevision();
    for (auto& [name, buttons] : byName) buttons.clear();
    for (Button* b : runtime.Buttons()) {
        const std::string& name = b->Object().Name();
        auto it = byName.find(name);
        if (it == byName.end()) it = byName.emplace(name, std::vector<Button*>{}).first;
        it->second.push_back(b);
    }
}

void ControlFinder::FindLayers(Runtime& runtime) {
    layers.clear();
    const Screen& screen = runtime.GetApp().screen;
    const float width = static_cast<float>(std::max(1, screen.width));
    const float height = static_cast<float>(std::max(1, screen.height));
    // Most pictures are far too small to cover the screen at any canvas's scale: those are
    // passed over without placing them.
    float mostScale = 0;
    for (const Canvas* canvas : runtime.Canvases()) {
        const Vec2 r = canvas->referenceSize;
        mostScale =
            std::max(mostScale, r.x > 0 && r.y > 0 ? std::min(width / r.x, height / r.y) : 1.0f);
    }
    for (const Image* image : runtime.Images()) {
        if (!image->sprite.IsSet() || image->color.a == 0) continue;
        const Vec2 size = image->size.x > 0 || image->size.y > 0 ? image->size : image->sprite.size;
        if (size.x * mostScale < width - 1 || size.y * mostScale < height - 1) continue;
        const Place place = PlaceOf(image->Object());
        // Under another button it is that button's face, not a layer.
        if (!place.canvas || (place.owner && !place.ownButton)) continue;
        const Vec2 reference = place.canvas->Object().GetComponent<Canvas>()->referenceSize;
        const float canvasScale = reference.x > 0 && reference.y > 0
                                      ? std::min(width / reference.x, height / reference.y)
                                      : 1.0f;
        const float w = size.x * canvasScale, h = size.y * canvasScale;
        const float x = width / 2 + place.position.x * canvasScale - w / 2;
        const float y = height / 2 - place.position.y * canvasScale - h / 2;
        if (x <= 0.5f && y <= 0.5f && x + w >= width - 0.5f && y + h >= height - 0.5f) {
            layers.push_back(&image->Object());
        }
    }
}

bool ControlFinder::Covered(Runtime& runtime, const SceneObject& target) const {
    // An object's button is drawn before its own pictures, so a layer on it covers it too.
    return std::any_of(layers.begin(), layers.end(), [&](const SceneObject* layer) {
        return layer == &target ||
               runtime.BeforeInScene(target.GetTransform(), layer->GetTransform());
    });
}

Button* ControlFinder::Find(Runtime& runtime, std::string_view name) {
    Refresh(runtime);
    const auto it = byName.find(name);
    if (it == byName.end()) return nullptr;
    Button* first = nullptr;  // shown at all
    Button* reached = nullptr;
    bool laidOut = false;
    for (Button* b : it->second) {
        const SceneObject& o = b->Object();
        if (!o.ActiveInHierarchy()) continue;
        if (!first || runtime.BeforeInScene(o.GetTransform(), first->Object().GetTransform())) {
            first = b;
        }
        if (!PlaceOf(o).canvas) continue;
        if (!laidOut) {
            FindLayers(runtime);
            laidOut = true;
        }
        if (Covered(runtime, o)) continue;
        if (!reached || runtime.BeforeInScene(o.GetTransform(), reached->Object().GetTransform())) {
            reached = b;
        }
    }
    if (reached || !first) return reached;
    if (!laidOut) FindLayers(runtime);
    return layers.empty() && !OnCanvas(first->Object()) ? first : nullptr;
}

}  // namespace engine
