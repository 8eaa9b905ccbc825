/*
 * Runs the game without a window by acting as the runtime's platform and audio output. The caller
 * drives time through Step, which advances the backend's own clock and then runs one frame. Input
 * calls do nothing at once: they are stored as closures in a queue, and PollEvents runs them in
 * the order they were posted. Controls are therefore looked up at delivery, against the screen as
 * it is then.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_view.h"

namespace platform::headless {

// The runtime keeps a pointer to this object until the destructor clears it, so the runtime must
// outlive the backend.
HeadlessBackend::HeadlessBackend(engine::Runtime& rt, double dt) : runtime(rt), frameDt(dt) {
    runtime.SetPlatform(this);
    runtime.SetAudioOutput(this);
    queued.reserve(16);
    delivering.reserve(16);
}

HeadlessBackend::~HeadlessBackend() {
    runtime.SetPlatform(nullptr);
    runtime.SetAudioOutput(nullptr);
}

void HeadlessBackend::Step() {
    runTime += frameDt;
    ++steps;
    runtime.OverlayTick(frameDt);
    if (runtime.Suspended()) {
        // Frame is skipped while suspended, so the queue is polled here; otherwise posted input
        // would wait until the suspension ended.
        PollEvents(runtime);
        return;
    }
    runtime.Frame(frameDt);
}

void HeadlessBackend::RunFrames(int frames) {
    // Quit is tested before each step, so fewer frames than asked may run, or none.
    for (int i = 0; i < frames && !runtime.QuitRequested(); ++i) Step();
}

void HeadlessBackend::RunSeconds(double seconds) {
    // At the default step, 0.5 s is 30 frames and 0.01 s, which is 0.6 of a frame, rounds to 1.
    RunFrames(static_cast<int>(std::lround(seconds / frameDt)));
}

void HeadlessBackend::Post(std::function<void()> action) {
    queued.push_back(std::move(action));
}

engine::Button* HeadlessBackend::FindOnScreen(std::string_view control) const {
    // As the player sees it: a control under an open menu or a full-screen ad is not there.
    return finder.Find(runtime, control);
}

void HeadlessBackend::Queue(Kind kind, std::string_view control) {
    // The name is copied because the caller's view may be gone when the action runs.
    Post([this, kind, name = std::string(control)] {
        if (kind == Kind::Release) {
            const auto it = std::find_if(held.begin(), held.end(),
                                         [&](const HeldControl& h) { return h.name == name; });
            if (it != held.end()) {
                // Copied out because erasing the entry invalidates the iterator.
                const HeldControl h = *it;
                held.erase(it);
                // The stored pointers may be stale. Contains must come first, since only an object
                // still in the runtime may be asked for its component. If the button has gone, the
                // release is dropped.
                if (runtime.Contains(h.object) &&
                    h.object->GetComponent<engine::Button>() == h.button) {
                    h.button->Release();
                }
                return;
            }
        }
        engine::Button* button = FindOnScreen(name);
        if (!button || !button->interactable) {
            engine::Log::Info("control '" + name + "' is not on screen; nothing happens");
            return;
        }
        switch (kind) {
            case Kind::Click:
                button->Click();
                break;
            case Kind::Press:
                button->Press();
                if (button->IsHeld()) {
                    // Keeps one entry per name: a second press replaces the first.
                    std::erase_if(held, [&](const HeldControl& h) { return h.name == name; });
                    held.push_back({name, button, &button->Object()});
                }
                break;
            case Kind::Release:
                button->Release();
                break;
        }
    });
}

void HeadlessBackend::Touch(engine::TouchArea::Phase phase, float x, float y) {
    Post([this, phase, x, y] {
        engine::SceneView view;
        view.Build(runtime, false);
        if (phase == engine::TouchArea::Phase::Down) {
            // A button covers the touch area beneath it. The choice made on Down holds for the
            // whole gesture, so a finger that starts on a button sends nothing to an area it later
            // slides over.
            touching = view.ButtonAt(x, y) ? nullptr : view.TouchAreaAt(x, y);
            touchingObject = touching ? &touching->Object() : nullptr;
        }
        const bool alive = touching && runtime.Contains(touchingObject) &&
                           touchingObject->GetComponent<engine::TouchArea>() == touching;
        if (alive) touching->Touch(phase, view.CanvasPoint(x, y));
        if (phase == engine::TouchArea::Phase::Up || phase == engine::TouchArea::Phase::Cancel) {
            touching = nullptr;
            touchingObject = nullptr;
        }
    });
}

void HeadlessBackend::Click(std::string_view control) {
    Queue(Kind::Click, control);
}
void HeadlessBackend::Press(std::string_view control) {
    Queue(Kind::Press, control);
}
void HeadlessBackend::Release(std::string_view control) {
    Queue(Kind::Release, control);
}

void HeadlessBackend::PollEvents(engine::Runtime&) {
    if (queued.empty()) return;
    // Swapping leaves an empty queue for actions that post more input while being run. Those wait
    // for the next poll, and the loop's vector is not changed under it.
    delivering.swap(queued);
    for (auto& action : delivering) action();
    delivering.clear();
}

void HeadlessBackend::Play(engine::AudioSource& source) {
    if (!source.clip) return;
    // A record for tests, not a log: a long run keeps only the latest clips.
    constexpr size_t kKept = 1 << 14;
    // Trimming starts at 32768 entries and keeps the newest 16384, so the costly erase happens
    // only once per 16384 clips.
    if (played.size() >= 2 * kKept) played.erase(played.begin(), played.end() - kKept);
    played.push_back({source.clip->name, runtime.GetClock().RealTime()});
}

// Counts only the clips still in the record, so trimming and ClearPlayed lower the result.
int HeadlessBackend::CountPlayed(std::string_view clip) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [&](const PlayedClip& p) { return p.clip == clip; }));
}

}  // namespace platform::headless
