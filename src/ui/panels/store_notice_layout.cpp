/*
 * Builds the notice strip and its text and hands both to a StoreNotice component on the canvas,
 * which shows and hides the strip.
 */
#include "ui/panels/store_notice.h"
#include "ui/screen_kit.h"

// The strip's centre lies 14 below the canvas top, half its height of 28, so its upper edge meets
// the canvas's.
StoreNotice* BuildStoreNotice(screen_kit::ScreenKit& kit, engine::SceneObject* canvas) {
    using screen_kit::kCanvas;
    // A strip across the top, over the numbers there.
    engine::SceneObject* strip = kit.Panel("StoreNotice", canvas, {0, kCanvas.y / 2 - 14},
                                           {kCanvas.x, 28}, "", engine::Color{16, 20, 36, 230});
    engine::Anchor* anchor = screen_kit::ScreenKit::AnchorOf(strip);
    anchor->portrait.edges = engine::Anchor::Top;
    anchor->landscape.edges = engine::Anchor::Top;
    auto* notice = canvas->AddComponent<StoreNotice>();
    notice->panel = strip;
    notice->text = kit.Label("store-notice", strip, "", {0, 0}, {kCanvas.x - 16, 26}, 19,
                             art::palette::kAccent, true);
    return notice;
}
