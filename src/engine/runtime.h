#pragma once
// The runtime: the scene, the component hooks, the frame loop, the clock, the routines, the
// settings store and the host services. One per process run (tests make one per case).
//
// Frame order: (1) platform events, which call button handlers; (2) OnStart of components
// created since the last frame, in creation order; (3) OnFrame of active components, in creation
// order; (4) routines whose wait is over, in the order they began waiting; (5) drawing;
// (6) deferred destroys, a pending scene change, then the settings store's commit.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app.h"
#include "engine/clock.h"
#include "engine/focus.h"
#include "engine/pool.h"
#include "engine/scene_object.h"
#include "engine/scheduler.h"
#include "engine/settings.h"
#include "engine/widgets.h"

namespace engine {

// What a backend supplies to the frame: its events and its drawing.
class Platform {
public:
    virtual ~Platform() = default;
    virtual void PollEvents(Runtime& runtime) = 0;
    virtual void Draw(Runtime& runtime) = 0;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this run; components reach it through their objects, statics through this.
    // Set by the constructor and cleared by the destructor: one runtime at a time, owned by
    // the session (or a test); nothing may keep the reference past it.
    static Runtime& Current();
    static bool HasCurrent();

    // --- scene ---
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    void Destroy(SceneObject* object);           // at the end of the frame
    void DestroyImmediate(SceneObject* object);  // now
    void KeepAcrossScenes(SceneObject* object);
    // Replaces the scene at the end of this frame: every root not kept is destroyed, then
    // `build` makes the new one.
    void LoadScene(std::string name, std::function<void(Runtime&)> build);
    const std::string& SceneName() const { return sceneName; }
    void SetSceneName(std::string name) { sceneName = std::move(name); }

    const std::vector<SceneObject*>& Roots() const { return roots; }
    // Every canvas and every button of the scene, shown or not, in creation order: looking a
    // control up needs no walk of the whole world.
    const std::vector<Canvas*>& Canvases() const { return canvases; }
    const std::vector<Button*>& Buttons() const { return buttons; }
    const std::vector<Image*>& Images() const { return images; }
    // Changes whenever a button or a picture comes or goes, or an object is renamed: whoever
    // indexes controls by name rebuilds the index then, and only then.
    uint64_t ControlsRevision() const { return controlsRevision; }
    // Whether `a` comes before `b` in a depth-first walk of the scene (roots in order, each
    // object before its children, children in order).
    bool BeforeInScene(const Transform& a, const Transform& b) const;
    SceneObject* Find(std::string_view name) const;
    int ObjectCount() const { return static_cast<int>(objects.size()); }
    bool Contains(const SceneObject* object) const;

    const Template* AddTemplate(std::string name, std::function<void(SceneObject&)> build);

    // --- frame ---
    void Frame(double dt);
    uint64_t FrameIndex() const { return frameIndex; }
    // A full-screen ad covers the game: the backend stops calling Frame (no hooks, no routines,
    // neither clock) until it is lifted.
    void SetSuspended(bool value) { suspended = value; }
    bool Suspended() const { return suspended; }
    // What lives above the game and goes on while it is frozen (a full-screen ad's own timers):
    // the backends call OverlayTick with the real time of every loop, frozen or not.
    void AddOverlayTicker(std::function<void(double realDt)> tick) {
        overlayTickers.push_back(std::move(tick));
    }
    void OverlayTick(double realDt) {
        for (size_t i = 0; i < overlayTickers.size(); ++i) overlayTickers[i](realDt);
    }
    // The application quits: OnQuit of every component, then the final commit.
    void Quit();
    bool QuitRequested() const { return quitRequested; }
    bool QuitDone() const { return quitDone; }
    // The backend says the application left the front or came back: OnApplicationPause of
    // every component, in creation order, once per change.
    void SetInBackground(bool value);
    bool InBackground() const { return inBackground; }
    void RequestQuit() { quitRequested = true; }

    Clock& GetClock() { return clock; }
    const Clock& GetClock() const { return clock; }
    Scheduler& GetScheduler() { return scheduler; }
    App& GetApp() { return app; }
    // The keyboard and controller focus, shared by the input that moves it and the drawing.
    Focus& GetFocus() { return focus; }

    void SetPlatform(Platform* p) { platform = p; }
    Platform* GetPlatform() const { return platform; }
    void SetAudioOutput(AudioOutput* output) { audio = output; }
    AudioOutput* GetAudioOutput() const { return audio; }

    void OpenSettings(const std::string& path);
    void CloseSettings();
    bool HasSettings() const { return static_cast<bool>(settings); }
    Settings& GetSettings();

private:
    friend class SceneObject;
    friend class Transform;
    void Register(Component* component, bool hasStart, bool hasFrame);
    void RunStarts();
    void DestroyNow(SceneObject* object);
    void ProcessDestroys();

    Clock clock;
    Scheduler scheduler{clock};
    App app;
    Focus focus;
    std::unique_ptr<Settings> settings;
    Platform* platform = nullptr;
    AudioOutput* audio = nullptr;

    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
    std::vector<Component*> components;       // creation order; null where one was destroyed
    std::vector<Component*> frameComponents;  // those with an OnFrame, in creation order
    std::vector<Component*> pendingStart;
    std::vector<Component*> startScratch;
    // What the last start pass left waiting, so that a frame in which nothing could have made
    // any of them startable skips the pass: only a new component, an object shown or moved (a
    // waiting one's hierarchy shown) or a waiting one that is shown but disabled.
    uint64_t startsQueued = 0;
    uint64_t startsQueuedSeen = ~uint64_t{0};
    uint64_t activations = 0;
    uint64_t activationsSeen = ~uint64_t{0};
    // Rises whenever an object is shown, hidden or moved: what each object last worked out
    // about its own hierarchy holds while this stands.
    uint64_t hierarchyRevision = 1;
    bool disabledWaiting = false;
    std::vector<Canvas*> canvases;
    std::vector<Button*> buttons;
    std::vector<Image*> images;
    uint64_t controlsRevision = 0;
    std::vector<SceneObject*> destroyQueue;
    std::deque<Template> templates;
    bool registryHasHoles = false;

    std::string sceneName = "main";
    std::string pendingSceneName;
    std::function<void(Runtime&)> pendingScene;

    uint64_t frameIndex = 0;
    bool suspended = false;
    std::vector<std::function<void(double)>> overlayTickers;
    bool quitRequested = false;
    bool inBackground = false;
    bool quitDone = false;
};

// The shortcuts the game code uses, as an engine would offer them.
inline void Destroy(SceneObject* object) {
    object->GetRuntime().Destroy(object);
}
inline void DestroyImmediate(SceneObject* object) {
    object->GetRuntime().DestroyImmediate(object);
}
inline void KeepAcrossScenes(SceneObject* object) {
    object->GetRuntime().KeepAcrossScenes(object);
}

// Single-instance components: claim the static field in OnCreated, release it in OnDestroyed.
// A second instance while a live one exists destroys its own scene object.
template <class T>
bool ClaimInstance(T*& field, T* self) {
    if (field && field != self) {
        Destroy(&self->Object());
        return false;
    }
    field = self;
    return true;
}

template <class T>
void ReleaseInstance(T*& field, const T* self) {
    if (field == self) field = nullptr;
}

}  // namespace engine
