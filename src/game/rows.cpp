// After a landing: full rows blink, vanish and let the rows above drop; points, the Classic
// line count and speed-up, and the level's missions.

#include <array>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "save/classic_manager.h"
#include "ui/ui_ingame.h"

namespace {
constexpr int kRowPoints = 100;
constexpr int kLandingPoints = 8;
constexpr float kSpeedStep = 0.04f;
constexpr int kRowsPerSpeedStep = 10;
constexpr int kLastSpeedStepRow = 109;
constexpr int kBlinks = 5;
const engine::Color kHalfFaded{255, 255, 255, 127};

void DisplayMissions() {
    if (!UIIngame::instance) return;
    UIIngame::instance->DisplayMission1();
    UIIngame::instance->DisplayMission2();
}
}  // namespace

bool ControlGame::CheckDestroyRow(int RowIndex) const {
    for (int x = 0; x < kBoardWidth; ++x) {
        if (!Matrix[static_cast<size_t>(x)][static_cast<size_t>(RowIndex)]) return false;
    }
    return true;
}

bool ControlGame::ScanFullRows() {
    isDestroyRow = false;
    for (int r = 0; r < kBoardHeight; ++r) {
        if (!CheckDestroyRow(r)) continue;
        isDestroyRow = true;
        SpawnAudio(destroyRow);
        StartRoutine(DestroyRowEffect(r));
        for (int x = 0; x < kBoardWidth; ++x) {
            const ControlBox* cell = Matrix[static_cast<size_t>(x)][static_cast<size_t>(r)];
            if (gameMode == GameMode::Level) DecreaseColorMission(cell->color);
        }
        DisplayMissions();
        if (gameMode == GameMode::Level) {
            DecreaseLineMission(1);
            DecreaseScoreMission(kRowPoints);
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
    auto tint = [](ControlBox* cell, engine::Color color) {
        auto* sprite = cell->Object().GetComponent<engine::SpriteRenderer>();
        if (sprite) sprite->color = color;
    };
    for (int i = 0; i < kBlinks; ++i) {
        for (int x = 0; x < kBoardWidth; ++x) {
            ControlBox* cell = Matrix[static_cast<size_t>(x)][static_cast<size_t>(RowIndex)];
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

int32_t ControlGame::RemoveFullRows(float& interval) {
    int32_t n = 0;
    int r = 0;
    while (r < kBoardHeight) {
        if (!CheckDestroyRow(r)) {
            ++r;
            continue;
        }
        countLine += 1;
        if (gameMode == GameMode::Classic && ClassicManager::instance) {
            ClassicManager::instance->countLine += 1;
            ClassicManager::instance->SetLine();
        }
        if (countLine % kRowsPerSpeedStep == 0 && countLine <= kLastSpeedStepRow &&
            gameMode == GameMode::Classic) {
            timeToMoveDown -= kSpeedStep;
            interval -= kSpeedStep;
            if (UIIngame::instance) UIIngame::instance->DisplaySpeed();
        }
        for (int x = 0; x < kBoardWidth; ++x) {
            ControlBox*& entry = Matrix[static_cast<size_t>(x)][static_cast<size_t>(r)];
            BoxPool::Pool->Despawn(&entry->Object());
            entry = nullptr;
        }
        DropRowsAbove(r);
        n += 1;
        score += kRowPoints;
        // Same r again: the row that dropped into it may be full too.
    }
    if (gameMode == GameMode::Level && n >= 2 && n <= 4) {
        if (n == 2) DecreaseX2Mission(1);
        if (n == 3) DecreaseX3Mission(1);
        if (n == 4) DecreaseX4Mission(1);
        DisplayMissions();
    }
    return n;
}

void ControlGame::DropRowsAbove(int RowIndex) {
    for (int y = RowIndex; y < kBoardHeight - 1; ++y) {
        for (int x = 0; x < kBoardWidth; ++x) {
            ControlBox* cell = Matrix[static_cast<size_t>(x)][static_cast<size_t>(y + 1)];
            Matrix[static_cast<size_t>(x)][static_cast<size_t>(y)] = cell;
            if (!cell) continue;
            cell->location = Location(x, y);
            const engine::Vec2 p = PosOfBox(Location(x, y));
            cell->Object().GetTransform().SetPosition({p.x, p.y, 0});
        }
    }
    for (int x = 0; x < kBoardWidth; ++x) {
        Matrix[static_cast<size_t>(x)][static_cast<size_t>(kBoardHeight - 1)] = nullptr;
    }
}

void ControlGame::ScoreLanding() {
    if (currentBox.empty()) return;
    score += kLandingPoints;
    if (gameMode == GameMode::Level) {
        DecreaseScoreMission(kLandingPoints);
        DisplayMissions();
    }
}

void ControlGame::DecreaseMission(MissonType kind, int value) {
    // The first goal of a kind absorbs every decrease until it is met; nothing spills over.
    if (mission1Type == kind && mission1Value >= 1) {
        mission1Value = std::max(0, mission1Value - value);
    } else if (mission2Type == kind && mission2Value >= 1) {
        mission2Value = std::max(0, mission2Value - value);
    }
}

void ControlGame::DecreaseColorMission(BoxColor color) {
    switch (color) {
        case BoxColor::Blue1:
            DecreaseBlue1Mission(1);
            break;
        case BoxColor::Blue2:
            DecreaseBlue2Mission(1);
            break;
        case BoxColor::Green:
            DecreaseGreenMission(1);
            break;
        case BoxColor::Orange:
            DecreaseOrangeMission(1);
            break;
        case BoxColor::Pupple:
            DecreasePuppleMission(1);
            break;
        case BoxColor::Red:
            DecreaseRedMission(1);
            break;
        case BoxColor::Yellow:
            DecreaseYellowMission(1);
            break;
        case BoxColor::Grey:
            DecreaseGreyMission(1);
            break;
        case BoxColor::Space:
            break;
    }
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

bool ControlGame::CheckWin() const {
    return mission1Value == 0 && mission2Value == 0;
}

bool ControlGame::CheckLost() const {
    for (int x = 0; x < kBoardWidth; ++x) {
        if (Matrix[static_cast<size_t>(x)][static_cast<size_t>(kBoardHeight - 1)]) return true;
    }
    return false;
}
