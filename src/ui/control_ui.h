#pragma once
// Switches the canvas between the home menu and the in-game menu.

#include "engine/component.h"
#include "engine/scene_object.h"

class ControlUI : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static ControlUI* instance;

    // --- scene settings ---
    engine::SceneObject* IngameMenu = nullptr;
    engine::SceneObject* HomeMenu = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // `menu` is a Menu value; anything else leaves neither menu on screen.
    void ChangeMenu(int menu);
};
