/*
 * Sets the active children of this transform side by side, centred on its origin. OnFrame compares
 * how many are active with the number the last pass recorded, and a difference starts a new pass:
 * one loop sums the widths, a second walks from the left edge that sum gives.
 */
#include "ui/row_layout.h"

#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace {
float WidthOf(const engine::SceneObject& o) {
    if (const auto* w = o.GetComponent<engine::Button>()) return w->size.x;
    if (const auto* w = o.GetComponent<engine::Image>()) return w->size.x;
    return 0;
}

int Shown(const engine::Transform& t) {
    int n = 0;
    for (const engine::Transform* child : t.Children()) n += child->Object().ActiveSelf() ? 1 : 0;
    return n;
}
}  // namespace

void RowLayout::OnStart() {
    Layout();
}

void RowLayout::OnFrame() {
    if (Shown(GetTransform()) != laidOut) Layout();
}

void RowLayout::Layout() {
    const engine::Transform& t = GetTransform();
    float total = 0;
    laidOut = 0;
    for (const engine::Transform* child : t.Children()) {
        if (!child->Object().ActiveSelf()) continue;
        total += WidthOf(child->Object()) + (laidOut > 0 ? gap : 0);
        ++laidOut;
    }
    // Widths 40 and 60 with a gap of 8 total 108: x starts at -54 and the centres land at -34 and
    // 24.
    float x = -total / 2;
    for (engine::Transform* child : t.Children()) {
        if (!child->Object().ActiveSelf()) continue;
        const float w = WidthOf(child->Object());
        const engine::Vec3 at = child->LocalPosition();
        child->SetLocalPosition({x + w / 2, at.y, at.z});
        x += w + gap;
    }
}
