#pragma once
// Feedback on play, and the numbers of the game for the end panels. It watches the controller
// from frame to frame rather than being called by it, so the rules know nothing of it: full
// rows flash before they blink, a popup tells what a landing scored, a banner tells when the
// Classic speed rises, landed cells pulse, and a goal that goes down ticks. Every effect is a
// pooled copy from the effect pool, warmed before play, and gives itself back two seconds
// later, so nothing is allocated while a game runs.

#include <array>
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/pool.h"
#include "engine/widgets.h"
#include "game/types/enums.h"
#include "game/types/level_records.h"
#include "game/types/location.h"

// On every effect object: how it moves and fades before it vanishes.
class EffectMotion : public engine::Component {
public:
    float life = 1;  // game seconds it shows; it is returned to the pool at 2 s all the same
    float rise = 0;  // canvas pixels per second, upward
    bool fade = true;

    // Starts it at `position` (canvas pixels) with its picture in `color`.
    void Begin(engine::Vec3 position, engine::Color color);
    void OnFrame() override;
    bool Showing() const { return showing; }

private:
    void Vanish();
    double start = 0;
    engine::Vec3 origin{};
    engine::Color base{};
    bool showing = false;
};

// The numbers of one game, as the end panels show them.
struct GameNumbers {
    int pieces = 0;
    std::array<int, 4> clears{};  // landings that cleared 1, 2, 3 and 4 rows
    double seconds = 0;           // game time in play
    int highestSpeed = 1;
    int bestBefore = 0;  // the best score when the game began
};

class PlayFeedback : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static PlayFeedback* instance;

    // --- scene settings ---
    const engine::Template* flash = nullptr;     // image over a full row
    const engine::Template* popup = nullptr;     // text with a second text under it
    const engine::Template* banner = nullptr;    // text over a strip
    const engine::Template* pulse = nullptr;     // image over a landed cell
    const engine::Template* tick = nullptr;      // image over a goal's icon
    std::array<engine::Vec2, 2> missionIcons{};  // canvas positions of the two goal icons
    float canvasUnitsPerWorld = 48;              // canvas pixels per world unit
    engine::Text* modeName = nullptr;            // "Classic", "Hard Mode", "Level 3"
    engine::Text* levelName = nullptr;           // the level's own name, in Level mode
    engine::SceneObject* goalLabels = nullptr;   // what each goal asks, as a level begins
    engine::Text* goalText = nullptr;
    float goalLabelSeconds = 4;  // game seconds they stay

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

    const GameNumbers& Numbers() const { return numbers; }
    // Takes in what this frame's routines did at once: a win is posted from the landing step,
    // before the next frame would see that landing.
    void CatchUp();
    // Whether the game that just ended beat the best score it began with.
    bool NewBest() const;
    // "Double", "Triple", "Quad" for several rows at once; empty for one.
    static const char* ClearWord(int rows);
    // "Clear 20 rows", "2 x Quad", "Clear 12 red cells"; empty for no goal.
    static std::string GoalLabel(const Mission& goal);

private:
    struct Seen {
        int32_t score = 0;
        int32_t rows = 0;
        int32_t best = 0;
        int32_t mission1 = 0;
        int32_t mission2 = 0;
        float interval = 0;
        GameMode mode = GameMode::Level;
        bool daily = false;
        int32_t levelIndex = -1;
        bool field = false;
        bool blinking = false;
        int color = 0;
        int cellCount = 0;
        std::array<Location, 6> cells{};
    };
    Seen Look() const;
    void NewGame(const Seen& now);
    void Compare(const Seen& before, const Seen& now);
    void Pulse(const Seen& piece);
    engine::SceneObject* Spawn(const engine::Template* t, engine::Vec3 at, engine::Color color);
    engine::Vec3 CanvasOfCell(Location at) const;
    void Warm();

    GameNumbers numbers;
    Seen last;
    bool wasInPlay = false;
    bool warmed = false;
    float flashRows = 0;  // the middle of the rows flashed last, for the popup
    bool flashed = false;
    std::string words;     // the popup's text, kept so formatting reuses its buffer
    double goalShown = 0;  // game seconds the goal labels have been up
};
