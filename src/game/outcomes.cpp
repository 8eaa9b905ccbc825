// Around play: the menu requests, the answer to a loss (a countdown with a revival on offer),
// a won level, game over, and the quit rule.

#include "engine/runtime.h"
#include "events/event_dispatcher_extension.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "save/daily_manager.h"
#include "save/game_manager.h"
#include "save/level_manager.h"

namespace {
constexpr float kCountdownStart = 5;
constexpr float kCountdownStep = 0.1f;

void Post(ControlGame* sender, EventID id) {
    Observer::EventDispatcherExtension::PostEvent(sender, id);
}

void SetTimeScale(float scale) {
    engine::Runtime::Current().GetClock().SetTimeScale(scale);
}
}  // namespace

void ControlGame::Pause() {
    Log(PlayInput::Pause);
    Post(this, EventID::Pause);
}
void ControlGame::Continue() {
    Log(PlayInput::Continue);
    Post(this, EventID::Continue);
}
void ControlGame::Restart() {
    Log(PlayInput::Restart);
    Post(this, EventID::Restart);
}
void ControlGame::ReturnHome() {
    Log(PlayInput::Home);
    Post(this, EventID::ReturnHome);
}
void ControlGame::NextLevel() {
    Post(this, EventID::NextLevel);
}
void ControlGame::Revival() {
    Log(PlayInput::Revival);
    Post(this, EventID::Revival);
}

void ControlGame::GameOver() {
    Log(PlayInput::GiveUp);
    EndGame();
}

void ControlGame::EndGame() {
    StopRoutine(cooldown);
    countTime = kCountdownStart;
    Post(this, EventID::GameOver);
}

void ControlGame::OnLost() {
    lossReached = true;
    SpawnAudio(lost);
    cooldown = StartRoutine(CountDown());
    SetTimeScale(0);
}

engine::Routine ControlGame::CountDown() {
    Display().DisplayCount(countTime);
    co_await engine::WaitRealSeconds{kCountdownStep};
    // Single precision on purpose: from 5, fifty steps leave a hair above zero, so the game is
    // over at the fifty-second test, 5.2 s after the loss.
    while (countTime > 0) {
        countTime -= kCountdownStep;
        Display().DisplayCount(countTime);
        co_await engine::WaitRealSeconds{kCountdownStep};
    }
    EndGame();
}

void ControlGame::OnRevival() {
    Ads().ShowRewardedVideo([this](bool earned) {
        if (playLog) playLog->RevivalAnswered(earned);
        StopRoutine(cooldown);
        if (earned) {
            lossReached = false;
            countTime = 0;
            for (int x = 0; x < kBoardWidth; ++x) {
                for (int y = rules::kRevivalFirstRow; y < kBoardHeight; ++y) {
                    ControlBox*& entry = Cell(Location(x, y));
                    if (!entry) continue;
                    BoxPool::Pool->Despawn(&entry->Object());
                    entry = nullptr;
                }
            }
            currentBox.clear();
            // Saved in this frame's commit: a player who leaves before the next step resumes the
            // revived board, not the lost one, which would land its piece again and end at once.
            UpdateNextCurrentManager();
            SetTimeScale(1);
        } else {
            countTime = kCountdownStart;
            Post(this, EventID::GameOver);
        }
    });
}

bool ControlGame::InDailyAttempt() const {
    const DailyManager* day = DailyManager::instance;
    return daily && gameMode == GameMode::Classic && day && day->AttemptCounts();
}

void ControlGame::EndDailyAttempt() {
    if (InDailyAttempt()) DailyManager::instance->EndAttempt(score);
}

void ControlGame::RecordGameOver() {
    UpdateBestManager();
    if (playLog && gameMode != GameMode::Level) playLog->GameEnded(score);
    EndDailyAttempt();
    if (GameManager* store = SavedGame()) {
        store->nextPiece = -1;
        store->SetNextPiece();
    }
}

// What a game ends with is stored as it ends, not once the ad in front of it is closed: a
// player often leaves on that ad, and a tab or an app closed then runs no quit rule. The best
// and the next level would be lost, and the lost board would come back as a game in progress.
void ControlGame::OnGameOver() {
    RecordGameOver();
    // Recorded: quitting from here on has nothing more to record.
    lossReached = false;
    Ads().ShowInterstitial([this] {
        SpawnAudio(gameOver);
        SetTimeScale(0);
    });
}

void ControlGame::OnWin() {
    LevelManager::instance->SetLevel(levelIndex + 1);
    Ads().ShowInterstitial([this] {
        SpawnAudio(win);
        SetTimeScale(0);
    });
}

void ControlGame::OnPause() {
    if (quietPause) {
        SetTimeScale(0);
        return;
    }
    Ads().ShowInterstitial([] { SetTimeScale(0); });
}

void ControlGame::OnApplicationPause(bool paused) {
    // A game in play waits in the pause menu while the player is away, so that the click that
    // brings the window back does not land in a running game. Anything else (home, a menu, an
    // ad up, a loss counting down) already stands still.
    engine::Runtime& rt = GetRuntime();
    if (!paused || instance != this || rt.Suspended() || rt.GetClock().TimeScale() <= 0) return;
    if (!playField || !playField->ActiveSelf()) return;
    quietPause = true;
    Pause();
    quietPause = false;
}

void ControlGame::OnContinue() {
    SetTimeScale(1);
}

void ControlGame::OnRestart() {
    if (GameManager* store = SavedGame()) {
        store->nextPiece = -1;
        store->SetNextPiece();
    }
    if (StartGame()) SetTimeScale(1);
}

void ControlGame::OnNextLevel() {
    levelIndex += 1;
    if (StartGame()) SetTimeScale(1);
}

void ControlGame::OnReturnHome() {
    EndDailyAttempt();
    SetTimeScale(0);
    StopHorizontal();
    BoxPool::Pool->DespawnAll();
    ClearBoard();
    holdType = -1;
}

void ControlGame::OnQuit() {
    // Only a loss really reached ends the game here: asking the board would also count a piece
    // that is just entering through the top row, and throw a sound saved game away.
    if (instance != this) return;
    // The day's challenge is not resumed: closing the game ends its attempt where it stands.
    EndDailyAttempt();
    if (!lossReached) return;
    // The game-over bookkeeping without the interstitial: an ad shown while the app closes could
    // never close, and the best score would be lost with it.
    RecordGameOver();
}
