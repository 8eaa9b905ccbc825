#pragma once
// Where the keyboard and the controller are on the screen: one focused button among those the
// player can reach now, moved by direction, pressed, or sent back.
//
// A button takes part when it is `focusable`; the play controls are not, so while a game runs
// with no menu open there is nothing to focus and the arrows stay the game's. The focus moves
// to the nearest button in the pressed direction; inside a scroll list it moves cell by cell in
// reading order and scrolls the list to keep the focused cell in view. A screen change that
// takes the focused button away puts the focus on the new screen's first button, and closing
// that screen puts it back where it was.

#include <cstdint>

#include "engine/math.h"

namespace engine {

class Button;
class SceneObject;
class SceneView;
class ScrollList;
struct ViewItem;

enum class FocusDirection { Up, Down, Left, Right };

class Focus {
public:
    // The focused button on this view, choosing the first one when the last is gone; null when
    // nothing on screen takes focus.
    Button* Resolve(const SceneView& view);
    // Moves the focus; true when the scene changed (the focus moved or a list scrolled), so
    // that a view built before is stale. Shows the focus.
    bool Move(const SceneView& view, FocusDirection direction);
    // The button to press for Enter / A: the focused one. Shows the focus.
    Button* Target(const SceneView& view);
    // The button that goes back on this screen (Esc / B), if one is reachable.
    static Button* Back(const SceneView& view);

    // Where to draw the ring on this view: the focused button's hit area, when it is shown.
    const ViewItem* Ring(const SceneView& view);

    // The ring is drawn once keys or a controller are used, and hidden by a pointer.
    bool Shown() const { return shown; }
    void Hide() { SetShown(false); }
    // Counts every change of what the ring looks like, for drawing that skips unchanged frames.
    uint32_t Revision() const { return revision; }

private:
    void SetShown(bool value);
    void Set(Button* button);
    bool MoveInList(const SceneView& view, ScrollList& list, FocusDirection direction);

    Button* focused = nullptr;
    // Where the focus was when a screen over it took it away: it goes back there when that
    // button can be reached again (a panel closed), rather than to the screen's first button.
    Button* opener = nullptr;
    bool shown = false;
    uint32_t revision = 0;
};

}  // namespace engine
