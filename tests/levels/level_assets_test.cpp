/*
 * Checks how level records are reset, written as JSON, loaded back and refused, and how a level's
 * file name gives its number and title. FullLevel builds a level that the loader accepts; the
 * tests send it through WriteLevelAssets and LoadLevelAssets, or spoil a detail of its JSON and
 * expect LevelAssetError. Tests that touch files work in a temporary directory of their own.
 * LevelFromText links the text format to these records and passes on the reader's
 * LevelFormatError.
 */
#include "levels/level_assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "levels/create_map.h"
#include "support/runtime_fixture.h"

namespace {

// The board has its full size because the loader refuses any other. The two coloured cells sit in
// different rows and columns and the missions differ, so swapped rows, cells or missions would
// change the JSON.
LevelInfo FullLevel(const std::string& name) {
    LevelInfo level;
    level.levelName = name;
    level.rows.resize(kBoardHeight);
    for (Row& row : level.rows) row.cells.assign(kBoardWidth, BoxColor::Space);
    level.rows[18].cells[0] = BoxColor::Grey;
    level.rows[17].cells[10] = BoxColor::Yellow;
    level.misson1 = {MissonType::Grey, 1};
    level.misson2 = {MissonType::x4, 2};
    return level;
}

// Compares through the JSON text, so a field that ToJson left out would not be noticed here.
bool SameLevel(const LevelInfo& a, const LevelInfo& b) {
    return engine::ToJson(a) == engine::ToJson(b);
}

// ResetData removes the rows themselves and does not set their cells to Space, so code that
// indexes rows has to fill them again first.
TEST(LevelInfoTest, ResetDataEmptiesTheBoardAndKeepsNameAndMissions) {
    LevelInfo level = FullLevel("Keep");
    level.ResetData();
    EXPECT_TRUE(level.rows.empty());
    EXPECT_EQ(level.levelName, "Keep");
    EXPECT_EQ(level.misson1.type, MissonType::Grey);
    EXPECT_EQ(level.misson1.number, 1);
    EXPECT_EQ(level.misson2.type, MissonType::x4);
    EXPECT_EQ(level.misson2.number, 2);
}

// Field spellings and enum numbers are the stored format: Grey is written as 9 and Score as 1, and
// a mission left unset as type 0, number 0. Renaming a field or renumbering an enum would make
// existing level data unreadable or change its meaning.
TEST(LevelAssetsTest, RecordsUseTheFieldNamesAndEnumValues) {
    LevelInfo level;
    level.levelName = "A";
    level.rows.push_back({{BoxColor::Space, BoxColor::Grey}});
    level.misson1 = {MissonType::Score, 500};
    EXPECT_EQ(engine::ToJson(level),
              R"({"levelName":"A","rows":[{"cells":[0,9]}],)"
              R"("misson1":{"type":1,"number":500},"misson2":{"type":0,"number":0}})");
}

// The first board line becomes rows[0]; 7 reads as Yellow, 3 as Green, and mission kind 13 as
// Green. LevelFromText does not insist on the board's size: two rows of three cells pass here,
// though the loader refuses such a board.
TEST(LevelAssetsTest, LevelFromTextFillsRowsTopFirstAndBothMissions) {
    const std::string text =
        "{\r\n  \"misson1\":\"1_500\", \"misson2\":\"13_20\",\r\n[0, 0, 0],\r\n[0, 7, 3],\r\n";
    const LevelInfo level = LevelFromText("Sample", text);
    EXPECT_EQ(level.levelName, "Sample");
    ASSERT_EQ(level.rows.size(), 2u);
    EXPECT_EQ(level.rows[0].cells, (std::vector<BoxColor>(3, BoxColor::Space)));
    EXPECT_EQ(level.rows[1].cells,
              (std::vector<BoxColor>{BoxColor::Space, BoxColor::Yellow, BoxColor::Green}));
    EXPECT_EQ(level.misson1.type, MissonType::Score);
    EXPECT_EQ(level.misson1.number, 500);
    EXPECT_EQ(level.misson2.type, MissonType::Green);
    EXPECT_EQ(level.misson2.number, 20);

    EXPECT_THROW(LevelFromText("Bad", "{\r\n"), LevelFormatError);
}

TEST(LevelAssetsTest, WrittenLevelsLoadBackInOrder) {
    testing_support::TempDir dir;
    const std::vector<LevelInfo> levels = {FullLevel("One"), FullLevel("Two")};
    WriteLevelAssets(dir.File("levels.json"), levels);
    const std::vector<LevelInfo> loaded = LoadLevelAssets(dir.File("levels.json"));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(SameLevel(loaded[0], levels[0]));
    EXPECT_TRUE(SameLevel(loaded[1], levels[1]));
    // The temporary file beside the target must be gone once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.File("levels.json.tmp")));
}

TEST(LevelAssetsTest, UnreadableOrUnplayableDataIsRefused) {
    testing_support::TempDir dir;
    const std::string good = engine::ToJson(FullLevel("Good"));
    // Changes the first match and wraps the level in an array. The searched text has to occur in
    // the good JSON: otherwise find gives npos and std::string::replace throws std::out_of_range.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return "[" + text + "]";
    };
    // The trailing comma belongs to the match, so removing it leaves valid JSON with 18 rows and
    // tests the row count, not the parser.
    const std::string row = R"({"cells":[0,0,0,0,0,0,0,0,0,0,0]},)";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "[{"},
        {"not an array", good},
        {"missing member", replace(R"("levelName":"Good",)", "")},
        {"wrong type", replace(R"("levelName":"Good")", R"("levelName":7)")},
        {"18 rows", replace(row, "")},
        {"10 cells", replace(R"({"cells":[0,0,0,0,0,0,0,0,0,0,0]})", R"({"cells":[0,0,0]})")},
        {"colour 8", replace("[0,0,0,0,0,0,0,0,0,0,0]", "[0,0,0,0,0,0,0,0,0,0,8]")},
        {"mission kind 18", replace(R"({"type":19)", R"({"type":18)")},
    };
    for (const auto& [name, text] : cases) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded.
        std::ofstream(dir.File("levels.json"), std::ios::binary | std::ios::trunc) << text;
        EXPECT_THROW(LoadLevelAssets(dir.File("levels.json")), LevelAssetError) << name;
    }
    EXPECT_THROW(LoadLevelAssets(dir.File("missing.json")), LevelAssetError);
}

// A name needs two digits, a hyphen, words parted by single hyphens, and .txt. Directories are
// ignored and the words are capitalised, so 12-last-stand.txt gives 12 and "Last Stand".
TEST(LevelAssetsTest, FileNamesGiveNumberAndLevelName) {
    struct Case {
        const char* fileName;
        std::optional<std::pair<int, std::string>> result;
    };
    const std::vector<Case> cases = {
        {"01-first-steps.txt", std::pair{1, std::string("First Steps")}},
        {"assets/levels/12-last-stand.txt", std::pair{12, std::string("Last Stand")}},
        {"07-x3.txt", std::pair{7, std::string("X3")}},
        {"first-steps.txt", std::nullopt},
        {"1-first.txt", std::nullopt},
        {"01-.txt", std::nullopt},
        {"01-first--steps.txt", std::nullopt},
        {"01-first-.txt", std::nullopt},
        {"01-first steps.txt", std::nullopt},
        {"01-first-steps.json", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<LevelFileName> parsed = ParseLevelFileName(c.fileName);
        // Stops the test on a mismatch, since c.result is dereferenced below whenever parsed holds
        // a value.
        ASSERT_EQ(parsed.has_value(), c.result.has_value()) << c.fileName;
        if (!parsed) continue;
        EXPECT_EQ(parsed->number, c.result->first) << c.fileName;
        EXPECT_EQ(parsed->levelName, c.result->second) << c.fileName;
    }
}

}  // namespace
