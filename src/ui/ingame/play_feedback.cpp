/*
 * Turns the differences between two snapshots of the controller into effects, buzzes and running
 * totals. Each frame OnFrame takes a snapshot with Look, then either resets everything for a new
 * game or hands the old and new snapshots to Compare. CatchUp runs the same comparison early and
 * moves the stored snapshot on, so the next frame does not count that landing again. Effects come
 * out of EffectPool through Spawn, and from then on each copy's EffectMotion runs itself until it
 * goes back. The flashed flag links the frame that finds full rows to the later one that sees
 * their score.
 */
#include "ui/ingame/play_feedback.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "art/palette.h"
#include "engine/runtime.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "game/rules.h"
#include "ui/game_options.h"
#include "ui/ingame/ui_ingame.h"

PlayFeedback* PlayFeedback::instance = nullptr;

namespace {

// An effect object is given back this long after it began, as every effect is.
constexpr double kEffectReturn = 2.0;
// Copies made before play: more than can be alive at once, since each lives two seconds.
constexpr int kWarmFlashes = 12;
constexpr int kWarmPopups = 4;
constexpr int kWarmBanners = 2;
constexpr int kWarmPulses = 24;
constexpr int kWarmTicks = 6;

constexpr engine::Color kWhiteFlash{255, 255, 255, 210};
constexpr engine::Color kPulseColour{255, 255, 255, 200};
constexpr engine::Color kTickColour = art::palette::kAccent;

double GameTime(const engine::Component& c) {
    return c.GetRuntime().GetClock().GameTime();
}

bool ReducedMotion() {
    // With no options object, motion is shown in full.
    return GameOptions::instance && GameOptions::instance->ReducedMotion();
}

// Short enough to feel like a tap of the hand, the clear's a little longer than a landing's.
constexpr int kLandingBuzzMs = 15;
constexpr int kClearBuzzMs = 40;

void Buzz(const engine::Component& c, int ms) {
    // With no options object there is no buzz. The vibrate hook is tested as well, since it may be
    // unset.
    if (!GameOptions::instance || !GameOptions::instance->Haptics()) return;
    const engine::App& app = c.GetRuntime().GetApp();
    if (app.vibrate) app.vibrate(ms);
}

int SpeedLevel(const ControlGame& game) {
    return rules::SpeedNumber(game.timeToMoveDownLow, game.timeToMoveDown);
}

// The texts of an effect: its own and its children's.
template <class F>
void ForTexts(engine::SceneObject& o, F&& f) {
    // The object's own text comes first, then its direct children's in order; deeper ones are not
    // reached. The popup relies on this order to tell its points from its word.
    if (auto* t = o.GetComponent<engine::Text>()) f(*t);
    for (engine::Transform* child : o.GetTransform().Children()) {
        if (auto* t = child->Object().GetComponent<engine::Text>()) f(*t);
    }
}

}  // namespace

// --- one effect ---

void EffectMotion::Begin(engine::Vec3 position, engine::Color color) {
    // A pooled copy comes back as Vanish left it, transparent and not showing, so every use has to
    // pass through here to reset the clock, place and colour.
    start = GameTime(*this);
    origin = position;
    base = color;
    showing = true;
    GetTransform().SetPosition(position);
    if (auto* image = Object().GetComponent<engine::Image>()) image->color = color;
}

void EffectMotion::Vanish() {
    // This only blanks the effect. The object stays spawned until OnFrame gives it back at
    // kEffectReturn.
    showing = false;
    if (auto* image = Object().GetComponent<engine::Image>()) image->color.a = 0;
    ForTexts(Object(), [](engine::Text& t) { t.SetText(""); });
}

void EffectMotion::OnFrame() {
    const double t = GameTime(*this) - start;
    // Tested before anything else, so the copy goes back whether or not it is still showing, and a
    // life longer than two seconds is cut short. The IsSpawned test keeps a copy from being
    // returned twice.
    if (t >= kEffectReturn) {
        if (EffectPool::pool && EffectPool::pool->IsSpawned(&Object())) {
            EffectPool::pool->Despawn(&Object());
        }
        return;
    }
    if (!showing) return;
    if (t >= life) {
        Vanish();
        return;
    }
    // Position and alpha are both worked out from the starting values, not from the last frame's,
    // so the frame rate does not change the path. With a base alpha of 200 and a life of 1, at
    // 0.25 s the alpha is 200 * 0.75 = 150.
    const float f = static_cast<float>(t / life);
    if (rise != 0) {
        GetTransform().SetPosition({origin.x, origin.y + rise * static_cast<float>(t), origin.z});
    }
    if (fade) {
        if (auto* image = Object().GetComponent<engine::Image>()) {
            image->color.a = static_cast<uint8_t>(static_cast<float>(base.a) * (1 - f));
        }
    }
}

// --- the watcher ---

void PlayFeedback::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void PlayFeedback::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void PlayFeedback::OnStart() {
    Warm();
}

void PlayFeedback::Warm() {
    engine::Pool* pool = EffectPool::pool;
    // Without a pool, warmed stays false, so a later call can still do the work.
    if (warmed || !pool) return;
    warmed = true;
    const std::array<std::pair<const engine::Template*, int>, 5> kinds{{{flash, kWarmFlashes},
                                                                        {popup, kWarmPopups},
                                                                        {banner, kWarmBanners},
                                                                        {pulse, kWarmPulses},
                                                                        {tick, kWarmTicks}}};
    // All copies are taken out before the first goes back. Returned one by one, the same copy
    // could be handed out again and the pool would not grow to the wanted number.
    std::vector<engine::SceneObject*> made;
    for (const auto& [t, count] : kinds) {
        if (!t) continue;
        for (int i = 0; i < count; ++i) made.push_back(pool->Spawn(*t));
    }
    for (engine::SceneObject* o : made) pool->Despawn(o);
}

PlayFeedback::Seen PlayFeedback::Look() const {
    Seen s;
    const ControlGame* game = ControlGame::instance;
    // The default snapshot has field false, which reads as no game on show.
    if (!game) return s;
    s.score = game->score;
    s.rows = game->CountLine();
    s.best = game->best;
    s.mission1 = game->mission1Value;
    s.mission2 = game->mission2Value;
    s.interval = game->timeToMoveDown;
    s.mode = game->gameMode;
    s.daily = game->daily;
    s.levelIndex = game->levelIndex;
    s.field = game->playField && game->playField->ActiveInHierarchy();
    s.blinking = game->IsDestroyRow();
    s.color = game->currentColor;
    for (const ControlBox* cell : game->currentBox) {
        // Cells beyond the array's six are left out rather than written past its end.
        if (s.cellCount == static_cast<int>(s.cells.size())) break;
        // Locations are copied by value, so an old snapshot still tells where a piece was after
        // the controller has gone on to the next one.
        s.cells[static_cast<size_t>(s.cellCount++)] = cell->location;
    }
    return s;
}

void PlayFeedback::OnFrame() {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    const Seen now = Look();
    // A time scale of 0 is a pause: neither the goal labels' time nor the game's seconds run on.
    const bool inPlay = now.field && GetRuntime().GetClock().TimeScale() > 0;
    // A new game is inferred, not announced: the field has just appeared, the score or row count
    // has gone down, or the mode, daily flag or level is another one. Such a frame is not
    // compared, as the difference would span two games.
    const bool fresh = now.field && (!last.field || now.score < last.score ||
                                     now.rows < last.rows || now.mode != last.mode ||
                                     now.daily != last.daily || now.levelIndex != last.levelIndex);
    if (fresh) {
        NewGame(now);
    } else if (wasInPlay) {
        // What the last frame's routines did, even the step that ended the game.
        Compare(last, now);
    }
    if (inPlay && goalLabels && goalLabels->ActiveSelf()) {
        goalShown += GetRuntime().GetClock().DeltaTime() * GetRuntime().GetClock().TimeScale();
        if (goalShown >= goalLabelSeconds) goalLabels->SetActive(false);
    }
    if (inPlay)
        numbers.seconds +=
            GetRuntime().GetClock().DeltaTime() * GetRuntime().GetClock().TimeScale();
    // Stored on every frame that has a controller, paused ones too, so a comparison never reaches
    // back past the frame before.
    last = now;
    wasInPlay = inPlay;
}

void PlayFeedback::NewGame(const Seen& now) {
    numbers = GameNumbers{};
    numbers.bestBefore = now.best;
    // The peak starts from the speed the game begins at, which need not be 1.
    if (ControlGame::instance) numbers.highestSpeed = SpeedLevel(*ControlGame::instance);
    // A clear cut off by a restart must not pass its flash on to the first landing of the new
    // game.
    flashed = false;
    if (!ControlGame::instance) return;
    const ControlGame& game = *ControlGame::instance;
    // The level index may be -1 or past the list, so the level record is read only when this
    // holds.
    const bool known =
        now.levelIndex >= 0 && static_cast<size_t>(now.levelIndex) < game.levels.size();
    if (modeName) {
        switch (now.mode) {
            case GameMode::Classic:
                // A daily game runs in Classic mode and differs here only by its flag.
                modeName->SetText(game.daily ? "Daily" : "Classic");
                break;
            case GameMode::HardMode:
                modeName->SetText("Hard Mode");
                break;
            case GameMode::Level:
                // Indices count from 0, so index 2 reads "Level 3".
                modeName->SetText(fmt::format("Level {}", now.levelIndex + 1));
                break;
        }
    }
    if (goalLabels && goalText) {
        std::string lines;
        if (now.mode == GameMode::Level && known) {
            const LevelInfo& level = game.levels[static_cast<size_t>(now.levelIndex)];
            for (const Mission* goal : {&level.misson1, &level.misson2}) {
                const std::string line = GoalLabel(*goal);
                // A goal without a label adds no line, and the line break goes only between two
                // labels, so a single goal leaves no blank row.
                if (line.empty()) continue;
                if (!lines.empty()) lines += '\n';
                lines += line;
            }
        }
        goalText->SetText(lines);
        goalLabels->SetActive(!lines.empty());
        goalShown = 0;
    }
    if (levelName) {
        levelName->SetText(now.mode == GameMode::Level && known
                               ? game.levels[static_cast<size_t>(now.levelIndex)].levelName
                               : std::string());
    }
}

void PlayFeedback::CatchUp() {
    // As in OnFrame, nothing is compared unless the last frame was in play.
    if (!ControlGame::instance || !wasInPlay) return;
    const Seen now = Look();
    Compare(last, now);
    last = now;
}

std::string PlayFeedback::GoalLabel(const Mission& goal) {
    // Goals that are not about colour return from the first switch; the second only picks a colour
    // word for the shared sentence at the end. A type known to neither gives an empty label, which
    // NewGame skips. Grey with a number of 1 gives "Clear 1 grey cell".
    const int n = goal.number;
    switch (goal.type) {
        case MissonType::None:
            return "";
        case MissonType::Score:
            return fmt::format("Score {} points", n);
        case MissonType::Line:
            return fmt::format("Clear {} {}", n, n == 1 ? "row" : "rows");
        case MissonType::x2:
            return fmt::format("{} x Double", n);
        case MissonType::x3:
            return fmt::format("{} x Triple", n);
        case MissonType::x4:
            return fmt::format("{} x Quad", n);
        default:
            break;
    }
    const char* colour = "";
    switch (goal.type) {
        case MissonType::Blue1:
            colour = "light blue";
            break;
        case MissonType::Blue2:
            colour = "blue";
            break;
        case MissonType::Green:
            colour = "green";
            break;
        case MissonType::Orange:
            colour = "orange";
            break;
        case MissonType::Pupple:
            colour = "purple";
            break;
        case MissonType::Red:
            colour = "red";
            break;
        case MissonType::Yellow:
            colour = "yellow";
            break;
        case MissonType::Grey:
            colour = "grey";
            break;
        default:
            return "";
    }
    return fmt::format("Clear {} {} {}", n, colour, n == 1 ? "cell" : "cells");
}

bool PlayFeedback::NewBest() const {
    // The score is measured against the best noted in NewGame, because the controller's own best
    // may have moved since. Equalling the old best does not count.
    const ControlGame* game = ControlGame::instance;
    // Levels keep no best score: their game over has nothing to beat.
    return game && game->gameMode != GameMode::Level && game->score > 0 &&
           game->score > numbers.bestBefore;
}

const char* PlayFeedback::ClearWord(int rows) {
    // One row or none has no word. More than four still reads "Quad", in step with the last slot
    // of the clears table.
    switch (rows) {
        case 2:
            return "Double";
        case 3:
            return "Triple";
        case 4:
            return "Quad";
        default:
            return rows > 4 ? "Quad" : "";
    }
}

engine::Vec3 PlayFeedback::CanvasOfCell(Location at) const {
    // The controller is used without a test, so callers must make sure there is one. Positions are
    // taken relative to the main camera, or to the world origin without one: at 48 units per world
    // unit, a cell 2 to the right of the camera lands at x = 96.
    const ControlGame& game = *ControlGame::instance;
    const engine::Vec2 world = game.PosOfBox(at);
    engine::Vec3 camera{};
    if (engine::Camera::main) camera = engine::Camera::main->Object().GetTransform().Position();
    return {(world.x - camera.x) * canvasUnitsPerWorld, (world.y - camera.y) * canvasUnitsPerWorld,
            0};
}

engine::SceneObject* PlayFeedback::Spawn(const engine::Template* t, engine::Vec3 at,
                                         engine::Color color) {
    // A missing template or pool just leaves the effect out, so callers that go on to set texts
    // must test the result.
    if (!t || !EffectPool::pool) return nullptr;
    engine::SceneObject* o = EffectPool::pool->Spawn(*t, at);
    if (auto* motion = o->GetComponent<EffectMotion>()) motion->Begin(at, color);
    return o;
}

void PlayFeedback::Pulse(const Seen& piece) {
    for (int i = 0; i < piece.cellCount; ++i) {
        Spawn(pulse, CanvasOfCell(piece.cells[static_cast<size_t>(i)]), kPulseColour);
    }
}

void PlayFeedback::Compare(const Seen& before, const Seen& now) {
    ControlGame& game = *ControlGame::instance;
    // Reduced motion drops the flashes, pulses, popups and ticks. The counts, the buzzes and the
    // speed banner stay.
    const bool calm = ReducedMotion();

    // Full rows found: they flash, and the piece that filled them pulses.
    if (now.blinking && !before.blinking) {
        float sum = 0;
        int count = 0;
        for (int r = 0; r < kBoardHeight; ++r) {
            // Fullness is read from the live board, as the snapshot does not hold it.
            if (!rules::RowFull(game, r)) continue;
            sum += static_cast<float>(r);
            ++count;
            if (!calm) Spawn(flash, CanvasOfCell(Location(kBoardWidth / 2, r)), kWhiteFlash);
        }
        // The mean row is kept for the popup, which comes only with the score. Full rows 3 and 5
        // give (3 + 5) / 2 = 4.
        if (count > 0) flashRows = sum / static_cast<float>(count);
        flashed = count > 0;
        // The landing that fills rows is felt once, as the clear it starts.
        if (flashed) Buzz(*this, kClearBuzzMs);
        // The landing that filled them pulses now, while its cells are still where it landed.
        if (!calm) Pulse(now);
    }

    const int gained = now.score - before.score;
    const int rows = now.rows - before.rows;
    if (gained > 0 || rows > 0) {
        // A landing: every one scores, whatever the mode.
        numbers.pieces += 1;
        // One row counts in slot 0 and four or more in slot 3. The test for rows above 0 also
        // keeps the index from becoming -1.
        if (rows > 0) numbers.clears[static_cast<size_t>(std::min(rows, 4) - 1)] += 1;
        // When rows flashed, the buzz and the pulse were already given then; this covers landings
        // that clear nothing and clears whose blinking was not seen.
        if (!flashed) Buzz(*this, rows > 0 ? kClearBuzzMs : kLandingBuzzMs);
        // The older snapshot is used because the current piece may already be the next one.
        if (!calm && !flashed) Pulse(before);
        if (rows > 0 && !calm) {
            // Without a flash the rows are unknown, so the popup goes to the middle of the board.
            // A mean of 3.5 is rounded to row 4 below.
            const float row = flashed ? flashRows : static_cast<float>(kBoardHeight) / 2;
            engine::Vec3 at = CanvasOfCell(Location(kBoardWidth / 2, 0));
            at.y = CanvasOfCell(Location(0, static_cast<int>(std::lround(row)))).y;
            if (engine::SceneObject* o = Spawn(popup, at, engine::kOpaqueWhite)) {
                words.clear();
                fmt::format_to(std::back_inserter(words), "+{}", gained);
                bool first = true;
                ForTexts(*o, [&](engine::Text& t) {
                    // The first text takes the points and any other the word, which is empty for a
                    // single row.
                    t.SetText(first ? std::string_view(words) : ClearWord(rows));
                    first = false;
                });
            }
        }
        // The clear is settled once its score is in, so the next landing buzzes and pulses for
        // itself.
        flashed = false;
    }

    // The Classic speed rose.
    if (now.mode == GameMode::Classic && now.interval < before.interval) {
        // A shorter interval is a faster fall, and the number shown is derived from it, not
        // counted here.
        const int level = SpeedLevel(game);
        numbers.highestSpeed = std::max(numbers.highestSpeed, level);
        const engine::Vec3 at = CanvasOfCell(Location(kBoardWidth / 2, kBoardHeight / 2 + 3));
        if (engine::SceneObject* o = Spawn(banner, at, engine::Color{0, 0, 0, 170})) {
            words.clear();
            fmt::format_to(std::back_inserter(words), "Speed {}", level);
            ForTexts(*o, [&](engine::Text& t) { t.SetText(words); });
        }
    }

    // A goal went down.
    if (now.mode == GameMode::Level && !calm) {
        // Mission values run down towards the goal, so a smaller one means progress. The icon
        // positions are already in canvas units and need no conversion.
        if (now.mission1 < before.mission1) {
            const engine::Vec2 p = missionIcons[0];
            Spawn(tick, {p.x, p.y, 0}, kTickColour);
        }
        if (now.mission2 < before.mission2) {
            const engine::Vec2 p = missionIcons[1];
            Spawn(tick, {p.x, p.y, 0}, kTickColour);
        }
    }
}
