#pragma once
// The options panel, reached from the home screen and from the pause menu. Each row shows the
// option's value and changes it through GameOptions, which stores it.

#include <array>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

namespace screen_kit {
class ScreenKit;
}

// Export and Import of the player's progress; each returns what to tell the player. Null where
// the host offers neither.
struct ProgressActions {
    std::function<std::string()> exportProgress;
    std::function<std::string()> importProgress;
};

class OptionsPanel : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static OptionsPanel* instance;

    enum class Row { Sound, Music, Shadow, ReducedMotion, Gestures, Haptics, InstantDrop, Count };

    // --- scene settings ---
    engine::SceneObject* panel = nullptr;
    std::array<engine::Text*, static_cast<size_t>(Row::Count)> values{};
    engine::Text* repeatDelay = nullptr;
    engine::SceneObject* exportButton = nullptr;
    engine::SceneObject* importButton = nullptr;
    engine::Text* progressNotice = nullptr;
    ProgressActions actions;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // From the pause menu a game is on screen, whose live copy an import would be written under.
    void Open(bool overAGame = false);
    void Close();
    void Toggle(Row row);
    // One step of 0.05 s up or down, kept within 0 to 0.3 s.
    void StepRepeatDelay(int steps);
    void Refresh();
    void ExportProgress();
    void ImportProgress();
    // What an import that finished later (a file the player chose) has to say.
    void ShowProgressNotice(const std::string& text);

private:
    bool overGame = false;
};

// The panel on the canvas, over both menus, so that it opens the same from the home screen and
// from the pause menu.
OptionsPanel* BuildOptionsPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                                ProgressActions progress);
