#pragma once
// The instant drop's controls, with its option on: a double tap of the fast-fall control and
// Space (a quick swipe down is the touch gestures'). With the option off each does what it
// always did: the control falls fast while held, and Space is the menus' key.

#include "engine/component.h"

class DropControls : public engine::Component {
public:
    // Lifetime: made by the main scene's builder; goes with the scene, and its OnDestroyed
    // clears the field.
    static DropControls* instance;

    // A second press this soon after a first one this short is a double tap.
    static constexpr double kDoubleTapSeconds = 0.3;

    void OnCreated() override;
    void OnDestroyed() override;

    // The player's option (GameOptions).
    static bool Enabled();

    // The fast-fall control. Held, it falls fast; a second press soon after a short first one
    // drops the piece instead, and its release does nothing more.
    void DownPressed();
    void DownReleased();
    // Space; true when it was taken for a drop (the option on and a game in play).
    bool SpacePressed() const;

private:
    double pressedAt = 0;
    double firstTapAt = -1;  // when a short press ended, which a second may make a double tap
    bool dropPress = false;  // the press now down was the double tap's second
};
