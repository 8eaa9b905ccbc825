#pragma once
// Touch gestures on the board, a second way to play beside the buttons (an option, off by
// default): drag sideways to move one column per cell width dragged, tap to turn, drag down to
// fall fast until the finger lifts. A drag keeps to the first axis it clearly takes, so a
// sideways drag never falls fast. Every gesture calls the operations the buttons call.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"

class TouchGestures : public engine::Component {
public:
    // --- scene settings ---
    float cellSize = 35;  // canvas pixels per board column

    enum class Axis { None, Sideways, Down, Up };

    void Touch(engine::TouchArea::Phase phase, engine::Vec2 at);
    Axis LockedAxis() const { return axis; }

private:
    void Step(bool isLeft) const;
    void EndFall();

    engine::Vec2 start{};
    Axis axis = Axis::None;
    int columns = 0;  // moved so far by this drag, right positive
    bool active = false;
    bool falling = false;
};
