#pragma once
// On the level list's content holder: opens the cells of levels unlocked since they were drawn.

#include "engine/component.h"

class AddLevelView : public engine::Component {
public:
    void UpdateLock();
};
