// Known states of the game drawn offscreen, checked where a drawing fault would show.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "art/painters.h"
#include "engine/scene_view.h"
#include "engine/widgets.h"
#include "game/control_game.h"
#include "platform/sdl/text.h"
#include "screen_fixture.h"
#include "ui/game_options.h"
#include "ui/home/ui_home.h"
#include "ui/level_list/level_change.h"

namespace platform_tests {
namespace {

using engine::Color;

// Sum of the three channels, 0 to 765, with alpha ignored. The limits below are written as three
// times a grey level: 3 * 60 means as bright as a grey of 60.
int Brightness(Color c) {
    return c.r + c.g + c.b;
}

// Where the falling piece's landing shadow stands.
bool UnderShadow(const ControlGame& game, int x, int y) {
    // y counts up from the bottom, so a cell lands at its own y minus the drop: from y 10 with a
    // drop of 7 it shades y 3. A drop of 0 means the piece can fall no further, and then no cell
    // counts as shadowed.
    const int drop = game.LandingDrop();
    if (drop == 0) return false;
    return std::any_of(game.currentBox.begin(), game.currentBox.end(), [&](const ControlBox* c) {
        return c->location.x == x && c->location.y - drop == y;
    });
}

class DrawingTest : public ScreenTest {
protected:
    // A Classic game a few seconds in, with some cells landed at the bottom.
    void ClassicUnderWay() {
        // The launch comes first, as the options and the mode button are used right after it.
        // Reduced motion is set before the game starts, so no landing in it is drawn with an
        // effect.
        LaunchOnScreen();
        Fast();
        // The board's own drawing, with no landing effect over it.
        GameOptions::instance->SetReducedMotion(true);
        SessionTest::Click("mode-classic");
        // Holding down brings pieces to the bottom within the four seconds. It is released before
        // the picture is taken, so a test can go on with the game from there.
        Press("down");
        Seconds(4);
        Release("down");
        // Tests read pixels from this picture; one that changes the scene afterwards has to take
        // another.
        Shot();
    }
};

TEST_F(DrawingTest, BoardCellsShowTheirOwnColourAndEmptyCellsShowTheWell) {
    ClassicUnderWay();
    const ControlGame& game = *ControlGame::instance;
    // Art is painted at whole pixel sizes, so the cell size is rounded before the matching picture
    // is asked for.
    const int size = static_cast<int>(std::lround(CellSize()));
    int filled = 0;
    int empty = 0;
    int shadowed = 0;
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            const engine::Vec2 c = CellCentre(x, y);
            // Off the centre, clear of the pattern and the bevel: the cell's face.
            const float s = static_cast<float>(size);
            // The point lies 0.3 of a cell left of and below the centre. In the cell's own picture
            // that is 0.5 - 0.3 = 0.2 across and 0.5 + 0.3 = 0.8 down, the fractions passed to
            // ArtPixel.
            const Color seen = Pixel(c.x - s * 0.3f, c.y + s * 0.3f);
            if (const ControlBox* cell = game.Cell(Location(x, y))) {
                const int colour = static_cast<int>(cell->color);
                const Color face = ArtPixel(fmt::format("cell-{}", colour), size, size,
                                            static_cast<int>(s * 0.2f), static_cast<int>(s * 0.8f));
                EXPECT_TRUE(Near(seen, face, 10))
                    << "cell " << x << "," << y << " colour " << colour;
                ++filled;
            } else if (UnderShadow(game, x, y)) {
                // The shadow's wash in the piece's colour lets the well show through.
                EXPECT_GT(Brightness(seen), 3 * 60) << "shadow cell " << x << "," << y;
                ++shadowed;
            } else {
                EXPECT_LT(Brightness(seen), 3 * 60) << "empty cell " << x << "," << y;
                ++empty;
            }
        }
    }
    // These counts keep the loop from passing on a board that has nothing to compare. The board is
    // 11 by 19, 209 cells in all.
    EXPECT_GT(filled, 4);
    EXPECT_GT(empty, 100);
    // Holds while the piece still has room to fall and its shadow covers no filled cell; with a
    // drop of 0 the count would be 0.
    EXPECT_EQ(shadowed, static_cast<int>(game.currentBox.size()));
}

TEST_F(DrawingTest, ScoreTextIsDrawnOverTheBackdrop) {
    ClassicUnderWay();
    const engine::Vec3 p = Rt().Find("score")->GetTransform().Position();
    // The score's box, around its place: its digits are ink on navy.
    int bright = 0;
    for (int y = -22; y < 22; ++y) {
        for (int x = -100; x < 100; ++x) {
            // Scene positions start at the middle of the 540 by 960 canvas with y upwards, while
            // pixels start at the top left with y downwards. A text at (0, 400) is therefore
            // looked for around (270, 80). This holds at the default screen size, where a canvas
            // pixel is an output pixel.
            if (Brightness(Pixel(270 + p.x + static_cast<float>(x),
                                 480 - p.y + static_cast<float>(y))) > 3 * 180)
                ++bright;
        }
    }
    EXPECT_GT(bright, 40);
}

TEST_F(DrawingTest, PreviewShowsTheNextPieceInItsColour) {
    ClassicUnderWay();
    const int next = ControlGame::instance->nextColor;
    // The preview's cells are drawn at 21 pixels. The point 4, 16 is again about 0.2 across and
    // 0.8 down, on the flat face.
    const auto face = ArtPixel(fmt::format("cell-{}", next), 21, 21, 4, 16);
    int matches = 0;
    // Around the next-piece preview, right of the board.
    for (int y = 150; y < 260; ++y) {
        for (int x = 410; x < 540; ++x)
            matches += Near(Pixel(static_cast<float>(x), static_cast<float>(y)), face, 8) ? 1 : 0;
    }
    // The area is searched as a whole, so the test does not depend on the shape or exact place of
    // the piece. A few stray pixels of a similar colour are not enough.
    EXPECT_GT(matches, 3);
}

// The name also selects the way Open takes to the menu, choice is a control's name and face is the
// name of its art.
struct MenuCase {
    const char* name;
    const char* choice;  // the menu's first button
    const char* face;
};

class MenuDrawingTest : public DrawingTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    // Anything but pause and win takes the path of a lost game; game-over then goes on from the
    // loss menu by giving up.
    void Open(const std::string& menu) {
        SessionOptions o;
        // The first landing scores 8, so holding down wins this level with a single piece.
        o.levels = {testing_support::MakeLevel("quick", {}, {MissonType::Score, 8}),
                    testing_support::MakeLevel("second", {}, {MissonType::Score, 8})};
        LaunchOnScreen(o);
        Fast();
        if (menu == "pause") {
            SessionTest::Click("mode-classic");
            SessionTest::Click("pause");
        } else if (menu == "win") {
            Act("mode level");
            Act("level 1");
            Press("down");
            // The frame limit ends the wait if the menu never opens, so a failure shows in the
            // pixel checks instead of hanging the run.
            for (int i = 0; i < 3600 && !Visible("winMenu"); ++i) Frames(1);
        } else {
            SessionTest::Click("mode-classic");
            Press("down");
            for (int i = 0; i < 20000 && !Visible("lostMenu"); ++i) Frames(1);
            Release("down");
            if (menu == "game-over") SessionTest::Click("give-up");
        }
        Frames(2);
    }
};

TEST_P(MenuDrawingTest, OpenMenuDimsTheGameAndShowsItsFirstChoice) {
    const MenuCase& c = GetParam();
    Open(c.name);
    Shot();
    const engine::Vec2 at = ControlCentre(c.choice);
    // Well inside the face, clear of its caption and its rounded corners.
    const Color face = Pixel(at.x - 140, at.y);
    // 140 left of the centre of a 320 by 90 button is point 160 - 140 = 20 across and 45 down in
    // its picture.
    EXPECT_TRUE(Near(face, ArtPixel(c.face, 320, 90, 20, 45), 8)) << c.name;
    // The backdrop's corner shows through the dim at a third of its brightness.
    const Color corner = Pixel(3, 950);
    const Color backdrop = ArtPixel("backdrop", 540, 960, 3, 950);
    // 85 of 255 is a third, so a channel of 90 must come out as 30. The multiplication has to come
    // first: 85 / 255 alone is 0 in whole numbers.
    EXPECT_TRUE(Near(
        corner,
        {static_cast<uint8_t>(backdrop.r * 85 / 255), static_cast<uint8_t>(backdrop.g * 85 / 255),
         static_cast<uint8_t>(backdrop.b * 85 / 255), 255},
        4));
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuDrawingTest,
                         ::testing::Values(MenuCase{"pause", "continue", "button"},
                                           MenuCase{"lost", "revival", "button-accent"},
                                           MenuCase{"game-over", "restart", "button-accent"},
                                           MenuCase{"win", "next-level", "button-accent"}),
                         [](const auto& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so game-over becomes game_over.
                             std::string n = param.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST_F(DrawingTest, MenuBackgroundKeptAsOneTextureMatchesTheSceneDrawnInFull) {
    LaunchOnScreen();
    Fast();
    SessionTest::Click("mode-classic");
    Press("down");
    Seconds(3);
    Release("down");
    SessionTest::Click("pause");
    ASSERT_TRUE(Visible("pauseMenu"));
    // First frame: drawn in full; second: kept; third: the kept one reused.
    Shot();
    std::vector<Color> full;
    // Samples every 7th row and 5th column, 138 by 108 points, which is enough to find a shifted
    // or differently blended layer.
    for (int y = 0; y < 960; y += 7) {
        for (int x = 0; x < 540; x += 5)
            full.push_back(Pixel(static_cast<float>(x), static_cast<float>(y)));
    }
    Shot();
    Shot();
    // Without a reuse, the comparison below would hold one full drawing against another and prove
    // nothing about the kept texture.
    EXPECT_GE(screen->Scene().LayerReuses(), 1);
    size_t i = 0;
    int differing = 0;
    for (int y = 0; y < 960; y += 7) {
        // The loops must run in the same order and steps as those that filled the list, because i
        // alone pairs the samples.
        for (int x = 0; x < 540; x += 5)
            differing += full[i++] == Pixel(static_cast<float>(x), static_cast<float>(y)) ? 0 : 1;
    }
    // No tolerance here: the kept texture has to give exactly the same colours.
    EXPECT_EQ(differing, 0);
}

TEST_F(DrawingTest, LevelListShowsTheOpenLevelAndLocksTheRest) {
    LaunchOnScreen();
    Fast();
    Act("mode level");
    Shot();
    engine::ScrollList* list = nullptr;
    for (engine::SceneObject* root : Rt().Roots()) {
        if (!list) list = root->GetComponentInChildren<engine::ScrollList>();
    }
    ASSERT_NE(list, nullptr);
    engine::Transform& cells = list->content->GetTransform();
    // Child 0 is the open level and child 1 the first locked one. The points sampled below lie 35
    // left of and above a cell's centre, which is point 50 - 35 = 15 in both directions of a 100
    // by 100 picture.
    const engine::Vec3 first = cells.GetChild(0)->Position();
    const engine::Vec3 second = cells.GetChild(1)->Position();
    // Near the top left of each cell, inside its rounded corner.
    EXPECT_TRUE(Near(Pixel(270 + first.x - 35, 480 - first.y - 35),
                     ArtPixel("level-cell", 100, 100, 15, 15)));
    EXPECT_TRUE(
        Near(Pixel(270 + second.x - 35, 480 - second.y - 35), ArtPixel("lock", 100, 100, 15, 15)));
}

struct Shape {
    int width;
    int height;
    bool landscape;
};

class EdgeToEdgeTest : public ScreenTest, public ::testing::WithParamInterface<Shape> {
protected:
    // Nothing unlit at the edges or anywhere else: the backdrop reaches every side.
    void ExpectNoBars(const char* screenName) {
        SCOPED_TRACE(screenName);
        const Shape& size = GetParam();
        int dark = 0;
        for (int y = 0; y < size.height; y += 3) {
            for (int x = 0; x < size.width; x += 3) {
                if (Brightness(Pixel(static_cast<float>(x), static_cast<float>(y))) == 0) ++dark;
            }
        }
        EXPECT_EQ(dark, 0);
    }
};

TEST_P(EdgeToEdgeTest, TheGameFillsTheWindowWithItsControlsAtTheEdgesAndTheBoardBetween) {
    const Shape& size = GetParam();
    LaunchOnScreen({}, size.width, size.height);
    Shot();
    ExpectNoBars("home");
    Fast();
    SessionTest::Click("mode-classic");
    Seconds(1);
    Watch();
    Shot();
    ExpectNoBars("classic");
    const engine::Screen& view = Rt().GetApp().screen;
    const float w = static_cast<float>(view.ViewWidth()), h = static_cast<float>(view.ViewHeight());
    // The view has the window's shape, one side the canvas's.
    EXPECT_NEAR(w / h, static_cast<float>(size.width) / static_cast<float>(size.height), 0.01f);
    EXPECT_TRUE(view.ViewWidth() == 540 || view.ViewHeight() == 960);
    EXPECT_EQ(view.Landscape(), size.landscape);

    const float boardLeft = CellCentre(0, 0).x - CellSize() / 2;
    const float boardRight = CellCentre(kBoardWidth - 1, 0).x + CellSize() / 2;
    const float boardBottom = CellCentre(0, 0).y + CellSize() / 2;
    for (const char* control : {"left", "right", "down", "hold", "rotate", "pause"}) {
        SCOPED_TRACE(control);
        const engine::Rect r = ControlRect(control);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, w);
        EXPECT_LE(r.y + r.h, h);
        if (std::string(control) == "pause") continue;
        if (!size.landscape) {
            // Under the board, down at the bottom edge whatever the height; turning stands
            // above the others, by the board.
            const bool row = std::string(control) != "rotate";
            EXPECT_GT(r.y + r.h, row ? boardBottom : boardBottom - 150) << r.y;
            EXPECT_GT(r.y + r.h, h - (row ? 150 : 270)) << r.y;
        } else if (std::string(control) == "hold" || std::string(control) == "rotate") {
            EXPECT_GT(r.x, boardRight);
        } else {
            EXPECT_LT(r.x + r.w, boardLeft);
        }
    }
    // The board stays in the middle, a little left to make room for the previews.
    EXPECT_NEAR((boardLeft + boardRight) / 2, w / 2, 70);

    // A touch where a control is drawn presses it, and a menu covers the whole view.
    const engine::Vec2 pause = ControlCentre("pause");
    Click(pause);
    Step(2);
    ASSERT_TRUE(Visible("pauseMenu"));
    Shot();
    const Color corner = Pixel(1, 1);
    const Color backdropUnderDim =
        Pixel(static_cast<float>(size.width) - 2, static_cast<float>(size.height) - 2);
    EXPECT_LT(Brightness(corner), 3 * 30);
    EXPECT_LT(Brightness(backdropUnderDim), 3 * 30);
    Click(ControlCentre("continue"));
    Step(2);
    EXPECT_FALSE(Visible("pauseMenu"));
}

TEST_F(DrawingTest, TurningThePhoneMidGameKeepsTheGameAndChangesOnlyTheLayout) {
    LaunchOnScreen({}, 390, 844);
    Fast();
    SessionTest::Click("mode-classic");
    Press("down");
    Seconds(3);
    Release("down");
    const engine::JsonValue before = State();
    const std::vector<Location> cells = [] {
        std::vector<Location> at;
        for (const ControlBox* c : ControlGame::instance->currentBox) at.push_back(c->location);
        return at;
    }();
    Watch();
    Shot();
    EXPECT_FALSE(Rt().GetApp().screen.Landscape());
    const float portraitLeft = ControlCentre("left").y;

    screen = std::make_unique<platform::sdl::OffscreenScreen>(844, 390);
    Watch();
    Shot();
    EXPECT_TRUE(Rt().GetApp().screen.Landscape());
    // The controls went beside the board; the game is the one that was playing.
    EXPECT_LT(ControlRect("left").x + ControlRect("left").w, CellCentre(0, 0).x);
    EXPECT_NE(ControlCentre("left").y, portraitLeft);
    EXPECT_EQ(State()["score"], before["score"]);
    std::vector<Location> now;
    for (const ControlBox* c : ControlGame::instance->currentBox) now.push_back(c->location);
    EXPECT_EQ(now, cells);
    // And it plays on by touch in the new shape.
    Click(ControlCentre("pause"));
    Step(2);
    EXPECT_TRUE(Visible("pauseMenu"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, EdgeToEdgeTest,
                         ::testing::Values(Shape{390, 844, false}, Shape{540, 1300, false},
                                           Shape{768, 1024, false}, Shape{1000, 700, true},
                                           Shape{844, 390, true}, Shape{1920, 1080, true}));

TEST_F(DrawingTest, ButtonFacesHaveNoSeamOnAScreenThatDoesNotDivideEvenly) {
    // 320 x 568: 0.5917 output pixels per canvas pixel, and the faces are copied in strips.
    LaunchOnScreen({}, 320, 568);
    Fast();
    Seconds(2);  // the mode panel has risen into place
    Shot();
    // The height sets the scale, since 568 / 960 is a little less than 320 / 540. The canvas
    // therefore starts at the very top, and y needs no offset below, unlike x.
    const float scale = 568.0f / 960.0f;
    const float left = (320 - 540 * scale) / 2;
    for (const char* control : {"mode-classic", "mode-hard", "mode-level"}) {
        const engine::Vec2 centre = ControlCentre(control);
        // Down the face left of the caption, rim to rim: the gradient changes by a little
        // from one row to the next; a seam is a row of the backdrop through it.
        const float x = left + (centre.x - 140) * scale;
        for (float y = (centre.y - 30) * scale; y < (centre.y + 26) * scale; y += 1) {
            // Compares neighbouring output rows, not canvas rows, since a seam would be one output
            // row wide. The limit of 40 is for the three channels together.
            const int step = Brightness(Pixel(x, y + 1)) - Brightness(Pixel(x, y));
            EXPECT_LT(std::abs(step), 40) << control << " at row " << y;
        }
    }
}

// Every text of the scene, shown or not, set at under `least` canvas pixels once it is fitted
// to its box, as "name: size".
std::vector<std::string> TextsSetSmallerThan(engine::Runtime& rt, platform::sdl::Fonts& fonts,
                                             float least) {
    std::vector<std::string> small;
    std::vector<engine::Transform*> stack;
    for (engine::SceneObject* root : rt.Roots()) stack.push_back(&root->GetTransform());
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        for (engine::Transform* child : t->Children()) stack.push_back(child);
        for (const auto& c : t->Object().Components()) {
            const auto* text = dynamic_cast<const engine::Text*>(c.get());
            if (!text || text->GetText().empty()) continue;
            const float set = static_cast<float>(platform::sdl::SetInBox(fonts, *text, 1).pixels);
            if (set < least) small.push_back(t->Object().Name() + ": " + std::to_string(set));
        }
    }
    return small;
}

TEST_F(DrawingTest, EveryTextIsLargeEnoughToReadOnASmallPhone) {
    // 18 canvas pixels are 12 on a 360 x 640 screen: below that a text is a smudge.
    constexpr float kLeast = 18;
    SessionOptions o;
    // The long name and the four-digit goal make the texts wide, which is when fitting shrinks
    // them most.
    o.levels = {testing_support::MakeLevel("A level with a long name", {},
                                           {MissonType::Score, 1000}, {MissonType::Red, 20})};
    LaunchOnScreen(o, 360, 640);
    Shot();
    platform::sdl::Fonts& fonts = screen->Scene().GetFonts();
    // Compared with an empty list, not just counted, so a failure prints the names and sizes of
    // the texts concerned.
    EXPECT_EQ(TextsSetSmallerThan(Rt(), fonts, kLeast), std::vector<std::string>{});
    // A level under way fills in the goals' counts and the level's name.
    Fast();
    SessionTest::Click("mode-level");
    Act("level 1");
    Seconds(1);
    EXPECT_EQ(TextsSetSmallerThan(Rt(), fonts, kLeast), std::vector<std::string>{});
}

// Authors name levels freely; beside the board each name has a box between the board and the
// canvas's edge, and a name that leaves it is cut off or runs over the board.
TEST_F(DrawingTest, EveryShippedLevelsNameIsDrawnInsideItsBoxBesideTheBoard) {
    LaunchOnScreen();
    Fast();
    UIHome::instance->ChangeMode(static_cast<int>(GameMode::Level));
    const auto& levels = ControlGame::instance->levels;
    ASSERT_GE(levels.size(), 47U);
    const float boardRight = CellCentre(kBoardWidth - 1, 0).x + CellSize() / 2;
    const auto* name = Rt().Find("level-name")->GetComponent<engine::Text>();
    platform::sdl::Fonts& fonts = screen->Scene().GetFonts();
    std::vector<std::string> outside;
    for (int level = 1; level <= static_cast<int>(levels.size()); ++level) {
        ASSERT_TRUE(OpenLevel(level));
        Step();
        Shot();
        std::string shown = name->GetText();
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        ASSERT_EQ(shown, levels[static_cast<size_t>(level - 1)].levelName);
        engine::SceneView view;
        view.Build(Rt());
        const auto item = std::find_if(view.Items().begin(), view.Items().end(),
                                       [name](const auto& i) { return i.component == name; });
        ASSERT_NE(item, view.Items().end()) << "level " << level;
        const engine::Rect& box = item->rect;
        // The picture the renderer holds for the name, as it was drawn.
        const platform::sdl::TextPicture picture = screen->Scene().Texts().Get(*name, 1, 0);
        const int setAt = platform::sdl::SetInBox(fonts, *name, 1).pixels;
        const bool fits = picture.texture && static_cast<float>(picture.width) <= box.w &&
                          static_cast<float>(picture.height) <= box.h && box.x > boardRight &&
                          box.x + box.w <= 540 && setAt >= 18;
        if (!fits) {
            outside.push_back(fmt::format("{} {}: {}x{} at {} in {}x{} at x {}", level,
                                          name->GetText(), picture.width, picture.height, setAt,
                                          box.w, box.h, box.x));
        }
    }
    EXPECT_EQ(outside, std::vector<std::string>{});
}

TEST_F(DrawingTest, FullHdPaintsThePicturesAtDoubleDensity) {
    LaunchOnScreen({}, 1080, 1920);
    Shot();
    // 1080 / 540 and 1920 / 960 are both 2.
    EXPECT_FLOAT_EQ(screen->Scene().Unit(), 2.0f);
    // The title's letters have sharp edges: a row through them has many full-contrast steps.
    int steps = 0;
    for (int x = 1; x < 1080; ++x) {
        const int a = Brightness(Pixel(static_cast<float>(x - 1), 300));
        // Counts jumps between direct neighbours. A picture painted small and stretched would
        // spread each jump over several pixels, leaving smaller steps that stay under the limit.
        // Row 300 here is canvas row 150.
        const int b = Brightness(Pixel(static_cast<float>(x), 300));
        if (std::abs(a - b) > 200) ++steps;
    }
    EXPECT_GT(steps, 6);
}

// A page paints only what its first frame shows before it, and the scene's other pictures in
// the still frames after: the first frame is the same, and the rest are all painted soon.
TEST_F(DrawingTest, PaintingAheadDrawsTheSameFirstFrameAndPaintsTheRestInStillFrames) {
    LaunchOnScreen();
    Shot();
    const int every = screen->Scene().Art().TextureCount();
    std::vector<Color> whole;
    for (int y = 0; y < screen->Height(); y += 7)
        for (int x = 0; x < screen->Width(); x += 7) whole.push_back(screen->PixelAt(x, y));

    platform::sdl::SceneRenderer ahead(screen->Renderer(), "DejaVu Sans");
    ahead.SetPaintAhead(true);
    ahead.Draw(Rt());
    const int first = ahead.Art().TextureCount();
    EXPECT_LT(first, every / 2) << "only what the home screen shows";
    size_t i = 0;
    for (int y = 0; y < screen->Height(); y += 7)
        for (int x = 0; x < screen->Width(); x += 7)
            ASSERT_EQ(screen->PixelAt(x, y), whole[i++]) << x << "," << y;

    int stills = 0;
    while (ahead.Art().TextureCount() < every && stills < 600) {
        EXPECT_FALSE(ahead.DrawIfChanged(Rt()));
        ++stills;
    }
    EXPECT_EQ(ahead.Art().TextureCount(), every);
    EXPECT_GT(stills, 0);
}

// A page's canvas keeps its picture, and a changed frame draws only where it changed: after
// every move of a game the kept picture is what a frame drawn whole shows.
TEST_F(DrawingTest, FramesDrawnOnlyWhereTheyChangedShowWhatWholeFramesShow) {
    ClassicUnderWay();
    const platform::sdl::SurfacePtr kept(SDL_CreateRGBSurfaceWithFormat(
        0, screen->Width(), screen->Height(), 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(kept);
    const platform::sdl::RendererPtr keeper(SDL_CreateSoftwareRenderer(kept.get()));
    ASSERT_TRUE(keeper);
    platform::sdl::SceneRenderer partial(keeper.get(), "DejaVu Sans");
    partial.SetPartialRedraw(true);
    partial.Draw(Rt());
    const char* moves[] = {"left", "rotate", "right", "right", "hold", "left", "rotate"};
    for (int step = 0; step < 28; ++step) {
        SessionTest::Click(moves[step % 7]);
        Step(step % 3 == 0 ? 30 : 4);
        partial.DrawIfChanged(Rt());
        Shot();
        SDL_LockSurface(kept.get());
        const auto* pixels = static_cast<const Uint32*>(kept->pixels);
        for (int y = 0; y < screen->Height(); y += 3) {
            for (int x = 0; x < screen->Width(); x += 3) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                SDL_GetRGBA(pixels[y * kept->pitch / 4 + x], kept->format, &r, &g, &b, &a);
                const Color whole = screen->PixelAt(x, y);
                if (whole.r != r || whole.g != g || whole.b != b) {
                    SDL_UnlockSurface(kept.get());
                    FAIL() << "step " << step << " differs at " << x << "," << y;
                }
            }
        }
        SDL_UnlockSurface(kept.get());
    }
    EXPECT_GT(partial.PartialFrames(), 10);
}

TEST_F(DrawingTest, TextIsPaintedAgainOnlyWhenItChanges) {
    LaunchOnScreen();
    Shot();
    // The count runs on from the launch, so the later checks compare with this value and not with
    // 0.
    const int64_t first = screen->Scene().Texts().RenderCount();
    Shot();
    Shot();
    EXPECT_EQ(screen->Scene().Texts().RenderCount(), first);
    auto* tagline = Rt().Find("tagline")->GetComponent<engine::Text>();
    tagline->SetText("a new line");
    Shot();
    EXPECT_EQ(screen->Scene().Texts().RenderCount(), first + 1);
    // Setting the text it already has must not paint it again, so the count stays at first + 1.
    tagline->SetText("a new line");
    Shot();
    EXPECT_EQ(screen->Scene().Texts().RenderCount(), first + 1);
}

// A text painted again at the same size takes its new picture in the texture it had: what is
// drawn must be the new text, pixel for pixel what a renderer that never saw the old one draws.
TEST_F(DrawingTest, ATextChangedToOneOfTheSameSizeIsDrawnAsIfNew) {
    ClassicUnderWay();
    auto* score = Rt().Find("score")->GetComponent<engine::Text>();
    score->SetText("1111");
    Shot();
    const std::vector<Color> before = [&] {
        std::vector<Color> all;
        for (int y = 0; y < screen->Height(); ++y)
            for (int x = 0; x < screen->Width(); ++x) all.push_back(screen->PixelAt(x, y));
        return all;
    }();
    // Digits are all as wide, so the picture keeps its size.
    score->SetText("8080");
    Shot();
    std::vector<Color> reused;
    for (int y = 0; y < screen->Height(); ++y)
        for (int x = 0; x < screen->Width(); ++x) reused.push_back(screen->PixelAt(x, y));
    EXPECT_NE(reused, before);

    platform::sdl::SceneRenderer fresh(screen->Renderer(), "DejaVu Sans");
    fresh.Draw(Rt());
    size_t i = 0;
    int wrong = 0;
    for (int y = 0; y < screen->Height(); ++y)
        for (int x = 0; x < screen->Width(); ++x) wrong += screen->PixelAt(x, y) != reused[i++];
    EXPECT_EQ(wrong, 0);
}

// A line that fits its box is drawn at its own size; one too wide for it is drawn smaller,
// inside the box.
TEST_F(DrawingTest, ALineTooWideForItsBoxIsDrawnSmallerInsideIt) {
    LaunchOnScreen({}, 540, 960);
    auto* tagline = Rt().Find("tagline")->GetComponent<engine::Text>();
    ASSERT_FALSE(tagline->wrap);
    tagline->size = {480, 40};
    Shot();
    const float unit = screen->Scene().Unit();
    const float box = tagline->size.x * unit;
    const int fits = screen->Scene().Texts().Get(*tagline, unit, 0).height;
    tagline->SetText("stack, clear, survive, stack, clear, survive, stack, clear, survive");
    Shot();
    const platform::sdl::TextPicture spills = screen->Scene().Texts().Get(*tagline, unit, 0);
    EXPECT_GT(spills.width, 0);
    EXPECT_LE(static_cast<float>(spills.width), box);
    EXPECT_LT(spills.height, fits) << "set smaller";
}

TEST_F(DrawingTest, FadedCellIsBlendedWithTheWellBehindIt) {
    ClassicUnderWay();
    const ControlGame& game = *ControlGame::instance;
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            const ControlBox* cell = game.Cell(Location(x, y));
            if (!cell) continue;
            const engine::Vec2 c = CellCentre(x, y);
            const float s = CellSize();
            const Color solid = Pixel(c.x - s * 0.3f, c.y + s * 0.3f);
            // An alpha of 127 is just under half, so the cell and what lies behind it weigh about
            // the same.
            cell->Object().GetComponent<engine::SpriteRenderer>()->color = {255, 255, 255, 127};
            Shot();
            const Color faded = Pixel(c.x - s * 0.3f, c.y + s * 0.3f);
            // With a face of 400 over a well of 100 the blend is about 250, between the limits of
            // 100 and 300. A cell drawn solid would break the upper limit, and one that vanished
            // into a dark well the lower.
            EXPECT_LT(Brightness(faded), Brightness(solid) * 3 / 4);
            EXPECT_GT(Brightness(faded), Brightness(solid) / 4);
            // One cell is enough. The failure below is reached only if the board holds none, so
            // the test cannot pass without a comparison.
            return;
        }
    }
    FAIL() << "no cell on the board";
}

// The software renderer keeps a picture with opaque rows and others as strips: no whole copy
// beside them, each row held once, and a panel's face, the same across the middle, held as a
// slice of it. Laid out as the drawing lays them (the strips one under the other, the slice
// along the middle), they are the picture painted.
TEST(ArtLibraryTest, APartlyOpaquePictureIsHeldInStripsThatMakeThePicturePainted) {
    using platform::sdl::ArtLibrary;
    using platform::sdl::Picture;
    const platform::sdl::SurfacePtr target(
        SDL_CreateRGBSurfaceWithFormat(0, 400, 700, 32, SDL_PIXELFORMAT_ARGB8888));
    const platform::sdl::RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    ASSERT_TRUE(renderer);
    ArtLibrary strips(renderer.get(), true);
    // The texture's pixels, row by row.
    auto read = [&](SDL_Texture* t, int& tw, int& th) {
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 0);
        SDL_RenderClear(renderer.get());
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        const SDL_Rect to{0, 0, tw, th};
        SDL_RenderCopy(renderer.get(), t, nullptr, &to);
        std::vector<uint32_t> out;
        for (int y = 0; y < th; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) +
                                                  static_cast<ptrdiff_t>(y) * target->pitch);
            out.insert(out.end(), row, row + tw);
        }
        return out;
    };
    struct Case {
        const char* name;
        int w;
        int h;
        bool sliced;
    };
    for (const Case& c : {Case{"panel", 333, 601, true}, Case{"button", 333, 66, true},
                          Case{"button", 66, 66, false}}) {
        const char* name = c.name;
        const int w = c.w;
        const int h = c.h;
        const bool sliced = c.sliced;
        SCOPED_TRACE(fmt::format("{} {}x{}", name, w, h));
        const std::optional<art::Paint> paint = art::PaintArt(name, w, h, 1);
        ASSERT_TRUE(paint);
        auto painted = [&](int x, int y) {
            return paint->Pixels()[static_cast<size_t>(y) * static_cast<size_t>(w) +
                                   static_cast<size_t>(x)];
        };
        const Picture split = strips.Get(name, w, h);
        EXPECT_EQ(split.texture, nullptr) << "a whole copy beside the strips";
        ASSERT_TRUE(split.above && split.bandTexture && split.below);
        EXPECT_EQ(split.slice > 0, sliced);
        // Which column of the band texture stands for column x of the picture.
        auto bandColumn = [&](int x) {
            if (split.slice == 0 || x < split.middle.first) return x;
            if (x < split.middle.end)
                return split.middle.first + (x - split.middle.first) % split.slice;
            return x - split.middle.end + split.middle.first + split.slice;
        };
        int rows = 0;
        for (const auto& [texture, first] :
             {std::pair{split.above, 0}, std::pair{split.bandTexture, split.band.first},
              std::pair{split.below, split.band.end}}) {
            int tw = 0;
            int th = 0;
            const std::vector<uint32_t> held = read(texture, tw, th);
            const bool band = texture == split.bandTexture;
            int wrong = 0;
            for (int y = 0; y < th; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int at = band ? bandColumn(x) : x;
                    const size_t i =
                        static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(at);
                    wrong += held[i] != painted(x, first + y);
                }
            }
            EXPECT_EQ(wrong, 0) << "rows from " << first;
            if (band && sliced) {
                EXPECT_LT(tw, w / 4) << "the face held whole";
            }
            rows += th;
        }
        EXPECT_EQ(rows, h) << "each row once";
    }
}

}  // namespace
}  // namespace platform_tests
