#pragma once
// Opens one level as the game's first screen, for `--level N` and the level tool's `play`.

#include "engine/component.h"

class LevelOpener : public engine::Component {
public:
    int level = 1;  // counting from 1

    // At the first frame, once every screen has laid itself out: Level mode, then the level.
    void OnFrame() override;
};
