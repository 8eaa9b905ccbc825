#include "engine/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene_view.h"

namespace engine {

namespace {

struct Candidate {
    Button* button = nullptr;
    Rect rect;  // the part the player sees
};

// Calls `f` on each focusable button the player can reach, in scene order, until it returns
// true. A list cell mostly scrolled out of its list is not somewhere to stand.
template <class F>
void ForEachCandidate(const SceneView& view, F&& f) {
    const auto& items = view.Items();
    for (int i = std::max(view.WorldCount(), view.TopModal() + 1);
         i < static_cast<int>(items.size()); ++i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        if (item.kind != ViewItem::Kind::Hit) continue;
        Button* b = item.button;
        if (!b->focusable || !b->interactable) continue;
        Rect r = item.rect;
        if (item.clip >= 0) r = r.Intersect(view.Clips()[static_cast<size_t>(item.clip)]);
        if (r.w * r.h < 0.5f * item.rect.w * item.rect.h || r.w < 1 || r.h < 1) continue;
        if (f(Candidate{b, r})) return;
    }
}

bool Horizontal(FocusDirection d) {
    return d == FocusDirection::Left || d == FocusDirection::Right;
}

// How far `to` lies from `from` in the direction, along it; negative or zero when it does not
// lie that way.
float Ahead(const Rect& from, const Rect& to, FocusDirection d) {
    const float dx = (to.x + to.w / 2) - (from.x + from.w / 2);
    const float dy = (to.y + to.h / 2) - (from.y + from.h / 2);
    switch (d) {
        case FocusDirection::Up:
            return -dy;
        case FocusDirection::Down:
            return dy;
        case FocusDirection::Left:
            return -dx;
        case FocusDirection::Right:
            return dx;
    }
    return 0;
}

// The gap between the two across the direction; zero where they overlap.
float Aside(const Rect& from, const Rect& to, FocusDirection d) {
    if (Horizontal(d))
        return std::max(0.0f, std::max(from.y, to.y) - std::min(from.y + from.h, to.y + to.h));
    return std::max(0.0f, std::max(from.x, to.x) - std::min(from.x + from.w, to.x + to.w));
}

// How far the two centres lie apart across the direction.
float Offset(const Rect& from, const Rect& to, FocusDirection d) {
    if (Horizontal(d)) return std::abs((to.y + to.h / 2) - (from.y + from.h / 2));
    return std::abs((to.x + to.w / 2) - (from.x + from.w / 2));
}

}  // namespace

void Focus::SetShown(bool value) {
    if (shown == value) return;
    shown = value;
    ++revision;
}

void Focus::Set(Button* button) {
    if (focused == button) return;
    focused = button;
    ++revision;
}

Button* Focus::Resolve(const SceneView& view) {
    Button* first = nullptr;
    bool found = false;
    bool openerBack = false;
    ForEachCandidate(view, [&](const Candidate& c) {
        if (!first) first = c.button;
        if (opener && c.button == opener) openerBack = true;
        found = c.button == focused;
        return found;
    });
    if (found) return focused;
    if (!first) {
        // Nothing to focus (a game in play): a menu opened later starts at its first choice.
        opener = nullptr;
    } else if (openerBack) {
        // Only compared, never followed: the button that had the focus when a panel took it.
        Set(opener);
        opener = nullptr;
        return focused;
    } else {
        opener = focused;
    }
    Set(first);
    return focused;
}

bool Focus::Move(const SceneView& view, FocusDirection direction) {
    Button* current = Resolve(view);
    if (!current) return false;
    // The first key shows where the focus is before it moves it.
    if (!shown) {
        SetShown(true);
        return true;
    }
    if (ScrollList* list = view.ListOf(current->Object())) {
        if (MoveInList(view, *list, direction)) return true;
    }
    Rect from;
    ForEachCandidate(view, [&](const Candidate& c) {
        if (c.button != current) return false;
        from = c.rect;
        return true;
    });
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    ForEachCandidate(view, [&](const Candidate& c) {
        if (c.button == current) return false;
        const float ahead = Ahead(from, c.rect, direction);
        const float aside = Aside(from, c.rect, direction);
        // Only what lies that way: more ahead than off to one side.
        if (ahead < 1 || aside > ahead) return false;
        // Straight on first; among those, the one most in line.
        const float score = ahead + 2 * aside + 0.5f * Offset(from, c.rect, direction);
        if (score < bestScore) {
            bestScore = score;
            best = c.button;
        }
        return false;
    });
    if (!best) return false;
    Set(best);
    return true;
}

bool Focus::MoveInList(const SceneView&, ScrollList& list, FocusDirection direction) {
    const int index = list.IndexOf(focused->Object());
    if (index < 0) return false;
    const int columns = std::max(1, list.columns);
    const int last = list.totalCount - 1;
    int next = index;
    switch (direction) {
        case FocusDirection::Left:
            next = index - 1;
            break;
        case FocusDirection::Right:
            next = index + 1;
            break;
        case FocusDirection::Up:
            next = index - columns;
            break;
        case FocusDirection::Down:
            next = index + columns;
            // Onto a shorter last row rather than off the list.
            if (next > last && index / columns < last / columns) next = last;
            break;
    }
    // Off either end: the nearest button outside the list takes it.
    if (next < 0 || next > last) return false;
    list.ShowIndex(next);
    SceneObject* cell = list.CellShowing(next);
    Button* b = cell ? cell->GetComponent<Button>() : nullptr;
    if (!b) return false;
    Set(b);
    return true;
}

Button* Focus::Target(const SceneView& view) {
    Button* b = Resolve(view);
    if (b) SetShown(true);
    return b;
}

const ViewItem* Focus::Ring(const SceneView& view) {
    if (!shown) return nullptr;
    const Button* b = Resolve(view);
    if (!b) return nullptr;
    const auto& items = view.Items();
    for (int i = std::max(view.WorldCount(), view.TopModal() + 1);
         i < static_cast<int>(items.size()); ++i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        if (item.kind == ViewItem::Kind::Hit && item.button == b) return &item;
    }
    return nullptr;
}

Button* Focus::Back(const SceneView& view) {
    const auto& items = view.Items();
    for (int i = static_cast<int>(items.size()) - 1;
         i >= std::max(view.WorldCount(), view.TopModal() + 1); --i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        if (item.kind == ViewItem::Kind::Hit && item.button->goesBack &&
            item.button->interactable) {
            return item.button;
        }
    }
    return nullptr;
}

}  // namespace engine
