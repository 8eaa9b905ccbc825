#pragma once
// After the last level: a closing panel that says every level is done and offers the level
// list and home. The win menu's Next level leads here when there is no next level.

#include "engine/component.h"
#include "engine/scene_object.h"

class LevelsDone : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static LevelsDone* instance;

    // --- scene settings ---
    engine::SceneObject* panel = nullptr;    // the closing panel
    engine::SceneObject* winMenu = nullptr;  // the menu it takes the place of

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // Next level: the next one, or this panel when the level just won was the last.
    void NextLevel();
    // The panel's two ways out.
    void ToLevels();
    void ToHome();
};
