#pragma once
#include "engine/component.h"
#include "engine/scene_object.h"
#include "game/types/enums.h"
#include "game/types/location.h"

// The component every board cell carries: where it is and what colour it has.
class ControlBox : public engine::Component {
public:
    Location location;
    BoxColor color = BoxColor::Space;
};
