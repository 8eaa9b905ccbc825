// After a landing: full rows blink, vanish and let the rows above drop; points, the Classic
// line count and speed-up, and the level's missions.

#include <array>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "save/classic_manager.h"

namespace {
// Each blink waits twice for a tenth of timeToDestroyRow, so five fill it exactly. A sixth would
// run to 1.2 times that, past the 1.1 that MoveDown waits before removing the cells.
constexpr int kBlinks = 5;
const engine::Color kHalfFaded{255, 255, 255, 127};
}  // namespace

void ControlGame::DisplayMissions() const {
    Display().DisplayMission1(mission1Type, mission1Value);
    Display().DisplayMission2(mission2Type, mission2Value);
}

bool ControlGame::CheckDestroyRow(int RowIndex) const {
    return rules::RowFull(*this, RowIndex);
}

// Starts the blinks and counts the goals but removes nothing: MoveDown waits on a true answer,
// then calls RemoveFullRows. While isDestroyRow stays set, ChangeSpeed holds back, so the fall
// routine is not replaced halfway through a landing.
bool ControlGame::ScanFullRows() {
    isDestroyRow = false;
    for (int r = 0; r < kBoardHeight; ++r) {
        if (!CheckDestroyRow(r)) continue;
        isDestroyRow = true;
        SpawnAudio(destroyRow);
        StartRoutine(DestroyRowEffect(r));
        for (int x = 0; x < kBoardWidth; ++x) {
            // Colors are counted while the cells are still on the board. The row is full, so the
            // entry is not null.
            if (gameMode == GameMode::Level) DecreaseColorMission(Cell(Location(x, r))->color);
        }
        DisplayMissions();
        if (gameMode == GameMode::Level) {
            DecreaseLineMission(1);
            // Lowers only the goal; the score itself rises in RemoveFullRows.
            DecreaseScoreMission(rules::kRowPoints);
            DisplayMissions();
        }
    }
    return isDestroyRow;
}

engine::Routine ControlGame::DestroyRowEffect(int RowIndex) {
    // The row is looked up afresh at every fade: the landed piece may turn or move during the
    // wait, and a new game may rebuild the board; an emptied position is simply left alone.
    // The same cells come back opaque, even one that has left the row (or the board) meanwhile,
    // so no cell stays faded.
    std::array<ControlBox*, kBoardWidth> faded{};
    // A cell without a sprite is passed over.
    auto tint = [](ControlBox* cell, engine::Color color) {
        auto* sprite = cell->Object().GetComponent<engine::SpriteRenderer>();
        if (sprite) sprite->color = color;
    };
    for (int i = 0; i < kBlinks; ++i) {
        for (int x = 0; x < kBoardWidth; ++x) {
            ControlBox* cell = Cell(Location(x, RowIndex));
            faded[static_cast<size_t>(x)] = cell;
            if (cell) tint(cell, kHalfFaded);
        }
        co_await engine::WaitGameSeconds{timeToDestroyRow / 10};
        for (ControlBox* cell : faded) {
            if (cell) tint(cell, engine::kOpaqueWhite);
        }
        co_await engine::WaitGameSeconds{timeToDestroyRow / 10};
    }
}

// Removes full rows from the bottom up and returns how many went. The interval is MoveDown's own
// waiting time, passed by reference, so a speed step taken here already shortens its next wait.
int32_t ControlGame::RemoveFullRows(float& interval) {
    int32_t n = 0;
    int r = 0;
    while (r < kBoardHeight) {
        if (!CheckDestroyRow(r)) {
            ++r;
            continue;
        }
        countLine = rules::SaturatingAdd(countLine, 1);
        if (gameMode == GameMode::Classic && !daily && ClassicManager::instance) {
            int32_t& saved = ClassicManager::instance->countLine;
            // The stored count grows by one on its own instead of copying countLine; the day's
            // challenge leaves it untouched.
            saved = rules::SaturatingAdd(saved, 1);
            ClassicManager::instance->SetLine();
        }
        // Tested after every single row, so a landing that clears several cannot jump over a step.
        if (gameMode == GameMode::Classic && rules::SpeedStepAt(countLine)) {
            // Both values drop together: this one is what ChangeSpeed reads for a later restart of
            // the fall, the other drives the routine now running.
            timeToMoveDown -= rules::kSpeedStep;
            interval -= rules::kSpeedStep;
            Display().DisplaySpeed(rules::SpeedNumber(timeToMoveDownLow, timeToMoveDown));
        }
        for (int x = 0; x < kBoardWidth; ++x) {
            ControlBox*& entry = Cell(Location(x, r));
            // The cells must go back to the pool before DropRowsAbove, which overwrites this row's
            // entries.
            BoxPool::Pool->Despawn(&entry->Object());
            entry = nullptr;
        }
        DropRowsAbove(r);
        n += 1;
        score = rules::SaturatingAdd(score, rules::kRowPoints);
        // Same r again: the row that dropped into it may be full too.
    }
    // The goal is chosen by the landing's total, so clearing three rows at once counts one time
    // toward the goal for three, not once per row.
    const MissonType clearGoal = rules::ClearGoal(n);
    if (gameMode == GameMode::Level && clearGoal != MissonType::None) {
        DecreaseMission(clearGoal, 1);
        DisplayMissions();
    }
    return n;
}

// Works upward so that each row is read before it is overwritten: with RowIndex 2, row 3 goes into
// 2, then 4 into 3. Gaps are copied as well, so the rows keep their shape.
void ControlGame::DropRowsAbove(int RowIndex) {
    for (int y = RowIndex; y < kBoardHeight - 1; ++y) {
        for (int x = 0; x < kBoardWidth; ++x) {
            ControlBox* cell = Cell(Location(x, y + 1));
            Cell(Location(x, y)) = cell;
            if (!cell) continue;
            // The board entry, the cell's own location and its place in the scene must all agree,
            // so all three are changed here.
            cell->location = Location(x, y);
            const engine::Vec2 p = PosOfBox(Location(x, y));
            cell->Object().GetTransform().SetPosition({p.x, p.y, 0});
        }
    }
    // Nothing lies above the top row to replace it; left alone, its cells would be listed in two
    // rows.
    for (int x = 0; x < kBoardWidth; ++x) {
        Cell(Location(x, kBoardHeight - 1)) = nullptr;
    }
}

void ControlGame::ScoreLanding() {
    // MoveDown also gets here with no piece, for example after a revival has cleared currentBox,
    // and that earns no points.
    if (currentBox.empty()) return;
    score = rules::SaturatingAdd(score, rules::kLandingPoints);
    if (gameMode == GameMode::Level) {
        DecreaseScoreMission(rules::kLandingPoints);
        DisplayMissions();
    }
}

// Both goals are handed over together with their types, and whatever the rule leaves of them is
// copied back.
void ControlGame::DecreaseMission(MissonType kind, int value) {
    std::array<int, 2> remaining{mission1Value, mission2Value};
    rules::DecreaseGoal({mission1Type, mission2Type}, remaining, kind, value);
    mission1Value = remaining[0];
    mission2Value = remaining[1];
}

// The cell's color is first turned into the matching goal type; each cell counts for one.
void ControlGame::DecreaseColorMission(BoxColor color) {
    DecreaseMission(rules::ColorGoal(color), 1);
}

void ControlGame::DecreaseScoreMission(int value) {
    DecreaseMission(MissonType::Score, value);
}
void ControlGame::DecreaseLineMission(int value) {
    DecreaseMission(MissonType::Line, value);
}
void ControlGame::DecreaseX2Mission(int value) {
    DecreaseMission(MissonType::x2, value);
}
void ControlGame::DecreaseX3Mission(int value) {
    DecreaseMission(MissonType::x3, value);
}
void ControlGame::DecreaseX4Mission(int value) {
    DecreaseMission(MissonType::x4, value);
}
void ControlGame::DecreaseBlue1Mission(int value) {
    DecreaseMission(MissonType::Blue1, value);
}
void ControlGame::DecreaseBlue2Mission(int value) {
    DecreaseMission(MissonType::Blue2, value);
}
void ControlGame::DecreaseGreenMission(int value) {
    DecreaseMission(MissonType::Green, value);
}
void ControlGame::DecreaseOrangeMission(int value) {
    DecreaseMission(MissonType::Orange, value);
}
void ControlGame::DecreasePuppleMission(int value) {
    DecreaseMission(MissonType::Pupple, value);
}
void ControlGame::DecreaseRedMission(int value) {
    DecreaseMission(MissonType::Red, value);
}
void ControlGame::DecreaseYellowMission(int value) {
    DecreaseMission(MissonType::Yellow, value);
}
void ControlGame::DecreaseGreyMission(int value) {
    DecreaseMission(MissonType::Grey, value);
}

// Tests for exactly zero and does not ask the mode. MoveDown posts Win whenever this is true, so a
// game without goals must not hold zero in both values.
bool ControlGame::CheckWin() const {
    return mission1Value == 0 && mission2Value == 0;
}

// MoveDown asks after the full rows are gone and before the next piece enters, so neither of them
// can count as a loss.
bool ControlGame::CheckLost() const {
    return rules::TopRowHeld(*this);
}
