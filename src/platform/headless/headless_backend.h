#pragma once
// The headless backend: no window, no sound device, a fixed time step.
//
// Implements: frames at a fixed step, driven by the caller (tests, the --headless runner);
// controls pressed by name, delivered as the next frame's platform events; a record of every
// clip played. Leaves out: drawing (screenshots are the window backend's offscreen renderer).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control_finder.h"
#include "engine/runtime.h"
#include "engine/scene_view.h"

namespace platform::headless {

class HeadlessBackend final : public engine::Platform, public engine::AudioOutput {
public:
    explicit HeadlessBackend(engine::Runtime& runtime, double frameDt = 1.0 / 60.0);
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // One frame. While a full-screen ad covers the game only events run: the game is frozen,
    // but the run's own clock (which scripts are timed on) goes on.
    void Step();
    void RunFrames(int frames);
    // As many whole frames as fit in `seconds` (rounded to the nearest frame).
    void RunSeconds(double seconds);
    double FrameDt() const { return frameDt; }
    double RunTime() const { return runTime; }
    int64_t StepCount() const { return steps; }

    // Controls, by the name of their button's scene object; delivered at the next frame's
    // event step. A control that is not on screen then does nothing and is logged. A release
    // lets go of the control its press held, wherever it is now (under a menu, hidden), as a
    // lifted finger or key does.
    void Click(std::string_view control);
    void Press(std::string_view control);
    void Release(std::string_view control);
    void Post(std::function<void()> action);
    // A finger at logical pixel (x, y) of the screen, delivered at the next frame's event step
    // to the touch area under it, as the window's input would.
    void Touch(engine::TouchArea::Phase phase, float x, float y);
    // The button of that name if it is on screen now.
    engine::Button* FindOnScreen(std::string_view control) const;

    struct PlayedClip {
        std::string clip;
        double realTime;
    };
    const std::vector<PlayedClip>& PlayedClips() const { return played; }
    int CountPlayed(std::string_view clip) const;
    void ClearPlayed() { played.clear(); }

    void PollEvents(engine::Runtime& runtime) override;
    void Draw(engine::Runtime&) override {}
    void Play(engine::AudioSource& source) override;
    void Stop(engine::AudioSource&) override {}

private:
    enum class Kind { Click, Press, Release };
    void Queue(Kind kind, std::string_view control);

    engine::Runtime& runtime;
    double frameDt;
    double runTime = 0;
    int64_t steps = 0;
    std::vector<std::function<void()>> queued;
    std::vector<std::function<void()>> delivering;
    std::vector<PlayedClip> played;
    struct HeldControl {
        std::string name;
        engine::Button* button;
        engine::SceneObject* object;  // to tell the button is still the one pressed
    };
    std::vector<HeldControl> held;
    engine::TouchArea* touching = nullptr;  // the area the finger went down on
    engine::SceneObject* touchingObject = nullptr;
    // Kept between lookups, so that finding a control allocates nothing.
    mutable engine::ControlFinder finder;
};

}  // namespace platform::headless
