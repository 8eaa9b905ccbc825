#pragma once
// Finds a control by name as the player can reach it now, without laying out the screen: a
// script's every input asks, and a layout walks every widget. Same answers as a built
// SceneView: a button shown on a canvas that nothing full-screen (an open menu's dim, an ad)
// is drawn over; a button off the canvas (a bare test scene) while no such layer is anywhere.
//
// Implements: an index of buttons by name, rebuilt only when a button or a picture comes or
// goes or an object is renamed (Runtime::ControlsRevision); the full-screen layers found from
// the runtime's list of pictures, placed as the canvas walk places them.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/runtime.h"

namespace engine {

class ControlFinder {
public:
    // The first such button of that name in scene order; null when none is reachable. One that
    // is there but not yet interactable is found.
    Button* Find(Runtime& runtime, std::string_view name);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void Refresh(Runtime& runtime);
    void FindLayers(Runtime& runtime);
    bool Covered(Runtime& runtime, const SceneObject& target) const;

    uint64_t revision = ~uint64_t{0};
    std::unordered_map<std::string, std::vector<Button*>, NameHash, std::equal_to<>> byName;
    std::vector<const SceneObject*> layers;  // scratch: the full-screen pictures shown now
};

}  // namespace engine
