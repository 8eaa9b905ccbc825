// Full rows: the blink, the removal and the drop of the rows above, points, the Classic
// speed-up and the level's goals.

#include "game/pool_holders.h"
#include "rules_fixture.h"
#include "save/classic_manager.h"
#include "save/level_manager.h"

namespace rules_testing {
namespace {

// Lays boards from text and checks what full rows do to the board, the score, the fall interval
// and the level's goals. Some tests call RemoveFullRows directly and read the result at once;
// others step frames, so that a landing piece starts the blinking clear and the game runs it to
// its end. The caller's interval is passed by reference and comes back lowered together with
// timeToMoveDown. Frames run at 60 a second, so the starting interval of 0.8 s is 48 frames and
// Frames(49) covers the first fall step. Tests that resume a Classic game fill ClassicManager's
// store before Start.
constexpr float kSpeedStep = 0.04f;

// `before` and `after` are whole board texts, so a row that drops too far or not far enough fails
// the comparison. `removed` also fixes the expected score and line count.
struct ClearCase {
    std::string name;
    std::string before;
    std::string after;
    int removed;
    friend void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.name; }
};

// clang-format off
const ClearCase kClears[] = {
    {"NoFullRowChangesNothing",
     Rows({"1111111111."}),
     Rows({"1111111111."}), 0},
    {"FloorRowGoesAndTheRowAboveDrops",
     Rows({"1..........", "22222222222"}),
     Rows({"1.........."}), 1},
    {"FullRowAboveAKeptRowGoes",
     Rows({"3..........", "22222222222", "1.........."}),
     Rows({"3..........", "1.........."}), 1},
    {"RowsZeroAndOneBothGo",
     Rows({"..3........", "44444444444", "55555555555"}),
     Rows({"..3........"}), 2},
    {"RowsZeroAndTwoGoAroundTheKeptRow",
     Rows({"6..........", "77777777777", "4.4........", "11111111111"}),
     Rows({"6..........", "4.4........"}), 2},
    {"TopRowCellDropsTo17",
     Rows({".....5....."}, {"11111111111"}),
     TopRows({"...........", ".....5....."}), 1},
};
// clang-format on

class Clearing : public RulesTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(Clearing, FullRowsGoAndEverythingAboveDropsIntoPlace) {
    const ClearCase& c = GetParam();
    Build();
    Lay(c.before);
    float interval = game->timeToMoveDown;
    EXPECT_EQ(game->RemoveFullRows(interval), c.removed);
    // Each kept row drops by the number of full rows below it. In RowsZeroAndTwoGoAroundTheKeptRow
    // the row at 1 drops by one and the row at 3 drops by two.
    EXPECT_EQ(Board(), c.after);
    EXPECT_EQ(game->score, 100 * c.removed) << "no bonus for several rows at once";
    EXPECT_EQ(game->CountLine(), c.removed);
    // The text comparison sees colours only; this also catches a removed cell that never went back
    // to its pool.
    ExpectBoardConsistent();
}

INSTANTIATE_TEST_SUITE_P(Cases, Clearing, testing::ValuesIn(kClears), ByName{});

// A stored score near the 32-bit limit: the next rows and landing stop at the limit, never wrap
// to a negative score that would be saved.
TEST(ScoreLimit, AddingStopsAtTheLargestValue) {
    EXPECT_EQ(rules::SaturatingAdd(INT32_MAX - 150, 100), INT32_MAX - 50);
    EXPECT_EQ(rules::SaturatingAdd(INT32_MAX - 50, 100), INT32_MAX);
    EXPECT_EQ(rules::SaturatingAdd(INT32_MAX, 8), INT32_MAX);
}

// The two rows are worth 200 points with only 150 left below the limit, so the sum must clamp. The
// landing then adds its points to a score already at the limit.
TEST_F(RulesTest, RowsAndLandingsNearTheLimitKeepTheScoreAtIt) {
    Build();
    Lay(Rows({"11111111111", "11111111111"}));
    game->score = INT32_MAX - 150;
    float interval = game->timeToMoveDown;
    EXPECT_EQ(game->RemoveFullRows(interval), 2);
    EXPECT_EQ(game->score, INT32_MAX);
    Place(PieceType::Square, {4, 0}, 2);
    game->ScoreLanding();
    EXPECT_EQ(game->score, INT32_MAX);
}

using RowClear = RulesTest;

// Only columns 9 and 10 are open, so a Square with its pivot at (9, 0) fills row 0 and leaves its
// two upper cells in row 1.
const std::string kRowZeroNearlyFull = Rows({"111111111.."});
// Upper cells first, left to right: PieceCells() is compared with this list element by element, so
// the order matters.
const std::vector<Location> kSquareAt9{{9, 1}, {10, 1}, {9, 0}, {10, 0}};

// The position must hold a cell, as the pointer is used unchecked.
engine::Color Tint(const ControlBox* cell) {
    return cell->Object().GetComponent<engine::SpriteRenderer>()->color;
}

TEST_F(RowClear, FullRowBlinksHalfFadedThenOpaque) {
    Build();
    Start(GameMode::Level);
    Lay(kRowZeroNearlyFull);
    Place(PieceType::Square, {9, 0}, 2);
    // The Square already rests on the floor, so the first fall step lands it and starts the clear.
    Frames(49);
    ASSERT_TRUE(game->IsDestroyRow());
    for (int x = 0; x < kBoardWidth; ++x) {
        // 127 is half of the opaque 255, rounded down.
        EXPECT_EQ(Tint(game->Cell(Location(x, 0))).a, 127) << x;
    }
    EXPECT_EQ(Tint(game->Cell(Location(9, 1))), engine::kOpaqueWhite) << "only the full row blinks";
    Frames(6);
    for (int x = 0; x < kBoardWidth; ++x) {
        EXPECT_EQ(Tint(game->Cell(Location(x, 0))), engine::kOpaqueWhite) << x;
    }
}

// The piece can still turn while its row blinks. That empties (8, 5) and (10, 5) in the middle of
// the blink, so the blink must cope with positions that have lost their cell.
TEST_F(RowClear, BlinkLeavesEmptiedPositionsAloneAndRestoresTheCellsItFaded) {
    Build();
    Start(GameMode::Level);
    // A Three resting on two props over a gap in row 4 completes row 5.
    Lay(Rows({"11111111...", "........9.9", "...........", "...........", "...........",
              "..........."}));
    Place(PieceType::Three, {9, 4}, 3);
    Frames(49);
    ASSERT_TRUE(game->IsDestroyRow());
    game->Rotate();  // stands it up in column 9: row 5 is full no more
    ASSERT_EQ(PieceCells(), (std::vector<Location>{{9, 6}, {9, 5}, {9, 4}}));
    Frames(6);
    EXPECT_EQ(Tint(game->Cell(Location(0, 5))), engine::kOpaqueWhite);
    Frames(5);
    EXPECT_EQ(Tint(game->Cell(Location(0, 5))).a, 127) << "the rest of the row blinks on";
    EXPECT_EQ(Tint(game->Cell(Location(9, 5))).a, 127);
    // Long enough for the clear to run out. The 8 points are the landing's alone; a removed row
    // would have added 100.
    Frames(40);
    EXPECT_EQ(game->score, 8) << "no row left to remove";
    // The whole board is searched, not just row 5, because the turn put cells of the piece into
    // rows 4 and 6.
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            if (const ControlBox* cell = game->Cell(Location(x, y))) {
                EXPECT_EQ(Tint(cell), engine::kOpaqueWhite)
                    << "a faded cell stays faded at " << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(LoggedErrors(), 0);
    ExpectBoardConsistent();
}

// One step lowers the interval by 0.04 s. A game resumed at 99 rows has taken 9 steps and starts
// at 0.44 s; its hundredth row brings it to 0.40 s, where it stays.
struct SpeedCase {
    std::string name;
    GameMode mode;
    int savedLines;  // Classic games resume with this line count
    int fullRows;
    int resumedSteps;  // speed steps the resumed game starts with
    int steps;         // speed steps the clear takes
    friend void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }
};

const SpeedCase kSpeeds[] = {
    {"Classic10thRowSpeedsUp", GameMode::Classic, 9, 1, 0, 1},
    {"ClassicTenRowsAtOnceSpeedUpOnce", GameMode::Classic, 0, 10, 0, 1},
    {"Classic100thRowIsTheLastStep", GameMode::Classic, 99, 1, 9, 1},
    {"Classic110thRowChangesNothing", GameMode::Classic, 109, 1, 10, 0},
    {"HardModeNeverSpeedsUp", GameMode::HardMode, 0, 10, 0, 0},
    {"LevelNeverSpeedsUp", GameMode::Level, 0, 10, 0, 0},
};

class SpeedUp : public RulesTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedUp, EveryTenthClassicRowUpToTheHundredthLowersTheInterval) {
    const SpeedCase& c = GetParam();
    Build();
    ClassicManager& saved = *ClassicManager::instance;
    // With no saved lines the store is left alone and the game starts fresh.
    if (c.savedLines > 0) {
        saved.countLine = c.savedLines;
        // A next piece of -1 marks a saved game as not in progress, so a real one is needed for
        // the line count to be resumed.
        saved.nextPiece = static_cast<int>(PieceType::L);
        saved.nextColor = 4;
        saved.SetLine();
        saved.SetNextPiece();
        saved.SetNextColor();
    }
    Start(c.mode);
    const float resumed = game->timeToMoveDown;
    EXPECT_NEAR(resumed, 0.8f - static_cast<float>(c.resumedSteps) * kSpeedStep, 1e-5);

    Lay(Rows(std::vector<std::string>(static_cast<size_t>(c.fullRows), "99999999999")));
    float interval = resumed;
    EXPECT_EQ(game->RemoveFullRows(interval), c.fullRows);
    const float lowered = static_cast<float>(c.steps) * kSpeedStep;
    EXPECT_NEAR(game->timeToMoveDown, resumed - lowered, 1e-5);
    EXPECT_NEAR(interval, resumed - lowered, 1e-5) << "the running routine's interval follows";
    EXPECT_EQ(game->CountLine(), c.savedLines + c.fullRows);
    // Only Classic play may change the Classic store; the other modes must leave its count as it
    // was, both in the field and in the settings.
    const int classicLines = c.mode == GameMode::Classic ? c.savedLines + c.fullRows : c.savedLines;
    EXPECT_EQ(saved.countLine, classicLines);
    EXPECT_EQ(saved.GetLine(), classicLines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedUp, testing::ValuesIn(kSpeeds), ByName{});

class ResumedSpeed : public RulesTest, public testing::WithParamInterface<int> {};

// Left after that many rows and resumed, a Classic game falls exactly as fast as it did.
TEST_P(ResumedSpeed, ClassicGameResumesAtTheSpeedItHad) {
    const int lines = GetParam();
    Build();
    Start(GameMode::Classic);
    Frames(49);  // the first step draws a next piece: the game is in progress
    float interval = game->timeToMoveDown;
    // Rows go one at a time so that each tenth row is passed separately, as in play; ten removed
    // in one call would also give just one step.
    for (int i = 0; i < lines; ++i) {
        Lay(Rows({"99999999999"}));
        ASSERT_EQ(game->RemoveFullRows(interval), 1);
    }
    const float played = game->timeToMoveDown;
    ASSERT_EQ(interval, played);

    game->ReturnHome();
    Start(GameMode::Classic);
    EXPECT_EQ(game->CountLine(), lines);
    // Compared exactly, unlike the 1e-5 allowed in SpeedUp: the resumed interval has to come out
    // as the same float that the repeated steps produced.
    EXPECT_EQ(game->timeToMoveDown, played);
    EXPECT_EQ(rules::SpeedNumber(0.8f, game->timeToMoveDown), rules::SpeedNumber(0.8f, played));
}

INSTANTIATE_TEST_SUITE_P(Rows, ResumedSpeed,
                         testing::Values(9, 10, 11, 20, 37, 100, 109, 110, 250));

TEST_F(RowClear, SpeedStepDuringFastFallLowersTheFastIntervalAndSilencesIt) {
    Build();
    // A resumed Classic game at 9 rows whose Square lies on the floor, completing row 0.
    ClassicManager& saved = *ClassicManager::instance;
    // The saved matrix includes the falling piece's own cells, the 2s here; currentPiece tells
    // which of them are still falling.
    saved.matrix = MatrixOf(Rows({".........22", "11111111122"}));
    saved.currentPiece = kSquareAt9;
    saved.rotatePivot = {9, 0};
    // One short of ten, so the row the Square completes triggers the speed step while the fast
    // fall is on.
    saved.countLine = 9;
    saved.nextPiece = static_cast<int>(PieceType::I);
    saved.nextColor = 4;
    saved.SetMatrix();
    saved.SetCurrentPiece();
    saved.SetRotatePivot();
    saved.SetLine();
    saved.SetNextPiece();
    saved.SetNextColor();
    Start(GameMode::Classic);
    ASSERT_EQ(PieceCells(), kSquareAt9);

    game->IncreaseSpeed();
    // The fast interval is 0.05 s, the 0.01 s seen below plus one step of 0.04 s. That is three
    // frames, so four are enough for one fast step.
    Frames(4);  // the fast step finds the Square landed and row 0 full
    ASSERT_TRUE(game->IsDestroyRow());
    EXPECT_EQ(Played("down"), 1);
    Frames(47);  // the clear ends; the I comes in at the top
    ASSERT_EQ(game->currentType, PieceType::I);
    EXPECT_NEAR(game->timeToMoveDown, 0.76f, 1e-5);
    Frames(5);
    EXPECT_LE(game->rotatePivot.y, 14) << "the fast routine now steps every 0.01 s";
    EXPECT_EQ(Played("down"), 1) << "its interval is no longer the fast one";

    game->DecreaseSpeed();  // back to the lowered normal interval, 0.76 s = 45.6 frames
    const int y = game->rotatePivot.y;
    // 45 frames fall just short of the 45.6 and the piece must not move; two more pass it and give
    // exactly one row.
    Frames(45);
    EXPECT_EQ(game->rotatePivot.y, y);
    Frames(2);
    EXPECT_EQ(game->rotatePivot.y, y - 1);
}

// `left1` and `left2` are what remains of the goals, never below 0. With goals of 50 and 300
// points, a 108-point landing meets the first and takes only 8 off the second, leaving 292; the
// surplus is not passed on. Colour goals count cells in removed rows only: a green Square with two
// cells in the full row takes a goal of 4 down to 2.
struct MissionCase {
    std::string name;
    std::string board;
    int pieceColor;  // of the Square landing on columns 9 and 10 of rows 0 and 1
    Mission first;
    Mission second;
    int left1;
    int left2;
    int score;
    std::vector<EventID> events;
    friend void PrintTo(const MissionCase& c, std::ostream* out) { *out << c.name; }
};

// clang-format off
const MissionCase kMissions[] = {
    // name, board, colour of the landing Square, goals, what is left of them, score, events
    {"RowWithTwoRedCellsLeavesRedOneLineOne", Rows({"161611111.."}), 1,
     {MissonType::Red, 3}, {MissonType::Line, 2}, 1, 1, 108, {}},
    {"ScoreGoalsOfOneKindDoNotCarryOver", Rows({"111111111.."}), 1,
     {MissonType::Score, 50}, {MissonType::Score, 300}, 0, 292, 108, {}},
    {"SingleGoalWinsAsSoonAsItIsMet", Rows({"111111111.."}), 1,
     {MissonType::Line, 1}, {MissonType::None, 5}, 0, 0, 108, {EventID::Win}},
    {"ColourGoalCountsTheLandedPiecesCells", Rows({"111111111.."}), 3,
     {MissonType::Green, 4}, {MissonType::Line, 9}, 2, 8, 108, {}},
    {"DoubleTakesTwoLinesAndOneX2", Rows({"111111111..", "111111111.."}), 1,
     {MissonType::Line, 10}, {MissonType::x2, 2}, 8, 1, 208, {}},
    {"DoubleTakes208PointsAndNoX3", Rows({"111111111..", "111111111.."}), 1,
     {MissonType::Score, 1000}, {MissonType::x3, 1}, 792, 1, 208, {}},
    {"LandingWithoutRowCountsEightPoints", Rows({"11111111..."}), 1,
     {MissonType::Score, 10}, {MissonType::Line, 1}, 2, 1, 8, {}},
    {"GoalsMetWithACellInTheTopRowWinThenLose", Rows({"1.........."}, {"11111111..."}), 1,
     {MissonType::Score, 8}, {}, 0, 0, 8, {EventID::Win, EventID::Lost}},
};
// clang-format on

class Missions : public RulesTest, public testing::WithParamInterface<MissionCase> {};

TEST_P(Missions, LandingCountsDownTheLevelsGoals) {
    const MissionCase& c = GetParam();
    Build({.levels = {MakeLevel(c.board, c.first, c.second)}});
    Start(GameMode::Level);
    // Fixes the piece that follows the Square, which would otherwise be drawn at random.
    game->nextType = PieceType::L;
    Place(PieceType::Square, {9, 0}, c.pieceColor);
    Frames(49 + 48);  // the landing and its clear
    EXPECT_EQ(game->mission1Value, c.left1);
    EXPECT_EQ(game->mission2Value, c.left2);
    EXPECT_EQ(game->score, c.score);
    EXPECT_EQ(posted, c.events);
    // Holds because each non-empty event list in the table begins with Win; a case expecting only
    // Lost would need its own condition.
    const bool won = !c.events.empty();
    EXPECT_EQ(LevelManager::instance->levels.size(), won ? 2u : 1u)
        << "a win unlocks the next level";
    EXPECT_EQ(Played("win"), won ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Missions, testing::ValuesIn(kMissions), ByName{});

}  // namespace
}  // namespace rules_testing
