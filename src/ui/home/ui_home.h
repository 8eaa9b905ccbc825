#pragma once
// The home screen's mode buttons and the way back from the level list.

#include "engine/component.h"
#include "engine/scene_object.h"

class UIHome : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static UIHome* instance;

    // --- scene settings ---
    engine::SceneObject* ChangeLevel = nullptr;  // the level list panel
    engine::SceneObject* Content = nullptr;      // the list's cells, with an AddLevelView
    engine::SceneObject* Home = nullptr;         // the mode panel, with an Animator

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // `mode` is a GameMode value: Level opens the level list, HardMode and Classic start play.
    void ChangeMode(int mode);
    // The day's challenge: Classic rules on the day's pieces.
    void ChangeDaily();
    void BackToChangeMode();

private:
    void Choose(int mode, bool daily);
};
