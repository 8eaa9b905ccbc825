#pragma once
// The smallest scene the game controller plays in, built the way the scene builder builds it,
// with a look at the board as text.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ads/no_ad_sdk.h"
#include "ads/scripted_ad_sdk.h"
#include "engine/widgets.h"
#include "game/control_game.h"
#include "game/types/level_records.h"
#include "support/runtime_fixture.h"

inline void PrintTo(const Location& at, std::ostream* out) { *out << '(' << at.x << ", " << at.y << ')'; }

namespace rules_testing {

// A level whose board is `lowRows` (top row first) sitting on the floor: '.' is empty, a digit
// the colour.
LevelInfo MakeLevel(const std::vector<std::string>& lowRows, Mission first, Mission second = {});

// Board texts in the form of RulesTest::Board(): `lowRows` on the floor, or `highRows` from
// the top row down.
std::string Rows(const std::vector<std::string>& lowRows);
std::string TopRows(const std::vector<std::string>& highRows);

struct SceneOptions {
    // Level 0 has goals no test reaches, so Classic and HardMode never win by accident.
    std::vector<LevelInfo> levels = {MakeLevel({}, {MissonType::Line, 500}, {MissonType::Score, 99999})};
    bool scriptedAds = false;
};

// Names each case of a table after its `name`.
struct ByName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& each) const {
        return each.param.name;
    }
};

class RulesTest : public testing_support::RuntimeTest {
protected:
    RulesTest();
    ~RulesTest() override;

    // The scene, through the controller's first frame; the board is shown as the home screen
    // would show it.
    void Build(SceneOptions options = {});
    void Start(GameMode mode, int level = 0);

    // Fixed cells from a board text (Rows, TopRows).
    void Lay(const std::string& board);
    // A falling piece of `type` with its placement pivot at `pivot`.
    void Place(PieceType type, Location pivot, int color = 1);

    // 19 lines, top row first: '.' for an empty position, else the cell's colour digit.
    std::string Board() const;
    std::vector<Location> PieceCells() const;
    // Matrix and the cells agree, every entry is a live cell of the board pool, and nothing
    // else of that pool is out.
    void ExpectBoardConsistent() const;

    int Played(std::string_view clip) const { return backend->CountPlayed(clip); }
    int Posted(EventID id) const;
    float TimeScale() { return Rt().GetClock().TimeScale(); }

    ControlGame* game = nullptr;
    engine::SceneObject* playField = nullptr;
    std::vector<EventID> posted;  // every event on the bus, in posting order
    ads::NoAdSdk noAds;
    ads::ScriptedAdSdk scriptedAds;
    std::array<engine::AudioClip, 6> clips;
};

}  // namespace rules_testing
