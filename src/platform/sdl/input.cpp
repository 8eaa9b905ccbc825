/*
 * Turns SDL events into presses, clicks, scrolls, gestures and focus moves on the scene. Handle
 * sorts each event to a small handler, which finds its target through View, a layout of the scene
 * rebuilt lazily once something has marked it stale. Whatever changes the scene calls Changed, so
 * the next lookup sees the result. Pointers and held controls outlive a single event, so each raw
 * pointer is kept with its scene object and checked against the runtime before it is used again.
 * The owner must call NewFrame after the scene has run, or lookups answer for the old layout.
 */
#include "platform/sdl/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::sdl {

namespace {

// A finger that moves this far on a list scrolls it instead of pressing what it started on.
constexpr float kDragStart = 10;
// Scroll distance for one full wheel notch; a fine wheel reports fractions, so 0.5 scrolls 28.
constexpr float kWheelStep = 56;

}  // namespace

Input::Input(TouchMapper mapper) : touchToLogical(std::move(mapper)) {
    // Room for four controllers without a reallocation; the vector still grows beyond that.
    controllers.reserve(4);
}

Input::~Input() = default;

// Builds the layout only when it is stale, so several lookups within one event share a single
// build. The reference always names the same member, whose content is replaced at the next build:
// a button taken from it earlier may no longer be in the scene.
SceneView& Input::View(engine::Runtime& runtime) {
    if (!viewFresh) {
        view.Build(runtime);
        viewFresh = true;
    }
    return view;
}

// The order of the tests matters: the object is looked up in the runtime by address before it is
// dereferenced, and the button is only compared, not followed. An object that is still there but
// has another button, or none, also counts as gone.
bool Input::Alive(engine::Runtime& runtime, engine::Button* button,
                  engine::SceneObject* object) const {
    return button && object && runtime.Contains(object) &&
           object->GetComponent<engine::Button>() == button;
}

// Slots 1 to 10 belong to fingers, and a slot is free when its pointer is up. The finger id is
// matched only on slots that are down, because a lifted finger leaves its old id behind.
Input::Pointer* Input::PointerFor(bool mouse, SDL_FingerID finger, bool create) {
    if (mouse) return &pointers[0];
    for (size_t i = 1; i < pointers.size(); ++i) {
        if (pointers[i].down && pointers[i].finger == finger) return &pointers[i];
    }
    // Only a finger going down may claim a slot; a move or lift of an unknown finger gets null and
    // is dropped by Finger.
    if (!create) return nullptr;
    for (size_t i = 1; i < pointers.size(); ++i) {
        if (!pointers[i].down) {
            // Resets the whole slot so that nothing of its previous finger carries over.
            pointers[i] = Pointer{};
            pointers[i].finger = finger;
            return &pointers[i];
        }
    }
    return nullptr;  // more fingers than anyone plays with
}

// Records everything under the pointer at once. A button and a list can both be taken, as with a
// cell in a list, and PointerMove later decides between press and scroll. A touch area is taken
// only when neither is there, so a gesture never competes with them.
void Input::PointerDown(Pointer& p, engine::Runtime& runtime, float x, float y) {
    SceneView& v = View(runtime);
    p.down = true;
    p.startY = p.lastY = y;
    p.dragging = false;
    p.list = v.ScrollListAt(x, y);
    p.listObject = p.list ? &p.list->Object() : nullptr;
    p.pressed = v.ButtonAt(x, y);
    p.pressedObject = p.pressed ? &p.pressed->Object() : nullptr;
    runtime.GetFocus().Hide();
    p.touch = p.pressed || p.list ? nullptr : v.TouchAreaAt(x, y);
    p.touchObject = p.touch ? &p.touch->Object() : nullptr;
    if (p.pressed) {
        p.pressed->Press();
        Changed();
    }
    if (p.touch) {
        p.touch->Touch(engine::TouchArea::Phase::Down, v.CanvasPoint(x, y));
        Changed();
    }
}

// Tests the object before reading its component, as Alive does for buttons, and returns null once
// the area has left the scene.
engine::TouchArea* Input::Touching(engine::Runtime& runtime, const Pointer& p) const {
    if (!p.touch || !runtime.Contains(p.touchObject)) return nullptr;
    return p.touchObject->GetComponent<engine::TouchArea>() == p.touch ? p.touch : nullptr;
}

// A gesture gets every move straight away; otherwise movement matters only if the pointer went
// down on a list. With a start at y 100, a move to 109 does nothing and a move to 110 begins the
// drag.
void Input::PointerMove(Pointer& p, engine::Runtime& runtime, float x, float y) {
    if (!p.down) return;
    if (engine::TouchArea* area = Touching(runtime, p)) {
        area->Touch(engine::TouchArea::Phase::Move, View(runtime).CanvasPoint(x, y));
        Changed();
        return;
    }
    if (!p.list) return;
    if (!p.dragging) {
        if (std::abs(y - p.startY) < kDragStart) return;
        p.dragging = true;
        // The finger is scrolling, not choosing: let go of the cell without choosing it.
        if (Alive(runtime, p.pressed, p.pressedObject)) p.pressed->Release();
        // Forgetting the button here is what keeps PointerUp from clicking it at the end of the
        // drag.
        p.pressed = nullptr;
        p.pressedObject = nullptr;
    }
    // The list may have left the scene since the pointer went down; dropping it makes the
    // remaining moves of this pointer do nothing.
    if (!runtime.Contains(p.listObject)) {
        p.list = nullptr;
        return;
    }
    // Until the drag begins lastY stays at the starting point, so the first scroll covers the
    // whole distance so far: from 100 to 110 it is -10, and the content does not lag behind the
    // finger.
    p.list->ScrollBy(p.lastY - y);
    p.lastY = y;
    Changed();
}

// Ends the gesture or the press, then clears every target, so the slot holds no pointers into the
// scene while it is up.
void Input::PointerUp(Pointer& p, engine::Runtime& runtime, float x, float y) {
    if (!p.down) return;
    p.down = false;
    if (engine::TouchArea* area = Touching(runtime, p)) {
        area->Touch(engine::TouchArea::Phase::Up, View(runtime).CanvasPoint(x, y));
        Changed();
    }
    p.touch = nullptr;
    p.touchObject = nullptr;
    if (Alive(runtime, p.pressed, p.pressedObject)) {
        // The button under the pointer is found before Release runs, so the hit test answers for
        // the scene as it was when the pointer lifted.
        engine::Button* under = View(runtime).ButtonAt(x, y);
        engine::Button* pressed = p.pressed;
        pressed->Release();
        // Clicks only when the pointer lifts over the button it went down on; sliding off cancels
        // the press.
        if (under == pressed) pressed->Click();
        Changed();
    }
    p.pressed = nullptr;
    p.pressedObject = nullptr;
    p.list = nullptr;
    p.listObject = nullptr;
}

// Scrolls the list under the mouse's last known position, or failing that the one OnlyScrollList
// gives. A positive amount scrolls by a negative distance: one notch up is -56.
void Input::Wheel(engine::Runtime& runtime, float amount) {
    SceneView& v = View(runtime);
    engine::ScrollList* list = v.ScrollListAt(mouseX, mouseY);
    if (!list) list = v.OnlyScrollList();
    if (!list || amount == 0) return;
    list->ScrollBy(-amount * kWheelStep);
    // The mouse is in use, and the focused cell may now show another level.
    runtime.GetFocus().Hide();
    Changed();
}

// Does nothing when the named control cannot be reached now, so callers need not check which
// screen is up.
void Input::ClickNamed(engine::Runtime& runtime, const char* name) {
    if (engine::Button* b = View(runtime).Reachable(name)) {
        b->Click();
        Changed();
    }
}

// Pause is tried first and continue only if pause is out of reach, so one key serves both ways.
void Input::PauseOrContinue(engine::Runtime& runtime) {
    SceneView& v = View(runtime);
    engine::Button* b = v.Reachable(table.pause);
    if (!b) b = v.Reachable(table.continueGame);
    if (b) {
        b->Click();
        Changed();
    }
}

void Input::PauseIfPlaying(engine::Runtime& runtime) {
    ClickNamed(runtime, table.pause);
}

// With orRotate the rotate control wins whenever it is reachable; the menu's first choice is the
// fallback.
void Input::MenuChoice(engine::Runtime& runtime, bool orRotate) {
    SceneView& v = View(runtime);
    engine::Button* b = orRotate ? v.Reachable(table.rotate) : nullptr;
    if (!b) b = v.FirstMenuChoice();
    if (b) {
        b->Click();
        Changed();
    }
}

// Returns true even when the focus had nowhere to move, because the key still belongs to the menu
// and must not fall through to a hold or a rotation.
bool Input::Navigate(engine::Runtime& runtime, engine::FocusDirection direction) {
    SceneView& v = View(runtime);
    engine::Focus& focus = runtime.GetFocus();
    if (!focus.Resolve(v)) return false;
    if (focus.Move(v, direction)) Changed();
    return true;
}

// Returns false with nothing clicked when there is no focus target, which lets Act try its next
// meaning for the same key.
bool Input::PressFocused(engine::Runtime& runtime) {
    engine::Button* b = runtime.GetFocus().Target(View(runtime));
    if (!b) return false;
    b->Click();
    Changed();
    return true;
}

bool Input::GoBack(engine::Runtime& runtime) {
    engine::Button* b = engine::Focus::Back(View(runtime));
    if (!b) return false;
    b->Click();
    Changed();
    return true;
}

// Keeps the existing press if the control is still in the scene and still held, so a second key
// down does not press it twice. If it has gone or has been let go, the name is looked up afresh.
void Input::HoldDown(engine::Runtime& runtime, Held which, const char* name) {
    HeldControl& h = held[static_cast<size_t>(which)];
    if (h.button && Alive(runtime, h.button, h.object) && h.button->IsHeld()) return;
    engine::Button* b = View(runtime).Reachable(name);
    if (!b) return;
    b->Press();
    h = {b, &b->Object()};
    Changed();
}

void Input::HoldUp(engine::Runtime& runtime, Held which) {
    HeldControl& h = held[static_cast<size_t>(which)];
    // The control the key pressed is the one it lets go of, wherever it is now.
    if (Alive(runtime, h.button, h.object)) {
        h.button->Release();
        Changed();
    }
    // Cleared even when the control has gone, so the slot is ready for the next press.
    h = {};
}

// Resetting each pointer also marks it up, so a button-up or finger-up that arrives later finds
// nothing to click. Gestures end with Cancel rather than Up, so the area can tell the two apart.
void Input::ReleaseAll(engine::Runtime& runtime) {
    for (Pointer& p : pointers) {
        if (p.down && Alive(runtime, p.pressed, p.pressedObject)) p.pressed->Release();
        if (engine::TouchArea* area = p.down ? Touching(runtime, p) : nullptr) {
            area->Touch(engine::TouchArea::Phase::Cancel, {});
        }
        p = Pointer{};
    }
    for (int i = 0; i < HeldCount; ++i) HoldUp(runtime, static_cast<Held>(i));
    Changed();
}

void Input::MouseButton(const SDL_MouseButtonEvent& e, engine::Runtime& runtime) {
    // Touches arrive as fingers too; their copies as mouse clicks would press twice.
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
    mouseX = static_cast<float>(e.x);
    mouseY = static_cast<float>(e.y);
    Pointer& p = *PointerFor(true, 0, true);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        PointerDown(p, runtime, mouseX, mouseY);
    } else {
        PointerUp(p, runtime, mouseX, mouseY);
    }
}

void Input::MouseMotion(const SDL_MouseMotionEvent& e, engine::Runtime& runtime) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    // The position is kept even with no button down, since the wheel event handler aims with it.
    mouseX = static_cast<float>(e.x);
    mouseY = static_cast<float>(e.y);
    PointerMove(pointers[0], runtime, mouseX, mouseY);
}

void Input::MouseWheel(const SDL_MouseWheelEvent& e, engine::Runtime& runtime) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    // Prefers the fractional amount and falls back to whole notches when it is zero.
    float amount = e.preciseY != 0 ? e.preciseY : static_cast<float>(e.y);
    // A flipped wheel reports the opposite sign; negating it gives one direction for both
    // settings.
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
    Wheel(runtime, amount);
}

void Input::Finger(const SDL_TouchFingerEvent& e, engine::Runtime& runtime) {
    const art::Point at = touchToLogical(e.x, e.y);
    Pointer* p = PointerFor(false, e.fingerId, e.type == SDL_FINGERDOWN);
    if (!p) return;
    if (e.type == SDL_FINGERDOWN) {
        PointerDown(*p, runtime, at.x, at.y);
    } else if (e.type == SDL_FINGERMOTION) {
        PointerMove(*p, runtime, at.x, at.y);
    } else {
        PointerUp(*p, runtime, at.x, at.y);
    }
}

void Input::MoveOrHold(engine::Runtime& runtime, engine::FocusDirection direction, Held which,
                       const char* name) {
    if (!Navigate(runtime, direction)) HoldDown(runtime, which, name);
}

void Input::MoveOrRotate(engine::Runtime& runtime) {
    if (!Navigate(runtime, engine::FocusDirection::Up)) ClickNamed(runtime, table.rotate);
}

// The first matching binding wins if a key is listed twice.
InputAction Input::KeyAction(SDL_Keycode key) const {
    const auto it = std::find_if(table.keys.begin(), table.keys.end(),
                                 [key](const auto& binding) { return binding.first == key; });
    return it == table.keys.end() ? InputAction::None : it->second;
}

InputAction Input::ButtonAction(Uint8 button) const {
    const auto it = std::find_if(table.buttons.begin(), table.buttons.end(),
                                 [button](const auto& binding) { return binding.first == button; });
    return it == table.buttons.end() ? InputAction::None : it->second;
}

// Most actions try the menu first and fall back to play. The pad flag picks a separate hold slot,
// so the keyboard and the controller each release only what they pressed themselves.
void Input::Act(InputAction action, bool pad, engine::Runtime& runtime) {
    switch (action) {
        case InputAction::Left:
            MoveOrHold(runtime, engine::FocusDirection::Left, pad ? PadLeft : KeyLeft, table.left);
            break;
        case InputAction::Right:
            MoveOrHold(runtime, engine::FocusDirection::Right, pad ? PadRight : KeyRight,
                       table.right);
            break;
        case InputAction::Down:
            MoveOrHold(runtime, engine::FocusDirection::Down, pad ? PadDown : KeyDown, table.down);
            break;
        case InputAction::Up:
            MoveOrRotate(runtime);
            break;
        case InputAction::Rotate:
            ClickNamed(runtime, table.rotate);
            break;
        case InputAction::Hold:
            ClickNamed(runtime, table.hold);
            break;
        case InputAction::Back:
            if (!GoBack(runtime)) PauseOrContinue(runtime);
            break;
        case InputAction::PauseOrContinue:
            PauseOrContinue(runtime);
            break;
        case InputAction::Press:
            if (!PressFocused(runtime)) MenuChoice(runtime, false);
            break;
        case InputAction::PressOrRotate:
            if (!PressFocused(runtime)) MenuChoice(runtime, true);
            break;
        case InputAction::BackOrHold:
            // Holds only when there is no way back and nothing on screen can take the focus, so
            // the key stays idle on a menu without a back button.
            if (!GoBack(runtime) && !runtime.GetFocus().Resolve(View(runtime)))
                ClickNamed(runtime, table.hold);
            break;
        case InputAction::ToggleFullscreen:
            if (onToggleFullscreen) onToggleFullscreen();
            break;
        case InputAction::None:
            break;
    }
}

void Input::KeyPressed(SDL_Keycode key, engine::Runtime& runtime) {
    Act(KeyAction(key), false, runtime);
}

// The result of Navigate is ignored on purpose: where a first press would go on to hold or rotate,
// a repeat stops.
void Input::KeyRepeated(SDL_Keycode key, engine::Runtime& runtime) {
    switch (KeyAction(key)) {
        case InputAction::Left:
            Navigate(runtime, engine::FocusDirection::Left);
            break;
        case InputAction::Right:
            Navigate(runtime, engine::FocusDirection::Right);
            break;
        case InputAction::Down:
            Navigate(runtime, engine::FocusDirection::Down);
            break;
        case InputAction::Up:
            Navigate(runtime, engine::FocusDirection::Up);
            break;
        default:
            break;
    }
}

// Releases by slot without asking whether a menu is up, so a move held when a menu opened is still
// let go.
void Input::KeyReleased(SDL_Keycode key, engine::Runtime& runtime) {
    switch (KeyAction(key)) {
        case InputAction::Left:
            HoldUp(runtime, KeyLeft);
            break;
        case InputAction::Right:
            HoldUp(runtime, KeyRight);
            break;
        case InputAction::Down:
            HoldUp(runtime, KeyDown);
            break;
        default:
            break;
    }
}

// SDL gives a device index here but an instance id on removal, which is why ControllerRemoved
// compares ids taken from the open handles.
void Input::ControllerAdded(int device) {
    if (SDL_GameController* c = SDL_GameControllerOpen(device)) controllers.emplace_back(c);
}

void Input::ControllerRemoved(SDL_JoystickID instance, engine::Runtime& runtime) {
    // Erasing the handle closes the controller through its deleter.
    std::erase_if(controllers, [&](const ControllerPtr& c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == instance;
    });
    // The pad slots are shared by all controllers and are let go here, so a move held while
    // unplugging does not stay pressed.
    HoldUp(runtime, PadLeft);
    HoldUp(runtime, PadRight);
    HoldUp(runtime, PadDown);
}

void Input::PadPressed(Uint8 button, engine::Runtime& runtime) {
    Act(ButtonAction(button), true, runtime);
}

void Input::PadReleased(Uint8 button, engine::Runtime& runtime) {
    switch (ButtonAction(button)) {
        case InputAction::Left:
            HoldUp(runtime, PadLeft);
            break;
        case InputAction::Right:
            HoldUp(runtime, PadRight);
            break;
        case InputAction::Down:
            HoldUp(runtime, PadDown);
            break;
        default:
            break;
    }
}

// Returns true for every event kind handled here, even if it changed nothing, such as the mouse
// copy of a touch.
bool Input::Handle(const SDL_Event& e, engine::Runtime& runtime) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            MouseButton(e.button, runtime);
            return true;
        case SDL_MOUSEMOTION:
            MouseMotion(e.motion, runtime);
            return true;
        case SDL_MOUSEWHEEL:
            MouseWheel(e.wheel, runtime);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e.tfinger, runtime);
            return true;
        case SDL_KEYDOWN:
            if (e.key.repeat) {
                KeyRepeated(e.key.keysym.sym, runtime);
                return true;
            }
            // Only first presses are offered to onKey; repeats and releases go past it.
            if (onKey && onKey(e.key.keysym.sym)) return true;
            KeyPressed(e.key.keysym.sym, runtime);
            return true;
        case SDL_KEYUP:
            KeyReleased(e.key.keysym.sym, runtime);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            ControllerAdded(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            ControllerRemoved(e.cdevice.which, runtime);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            PadPressed(e.cbutton.button, runtime);
            return true;
        case SDL_CONTROLLERBUTTONUP:
            PadReleased(e.cbutton.button, runtime);
            return true;
        default:
            return false;
    }
}

}  // namespace platform::sdl
