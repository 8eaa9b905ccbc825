/*
 * Lays out the daily panel's card and wires it to a DailyPanel component. The labels are handed
 * over as pointers and mostly start empty, since DailyPanel::Refresh writes them each time the
 * panel opens. The buttons call back into the same component.
 */
#include <utility>

#include "ui/control_names.h"
#include "ui/panels/daily_panel.h"
#include "ui/screen_kit.h"

DailyPanel* BuildDailyPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                            std::function<std::string(const std::string& result)> share) {
    using art::palette::kAccent;
    using art::palette::kInk;
    using art::palette::kMuted;
    engine::SceneObject* card = kit.Menu("DailyMenu", canvas, "Daily challenge", {440, 600});
    // The component goes on the canvas rather than on the menu, which is the object it switches on
    // and off.
    auto* daily = canvas->AddComponent<DailyPanel>();
    // May be empty; Refresh then keeps the Share button hidden.
    daily->share = std::move(share);
    daily->panel = screen_kit::ScreenKit::MenuOf(card);
    kit.Label("daily-hint", card, "The same pieces for everyone today", {0, 168}, {400, 34}, 22,
              kMuted);
    daily->date = kit.Label("daily-date", card, "", {0, 124}, {400, 40}, 26, kInk, true);
    // Shares its line, y 60, with the Share button, which covers x 95 to 205; Refresh moves this
    // label to kScoreBesideShare while that button shows.
    daily->today = kit.Label("daily-today", card, "", {0, 60}, {400, 44}, 30, kAccent, true);
    daily->best = kit.Label("daily-best", card, "", {0, 10}, {400, 40}, 26, kInk);
    daily->streak = kit.Label("daily-streak", card, "", {0, -34}, {400, 40}, 26, kInk);
    engine::Button* play = kit.MakeButton(controls::kDailyPlay, card, {0, -120}, {320, 90},
                                          "button-accent", "Play", [daily] { daily->Play(); });
    // Kept because the word changes to "Practice" once the day's attempt is used.
    daily->playCaption = screen_kit::ScreenKit::Caption(*play);
    // Beside today's score, which it sends; there once the day is played.
    daily->shareButton = &kit.MakeButton(controls::kDailyShareResult, card, {150, 60}, {110, 66},
                                         "button", "Share", [daily] { daily->Share(); })
                              ->Object();
    daily->notice = kit.Label("daily-notice", card, "", {0, -276}, {430, 30}, 16, kMuted);
    kit.MakeButton(controls::kDailyBack, card, {0, -225}, {320, 80}, "button", "Back",
                   [daily] { daily->Close(); })
        ->goesBack = true;
    return daily;
}
