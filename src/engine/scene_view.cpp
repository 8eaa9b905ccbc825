/*
 * Flattens the scene tree into a list of rectangles in paint order, then answers pointer and name
 * lookups from that list. Build refills the shared vectors: a world walk adds sprites and collects
 * canvases, a sort orders the sprites, and a canvas walk appends widgets behind them. Position in
 * the list then stands for depth, so lookups compare indices with worldCount and topModal instead
 * of walking the tree again. Lookups read what the last Build left, as raw pointers into the
 * scene, so Build has to run again after objects change or go away.
 */
#include "engine/scene_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {

// Rectangles that don't meet give zero width or height, not a negative one. {0,0,10,10} with
// {20,0,5,5} gives x0 = 20, x1 = 10 and so w = 0, and Contains, which leaves out the far edge,
// then rejects every point.
Rect Rect::Intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Picks the logical view for a window of w by h. One side equals the screen's and the other is at
// least the screen's, so the view grows but never crops. With a 1080x1920 screen, a 1080x2400
// window gives 1080x2400, and a 2000x1000 window gives 3840x1920. An empty window falls back to
// the screen itself.
void Screen::FitView(int w, int h) {
    const int sw = std::max(1, width), sh = std::max(1, height);
    if (w <= 0 || h <= 0) {
        viewWidth = sw;
        viewHeight = sh;
        return;
    }
    // Taller than the screen: its width, and the height in proportion; wider: the other way.
    if (static_cast<int64_t>(w) * sh <= static_cast<int64_t>(h) * sw) {
        viewWidth = sw;
        viewHeight = static_cast<int>(std::lround(static_cast<double>(sw) * h / w));
    } else {
        viewHeight = sh;
        viewWidth = static_cast<int>(std::lround(static_cast<double>(sh) * w / h));
    }
}

// Build clears these vectors but keeps their capacity, so a scene that fits the reserved room is
// laid out without growing them.
SceneView::SceneView() {
    items.reserve(1024);
    clips.reserve(8);
    lists.reserve(4);
    touches.reserve(2);
    canvases.reserve(4);
}

namespace {
// Where a child lands in its parent's space: both walks carry position and scale down the tree.
std::pair<engine::Vec3, engine::Vec3> Placement(const engine::Transform& t,
                                                engine::Vec3 parentPosition,
                                                engine::Vec3 parentScale) {
    const engine::Vec3 local = t.LocalPosition();
    const engine::Vec3 ls = t.LocalScale();
    return {{parentPosition.x + local.x * parentScale.x, parentPosition.y + local.y * parentScale.y,
             parentPosition.z + local.z * parentScale.z},
            {parentScale.x * ls.x, parentScale.y * ls.y, parentScale.z * ls.z}};
}
}  // namespace

void SceneView::Build(engine::Runtime& runtime, bool withWorld) {
    // Everything from the last Build is dropped first. Clip, list and touch entries hold indices
    // into these vectors, so they have to be emptied together.
    buildWorld = withWorld;
    items.clear();
    clips.clear();
    lists.clear();
    touches.clear();
    canvases.clear();
    topModal = -1;
    sequence = 0;
    const engine::Screen& screen = runtime.GetApp().screen;
    width = static_cast<float>(std::max(1, screen.ViewWidth()));
    height = static_cast<float>(std::max(1, screen.ViewHeight()));
    landscape = screen.Landscape();
    const engine::Camera* camera = engine::Camera::main;
    // A missing camera or a size that isn't positive counts as 5, which also keeps the division
    // below away from zero.
    const float ortho = camera && camera->orthographicSize > 0 ? camera->orthographicSize : 5.0f;
    // The world keeps its size against the screen it was fitted to; a longer view shows more.
    const float fitted = static_cast<float>(std::max(1, screen.height));
    // Takes the tighter of the two ratios. Screen 1080x1920, view 1080x2400, orthographic size 5:
    // min(1, 1.25) = 1, so a unit is 1920 / 10 = 192 pixels and the view shows 12.5 units of
    // height instead of 10.
    const float worldScale =
        std::min(width / static_cast<float>(std::max(1, screen.width)), height / fitted);
    pixelsPerUnit = worldScale * fitted / (2 * ortho);
    cameraPosition = camera ? camera->Object().GetTransform().Position() : engine::Vec3{};

    if (withWorld) {
        for (engine::SceneObject* root : runtime.Roots()) {
            engine::Transform& t = root->GetTransform();
            WalkWorld(t, {}, {1, 1, 1});
        }
    } else {
        // The canvases alone, from the runtime's index: the ones the world walk would reach
        // (shown, and not inside another canvas), in the order it would reach them.
        for (engine::Canvas* canvas : runtime.Canvases()) {
            engine::SceneObject& o = canvas->Object();
            if (!o.ActiveInHierarchy()) continue;
            bool nested = false;
            // The world walk stops at the first canvas on a branch, so a canvas with another above
            // it is drawn as part of the outer one and must not be walked twice.
            for (const engine::Transform* p = o.GetTransform().Parent(); p && !nested;
                 p = p->Parent()) {
                nested = p->Object().GetComponent<engine::Canvas>() != nullptr;
            }
            if (!nested) canvases.push_back(&o.GetTransform());
        }
        std::sort(canvases.begin(), canvases.end(),
                  [&](const engine::Transform* a, const engine::Transform* b) {
                      return runtime.BeforeInScene(*a, *b);
                  });
    }
    // Sprites by their order, then scene order: nothing here allocates.
    std::sort(items.begin(), items.end(), [](const ViewItem& a, const ViewItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    // Has to be taken after the world walk and before the canvas walk: items below this index are
    // sprites, items from it on are canvas widgets.
    worldCount = static_cast<int>(items.size());

    for (engine::Transform* canvas : canvases) {
        const engine::Vec2 reference =
            canvas->Object().GetComponent<engine::Canvas>()->referenceSize;
        // Scales the reference size to fit inside the view; what is left over becomes room, halved
        // for the two sides. View 1080x2400 with reference 1080x1920: scale min(1, 1.25) = 1, room
        // 0 across and (2400 - 1920) / 2 = 240 up and down. These members are rewritten for each
        // canvas, so its walk must finish before the next one starts.
        canvasScale = reference.x > 0 && reference.y > 0
                          ? std::min(width / reference.x, height / reference.y)
                          : 1.0f;
        room = {std::max(0.0f, (width / canvasScale - reference.x) / 2),
                std::max(0.0f, (height / canvasScale - reference.y) / 2)};
        const engine::Insets& inset = runtime.GetApp().screen.safe;
        safe = {inset.top / canvasScale, inset.bottom / canvasScale, inset.left / canvasScale,
                inset.right / canvasScale};
        // Widgets are placed relative to the canvas, whose centre is the screen's: start the walk
        // so that the canvas itself lands on the origin.
        const engine::Transform* parent = canvas->Parent();
        const engine::Vec3 scale = parent ? parent->LossyScale() : engine::Vec3{1, 1, 1};
        const engine::Vec3 local = canvas->LocalPosition();
        // Placement adds local * scale back, which cancels this start. With local x 3 and parent
        // scale 2 the walk starts at -6, and -6 + 3 * 2 = 0.
        WalkCanvas(*canvas, {-local.x * scale.x, -local.y * scale.y, -local.z * scale.z}, scale, -1,
                   nullptr, 1.0f);
    }
}

// Depth first, parent before children, which makes the sequence numbers scene order. Skipping an
// inactive object skips its whole subtree, so testing ActiveSelf is enough.
void SceneView::WalkWorld(engine::Transform& t, engine::Vec3 parentPosition,
                          engine::Vec3 parentScale) {
    engine::SceneObject& o = t.Object();
    if (!o.ActiveSelf()) return;
    // A canvas is only noted here. Its subtree waits for WalkCanvas, because widgets must come
    // after all sprites in the list.
    if (o.GetComponent<engine::Canvas>()) {
        canvases.push_back(&t);
        return;
    }
    const auto [position, scale] = Placement(t, parentPosition, parentScale);
    for (const auto& c : o.Components()) {
        if (!buildWorld) break;
        auto* sprite = As<const engine::SpriteRenderer>(c.get());
        if (!sprite || !sprite->sprite.IsSet()) continue;
        // The absolute value keeps a mirrored object, with a negative scale, from getting a
        // negative width that no point could be inside.
        float w = sprite->sprite.size.x * std::abs(scale.x) * pixelsPerUnit;
        float h = sprite->sprite.size.y * std::abs(scale.y) * pixelsPerUnit;
        float cx = width / 2 + (position.x - cameraPosition.x) * pixelsPerUnit;
        // World y points up and pixel y down, hence the minus: at 192 pixels per unit and height
        // 2400, a sprite one unit above the camera has its centre at 1200 - 192 = 1008.
        float cy = height / 2 - (position.y - cameraPosition.y) * pixelsPerUnit;
        if (sprite->coverView) {
            // Its picture is painted at the size it is drawn, so it keeps its grain at any shape.
            w = width;
            h = height;
            cx = width / 2;
            cy = height / 2;
        }
        ViewItem item;
        item.kind = ViewItem::Kind::Sprite;
        item.order = sprite->order;
        item.sequence = sequence++;
        item.rect = {cx - w / 2, cy - h / 2, w, h};
        item.component = sprite;
        items.push_back(item);
    }
    for (engine::Transform* child : t.Children()) WalkWorld(*child, position, scale);
}

// The position is the centre of the widget, in canvas pixels with y up; the result is a top-left
// rectangle in logical pixels with y down.
Rect SceneView::CanvasRect(engine::Vec3 p, engine::Vec2 size) const {
    const float w = size.x * canvasScale, h = size.y * canvasScale;
    const float cx = width / 2 + p.x * canvasScale;
    const float cy = height / 2 - p.y * canvasScale;
    return {cx - w / 2, cy - h / 2, w, h};
}

// Clip, owner and alpha are passed by value, so what an object changes reaches its own subtree but
// not its siblings.
void SceneView::WalkCanvas(engine::Transform& t, engine::Vec3 parentPosition,
                           engine::Vec3 parentScale, int clip, engine::Button* owner, float alpha) {
    engine::SceneObject& o = t.Object();
    if (!o.ActiveSelf()) return;
    // Animators multiply down the tree: 0.5 under 0.5 gives 0.25, stored as lround(63.75) = 64.
    if (const auto* animator = o.GetComponent<engine::Animator>()) alpha *= animator->Alpha();
    const auto shown = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    auto [position, scale] = Placement(t, parentPosition, parentScale);
    const auto* anchor = o.GetComponent<engine::Anchor>();
    const engine::Anchor::Place* place = anchor ? &anchor->For(landscape) : nullptr;
    if (place) {
        // The anchor's place replaces the local x and y but is still scaled by the parent; z stays
        // as the transform has it.
        if (place->moved) {
            position = {parentPosition.x + place->at.x * parentScale.x,
                        parentPosition.y + place->at.y * parentScale.y, position.z};
        }
        using E = engine::Anchor::Edge;
        // Edge flags move the widget out into the spare room, less the safe inset. With room.y 240
        // and safe.top 100 it rises by 140; with no room it drops by 100.
        if (place->edges & E::Top) position.y += room.y - safe.top;
        if (place->edges & E::Bottom) position.y -= room.y - safe.bottom;
        if (place->edges & E::Left) position.x -= room.x - safe.left;
        if (place->edges & E::Right) position.x += room.x - safe.right;
        // Clear flags move the widget inward only by the part of the inset that the room doesn't
        // already absorb: inset 100 with room 40 moves it 60, with room 240 not at all.
        if (place->clear & E::Top) position.y -= std::max(0.0f, safe.top - room.y);
        if (place->clear & E::Bottom) position.y += std::max(0.0f, safe.bottom - room.y);
        if (place->clear & E::Left) position.x += std::max(0.0f, safe.left - room.x);
        if (place->clear & E::Right) position.x -= std::max(0.0f, safe.right - room.x);
    }
    // The size a picture or button of this object is drawn at, when the anchor sets it.
    const bool fill = anchor && anchor->fillView;
    auto sized = [&](engine::Vec2 own) {
        if (fill) return engine::Vec2{width / canvasScale, height / canvasScale};
        return place && place->resized ? place->size : own;
    };
    // Comes after the anchor's shifts so that it overrides them: a view-filling object stays
    // centred, and its children are placed from that centre.
    if (fill) position = {0, 0, position.z};
    engine::ScrollList* list = nullptr;
    engine::Button* button = nullptr;
    // A pass of its own, before the object adds any item. A touch area records the current item
    // count, so the object's own hit area and pictures count as lying above it, and the button
    // must be known before pictures are given an owner.
    for (const auto& c : o.Components()) {
        if (auto* b = As<engine::Button>(c.get())) {
            button = b;
        } else if (auto* l = As<engine::ScrollList>(c.get())) {
            list = l;
        } else if (auto* area = As<engine::TouchArea>(c.get())) {
            touches.push_back({area, CanvasRect(position, sized(area->size)), clip,
                               static_cast<int>(items.size())});
        }
    }
    if (button) {
        // From here the object's pictures and its subtree belong to this button, until a button
        // further down takes over.
        owner = button;
        // The hit area goes first among the object's own widgets: its face is what is on top.
        ViewItem hit;
        hit.kind = ViewItem::Kind::Hit;
        hit.clip = clip;
        hit.button = button;
        hit.component = button;
        hit.sequence = sequence++;
        hit.rect = CanvasRect(position, sized(button->size));
        items.push_back(hit);
    }
    for (const auto& c : o.Components()) {
        engine::Component* component = c.get();
        ViewItem item;
        item.clip = clip;
        item.button = owner;
        item.component = component;
        item.alpha = shown;
        if (auto* image = As<engine::Image>(component)) {
            if (!image->sprite.IsSet()) continue;
            // A size set on either axis replaces the sprite's own size as a whole.
            const engine::Vec2 size =
                image->size.x > 0 || image->size.y > 0 ? image->size : image->sprite.size;
            item.kind = ViewItem::Kind::Image;
            item.rect = CanvasRect(position, sized(size));
            // A full-screen picture is a layer over everything before it (an open menu), even
            // with a do-nothing button of its own that takes the touches meant for what is below.
            item.modal = (!owner || owner == button) && image->color.a > 0 && item.rect.x <= 0.5f &&
                         item.rect.y <= 0.5f && item.rect.x + item.rect.w >= width - 0.5f &&
                         item.rect.y + item.rect.h >= height - 0.5f;
        } else if (auto* text = As<engine::Text>(component)) {
            if (text->GetText().empty()) continue;
            item.kind = ViewItem::Kind::Text;
            item.rect = CanvasRect(position, text->size);
        } else {
            continue;
        }
        item.sequence = sequence++;
        // The index this item is about to get. Later layers overwrite earlier ones, so the topmost
        // wins. A layer's own hit area was added before it and so falls below topModal, which
        // keeps it out of FirstMenuChoice.
        if (item.modal) topModal = static_cast<int>(items.size());
        items.push_back(item);
    }
    // Done after the object's own widgets, so the list clips its children but not its own
    // background.
    if (list) {
        Rect area = CanvasRect(position, list->size);
        // Intersecting with the outer clip folds all enclosing lists into one rectangle, so later
        // tests need to look at a single clip.
        if (clip >= 0) area = area.Intersect(clips[static_cast<size_t>(clip)]);
        clips.push_back(area);
        clip = static_cast<int>(clips.size()) - 1;
        lists.push_back({list, area, clip, static_cast<int>(items.size())});
    }
    for (engine::Transform* child : t.Children())
        WalkCanvas(*child, position, scale, clip, owner, alpha);
}

bool SceneView::Visible(const ViewItem& item, float x, float y) const {
    if (!item.rect.Contains(x, y)) return false;
    return item.clip < 0 || clips[static_cast<size_t>(item.clip)].Contains(x, y);
}

// Goes from the topmost item down, and the first picture or hit area under the point decides. A
// disabled button therefore still blocks what lies beneath it. Text is passed over, so a label
// doesn't hide its button, and sprites are out of the loop's range.
engine::Button* SceneView::ButtonAt(float x, float y) const {
    for (int i = static_cast<int>(items.size()) - 1; i >= worldCount; --i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        if (item.kind == ViewItem::Kind::Text || !Visible(item, x, y)) continue;
        // Pictures block what is under them; a picture on a button is that button.
        engine::Button* b = item.button;
        return b && b->interactable ? b : nullptr;
    }
    return nullptr;
}

engine::ScrollList* SceneView::ScrollListAt(float x, float y) const {
    // Inner lists are recorded after the lists around them, so going backwards finds the innermost
    // first. Its rectangle is already cut to the outer clips and needs no clip test.
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        if (it->index > topModal && it->rect.Contains(x, y)) return it->list;
    }
    return nullptr;
}

engine::TouchArea* SceneView::TouchAreaAt(float x, float y) const {
    for (auto it = touches.rbegin(); it != touches.rend(); ++it) {
        if (it->index <= topModal || !it->rect.Contains(x, y)) continue;
        if (it->clip >= 0 && !clips[static_cast<size_t>(it->clip)].Contains(x, y)) continue;
        // Items from the recorded index on were added after the area. One of them under the point
        // ends the search with null, without trying areas further down.
        for (size_t i = static_cast<size_t>(it->index); i < items.size(); ++i) {
            const ViewItem& item = items[i];
            if (item.kind != ViewItem::Kind::Text && Visible(item, x, y)) return nullptr;
        }
        return it->area;
    }
    return nullptr;
}

// Takes the first uncovered match in walk order and cuts it to its clip, so an area scrolled out
// of its list also comes back empty.
Rect SceneView::TouchAreaRect(std::string_view name) const {
    for (const TouchItem& t : touches) {
        if (t.index <= topModal || t.area->Object().Name() != name) continue;
        return t.clip >= 0 ? t.rect.Intersect(clips[static_cast<size_t>(t.clip)]) : t.rect;
    }
    return {};
}

engine::ScrollList* SceneView::OnlyScrollList() const {
    engine::ScrollList* found = nullptr;
    for (const ListArea& a : lists) {
        if (a.index <= topModal) continue;
        // A second uncovered list makes the choice ambiguous, so the answer is null rather than
        // the first one.
        if (found) return nullptr;
        found = a.list;
    }
    return found;
}

// Matches direct children of a list's content object; anything nested deeper inside a cell gives
// null.
engine::ScrollList* SceneView::ListOf(const engine::SceneObject& cell) const {
    const engine::Transform* parent = cell.GetTransform().Parent();
    if (!parent) return nullptr;
    for (const ListArea& a : lists) {
        if (a.index > topModal && a.list->content == &parent->Object()) return a.list;
    }
    return nullptr;
}

engine::Button* SceneView::Reachable(std::string_view name) const {
    // Starts past both the sprites and the open menu's layer. With worldCount 12 and no menu,
    // topModal + 1 is 0 and the scan starts at 12; with a layer at 20 it starts at 21.
    for (int i = std::max(worldCount, topModal + 1); i < static_cast<int>(items.size()); ++i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        // Hit items are always created with a button, so testing the kind first lets the pointer
        // be read without a null check.
        if (item.kind != ViewItem::Kind::Hit || !item.button->interactable) continue;
        if (item.button->Object().Name() == name) return item.button;
    }
    return nullptr;
}

// First in walk order, not by place on screen; disabled buttons are passed over.
engine::Button* SceneView::FirstMenuChoice() const {
    if (topModal < 0) return nullptr;
    for (int i = topModal + 1; i < static_cast<int>(items.size()); ++i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        if (item.kind == ViewItem::Kind::Hit && item.button->interactable) return item.button;
    }
    return nullptr;
}

}  // namespace engine
