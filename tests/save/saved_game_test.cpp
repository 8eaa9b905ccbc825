/*
 * Checks how the two game stores write a game to the saved settings and read it back. A store does
 * this as it is added to an object: with nothing saved it writes a fresh game, otherwise it loads
 * the one it finds. The typed tests put both stores through the same steps, with key names from
 * the fixture, and the plain tests after them look at single rules, such as what a damaged list
 * does. Settings reach the file when a frame runs, so a test runs one before it restarts or
 * compares the file.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "save_fixture.h"

namespace save_tests {
namespace {

// The column texts are spelled out here rather than made with JsonHelper, so a change of form
// shows.
std::string EmptyMatrixText() {
    // A board is a list of strings, and each string is itself the JSON text of one column, so the
    // quotes inside a column carry a backslash. Two columns of two empty cells would read
    // {"Items":["{\"Items\":[0,0]}","{\"Items\":[0,0]}"]}.
    std::string column = R"({\"Items\":[)";
    for (int y = 0; y < 19; ++y) column += y ? ",0" : "0";
    column += "]}";
    std::string text = R"({"Items":[)";
    for (int x = 0; x < 11; ++x) text += (x ? ",\"" : "\"") + column + "\"";
    return text + "]}";
}

// The base class depends on Store, so the typed tests have to reach these helpers through this->
// or TestFixture::, and AddStore needs the word template before its argument.
template <class Store>
class SavedGameTest : public SaveTest {
protected:
    // Known at compile time, so that if constexpr can drop the code that names countLine and
    // SetLine when Store is HardModeManager.
    static constexpr bool isClassic = std::is_same_v<Store, ClassicManager>;
    static std::string Prefix() { return isClassic ? "" : "TestHardMode222222"; }
    // In hard mode one text is both the marker key and the prefix of the other keys. The classic
    // marker is a key of its own and is no part of the other names.
    static std::string Marker() { return isClassic ? "TestClassic111111" : "TestHardMode222222"; }

    // A game in progress, unlike the fresh one in every field.
    static void PlaySomething(Store& store) {
        // The two cells lie on the first row and in the last column and row (11 by 19, counted
        // from 0), so an index that slips by one shows.
        store.matrix[3][0] = BoxColor::Green;
        store.matrix[10][18] = BoxColor::Yellow;
        store.currentPiece = {{4, 17}, {5, 17}, {4, 16}};
        store.score = 120;
        store.best = 300;
        store.holdPiece = 5;
        store.holdColor = 2;
        store.nextPiece = 7;
        store.nextColor = 6;
        store.rotatePivot = {4, 17};
        // The setters take no argument and store what the fields hold, so the fields are assigned
        // first.
        store.SetMatrix();
        store.SetCurrentPiece();
        store.SetScore();
        store.SetBest();
        store.SetHoldPiece();
        store.SetHoldColor();
        store.SetNextPiece();
        store.SetNextColor();
        store.SetRotatePivot();
        if constexpr (isClassic) {
            store.countLine = 12;
            store.SetLine();
        }
    }
};

using Stores = ::testing::Types<ClassicManager, HardModeManager>;
TYPED_TEST_SUITE(SavedGameTest, Stores);

// The whole set of keys is compared, so an extra key fails as surely as a missing one. That is how
// the absent best score is checked, while GetBest must still answer 0.
TYPED_TEST(SavedGameTest, FirstStartWritesFreshGameWithoutBestScore) {
    TypeParam* store = this->template AddStore<TypeParam>();
    this->Frames(1);

    const std::string p = this->Prefix();
    StoredKeys expected = {
        {this->Marker(), int64_t{0}},
        {p + "Matrix", EmptyMatrixText()},
        {p + "Score", int64_t{0}},
        {p + "CurrentPieceX", std::string(R"({"Items":[]})")},
        {p + "CurrentPieceY", std::string(R"({"Items":[]})")},
        {p + "RotatePivotX", int64_t{0}},
        {p + "RotatePivotY", int64_t{0}},
        {p + "HoldPiece", int64_t{-1}},
        {p + "HoldColor", int64_t{0}},
        {p + "NextPiece", int64_t{-1}},
        {p + "NextColor", int64_t{0}},
    };
    if (this->isClassic) expected["countLine"] = int64_t{0};
    EXPECT_EQ(this->FileKeys(), expected);

    EXPECT_EQ(store->mk, p);
    EXPECT_EQ(store->GetBest(), 0);
    EXPECT_EQ(store->matrix, std::vector(11, std::vector(19, BoxColor::Space)));
    EXPECT_TRUE(store->currentPiece.empty());
    EXPECT_EQ(store->holdPiece, -1);
    EXPECT_EQ(store->nextPiece, -1);
    EXPECT_EQ(store->rotatePivot, Location(0, 0));
}

TYPED_TEST(SavedGameTest, FirstStartWritesMarkerThenLineCountThenTheGame) {
    // Has to come before the store is added, because the store makes its first writes while it is
    // being added.
    this->RecordWriteOrder();
    this->template AddStore<TypeParam>();
    this->Frames(1);

    const std::string p = this->Prefix();
    std::vector<std::string> expected = {this->Marker()};
    if (this->isClassic) expected.emplace_back("countLine");
    for (const char* key : {"Matrix", "Score", "RotatePivotX", "RotatePivotY", "CurrentPieceX",
                            "CurrentPieceY", "HoldPiece", "HoldColor", "NextPiece", "NextColor"}) {
        expected.push_back(p + key);
    }
    EXPECT_EQ(this->WriteOrder(), expected);
}

TYPED_TEST(SavedGameTest, SecondStartWritesNothingAndLoadsTheLastSavedGame) {
    TypeParam* first = this->template AddStore<TypeParam>();
    this->PlaySomething(*first);
    this->Frames(1);
    const StoredKeys before = this->FileKeys();

    this->Restart();
    const TypeParam* store = this->template AddStore<TypeParam>();
    // Asked before another frame runs, while a write made during loading would still be pending.
    EXPECT_FALSE(this->Settings().HasPending());

    std::vector expectedMatrix(11, std::vector(19, BoxColor::Space));
    expectedMatrix[3][0] = BoxColor::Green;
    expectedMatrix[10][18] = BoxColor::Yellow;
    EXPECT_EQ(store->matrix, expectedMatrix);
    EXPECT_EQ(store->currentPiece, (std::vector<Location>{{4, 17}, {5, 17}, {4, 16}}));
    EXPECT_EQ(store->score, 120);
    EXPECT_EQ(store->best, 300);
    EXPECT_EQ(store->holdPiece, 5);
    EXPECT_EQ(store->holdColor, 2);
    EXPECT_EQ(store->nextPiece, 7);
    EXPECT_EQ(store->nextColor, 6);
    EXPECT_EQ(store->rotatePivot, Location(4, 17));
    if constexpr (TestFixture::isClassic) {
        EXPECT_EQ(store->countLine, 12);
    }

    // One more frame gives a late write the chance to reach the file, where it would show as a
    // difference.
    this->Frames(1);
    EXPECT_EQ(this->FileKeys(), before);
}

TYPED_TEST(SavedGameTest, DuplicateStoreDestroysItselfAndLeavesTheFirstInCharge) {
    TypeParam* first = this->template AddStore<TypeParam>("first");
    this->PlaySomething(*first);
    this->Frames(1);

    // The second store is gone once the next frame has run, so its score is read before that.
    TypeParam* second = this->template AddStore<TypeParam>("second");
    EXPECT_EQ(TypeParam::instance, first);
    // It still loads (and so writes nothing over the live game).
    EXPECT_FALSE(this->Settings().HasPending());
    EXPECT_EQ(second->score, 120);
    this->Frames(1);

    EXPECT_EQ(this->Rt().Find("second"), nullptr);
    EXPECT_EQ(TypeParam::instance, first);
    EXPECT_TRUE(first->Object().KeptAcrossScenes());

    // instance is static and outlives the object, so it has to be cleared with it or it would
    // point at a destroyed store.
    engine::DestroyImmediate(&first->Object());
    EXPECT_EQ(TypeParam::instance, nullptr);
}

// Cell i is split into xs[i] and ys[i]: the fourth of the five cells, {5,18}, gives the 5 and the
// 18 in fourth place.
struct PieceCase {
    const char* what;
    std::vector<Location> cells;
    std::string xs;
    std::string ys;
};

TEST_F(SaveTest, CurrentPieceIsStoredAsTwoListsAndLoadsInOrder) {
    const PieceCase cases[] = {
        {"five cells",
         {{4, 17}, {5, 17}, {6, 17}, {5, 18}, {5, 16}},
         R"({"Items":[4,5,6,5,5]})",
         R"({"Items":[17,17,17,18,16]})"},
        {"no piece", {}, R"({"Items":[]})", R"({"Items":[]})"},
    };
    HardModeManager* store = AddStore<HardModeManager>();
    // One store takes both cases in turn, so the empty piece must overwrite the five cells stored
    // before it.
    for (const PieceCase& c : cases) {
        store->currentPiece = c.cells;
        store->SetCurrentPiece();
        EXPECT_EQ(Settings().GetString("TestHardMode222222CurrentPieceX"), c.xs) << c.what;
        EXPECT_EQ(Settings().GetString("TestHardMode222222CurrentPieceY"), c.ys) << c.what;
        EXPECT_EQ(store->GetCurrentPiece(), c.cells) << c.what;
    }
}

// Each score is written while the other store is alive and then read through that other store, so
// an overlap shows in either direction.
TEST_F(SaveTest, ClassicAndHardModeScoresNeverShareAKey) {
    ClassicManager* classic = AddStore<ClassicManager>("classic");
    HardModeManager* hard = AddStore<HardModeManager>("hard");

    classic->score = 700;
    classic->SetScore();
    EXPECT_EQ(Settings().GetInt("Score"), 700);
    EXPECT_EQ(hard->GetScore(), 0);

    hard->score = 900;
    hard->SetScore();
    EXPECT_EQ(Settings().GetInt("TestHardMode222222Score"), 900);
    EXPECT_EQ(classic->GetScore(), 700);
}

TEST_F(SaveTest, ClassicPrefixConfiguredOnTheSceneKeysItsGame) {
    ClassicManager* store = Create("classic")->AddComponent<ClassicManager>("Mine");
    EXPECT_EQ(store->mk, "Mine");
    EXPECT_TRUE(Settings().HasKey("MineMatrix"));
    EXPECT_FALSE(Settings().HasKey("Matrix"));
    EXPECT_TRUE(Settings().HasKey("countLine"));  // never prefixed
}

struct DamagedCase {
    const char* what;
    const char* key;
    std::optional<std::string> text;  // nullopt: the key is gone
    // Each case sets just one of these two flags: damage to one list must leave the other loaded.
    bool boardLost;
    bool pieceLost;
};

// The store only records what it could not read; the controller refuses the game, said once.
TEST_F(SaveTest, UnreadableSavedListIsRecordedAndLeftEmptyWithoutAWarning) {
    // The numbers beyond 32 bits are chosen to look sound if cut short: 4294967300 is 2^32 + 4, so
    // its low 32 bits are 4, the very column the good save holds. The short list of rows is good
    // JSON by itself and fails only against the two columns.
    const DamagedCase cases[] = {
        {"board not JSON", "TestHardMode222222Matrix", "garbage", true, false},
        {"board of numbers", "TestHardMode222222Matrix", R"({"Items":[1,2]})", true, false},
        {"column unreadable", "TestHardMode222222Matrix", R"({"Items":["{\"Items\":[0,\"x\"]}"]})",
         true, false},
        {"board gone", "TestHardMode222222Matrix", std::nullopt, true, false},
        {"board cell beyond 32 bits", "TestHardMode222222Matrix",
         R"({"Items":["{\"Items\":[0,4294967303]}"]})", true, false},
        {"piece column beyond 32 bits", "TestHardMode222222CurrentPieceX",
         R"({"Items":[4294967300,5]})", false, true},
        {"piece columns cut short", "TestHardMode222222CurrentPieceX", R"({"Items":[4,)", false,
         true},
        {"piece rows fewer than columns", "TestHardMode222222CurrentPieceY", R"({"Items":[17]})",
         false, true},
        {"piece rows gone", "TestHardMode222222CurrentPieceY", std::nullopt, false, true},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().SetInt("TestHardMode222222", 0);
        // A sound save made by hand, which each case then damages in one key. Its board is one
        // column of two cells, and the piece cases still expect it to load.
        Settings().SetString("TestHardMode222222Matrix", R"({"Items":["{\"Items\":[0,3]}"]})");
        Settings().SetString("TestHardMode222222CurrentPieceX", R"({"Items":[4,5]})");
        Settings().SetString("TestHardMode222222CurrentPieceY", R"({"Items":[17,17]})");
        Settings().KeepHighest("TestHardMode222222Best");  // as the store writes it, copies and all
        Settings().SetInt("TestHardMode222222Best", 300);
        Settings().SetInt("TestHardMode222222NextPiece", 3);
        Frames(1);
        RestartWithKeyChanged(c.key, c.text);
        log.Clear();

        const HardModeManager* store = AddStore<HardModeManager>();

        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
        // Only the start of the record is fixed, the quoted key; the reason that follows may be
        // worded freely.
        EXPECT_TRUE(store->unreadable.starts_with(std::string("list \"") + c.key + "\" "))
            << store->unreadable;
        EXPECT_EQ(store->matrix.empty(), c.boardLost);
        EXPECT_EQ(store->currentPiece.empty(), c.pieceLost);
        EXPECT_EQ(store->best, 300);
        EXPECT_EQ(store->nextPiece, 3);
        // A store that cannot read a list must not write over it, or the damaged save would be
        // lost.
        EXPECT_FALSE(Settings().HasPending());
        // Without this the next case's store would be a duplicate of the one still alive.
        Restart();
    }
}

}  // namespace
}  // namespace save_tests
