// What the player sees and sets beyond the rules: the landing shadow, feedback, panels, the
// options and the touch gestures, played through the whole scene headless.

#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "support/session_fixture.h"
#include "ui/game_options.h"
#include "ui/landing_shadow.h"

namespace {

using testing_support::MakeLevel;

class PresentationTest : public testing_support::SessionTest {
protected:
    void LaunchLevels(std::vector<LevelInfo> levels) {
        SessionOptions o;
        o.levels = std::move(levels);
        o.ads = "none";
        o.seed = 11;
        Launch(o);
    }
    void LaunchClassic() {
        LaunchLevels({MakeLevel("open", {}, {MissonType::Line, 1})});
        Click("mode-classic");
    }
    static ControlGame& Game() { return *ControlGame::instance; }
    LandingShadow& Shadow() { return *Rt().Find("LandingShadow")->GetComponent<LandingShadow>(); }
    std::string Stored(const std::string& key) {
        for (const auto& [k, v] : StoredKeys()) {
            if (k == key) return v;
        }
        return "<absent>";
    }

    // The first piece enters at the first fall step.
    void WaitForPiece() {
        for (int i = 0; i < 300 && Game().currentBox.empty(); ++i) Frames(1);
        Frames(1);
        ASSERT_FALSE(Game().currentBox.empty());
    }

    // Where the shadow says the piece will rest; checks its outlines stand there.
    std::vector<Location> ShadowCells() {
        const int drop = Shadow().ShownDrop();
        std::vector<Location> cells;
        if (drop == 0) return cells;
        for (size_t i = 0; i < Game().currentBox.size(); ++i) {
            const Location at = Game().currentBox[i]->location;
            cells.emplace_back(at.x, at.y - drop);
            const engine::Vec2 p = Game().PosOfBox(cells.back());
            const engine::SceneObject& o = Shadow().Outlines()[i]->Object();
            EXPECT_TRUE(o.ActiveSelf());
            EXPECT_EQ(o.GetTransform().Position().x, p.x);
            EXPECT_EQ(o.GetTransform().Position().y, p.y);
        }
        return cells;
    }
    bool Landed(const std::vector<Location>& cells) {
        for (const Location& at : cells) {
            if (!Game().Matrix[static_cast<size_t>(at.x)][static_cast<size_t>(at.y)] ||
                Game().CheckPieceItseft(at)) {
                return false;
            }
        }
        return true;
    }
    // Drops the piece with the fast fall and expects it to settle on the shadow.
    void ExpectLandsOnShadow() {
        const std::vector<Location> cells = ShadowCells();
        ASSERT_FALSE(cells.empty());
        Press("down");
        for (int i = 0; i < 600 && !Landed(cells); ++i) Frames(1);
        Release("down");
        EXPECT_TRUE(Landed(cells));
        Frames(2);
    }
};

TEST_F(PresentationTest, ShadowShowsWhereThePieceComesToRest) {
    // A ledge under the left half of where pieces enter, so most shapes catch on it.
    std::vector<std::string> rows(19, "");
    rows[10] = "..999";
    rows[14] = "99999...999";
    LaunchLevels({MakeLevel("ledge", rows, {MissonType::Line, 5})});
    Click("mode-level");
    Act("level 1");
    WaitForPiece();
    ExpectLandsOnShadow();
    Click("rotate");
    Press("right");
    Seconds(0.3);
    Release("right");
    Frames(1);
    ExpectLandsOnShadow();
    Click("hold");
    Frames(1);
    ExpectLandsOnShadow();
}

TEST_F(PresentationTest, ShadowHidesWhilePausedAndStaysOffOnceSwitchedOff) {
    LaunchClassic();
    WaitForPiece();
    EXPECT_GT(Shadow().ShownDrop(), 0);
    Click("pause");
    EXPECT_EQ(Shadow().ShownDrop(), 0);  // the clock stands still: nothing falls
    Click("continue");
    Frames(2);
    GameOptions::instance->SetShadow(false);
    Frames(1);
    for (const engine::SpriteRenderer* s : Shadow().Outlines()) {
        EXPECT_FALSE(s->Object().ActiveSelf());
    }
    Relaunch();
    Click("mode-classic");
    WaitForPiece();
    EXPECT_FALSE(GameOptions::instance->Shadow());
    EXPECT_EQ(Shadow().ShownDrop(), 0);
    EXPECT_EQ(Stored(options::kShadowKey), "0");
}

}  // namespace
