/*
 * Builds a playable scene in code, drives the game controller in it and turns the board into text
 * and back. A test calls Build first, as it creates the controller that the other helpers use,
 * then usually Start, and then Lay and Place to set up a position. Board texts run from the top
 * row down while the game counts y from the floor, so the helpers that cross between the two flip
 * the row index. The checks read the controller, the box pool, the log and the recorded events
 * without changing them.
 */
#include "rules_fixture.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/runtime.h"
#include "events/event_dispatcher.h"
#include "game/pool_holders.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "ui/sound_parts.h"

namespace rules_testing {

namespace {
// There is no colour 8, so slots 0 and 8 of the template table in Build stay null.
constexpr int kColours[] = {1, 2, 3, 4, 5, 6, 7, 9};
// The order matters: Build hands out the clips by index, and Played() finds them by these names.
constexpr const char* kClipNames[] = {"win", "lost", "gameOver", "destroyRow", "rotate", "down"};

BoxColor ColourOf(char c) {
    return c == '.' ? BoxColor::Space : static_cast<BoxColor>(c - '0');
}

// The colour at column x of the j-th line (top row first) of a board text.
BoxColor At(const std::string& board, int x, int j) {
    return ColourOf(board.at(static_cast<size_t>(j) * (kBoardWidth + 1) + static_cast<size_t>(x)));
}
}  // namespace

std::string Rows(const std::vector<std::string>& highRows,
                 const std::vector<std::string>& lowRows) {
    std::vector<std::string> rows = highRows;
    // Fills the space between the two groups with empty rows: one low row makes this 18 lines, and
    // the low row becomes the 19th. High rows that do not fit are cut off, and there must be no
    // more low rows than the board has, as the subtraction is unsigned.
    rows.resize(static_cast<size_t>(kBoardHeight) - lowRows.size(), std::string(kBoardWidth, '.'));
    rows.insert(rows.end(), lowRows.begin(), lowRows.end());
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

std::string Rows(const std::vector<std::string>& lowRows) {
    return Rows({}, lowRows);
}

std::string TopRows(const std::vector<std::string>& highRows) {
    return Rows(highRows, {});
}

LevelInfo MakeLevel(const std::string& board, Mission first, Mission second) {
    LevelInfo level;
    level.levelName = "test";
    for (int j = 0; j < kBoardHeight; ++j) {
        Row row;
        for (int x = 0; x < kBoardWidth; ++x) row.cells.push_back(At(board, x, j));
        level.rows.push_back(row);
    }
    level.misson1 = first;
    level.misson2 = second;
    return level;
}

std::vector<std::vector<BoxColor>> MatrixOf(const std::string& board) {
    std::vector<std::vector<BoxColor>> matrix(kBoardWidth, std::vector<BoxColor>(kBoardHeight));
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            matrix[static_cast<size_t>(x)][static_cast<size_t>(y)] =
                At(board, x, kBoardHeight - 1 - y);
        }
    }
    return matrix;
}

RulesTest::RulesTest() {
    OpenSettings();
    for (size_t i = 0; i < clips.size(); ++i) {
        clips[i].name = kClipNames[i];
        clips[i].length = 0.3f;
    }
}

// The runtime belongs to the base class, whose members outlive those of this class. Left to the
// base destructor, the scene would still be there after the clips it points at were gone.
RulesTest::~RulesTest() {
    // The scene points at the clips and the ad SDK held here.
    backend.reset();
    runtime.reset();
}

void RulesTest::Build(SceneOptions options) {
    // Registered first, so the record follows the posting order.
    for (int id = 1; id <= 9; ++id) {
        Observer::EventDispatcher::Instance().RegisterListener(
            static_cast<EventID>(id), Observer::Callback::FromFunction(this, [this, id] {
                posted.push_back(static_cast<EventID>(id));
            }));
    }

    playField = Create("PlayField");
    Create("BoxPool", &playField->GetTransform())->AddComponent<BoxPool>();
    Create("NextPool", &playField->GetTransform())->AddComponent<NextPool>();
    Create("HoldPool", &playField->GetTransform())->AddComponent<HoldPool>();
    Create("SoundPool")->AddComponent<SoundPool>();
    Create("EffectPool")->AddComponent<EffectPool>();

    // Indexed by colour number. The template names carry the same number, which
    // ExpectBoardConsistent compares with each cell's colour.
    std::array<const engine::Template*, 10> cells{};
    for (int c : kColours) {
        cells[static_cast<size_t>(c)] =
            Rt().AddTemplate(fmt::format("Box{}", c), [](engine::SceneObject& o) {
                o.AddComponent<engine::SpriteRenderer>();
                o.AddComponent<ControlBox>();
            });
    }
    const engine::Template* audio = Rt().AddTemplate("Audio", [](engine::SceneObject& o) {
        o.AddComponent<engine::AudioSource>();
        o.AddComponent<DespawnAudio>();
    });

    Create("ClassicManager")->AddComponent<ClassicManager>();
    Create("HardModeManager")->AddComponent<HardModeManager>();
    Create("LevelManager")->AddComponent<LevelManager>();

    game = Create("ControlGame")->AddComponent<ControlGame>();
    game->box = cells;
    game->win = &clips[0];
    game->lost = &clips[1];
    game->gameOver = &clips[2];
    game->destroyRow = &clips[3];
    game->rotate = &clips[4];
    game->down = &clips[5];
    game->audio = audio;
    game->playField = playField;
    game->firstPos = {-3.5f, -6.3f};
    game->lengthOfBox = 0.7f;
    // Times are in seconds, and the tests count in frames at 60 a second: 0.8 s is 48 frames, 0.05
    // s is 3 and 0.7 s is 42. A change here shifts the frame counts throughout the tests.
    game->timeToMoveDownLow = 0.8f;
    game->timeToMoveDown = 0.8f;
    game->timeToMoveDownHigh = 0.05f;
    game->timeToHorizontal = 0.1f;
    game->timeToDestroyRow = 0.7f;
    game->levels = std::move(options.levels);

    // Runs the controller's first frame only now, when its templates, clips, timings and levels
    // are all set.
    Frames(1);
    playField->SetActive(true);
}

void RulesTest::Start(GameMode mode, int level) {
    game->gameMode = mode;
    game->levelIndex = level;
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_TRUE(game->StartGame());
}

// Adds to what is on the board and clears nothing. The cells come from the game's own SpawnBox, so
// the matrix and the pool both know them.
void RulesTest::Lay(const std::string& board) {
    for (int j = 0; j < kBoardHeight; ++j) {
        for (int x = 0; x < kBoardWidth; ++x) {
            const BoxColor c = At(board, x, j);
            if (c != BoxColor::Space) game->SpawnBox(Location(x, kBoardHeight - 1 - j), c);
        }
    }
}

void RulesTest::Place(PieceType type, Location pivot, int color) {
    // SpawnPiece takes no colour, so it has to be set beforehand. The game's next colour stays
    // changed afterwards.
    game->nextColor = color;
    game->SpawnPiece(type, pivot);
}

std::string RulesTest::Board() const {
    std::string text;
    for (int y = kBoardHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kBoardWidth; ++x) {
            const ControlBox* cell = game->Cell(Location(x, y));
            text += cell ? static_cast<char>('0' + static_cast<int>(cell->color)) : '.';
        }
        text += '\n';
    }
    return text;
}

// Keeps the order of currentBox, so comparing two results also compares which cell is where.
std::vector<Location> RulesTest::PieceCells() const {
    std::vector<Location> cells;
    for (const ControlBox* cell : game->currentBox) cells.push_back(cell->location);
    return cells;
}

void RulesTest::ExpectBoardConsistent() const {
    int entries = 0;
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            const ControlBox* cell = game->Cell(Location(x, y));
            if (!cell) continue;
            ++entries;
            // Also catches one cell entered at two positions, as its location can match only one
            // of them.
            EXPECT_EQ(cell->location, Location(x, y));
            EXPECT_TRUE(BoxPool::Pool->IsSpawned(&cell->Object())) << "at " << x << ", " << y;
            const engine::Vec2 at = game->PosOfBox(Location(x, y));
            const engine::Vec3 shown = cell->Object().GetTransform().Position();
            EXPECT_FLOAT_EQ(shown.x, at.x);
            EXPECT_FLOAT_EQ(shown.y, at.y);
            EXPECT_EQ(cell->Object().Name(), fmt::format("Box{}", static_cast<int>(cell->color)));
        }
    }
    // Each entry was found spawned above, so equal counts mean that no other cell of the pool is
    // out.
    EXPECT_EQ(BoxPool::Pool->SpawnedCount(), entries) << "cells out of the pool but off the board";
}

char RulesTest::PressRandomControl(std::mt19937& rng) {
    // Leaning right, so pieces often reach the right wall.
    static constexpr char kControls[] = "<>>>>>RRHDU";
    // The bound is inclusive and sizeof counts the closing zero: 12 - 2 = 10 is the index of the
    // last of the 11 controls. Five of them are '>'.
    const char control =
        kControls[std::uniform_int_distribution<size_t>(0, sizeof kControls - 2)(rng)];
    switch (control) {
        case '<':
        case '>':
            // True moves left. Stopping at once makes it a tap, so no sideways movement carries on
            // into later frames.
            game->MoveHorizontal(control == '<');
            game->StopHorizontal();
            break;
        case 'R':
            game->Rotate();
            break;
        case 'H':
            game->Hold();
            break;
        case 'D':
            game->IncreaseSpeed();
            break;
        case 'U':
            game->DecreaseSpeed();
            break;
    }
    return control;
}

int RulesTest::LoggedErrors() const {
    return static_cast<int>(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const engine::LogLine& l) { return l.level == engine::LogLevel::Error; }));
}

int RulesTest::Posted(EventID id) const {
    return static_cast<int>(std::count(posted.begin(), posted.end(), id));
}

}  // namespace rules_testing
