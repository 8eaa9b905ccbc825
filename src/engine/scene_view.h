#pragma once
// What the player sees, in the order it is drawn: shared by the drawing, the pointer and the
// headless backend's controls (a control covered by an open menu is not on screen).
//
// Implements: world sprites (not under a Canvas) placed through the orthographic camera and
// sorted by their order, then scene order; canvas widgets in depth-first scene order at their
// world position in canvas pixels; scroll lists clipping what is below them; the topmost
// full-screen layer that stands for an open menu; hit tests that find the button a pointer is
// on, or nothing when something that is not a button covers it.
// Leaves out: rotation (the scene has none) and scaling of widgets (they keep their size).

#include <string_view>
#include <vector>

#include "engine/app.h"
#include "engine/runtime.h"

namespace engine {

// Logical pixels, y down, top left origin.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    Rect Intersect(const Rect& o) const;
};

struct ViewItem {
    enum class Kind : unsigned char { Sprite, Image, Text, Hit };
    Kind kind = Kind::Sprite;
    bool modal = false;   // a full-screen layer over everything before it
    int clip = -1;        // index into Clips(), or -1
    int order = 0;        // sprites: SpriteRenderer::order
    int sequence = 0;     // scene order
    uint8_t alpha = 255;  // canvas items: how much shows, from the animators above them
    Rect rect;
    const engine::Component* component = nullptr;  // the renderer, image, text or button
    engine::Button* button = nullptr;              // the button this belongs to, if any
};

class SceneView {
public:
    SceneView();

    // `withWorld` false lays out the canvas alone: enough to tell what a pointer reaches.
    void Build(engine::Runtime& runtime, bool withWorld = true);

    float Width() const { return width; }
    float Height() const { return height; }
    const std::vector<ViewItem>& Items() const { return items; }
    int WorldCount() const { return worldCount; }
    const std::vector<Rect>& Clips() const { return clips; }
    // The topmost full-screen layer (an open menu's dim), or -1.
    int TopModal() const { return topModal; }

    // Logical pixels from world units.
    float PixelsPerUnit() const { return pixelsPerUnit; }

    // The button under the point; null when the point is on nothing clickable, or on
    // something that covers the buttons beneath it.
    engine::Button* ButtonAt(float x, float y) const;
    engine::ScrollList* ScrollListAt(float x, float y) const;
    // The touch area under the point, unless something drawn above it is there too.
    engine::TouchArea* TouchAreaAt(float x, float y) const;
    // Where the touch area on the object of that name lies, in logical pixels, while no open
    // menu covers it; empty (no width) otherwise.
    Rect TouchAreaRect(std::string_view name) const;
    // Canvas pixels (origin at the centre, y up) of a logical point.
    engine::Vec2 CanvasPoint(float x, float y) const {
        return {(x - width / 2) / canvasScale, (height / 2 - y) / canvasScale};
    }
    // The one scroll list on screen, for a wheel turned anywhere.
    engine::ScrollList* OnlyScrollList() const;
    // The list on screen whose cells include `cell`, or null.
    engine::ScrollList* ListOf(const engine::SceneObject& cell) const;
    // The active, interactable button of that name that the player can reach now: not covered
    // by an open menu.
    engine::Button* Reachable(std::string_view name) const;
    // The first choice of the open menu, or null when no menu is open.
    engine::Button* FirstMenuChoice() const;

private:
    struct ListArea {
        engine::ScrollList* list;
        Rect rect;
        int clip;
        int index;  // items before this one are beneath it
    };
    void WalkWorld(engine::Transform& t, engine::Vec3 parentPosition, engine::Vec3 parentScale);
    void WalkCanvas(engine::Transform& t, engine::Vec3 parentPosition, engine::Vec3 parentScale,
                    int clip, engine::Button* owner, float alpha);
    Rect CanvasRect(engine::Vec3 position, engine::Vec2 size) const;
    bool Visible(const ViewItem& item, float x, float y) const;

    std::vector<ViewItem> items;
    std::vector<Rect> clips;
    std::vector<ListArea> lists;
    struct TouchItem {
        engine::TouchArea* area;
        Rect rect;
        int clip;
        int index;  // items from here on are drawn above it
    };
    std::vector<TouchItem> touches;
    std::vector<engine::Transform*> canvases;
    int worldCount = 0;
    int topModal = -1;
    bool buildWorld = true;
    int sequence = 0;
    // The screen's, at each Build.
    float width = 1;
    float height = 1;
    float pixelsPerUnit = 50;
    float canvasScale = 1;
    // Of the canvas being walked, in its own pixels: the room beyond it on each side of the
    // view, and what the safe insets take.
    bool landscape = false;
    engine::Vec2 room{};
    engine::Insets safe{};
    engine::Vec3 cameraPosition{};
};

}  // namespace engine
