// The fall routine (the heartbeat of a game), the fast fall, and the sideways steps.

#include "engine/runtime.h"
#include "events/event_dispatcher_extension.h"
#include "game/control_game.h"

namespace {
constexpr float kSpeedChangePoll = 0.012f;
}  // namespace

engine::Routine ControlGame::MoveDown(float time, bool landNow) {
    fallInterval = time;
    if (!landNow) co_await engine::WaitGameSeconds{time};
    for (;;) {
        if (time == timeToMoveDownHigh) SpawnAudio(down);
        if (CheckDown() && !currentBox.empty()) {
            UpdateOldLocation();
            for (ControlBox* cell : currentBox) cell->location.y -= 1;
            UpdateMatrix();
            rotatePivot.y -= 1;
            UpdatePivotManager();
        } else {
            if (ScanFullRows()) {
                // Longer than the blink, so every blink ends before its cells go.
                co_await engine::WaitGameSeconds{timeToDestroyRow + timeToDestroyRow / 10};
            }
            RemoveFullRows(time);
            fallInterval = time;
            ScoreLanding();
            if (CheckWin()) Observer::EventDispatcherExtension::PostEvent(this, EventID::Win);
            currentColor = nextColor;
            if (CheckLost()) {
                Observer::EventDispatcherExtension::PostEvent(this, EventID::Lost);
            } else {
                SpawnPiece(nextType, rules::kSpawnPivot);
                ChangeNextPiece();
            }
        }
        isDestroyRow = false;
        Display().DisplayScore(score);
        UpdateScoreManager();
        UpdateNextCurrentManager();  // with the board
        co_await engine::WaitGameSeconds{time};
    }
}

engine::Routine ControlGame::ChangeSpeed(bool fast) {
    // A landing in progress finishes at the old speed.
    while (isDestroyRow) co_await engine::WaitGameSeconds{kSpeedChangePoll};
    // Read now, so the interval includes every Classic speed step taken meanwhile.
    const float target = fast ? timeToMoveDownHigh : timeToMoveDown;
    StopRoutine(Down);
    Down = StartRoutine(MoveDown(target));
}

void ControlGame::IncreaseSpeed() {
    Log(PlayInput::DownPress);
    StartRoutine(ChangeSpeed(true));
}

void ControlGame::DecreaseSpeed() {
    Log(PlayInput::DownRelease);
    StartRoutine(ChangeSpeed(false));
}

void ControlGame::InstantDrop() {
    Log(PlayInput::Drop);
    engine::Runtime& rt = GetRuntime();
    if (currentBox.empty() || isDestroyRow || rt.GetClock().TimeScale() <= 0 ||
        !rt.GetScheduler().IsRunning(Down)) {
        return;
    }
    if (const int rows = LandingDrop(); rows > 0) {
        UpdateOldLocation();
        for (ControlBox* cell : currentBox) cell->location.y -= rows;
        UpdateMatrix();
        rotatePivot.y -= rows;
        UpdatePivotManager();
    }
    // The fall routine's next step, brought forward: it finds the piece resting and lands it.
    StopRoutine(Down);
    Down = StartRoutine(MoveDown(fallInterval, true));
}

void ControlGame::MoveHorizontal(bool isLeft) {
    Log(isLeft ? PlayInput::LeftPress : PlayInput::RightPress);
    // One owner: two routines left running would fight, and the one nobody releases would push
    // every later piece to the wall.
    StopRoutine(horizontal);
    sidewaysHeld[isLeft ? 1 : 0] = true;
    horizontalLeft = isLeft;
    horizontal = StartRoutine(MoveHorizontalOneTime(isLeft));
}

engine::Routine ControlGame::MoveHorizontalOneTime(bool isLeft) {
    for (bool first = true;; first = false) {
        sign = isLeft ? 1 : -1;
        if (CheckHorizontal(isLeft)) {
            UpdateOldLocation();
            for (ControlBox* cell : currentBox) cell->location.x -= sign;
            UpdateMatrix();
            rotatePivot.x -= sign;
            UpdatePivotManager();
        }
        if (first && horizontalRepeatDelay > 0)
            co_await engine::WaitGameSeconds{horizontalRepeatDelay};
        co_await engine::WaitGameSeconds{timeToHorizontal};
    }
}

void ControlGame::StopHorizontal(bool isLeft) {
    Log(isLeft ? PlayInput::LeftRelease : PlayInput::RightRelease);
    sidewaysHeld[isLeft ? 1 : 0] = false;
    if (horizontalLeft != isLeft || !GetRuntime().GetScheduler().IsRunning(horizontal)) return;
    StopRoutine(horizontal);
    // Its first step moves at once: on a board that is frozen (paused, lost, over) nothing may.
    if (sidewaysHeld[isLeft ? 0 : 1] && GetRuntime().GetClock().TimeScale() > 0) {
        horizontalLeft = !isLeft;
        horizontal = StartRoutine(MoveHorizontalOneTime(!isLeft));
    }
}

void ControlGame::StopHorizontal() {
    sidewaysHeld = {};
    StopRoutine(horizontal);
}

void ControlGame::SetRepeatDelayMs(int32_t ms) {
    const float seconds = static_cast<float>(ms) / 1000.0f;
    if (seconds == horizontalRepeatDelay) return;
    horizontalRepeatDelay = seconds;
    if (playLog) playLog->RepeatDelayChanged(ms);
}
