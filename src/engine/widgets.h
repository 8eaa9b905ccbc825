#pragma once
// The drawable parts of the scene. World objects (sprites) go through the orthographic camera;
// widgets sit on the portrait canvas, positioned by their transform in canvas pixels (origin at
// the canvas centre, y up) and sized by `size`.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Template;

// A picture by name; the backend draws the named art. `size` is its bounds (world units for
// sprites, canvas pixels for images).
struct Sprite {
    std::string name;
    Vec2 size{1, 1};
    bool IsSet() const { return !name.empty(); }
};

class SpriteRenderer final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::SpriteRenderer;
    SpriteRenderer() : Component(kKind) {}

    Sprite sprite;
    Color color = kOpaqueWhite;
    int order = 0;  // higher draws later
    // Drawn over the whole view, whatever its shape, rather than over the screen the game was
    // fitted to (the backdrop).
    bool coverView = false;
};

class Camera final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Camera;
    Camera() : Component(kKind) {}

    float orthographicSize = 5;  // half the world height shown
    // World width and height shown on a screen of the given pixel size.
    Vec2 WorldSize(int screenWidth, int screenHeight) const {
        const float h = 2 * orthographicSize;
        return {h * static_cast<float>(screenWidth) / static_cast<float>(screenHeight), h};
    }
    // The first camera made; each scene builds its own. Cleared when that camera goes.
    static Camera* main;
    void OnCreated() override {
        if (!main) main = this;
    }
    void OnDestroyed() override {
        if (main == this) main = nullptr;
    }
};

// Marks the root of the canvas; everything below it is a widget layer.
class Canvas final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Canvas;
    Canvas() : Component(kKind) {}

    // The size its widgets are laid out for, scaled to fit the screen; zero lays them out at
    // the screen's own pixels.
    Vec2 referenceSize{0, 0};
};

class Widget : public Component {
public:
    Vec2 size{0, 0};

protected:
    explicit Widget(ComponentKind kind) : Component(kind) {}
};

enum class TextAlign { Left, Center, Right };

class Text final : public Widget {
public:
    static constexpr ComponentKind kKind = ComponentKind::Text;
    Text() : Widget(kKind) {}

    void SetText(std::string_view value) {
        if (value == text) return;
        text.assign(value);
        ++revision;  // the backend re-renders only when this changes
    }
    const std::string& GetText() const { return text; }
    uint32_t Revision() const { return revision; }

    int fontSize = 32;
    Color color{255, 255, 255, 255};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Broken at spaces where a line would be wider than the box, and kept inside the box's
    // height too: for texts the game does not write itself, such as a level's name.
    bool wrap = false;

private:
    std::string text;
    uint32_t revision = 0;
};

class Image final : public Widget {
public:
    static constexpr ComponentKind kKind = ComponentKind::Image;
    Image() : Widget(kKind) {}

    Sprite sprite;
    Color color = kOpaqueWhite;
};

class Button final : public Widget {
public:
    static constexpr ComponentKind kKind = ComponentKind::Button;
    Button() : Widget(kKind) {}

    // Click fires on release inside; press and release serve held controls.
    std::function<void()> onClick;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    bool interactable = true;
    // Reached by the arrows / d-pad (menus and screens; the play controls are not).
    bool focusable = false;
    // What Esc / B press on the screen that shows it: the way back or out.
    bool goesBack = false;

    void Click() {
        if (interactable && onClick) onClick();
    }
    void Press() {
        if (!interactable) return;
        held = true;
        if (onPress) onPress();
    }
    void Release() {
        if (!held) return;
        held = false;
        if (onRelease) onRelease();
    }
    bool IsHeld() const { return held; }
    bool HasHeldAction() const {
        return static_cast<bool>(onPress) || static_cast<bool>(onRelease);
    }

private:
    bool held = false;
};

// A surface that follows one finger (or the mouse) from down to up, for gestures. Points are
// canvas pixels, origin at the canvas centre, y up. A button or picture above it keeps its
// touches, and an open menu covers it.
class TouchArea final : public Widget {
public:
    static constexpr ComponentKind kKind = ComponentKind::TouchArea;
    TouchArea() : Widget(kKind) {}

    enum class Phase { Down, Move, Up, Cancel };  // Cancel: the touch ended without lifting
    std::function<void(Phase, Vec2)> onTouch;
    void Touch(Phase phase, Vec2 at) {
        if (onTouch) onTouch(phase, at);
    }
};

// What an animator plays when its trigger is set: its object eases in from an offset and a
// fade to where it stands, fully shown. Timed in real seconds, so it plays on a screen where
// the game stands still (home).
struct AnimationClip {
    std::string trigger;
    float duration = 0.4f;
    Vec2 fromOffset{};  // canvas pixels
    float fromAlpha = 1;
};

class Animator final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Animator;
    Animator() : Component(kKind) {}

    std::vector<AnimationClip> clips;
    // Every clip is at its end at once (reduced motion).
    bool instant = false;

    void SetTrigger(std::string_view name);
    const std::string& LastTrigger() const { return lastTrigger; }
    int TriggerCount() const { return triggerCount; }
    double TriggerTime() const { return triggerTime; }  // real time of the last trigger
    bool Playing() const { return playing >= 0; }
    // How much of the object shows, 0 to 1: the drawing fades what is below it by this.
    float Alpha() const { return alpha; }

    void OnFrame() override;

private:
    void Apply(float t);

    std::string lastTrigger;
    int triggerCount = 0;
    double triggerTime = 0;
    int playing = -1;  // index into clips
    Vec3 rest{};
    float alpha = 1;
};

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono PCM; empty where nothing is ever heard
};

class AudioSource;

// The backend's sound output; headless runs record what played.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    // A clip's samples were made after it was first asked to play: a loop of it that is still
    // playing is heard from now on.
    virtual void ClipMade(const AudioClip& clip) { (void)clip; }
};

class AudioSource final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::AudioSource;
    AudioSource() : Component(kKind) {}

    const AudioClip* clip = nullptr;
    bool loop = false;
    bool playOnStart = false;

    void Play();
    void Stop();
    bool IsPlaying() const;
    float Length() const { return clip ? clip->length : 0; }
    double StartedAt() const { return startedAt; }

    void OnStart() override;
    void OnDestroyed() override;

private:
    bool playing = false;
    double startedAt = 0;
};

// A recycling list: keeps `columns` x `visibleRows` cells under `content` and tells each which
// list position it shows.
class ScrollList final : public Widget {
public:
    static constexpr ComponentKind kKind = ComponentKind::ScrollList;
    ScrollList() : Widget(kKind) {}

    int totalCount = 0;
    int columns = 1;
    int visibleRows = 1;
    float cellWidth = 100;
    float cellHeight = 100;
    const Template* cellTemplate = nullptr;
    SceneObject* content = nullptr;
    std::function<void(SceneObject& cell, int index)> onCellShown;

    void OnStart() override;
    // Scrolls by canvas pixels (positive shows later cells), clamped to the list.
    void ScrollBy(float pixels);
    float Scroll() const { return scroll; }
    float MaxScroll() const;
    int FirstVisibleIndex() const;
    void Refresh();
    // The list position a cell of `content` shows now, or -1.
    int IndexOf(const SceneObject& cell) const;
    // The cell showing that position, or null when it is not among the kept cells.
    SceneObject* CellShowing(int index) const;
    // Scrolls as little as it takes for the row of `index` to be wholly in view.
    void ShowIndex(int index);

private:
    void Build();
    float scroll = 0;
    bool built = false;
};

// The component as that engine widget, or null: the tag's compare in place of a cast.
// Keeps a canvas object to the edges of the view rather than of the canvas: on a view taller
// or wider than the canvas it moves out by the room beyond the canvas on that side, less what
// the safe insets take. In a landscape view it may stand elsewhere, keeping to other edges.
// Only what is drawn moves: the object's own transform is left as built.
class Anchor final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Anchor;
    Anchor() : Component(kKind) {}

    enum Edge : uint8_t { None = 0, Top = 1, Bottom = 2, Left = 4, Right = 8 };
    struct Place {
        uint8_t edges = None;  // moves out to these edges of the view
        uint8_t clear = None;  // stays put, but keeps clear of the insets at these edges
        bool moved = false;    // `at` replaces the local position
        Vec2 at{};
        bool resized = false;  // `size` replaces the widgets' size
        Vec2 size{};
    };
    Place portrait;
    Place landscape;
    // The object's pictures and buttons cover the whole view (a menu's dim).
    bool fillView = false;

    const Place& For(bool isLandscape) const { return isLandscape ? landscape : portrait; }
};

template <class T>
T* As(Component* c) {
    return c && c->Kind() == T::kKind ? static_cast<T*>(c) : nullptr;
}
template <class T>
const T* As(const Component* c) {
    return c && c->Kind() == T::kKind ? static_cast<const T*>(c) : nullptr;
}

}  // namespace engine
