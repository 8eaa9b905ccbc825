// The game in progress as the Classic and HardMode stores keep it: every fall step leaves the
// store able to rebuild the board on screen.

#include <fmt/format.h>

#include <functional>
#include <ostream>
#include <random>

#include "game/ad_gate.h"
#include "rules_fixture.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"

namespace rules_testing {
namespace {

// Everything of a game that the store keeps.
struct Snapshot {
    std::string board;
    std::vector<Location> piece;
    Location pivot;
    int next = 0, nextColor = 0, hold = 0, holdColor = 0, score = 0;
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << "\n" << s.board << "piece";
    for (const Location& at : s.piece) *out << " (" << at.x << "," << at.y << ")";
    *out << " pivot (" << s.pivot.x << "," << s.pivot.y << ") next " << s.next << "/" << s.nextColor
         << " hold " << s.hold << "/" << s.holdColor << " score " << s.score;
}

std::string BoardText(const std::vector<std::vector<BoxColor>>& matrix) {
    std::string text;
    for (int y = kBoardHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kBoardWidth; ++x) {
            const BoxColor c = matrix.at(static_cast<size_t>(x)).at(static_cast<size_t>(y));
            text += c == BoxColor::Space ? '.' : static_cast<char>('0' + static_cast<int>(c));
        }
        text += '\n';
    }
    return text;
}

// The saved matrix text: each column is a list text, and the list of those texts is written again.
std::string MatrixText(const std::string& board) {
    std::vector<std::string> columns;
    for (const auto& column : MatrixOf(board)) {
        std::vector<int> cells;
        for (BoxColor c : column) cells.push_back(static_cast<int>(c));
        columns.push_back(fmt::format(R"(\"Items\":[{}])", fmt::join(cells, ",")));
    }
    return fmt::format(R"({{"Items":["{{{}}}"]}})", fmt::join(columns, R"(}","{)"));
}

// The game on screen beside the game its store would rebuild.
class StoreView : public RulesTest {
protected:
    virtual GameMode Mode() const = 0;
    GameManager& Store() const {
        return Mode() == GameMode::Classic ? static_cast<GameManager&>(*ClassicManager::instance)
                                           : *HardModeManager::instance;
    }

    Snapshot Screen() const {
        return {
            Board(),         PieceCells(),   game->rotatePivot, static_cast<int>(game->nextType),
            game->nextColor, game->holdType, game->holdColor,   game->score};
    }
    // The game as a start of the mode would rebuild it from the settings store alone.
    Snapshot Saved() const {
        const GameManager& s = Store();
        const int next = s.GetNextPiece();
        // Until its first step a fresh game has no piece, whatever an ended game left in the keys.
        const std::vector<Location> piece =
            next == -1 ? std::vector<Location>{} : s.GetCurrentPiece();
        return {BoardText(s.GetMatrix()), piece,
                s.GetRotatePivot(),       next,
                s.GetNextColor(),         s.GetHoldPiece(),
                s.GetHoldColor(),         s.GetScore()};
    }
};

class Saving : public StoreView, public testing::WithParamInterface<GameMode> {
protected:
    GameMode Mode() const override { return GetParam(); }
    std::string Prefix() const {
        return GetParam() == GameMode::Classic ? "" : "TestHardMode222222";
    }
};

TEST_P(Saving, FallStepsWriteTheBoardThePieceAndTheNextPieceUnderTheModesKeys) {
    Build();
    Start(GetParam());
    Frames(49);  // the first step draws the next piece
    game->nextType = PieceType::L;
    game->nextColor = 6;
    Frames(51);  // the second places it
    Frames(50);  // the third lets it fall a row

    engine::Settings& settings = Rt().GetSettings();
    const std::string p = Prefix();
    EXPECT_EQ(settings.GetString(p + "Matrix"),
              MatrixText(TopRows({"...........", ".....6.....", "...666....."})));
    EXPECT_EQ(settings.GetString(p + "CurrentPieceX"), R"({"Items":[5,3,4,5]})");
    EXPECT_EQ(settings.GetString(p + "CurrentPieceY"), R"({"Items":[17,16,16,16]})");
    EXPECT_EQ(settings.GetInt(p + "RotatePivotX"), 4);
    EXPECT_EQ(settings.GetInt(p + "RotatePivotY"), 16);
    EXPECT_EQ(settings.GetInt(p + "NextPiece"), static_cast<int>(game->nextType));
    EXPECT_EQ(settings.GetInt(p + "NextColor"), game->nextColor);
    EXPECT_EQ(settings.GetInt(p + "Score"), 0);
    EXPECT_EQ(settings.GetInt(p + "HoldPiece"), -1);
    EXPECT_EQ(Saved(), Screen());
}

// Rows waiting for an upright piece down the right wall, so random play clears rows too.
const std::string kWell = Rows(std::vector<std::string>(6, "1234567912."));

TEST_P(Saving, RandomlyPlayedGameCanBeRebuiltFromItsFrameCommitAfterEveryChange) {
    Build();
    Start(GetParam());
    Lay(kWell);
    std::mt19937 rng(GetParam() == GameMode::Classic ? 11u : 43u);
    int changes = 0;
    int resumes = 0;
    int games = 1;
    for (int frame = 0; frame < 60000 && changes < 900 && !HasFailure(); ++frame) {
        Snapshot before = Screen();
        if (TimeScale() == 1 && frame % 5 == 0) {
            if (std::uniform_int_distribution<int>(0, 99)(rng) == 0) {
                // Leave for the home screen and come back: the store alone rebuilds the game.
                game->ReturnHome();
                ASSERT_TRUE(game->StartGame());
                EXPECT_EQ(Screen(), Saved()) << "resumed game differs from the saved one";
                before = Screen();
                ++resumes;
            } else {
                PressRandomControl(rng);
            }
        }
        Frames(1);
        // A press or a fall step: whatever changed the game is in this frame's commit.
        if (TimeScale() == 1 && Screen() != before) {
            EXPECT_FALSE(Rt().GetSettings().HasPending());
            EXPECT_EQ(Saved(), Screen()) << "after change " << changes;
            ++changes;
        }
        if (Posted(EventID::GameOver) == games) {
            game->Restart();
            Lay(kWell);
            ++games;
        }
    }
    EXPECT_GE(changes, 900);
    EXPECT_GT(resumes, 0);
    EXPECT_GT(Played("destroyRow"), 0) << "the game never cleared a row";
    EXPECT_EQ(LoggedErrors(), 0);
}

// In place of the ad network: every rewarded video is watched to its reward.
class RewardEveryVideo : public AdGate {
public:
    void ShowRewardedVideo(const std::function<void(bool)>& ended) override { ended(true); }
};

// A change of the falling piece, or a revival, and the player leaves before the next fall step.
struct LeftCase {
    const char* name;
    bool lost;  // the change answers a loss
    void (*act)(ControlGame&);
    friend void PrintTo(const LeftCase& c, std::ostream* out) { *out << c.name; }
};

const LeftCase kLeft[] = {
    {"Turn", false, [](ControlGame& g) { g.Rotate(); }},
    {"SidewaysStep", false,
     [](ControlGame& g) {
         g.MoveHorizontal(true);
         g.StopHorizontal(true);
     }},
    {"HoldIntoTheEmptySlot", false, [](ControlGame& g) { g.Hold(); }},
    {"HoldSwappingWithTheSlot", false,
     [](ControlGame& g) {
         g.Hold();
         g.Hold();
     }},
    {"Revival", true, [](ControlGame& g) { g.Revival(); }},
};

class LeftInItsFrame : public StoreView, public testing::WithParamInterface<LeftCase> {
protected:
    GameMode Mode() const override { return GameMode::Classic; }
};

TEST_P(LeftInItsFrame, ResumedGameIsTheGameThatWasLeft) {
    const LeftCase& c = GetParam();
    RewardEveryVideo ads;
    Build();
    game->SetAdGate(&ads);
    Start(GameMode::Classic);
    Lay(Rows({"11111.11111"}));
    Frames(49);  // the first step draws the next piece
    game->nextType = PieceType::L;
    game->nextColor = 6;
    Frames(51);  // the second places it at the top, 4 frames before the third
    if (c.lost) {
        game->SpawnBox({4, 16}, BoxColor::Grey);
        Frames(45);  // the third lands it in the top row
        ASSERT_EQ(Posted(EventID::Lost), 1);
    }
    const Snapshot unchanged = Screen();
    c.act(*game);
    Frames(1);
    const Snapshot left = Screen();
    ASSERT_NE(left, unchanged) << "the case changes nothing";
    EXPECT_FALSE(Rt().GetSettings().HasPending());
    EXPECT_EQ(Saved(), left) << "the frame's commit is not the game on screen";

    game->Pause();
    game->ReturnHome();
    Start(GameMode::Classic);
    EXPECT_EQ(Screen(), left);
    Frames(50);  // the next fall step
    EXPECT_EQ(game->score, left.score) << "a piece landed twice";
    EXPECT_EQ(Posted(EventID::Lost), c.lost ? 1 : 0);
    EXPECT_EQ(TimeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftInItsFrame, testing::ValuesIn(kLeft), ByName{});

// A piece left in one mode, another played in the other mode meanwhile.
struct ResumedShapeCase {
    const char* name;
    PieceType saved;
    PieceType meanwhile;
};

class ResumedShape : public RulesTest, public testing::WithParamInterface<ResumedShapeCase> {};

TEST_P(ResumedShape, ResumedPieceTurnsAsItsOwnShape) {
    const ResumedShapeCase& c = GetParam();
    Build();
    // How the piece turns when it is placed afresh.
    Start(GameMode::Level);
    Place(c.saved, {4, 10});
    game->Rotate();
    const std::vector<Location> turned = PieceCells();

    Start(GameMode::Classic);
    Frames(49);  // the first step draws a next piece: the game is in progress
    Place(c.saved, {4, 10});
    game->ReturnHome();
    Start(GameMode::HardMode);
    Place(c.meanwhile, {4, 10});
    game->ReturnHome();
    Start(GameMode::Classic);
    EXPECT_EQ(game->currentType, c.saved);
    game->Rotate();
    EXPECT_EQ(PieceCells(), turned);
}

INSTANTIATE_TEST_SUITE_P(
    Saving, ResumedShape,
    testing::Values(ResumedShapeCase{"square_after_an_l", PieceType::Square, PieceType::L},
                    ResumedShapeCase{"small_l_after_a_square", PieceType::SmallL,
                                     PieceType::Square},
                    ResumedShapeCase{"big_z_after_a_note", PieceType::BigZ, PieceType::Note}),
    [](const testing::TestParamInfo<ResumedShapeCase>& each) {
        return std::string(each.param.name);
    });

INSTANTIATE_TEST_SUITE_P(Modes, Saving, testing::Values(GameMode::Classic, GameMode::HardMode),
                         [](const testing::TestParamInfo<GameMode>& each) {
                             return std::string(GameModeName(each.param));
                         });

}  // namespace
}  // namespace rules_testing
