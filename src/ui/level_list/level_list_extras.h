#pragma once
// What the level list shows beside its cells: a bar that tells it scrolls and how far, and
// the name of the newest open level, the one a player is most likely to choose.

#include "engine/component.h"
#include "engine/widgets.h"

class LevelListExtras : public engine::Component {
public:
    // --- scene settings ---
    engine::ScrollList* list = nullptr;
    engine::SceneObject* thumb = nullptr;  // its image's height is set here
    float trackHeight = 400;               // canvas pixels the thumb runs along
    engine::Text* newest = nullptr;

    void OnFrame() override;

private:
    float shownScroll = -1;
    int shownUnlocked = -1;
};
