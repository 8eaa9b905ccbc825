/*
 * Builds the table that maps keyboard keys and controller buttons to input actions, and names the
 * on-screen control for moving, rotating, holding, pausing and continuing. The table is made
 * afresh and returned by value, so callers share nothing.
 */
#include "app/runs/key_table.h"

#include "ui/control_names.h"

platform::sdl::InputTable GameInputTable() {
    using platform::sdl::InputAction;
    platform::sdl::InputTable table;
    // SDLK_ codes follow the keyboard layout, not the key's position, so X is wherever the
    // player's layout puts it. Left and right Shift, and Enter and keypad Enter, have codes of
    // their own and need an entry each.
    table.keys = {
        {SDLK_LEFT, InputAction::Left},    {SDLK_RIGHT, InputAction::Right},
        {SDLK_DOWN, InputAction::Down},    {SDLK_UP, InputAction::Up},
        {SDLK_x, InputAction::Rotate},     {SDLK_c, InputAction::Hold},
        {SDLK_LSHIFT, InputAction::Hold},  {SDLK_RSHIFT, InputAction::Hold},
        {SDLK_ESCAPE, InputAction::Back},  {SDLK_p, InputAction::PauseOrContinue},
        {SDLK_RETURN, InputAction::Press}, {SDLK_KP_ENTER, InputAction::Press},
        {SDLK_SPACE, InputAction::Press},  {SDLK_F11, InputAction::ToggleFullscreen},
    };
    table.buttons = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, InputAction::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, InputAction::Right},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, InputAction::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, InputAction::Up},
        // A presses the focused button; in play, with nothing to focus, it rotates.
        {SDL_CONTROLLER_BUTTON_A, InputAction::PressOrRotate},
        // B goes back where a screen has a way back; in play it holds.
        {SDL_CONTROLLER_BUTTON_B, InputAction::BackOrHold},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, InputAction::Hold},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, InputAction::Hold},
        {SDL_CONTROLLER_BUTTON_START, InputAction::PauseOrContinue},
    };
    // These are the same constants that the script parser accepts as action names, so a renamed
    // control changes for both.
    table.left = controls::kLeft;
    table.right = controls::kRight;
    table.down = controls::kDown;
    table.rotate = controls::kRotate;
    table.hold = controls::kHold;
    table.pause = controls::kPause;
    table.continueGame = controls::kContinue;
    return table;
}
