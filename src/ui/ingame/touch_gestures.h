#pragma once
// Touch gestures on the board, a second way to play beside the buttons (an option, off by
// default): drag sideways to move one column per cell width dragged, tap to turn, drag down to
// fall fast until the finger lifts, and with the instant drop on, flick down to drop. A drag
// keeps to the first axis it clearly takes, so a sideways drag never falls fast. Every gesture
// calls the operations the buttons call.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"

class TouchGestures : public engine::Component {
public:
    // --- scene settings ---
    float cellSize = 35;  // canvas pixels per board column

    enum class Axis { None, Sideways, Down, Up };

    // A flick: down by this many cells within this many seconds of the finger coming down.
    static constexpr float kFlickCells = 1.5f;
    static constexpr double kFlickSeconds = 0.25;

    void Touch(engine::TouchArea::Phase phase, engine::Vec2 at);
    Axis LockedAxis() const { return axis; }
    // A drag down that may still be a flick falls fast once it has outlasted one.
    void OnFrame() override;

private:
    void Step(bool isLeft) const;
    void BeginFall();
    void EndFall();

    engine::Vec2 start{};
    Axis axis = Axis::None;
    int columns = 0;  // moved so far by this drag, right positive
    bool active = false;
    bool falling = false;
    // With the instant drop on, a drag down waits out the flick before it falls fast, so that
    // a flick drops the piece it began on rather than the next.
    bool mayFlick = false;
    double downAt = 0;
};
