// The controller coming to life, and the start of a game in each mode.

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "events/event_dispatcher_extension.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "game/pool_returns.h"
#include "game/saved_game_check.h"
#include "game/shape_table.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"

ControlGame* ControlGame::instance = nullptr;

namespace {
constexpr float kCountdownStart = 5;

// Why a saved game cannot be put back on the board, or empty when it can.
std::string SavedGameProblem(const GameManager& s, int32_t countLine) {
    if (!s.unreadable.empty()) return s.unreadable;
    return SavedGameProblem(SavedGameParts{s.matrix, s.currentPiece, s.rotatePivot, s.nextPiece,
                                           s.nextColor, s.holdPiece, s.holdColor, s.score,
                                           countLine});
}

// Why a level cannot be laid out, or empty when it can.
std::string LevelProblem(const LevelInfo& level) {
    if (level.rows.size() < static_cast<size_t>(kBoardHeight)) {
        return fmt::format("it has {} rows", level.rows.size());
    }
    for (int j = 0; j < kBoardHeight; ++j) {
        const auto& cells = level.rows[static_cast<size_t>(j)].cells;
        if (cells.size() < static_cast<size_t>(kBoardWidth)) {
            return fmt::format("row {} has {} cells", j + 1, cells.size());
        }
        for (int x = 0; x < kBoardWidth; ++x) {
            if (!IsBoxColor(static_cast<int32_t>(cells[static_cast<size_t>(x)]))) {
                return fmt::format("row {} holds the colour {}", j + 1,
                                   static_cast<int32_t>(cells[static_cast<size_t>(x)]));
            }
        }
    }
    return {};
}
}  // namespace

void ControlGame::OnCreated() {
    GetRuntime().GetApp().screen.orientation = engine::Orientation::Portrait;
    if (!engine::ClaimInstance(instance, this)) return;
    engine::KeepAcrossScenes(&Object());
    ClearBoard();
    oldLocation.clear();
    nextColor = -1;
}

void ControlGame::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void ControlGame::OnStart() {
    RegisterCallbacks();
    FitToScreen();
}

void ControlGame::RegisterCallbacks() {
    using Observer::Callback;
    using Observer::EventDispatcherExtension;
    const std::pair<EventID, Callback> callbacks[] = {
        {EventID::Lost, Callback(this, &ControlGame::OnLost)},
        {EventID::Win, Callback(this, &ControlGame::OnWin)},
        {EventID::Pause, Callback(this, &ControlGame::OnPause)},
        {EventID::Continue, Callback(this, &ControlGame::OnContinue)},
        {EventID::ReturnHome, Callback(this, &ControlGame::OnReturnHome)},
        {EventID::Restart, Callback(this, &ControlGame::OnRestart)},
        {EventID::NextLevel, Callback(this, &ControlGame::OnNextLevel)},
        {EventID::Revival, Callback(this, &ControlGame::OnRevival)},
        {EventID::GameOver, Callback(this, &ControlGame::OnGameOver)},
    };
    for (const auto& [id, callback] : callbacks) {
        EventDispatcherExtension::RegisterListener(this, id, callback);
    }
}

void ControlGame::FitToScreen() {
    // Fit the backdrop to the screen, stretched if need be, and the board inside it.
    const engine::Screen& screen = GetRuntime().GetApp().screen;
    const float worldH = engine::Camera::main ? 2 * engine::Camera::main->orthographicSize : 10.0f;
    const float worldW =
        worldH * static_cast<float>(screen.width) / static_cast<float>(screen.height);
    float k = 1;
    if (background) {
        const auto* sprite = background->GetComponent<engine::SpriteRenderer>();
        const engine::Vec3 scale = background->GetTransform().LocalScale();
        const engine::Vec3 lossy = background->GetTransform().LossyScale();
        const float bw = sprite ? sprite->sprite.size.x * lossy.x : 1.0f;
        const float bh = sprite ? sprite->sprite.size.y * lossy.y : 1.0f;
        background->GetTransform().SetLocalScale({worldW / bw, worldH / bh, scale.z});
        k = std::min(worldW / bw, worldH / bh);
    }
    if (playField) {
        engine::Transform& t = playField->GetTransform();
        t.SetLocalScale({k, k, k});
        t.SetPosition(t.Position() * k);
        playField->SetActive(false);
    }
    lengthOfBox *= k;
    firstPos = firstPos * k;
}

void ControlGame::LeaveScene() {
    StopAllRoutines();
    ClearBoard();
    oldLocation.clear();
    box.fill(nullptr);
    audio = nullptr;
    background = nullptr;
    playField = nullptr;
    display = nullptr;
}

void ControlGame::EnterScene(const ControlGame& fresh) {
    LeaveScene();
    box = fresh.box;
    win = fresh.win;
    lost = fresh.lost;
    gameOver = fresh.gameOver;
    destroyRow = fresh.destroyRow;
    rotate = fresh.rotate;
    down = fresh.down;
    audio = fresh.audio;
    background = fresh.background;
    playField = fresh.playField;
    firstPos = fresh.firstPos;
    lengthOfBox = fresh.lengthOfBox;
    StartRoutine(JoinScene());
}

engine::Routine ControlGame::JoinScene() {
    // After the scene's display has registered in its first frame, as at the first start.
    co_await engine::WaitFrame{};
    RegisterCallbacks();
    FitToScreen();
}

void ControlGame::ClearBoard() {
    currentBox.clear();
    for (auto& column : Matrix) column.fill(nullptr);
}

bool ControlGame::RefuseStart(const std::string& why) {
    engine::Log::Warning(why);
    // Keep levelIndex on a real level, so the next start of any mode can read its goals.
    if (!levels.empty() && (levelIndex < 0 || levelIndex >= static_cast<int32_t>(levels.size()))) {
        levelIndex = static_cast<int32_t>(levels.size()) - 1;
    }
    ReturnHome();
    return false;
}

bool ControlGame::StartGame() {
    if (levelIndex < 0 || levelIndex >= static_cast<int32_t>(levels.size())) {
        return RefuseStart(
            fmt::format("level {} does not exist; back to the home screen", levelIndex + 1));
    }
    if (gameMode == GameMode::Level) {
        if (const std::string problem = LevelProblem(levels[static_cast<size_t>(levelIndex)]);
            !problem.empty()) {
            return RefuseStart(
                fmt::format("level {} cannot be played ({}); back to the home screen",
                            levelIndex + 1, problem));
        }
    }

    if (EffectPool::pool) EffectPool::pool->DespawnAll();
    BoxPool::Pool->DespawnAll();
    ClearBoard();

    switch (gameMode) {
        case GameMode::Classic:
        case GameMode::HardMode:
            if (daily && gameMode == GameMode::Classic) {
                StartDailyGame();
                break;
            }
            StartSavedGame(*SavedGame());
            break;
        case GameMode::Level:
            StartLevelGame();
            break;
    }

    const LevelInfo& level = levels[static_cast<size_t>(levelIndex)];
    mission1Type = level.misson1.type;
    mission2Type = level.misson2.type;
    mission1Value = level.misson1.number;
    mission2Value = level.misson2.type != MissonType::None ? level.misson2.number : 0;

    if (!currentBox.empty()) currentColor = static_cast<int32_t>(currentBox.front()->color);

    GameDisplay& ui = Display();
    ui.SpawnPiece(nextType, nextColor, Location(0, 0), true);
    ui.SpawnPiece(static_cast<PieceType>(holdType), holdColor, Location(0, 0), false);
    ui.DisplaySpeed(rules::SpeedNumber(timeToMoveDownLow, timeToMoveDown));
    ui.DisplayScore(score);
    ui.DisplayBest(best);
    ui.DisplayLevel(levelIndex + 1);
    DisplayMissions();

    // A loss countdown still running from the last game would end this one with its game over.
    if (GetRuntime().GetScheduler().IsRunning(cooldown)) {
        StopRoutine(cooldown);
        countTime = kCountdownStart;
    }
    lossReached = false;
    StopHorizontal();
    StopRoutine(Down);
    Down = StartRoutine(MoveDown(timeToMoveDown));
    GetRuntime().GetClock().SetTimeScale(1);
    return true;
}

void ControlGame::StartSavedGame(GameManager& s) {
    const bool fresh = s.GetNextPiece() == -1 || !SavedGameResumable(s);
    if (fresh) WriteFreshGame(s);
    // After the check: a saved game that could not be resumed is recorded as the fresh game it
    // became, so its replay starts from a game the replay reader accepts.
    if (playLog) playLog->GameStarting(gameMode, false);
    ReadSavedGame(s);
    timeToMoveDown = timeToMoveDownLow;
    if (gameMode == GameMode::Classic) ResumeSpeed();
    PlaceSavedCells(s);
}

bool ControlGame::SavedGameResumable(GameManager& s) {
    const int32_t countLine =
        gameMode == GameMode::Classic ? static_cast<const ClassicManager&>(s).countLine : 0;
    const std::string problem = SavedGameProblem(s, countLine);
    if (problem.empty()) return true;
    engine::Log::Warning(
        fmt::format("the saved {} game cannot be resumed ({}); starting a fresh one",
                    GameModeName(gameMode), problem));
    s.nextPiece = -1;
    s.SetNextPiece();
    // A fresh game keeps the old pivot until its first piece; not one from a broken save.
    s.rotatePivot = Location(0, 0);
    s.SetRotatePivot();
    return false;
}

void ControlGame::WriteFreshGame(GameManager& s) {
    auto* classicStore = gameMode == GameMode::Classic ? static_cast<ClassicManager*>(&s) : nullptr;
    // The next piece, its colour and the pivot stay as saved until the first piece sets them.
    s.unreadable.clear();
    s.score = 0;
    s.holdPiece = -1;
    if (classicStore) classicStore->countLine = 0;
    s.matrix.assign(kBoardWidth, std::vector<BoxColor>(kBoardHeight, BoxColor::Space));
    s.currentPiece.clear();
    // The fields mirror the saved lists: saves of an unmoved piece rely on it.
    s.WriteGame();
}

void ControlGame::ReadSavedGame(const GameManager& s) {
    best = s.best;
    if (gameMode == GameMode::Classic) countLine = static_cast<const ClassicManager&>(s).countLine;
    score = s.GetScore();
    nextType = static_cast<PieceType>(s.nextPiece);
    nextColor = s.nextColor;
    holdType = s.holdPiece;
    holdColor = s.holdColor;
}

void ControlGame::ResumeSpeed() {
    // The running game's steps, taken one at a time as it took them, give the very interval it
    // had: a game left at 20 rows plays on at the speed of 20 rows.
    for (int n = rules::SpeedStepsTaken(countLine); n > 0; --n) timeToMoveDown -= rules::kSpeedStep;
}

void ControlGame::PlaceSavedCells(const GameManager& s) {
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            const BoxColor c = s.matrix[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (c != BoxColor::Space) SpawnBox(Location(x, y), c);
        }
    }
    for (const Location& at : s.currentPiece) {
        currentBox.push_back(Cell(at));
    }
    // The store keeps no shape, but the cells name one; the last piece of this run may be
    // another (a Square would refuse to turn).
    if (const auto shape = ShapeOfCells(s.currentPiece)) currentType = *shape;
    rotatePivot = s.rotatePivot;
}

void ControlGame::StartDailyGame() {
    DailyManager* day = DailyManager::instance;
    // Playing again ends the counted attempt where it stood; the new game is practice.
    EndDailyAttempt();
    if (day) day->BeginAttempt();
    engine::Random::Seed(DailyManager::SeedFor(day ? day->today : DailyManager::TodayUtc()));
    if (playLog) playLog->GameStarting(GameMode::Classic, true);
    // Exactly what a fresh Classic game sets, from the day's first colour, so that the day's
    // replay plays as a fresh Classic game.
    timeToMoveDown = timeToMoveDownLow;
    best = day ? day->Best() : 0;
    countLine = 0;
    score = 0;
    nextType = PieceType::None;
    nextColor = DailyManager::kFirstColor;
    holdType = -1;
    holdColor = 0;
    rotatePivot = Location(0, 0);
}

void ControlGame::StartLevelGame() {
    timeToMoveDown = timeToMoveDownLow;
    const std::vector<Row> rows = levels[static_cast<size_t>(levelIndex)].rows;
    holdType = -1;
    ChangeNextPiece();
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int j = 0; j < kBoardHeight; ++j) {
            const BoxColor c = rows[static_cast<size_t>(j)].cells[static_cast<size_t>(x)];
            if (c != BoxColor::Space) SpawnBox(Location(x, kBoardHeight - 1 - j), c);
        }
    }
    score = 0;
    rotatePivot = Location(0, 0);
    // The shape just drawn is dropped; only its colour stays, for the first piece.
    nextType = PieceType::None;
    holdType = -1;
}

void ControlGame::SpawnAudio(const engine::AudioClip* clip) {
    // Between scenes there is no sound pool to play from.
    if (!audio || !SoundPool::Pool) return;
    engine::SceneObject* object = SoundPool::Pool->Spawn(*audio);
    if (auto* source = object->GetComponent<engine::AudioSource>()) {
        source->clip = clip;
        source->Play();
    }
    if (auto* despawn = object->GetComponent<DespawnAudio>()) StartRoutine(despawn->Despawn());
}
