#pragma once
// The player's hands: mouse, touch, keyboard and game controller, turned into the scene's
// button presses.
//
// Implements: pointer hit tests on the buttons as drawn (press on down; release inside
// releases and clicks, release outside only releases); one pointer per finger, so a thumb can
// hold a move while another rotates; the level list scrolled by the wheel or by dragging
// (a drag cancels the press it started on); keys and controller buttons pressing the scene's
// buttons by name, only when the player could reach that button now, held controls pressed
// on the first key down and released on key up; on screens with focusable buttons (menus, the
// home screen, the level list, ad panels) the arrows and d-pad move the focus, Enter / A press
// it and Esc / B press the screen's way back.
// Leaves out: text entry and key repeat (nothing in the game types or repeats).

#include <SDL.h>

#include <array>
#include <functional>
#include <vector>

#include "art/paint.h"
#include "engine/runtime.h"
#include "engine/scene_view.h"
#include "platform/sdl/handles.h"

namespace platform::sdl {

// What is drawn and what a pointer hits are the engine's, shared with the headless backend.
using engine::Rect;
using engine::SceneView;
using engine::ViewItem;

// What a key or a controller button does. Which key does what, and the names of the controls
// the actions press, are the app's own table: the backend only carries them out.
enum class InputAction {
    None,
    // Moves the focus on a menu; in play holds the control it names (up rotates instead).
    Left,
    Right,
    Down,
    Up,
    Rotate,
    Hold,
    // Goes back where a screen has a way back; else pauses or continues.
    Back,
    PauseOrContinue,
    // Presses the focused button; else the first choice of the menu on screen.
    Press,
    // The same, but in play it rotates.
    PressOrRotate,
    // Goes back where a screen has a way back; in play it holds.
    BackOrHold,
    ToggleFullscreen,
};

struct InputTable {
    std::vector<std::pair<SDL_Keycode, InputAction>> keys;
    std::vector<std::pair<SDL_GameControllerButton, InputAction>> buttons;
    // The canvas names of the controls the actions press.
    const char* left = "";
    const char* right = "";
    const char* down = "";
    const char* rotate = "";
    const char* hold = "";
    const char* pause = "";
    const char* continueGame = "";
};

class Input {
public:
    // `touchToLogical` turns a finger's window-relative position (0..1) into logical pixels.
    using TouchMapper = std::function<art::Point(float x, float y)>;
    explicit Input(TouchMapper touchToLogical);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Until it is given a table, no key and no button does anything.
    void SetTable(InputTable keysAndButtons) { table = std::move(keysAndButtons); }

    // Acts on one event; returns true when it was the player's input.
    bool Handle(const SDL_Event& event, engine::Runtime& runtime);
    // The scene may have changed since the last events (a frame ran): look again.
    void NewFrame() { viewFresh = false; }
    // Called when F11 is pressed.
    std::function<void()> onToggleFullscreen;
    // Offered each key first; a key it takes (returns true for) goes no further, so that a
    // screen with keys of its own (the replay's watcher) is not also pressed through its focus.
    std::function<bool(SDL_Keycode)> onKey;

    // Lets go of every held control and pointer without clicking (the window lost focus).
    void ReleaseAll(engine::Runtime& runtime);
    // Opens the pause menu when a game is being played; nothing otherwise.
    void PauseIfPlaying(engine::Runtime& runtime);
    int OpenControllers() const { return static_cast<int>(controllers.size()); }

private:
    struct Pointer {
        bool down = false;
        SDL_FingerID finger = 0;  // the mouse is its own pointer, finger 0 in slot 0
        engine::Button* pressed = nullptr;
        engine::SceneObject* pressedObject = nullptr;
        engine::ScrollList* list = nullptr;
        engine::SceneObject* listObject = nullptr;
        engine::TouchArea* touch = nullptr;  // a gesture surface following this pointer
        engine::SceneObject* touchObject = nullptr;
        float startY = 0;
        float lastY = 0;
        bool dragging = false;
    };
    // Held controls by what holds them: the arrow keys and the d-pad.
    enum Held { KeyLeft, KeyRight, KeyDown, PadLeft, PadRight, PadDown, HeldCount };
    struct HeldControl {
        engine::Button* button = nullptr;
        engine::SceneObject* object = nullptr;
    };

    SceneView& View(engine::Runtime& runtime);
    bool Alive(engine::Runtime& runtime, engine::Button* button, engine::SceneObject* object) const;
    Pointer* PointerFor(bool mouse, SDL_FingerID finger, bool create);
    void PointerDown(Pointer& p, engine::Runtime& runtime, float x, float y);
    void PointerMove(Pointer& p, engine::Runtime& runtime, float x, float y);
    // The pointer's touch area if it is still in the scene.
    engine::TouchArea* Touching(engine::Runtime& runtime, const Pointer& p) const;
    void PointerUp(Pointer& p, engine::Runtime& runtime, float x, float y);
    void Wheel(engine::Runtime& runtime, float amount);
    void ClickNamed(engine::Runtime& runtime, const char* name);
    void PauseOrContinue(engine::Runtime& runtime);
    void MenuChoice(engine::Runtime& runtime, bool orRotate);
    // False when nothing on screen takes focus (a game in play): the key is the game's.
    bool Navigate(engine::Runtime& runtime, engine::FocusDirection direction);
    bool PressFocused(engine::Runtime& runtime);
    bool GoBack(engine::Runtime& runtime);
    void HoldDown(engine::Runtime& runtime, Held which, const char* name);
    void HoldUp(engine::Runtime& runtime, Held which);
    void Changed() { viewFresh = false; }

    // One kind of event each, as Handle sorts them.
    void MouseButton(const SDL_MouseButtonEvent& e, engine::Runtime& runtime);
    void MouseMotion(const SDL_MouseMotionEvent& e, engine::Runtime& runtime);
    void MouseWheel(const SDL_MouseWheelEvent& e, engine::Runtime& runtime);
    void Finger(const SDL_TouchFingerEvent& e, engine::Runtime& runtime);
    InputAction KeyAction(SDL_Keycode key) const;
    // What a pressed key (or, for `pad`, a controller button) does.
    void Act(InputAction action, bool pad, engine::Runtime& runtime);
    InputAction ButtonAction(Uint8 button) const;
    void KeyPressed(SDL_Keycode key, engine::Runtime& runtime);
    // A held arrow walks a menu on as the system repeats it; in play the game makes its own
    // repeat of a held move, and a repeat does nothing.
    void KeyRepeated(SDL_Keycode key, engine::Runtime& runtime);
    void KeyReleased(SDL_Keycode key, engine::Runtime& runtime);
    void ControllerAdded(int device);
    void ControllerRemoved(SDL_JoystickID instance, engine::Runtime& runtime);
    void PadPressed(Uint8 button, engine::Runtime& runtime);
    void PadReleased(Uint8 button, engine::Runtime& runtime);
    // An arrow or the d-pad moves the focus on a menu; in play it holds the move it names, and
    // up rotates.
    void MoveOrHold(engine::Runtime& runtime, engine::FocusDirection direction, Held which,
                    const char* name);
    void MoveOrRotate(engine::Runtime& runtime);

    TouchMapper touchToLogical;
    InputTable table;
    SceneView view;
    bool viewFresh = false;
    std::array<Pointer, 11> pointers{};  // slot 0: the mouse
    std::array<HeldControl, HeldCount> held{};
    std::vector<ControllerPtr> controllers;
    float mouseX = 0;
    float mouseY = 0;
};

}  // namespace platform::sdl
