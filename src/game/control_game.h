#pragma once
// The game controller: the board, the falling piece, the fall loop, rotation and hold, row
// clearing and scoring, the start of a game in each mode, its outcomes and its saving.
// One class; its definitions are split over the files of src/game/, one per concern.

#include <array>
#include <vector>

#include "engine/math.h"
#include "engine/pool.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "game/ad_gate.h"
#include "game/control_box.h"
#include "game/game_display.h"
#include "game/play_log.h"
#include "game/rules.h"
#include "game/types/enums.h"
#include "game/types/level_records.h"
#include "game/types/location.h"

class GameManager;

class ControlGame : public engine::Component {
public:
    // Lifetime: made by the main scene's builder and kept across scenes; cleared by its
    // OnDestroyed, at the session's end. A later main scene's newcomer hands over its scene
    // parts (EnterScene) and goes. Between scenes it keeps only what outlives them: the
    // session's play log, ad gate and sounds, and the stores through their own fields.
    // LeaveScene drops every pointer into the scene that goes (templates, the board's cells,
    // the display, the play field), before the next scene is built.
    static ControlGame* instance;

    // --- scene settings ---
    std::array<const engine::Template*, 10> box{};  // cell template per BoxColor value
    const engine::AudioClip* win = nullptr;
    const engine::AudioClip* lost = nullptr;
    const engine::AudioClip* gameOver = nullptr;
    const engine::AudioClip* destroyRow = nullptr;
    const engine::AudioClip* rotate = nullptr;
    const engine::AudioClip* down = nullptr;
    const engine::Template* audio = nullptr;
    engine::SceneObject* background = nullptr;
    engine::SceneObject* playField = nullptr;
    engine::Vec2 firstPos{};
    float lengthOfBox = 1;
    float timeToMoveDown = 0;
    float timeToMoveDownHigh = 0.05f;
    float timeToMoveDownLow = 0.8f;
    float timeToHorizontal = 0.1f;
    // Extra wait after the first step of a held sideways move before it repeats (an option;
    // 0 repeats at the plain interval).
    float horizontalRepeatDelay = 0;

    // --- state ---
    PieceType currentType = PieceType::I;
    PieceType nextType = PieceType::I;
    int32_t holdType = 0;
    int32_t holdColor = 0;
    int32_t nextColor = 0;
    int32_t currentColor = 0;
    int32_t score = 0;
    int32_t best = 0;
    int32_t levelIndex = 0;
    std::array<std::array<ControlBox*, kBoardHeight>, kBoardWidth> Matrix{};  // [x][y]
    Location rotatePivot;
    std::vector<ControlBox*> currentBox;
    std::vector<Location> oldLocation;
    GameMode gameMode = GameMode::Level;
    float countTime = 5;
    float timeToDestroyRow = 0.7f;
    int32_t mission1Value = 0;
    int32_t mission2Value = 0;
    int32_t sign = 0;
    std::vector<LevelInfo> levels;
    // Hears of every start, input and end, for replays; outlives the scene (the session owns it).
    PlayLog* playLog = nullptr;
    // Classic rules on the day's own pieces, from an empty board, saved apart (the daily
    // challenge); set with gameMode by the home screen.
    bool daily = false;
    // The day's counted attempt is in play: leaving it (home, a new game) ends it as it stands.
    bool InDailyAttempt() const;

    // --- engine hooks ---
    void OnCreated() override;
    void OnStart() override;
    void OnQuit() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroyed() override;

    // --- pieces and pools ---
    void SpawnPiece(PieceType type, Location pivot);
    void SpawnNewBox(Location location);
    void SpawnBox(Location location, BoxColor color);
    engine::Vec2 PosOfBox(Location location) const;
    void ChangeNextPiece();

    // --- board occupancy and collision ---
    void UpdateOldLocation();
    void UpdateMatrix();
    bool CheckDown() const;
    // How many rows the falling piece could fall straight down now; 0 once it rests.
    int LandingDrop() const;
    bool BoxMustCheckDown(Location loc) const;
    bool CheckHorizontal(bool isLeft) const;
    bool BoxMustCheckHorizontal(Location loc, bool isLeft) const;
    bool CheckPieceItseft(Location loc) const;
    // The board cell at `at`, the falling piece's own included; `at` must be on the board.
    ControlBox*& Cell(Location at) {
        return Matrix[static_cast<size_t>(at.x)][static_cast<size_t>(at.y)];
    }
    ControlBox* Cell(Location at) const {
        return Matrix[static_cast<size_t>(at.x)][static_cast<size_t>(at.y)];
    }
    // The board as the rules see it.
    bool Occupied(int x, int y) const { return Cell(Location(x, y)) != nullptr; }
    // Where the falling piece's cells are, in their order.
    rules::PieceCells FallingCells() const;

    // --- fall loop and movement ---
    // `landNow`: the first step comes at once rather than after a wait (the instant drop).
    engine::Routine MoveDown(float time, bool landNow = false);
    void IncreaseSpeed();
    void DecreaseSpeed();
    void MoveHorizontal(bool isLeft);
    engine::Routine MoveHorizontalOneTime(bool isLeft);
    // The release of one direction's control: stops the sideways motion only if that direction
    // owns it, and goes back to the other direction while that one is still held.
    void StopHorizontal(bool isLeft);
    // Stops any sideways motion and forgets what is held (a new game, going home).
    void StopHorizontal();
    // The instant drop: the falling piece goes straight to where it would land and lands in
    // the same frame, through the fall routine's own landing, scored as any landing. Nothing
    // happens during a landing's clear or while the game stands still.
    void InstantDrop();
    // The player's delay before a held sideways move repeats, in milliseconds; it changes what
    // a held key does, so a recorded game records it.
    void SetRepeatDelayMs(int32_t ms);

    // --- rotation and hold ---
    void Rotate();
    int32_t CheckRotateAndHold(const std::vector<Location>& temp) const;
    void Hold();
    void UpdateHoldManager();

    // --- rows, scoring, missions ---
    bool ScanFullRows();
    // `interval` is the interval of the fall routine that landed; the Classic speed-up
    // lowers it along with timeToMoveDown.
    int32_t RemoveFullRows(float& interval);
    void DropRowsAbove(int RowIndex);
    void ScoreLanding();
    bool CheckDestroyRow(int RowIndex) const;
    engine::Routine DestroyRowEffect(int RowIndex);
    void DecreaseScoreMission(int value);
    void DecreaseLineMission(int value);
    void DecreaseX2Mission(int value);
    void DecreaseX3Mission(int value);
    void DecreaseX4Mission(int value);
    void DecreaseBlue1Mission(int value);
    void DecreaseBlue2Mission(int value);
    void DecreaseGreenMission(int value);
    void DecreaseOrangeMission(int value);
    void DecreasePuppleMission(int value);
    void DecreaseRedMission(int value);
    void DecreaseYellowMission(int value);
    void DecreaseGreyMission(int value);
    bool CheckWin() const;
    bool CheckLost() const;

    // --- game start ---
    // Starts a game of `gameMode`. Returns false when the level (or saved board) cannot be
    // played at all; the game has then gone back to the home screen.
    bool StartGame();
    // The best the store holds for the mode in play: past a game over it is already the new
    // one, while `best` stays the one the game started with.
    int32_t StoredBest() const;
    void SpawnAudio(const engine::AudioClip* clip);

    // --- menus and outcomes ---
    void Pause();
    void Continue();
    void Restart();
    void ReturnHome();
    void NextLevel();
    void Revival();
    void GameOver();
    void OnLost();
    void OnWin();
    void OnPause();
    void OnContinue();
    void OnReturnHome();
    void OnRestart();
    void OnNextLevel();
    void OnRevival();
    void OnGameOver();

    // --- save sync (Classic and HardMode; Level games save nothing) ---
    void UpdateScoreManager();
    void UpdateBestManager();
    void UpdatePivotManager();
    void UpdateMatrixManager();
    void UpdateNextCurrentManager();
    void UpdateCurrentPieceManager(GameManager& s);

    // --- scene changes: the controller outlives the scene it plays in ---
    // Its scene is going: every pointer into it (the board's cells, the templates, the board and
    // backdrop objects, the display) is dropped and every routine, which would touch those
    // cells, ends. The game in progress stays in its store; choosing its mode resumes it.
    void LeaveScene();
    // A new main scene was built around this kept controller. `fresh` is that scene's own
    // controller, on its way out as a second instance; this one takes its scene settings, and
    // after the scene's first frame registers on the scene's event bus and fits its board.
    void EnterScene(const ControlGame& fresh);

    // --- what the game shows and which ads it asks for ---
    // The display lives in the main scene and the controller across scenes: the scene builder
    // connects each new display, and the display disconnects itself when its scene goes. The ad
    // gate belongs to the session, which outlives the controller. Either may be null: nothing is
    // shown, no ad is ever shown.
    void SetDisplay(GameDisplay* shown) { display = shown; }
    void ForgetDisplay(const GameDisplay* gone) {
        if (display == gone) display = nullptr;
    }
    void SetAdGate(AdGate* gate) { adGate = gate; }
    GameDisplay& Display() const;
    AdGate& Ads() const;

    // Read-only views of the private state, for the display, the runner and the tests.
    int32_t CountLine() const { return countLine; }
    bool IsDestroyRow() const { return isDestroyRow; }
    MissonType Mission1Type() const { return mission1Type; }
    MissonType Mission2Type() const { return mission2Type; }
    engine::RoutineHandle DownRoutine() const { return Down; }
    engine::RoutineHandle CooldownRoutine() const { return cooldown; }

private:
    engine::Routine ChangeSpeed(bool fast);
    engine::Routine CountDown();
    // The game over of a give-up and of a countdown that ran out.
    void EndGame();
    void Log(PlayInput input) {
        if (playLog) playLog->Input(input);
    }
    void DecreaseMission(MissonType kind, int value);
    // Both goals of the level in play and what is left of them.
    void DisplayMissions() const;
    void DecreaseColorMission(BoxColor color);
    // The saved game of the mode in play; null in Level mode.
    GameManager* SavedGame() const;
    void RegisterCallbacks();
    void FitToScreen();
    engine::Routine JoinScene();
    void StartLevelGame();
    void StartDailyGame();
    // The day's counted attempt ends with the score it has (over, home, a new game, the quit).
    void EndDailyAttempt();
    // The saved game of Classic or Hard Mode, resumed, or a fresh one where there is none or
    // it cannot be resumed.
    void StartSavedGame(GameManager& store);
    // False, with the store's next piece and pivot dropped, when the saved game is broken.
    bool SavedGameResumable(GameManager& store);
    void WriteFreshGame(GameManager& store);
    void ReadSavedGame(const GameManager& store);
    // The fall speed a resumed Classic game had reached by its rows.
    void ResumeSpeed();
    void PlaceSavedCells(const GameManager& store);
    bool RefuseStart(const std::string& why);
    void ClearBoard();
    void RecordGameOver();

    GameDisplay* display = nullptr;
    AdGate* adGate = nullptr;
    int32_t countLine = 0;
    bool isDestroyRow = false;
    MissonType mission1Type = MissonType::None;
    MissonType mission2Type = MissonType::None;
    engine::RoutineHandle Down;
    // The interval of the fall routine in `Down`, as the Classic speed-up leaves it.
    float fallInterval = 0;
    engine::RoutineHandle horizontal;
    // The one sideways routine in `horizontal` moves `horizontalLeft`; `sidewaysHeld` is which
    // direction controls are down, [0] right and [1] left.
    bool horizontalLeft = false;
    std::array<bool, 2> sidewaysHeld{};
    engine::RoutineHandle cooldown;
    // A loss was reached in this game (its countdown ran, maybe to game over) and no revival
    // undid it. The falling piece entering through the top row is no loss.
    bool lossReached = false;
    // The pause under way is the application's, not the player's: it shows no interstitial.
    bool quietPause = false;
};
