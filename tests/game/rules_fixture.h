#pragma once
// The smallest scene the game controller plays in, built the way the scene builder builds it but
// with no display and no ads, with a look at the board as text.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets.h"
#include "game/control_game.h"
#include "game/types/level_records.h"
#include "support/runtime_fixture.h"

inline void PrintTo(const Location& at, std::ostream* out) {
    *out << '(' << at.x << ", " << at.y << ')';
}
inline void PrintTo(GameMode mode, std::ostream* out) {
    *out << GameModeName(mode);
}

namespace rules_testing {

// Board texts in the form of RulesTest::Board(), top row first, '.' for an empty position and
// the colour digit for a cell: `lowRows` on the floor, or `highRows` from the top row down, or
// both.
std::string Rows(const std::vector<std::string>& lowRows);
std::string TopRows(const std::vector<std::string>& highRows);
std::string Rows(const std::vector<std::string>& highRows, const std::vector<std::string>& lowRows);

// A level whose starting board is `board`.
LevelInfo MakeLevel(const std::string& board, Mission first, Mission second = {});
// The saved-game form of `board`: [x][y].
std::vector<std::vector<BoxColor>> MatrixOf(const std::string& board);

struct SceneOptions {
    // Level 0 has goals no test reaches, so Classic and HardMode never win by accident.
    std::vector<LevelInfo> levels = {
        MakeLevel(Rows({}), {MissonType::Line, 500}, {MissonType::Score, 99999})};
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

    // One control, picked at random as a restless thumb would: a tap left or right, a turn, a
    // hold, or the fast fall pressed or released. Returns what it pressed: < > R H D U.
    char PressRandomControl(std::mt19937& rng);

    int Played(std::string_view clip) const { return backend->CountPlayed(clip); }
    int Posted(EventID id) const;
    int LoggedErrors() const;
    float TimeScale() { return Rt().GetClock().TimeScale(); }

    ControlGame* game = nullptr;
    engine::SceneObject* playField = nullptr;
    std::vector<EventID> posted;  // every event on the bus, in posting order
    std::array<engine::AudioClip, 6> clips;
};

}  // namespace rules_testing
