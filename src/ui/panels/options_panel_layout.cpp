/*
 * Lays out the options card from top to bottom and connects it to an OptionsPanel on the canvas. A
 * table drives the switch rows, and a running `y` places them and then the repeat-delay stepper,
 * while the progress buttons, the notice and Done stand at fixed heights. Each value label is
 * stored in the panel by its Row, and OptionsPanel::Refresh fills it when the panel opens.
 */
#include <array>

#include "engine/runtime.h"
#include "ui/control_names.h"
#include "ui/panels/options_panel.h"
#include "ui/screen_kit.h"

OptionsPanel* BuildOptionsPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                                ProgressActions progress) {
    using art::palette::kAccent;
    using art::palette::kInk;
    using art::palette::kMuted;
    engine::SceneObject* card = kit.Menu("OptionsMenu", canvas, "Options", {480, 900});
    auto* options = canvas->AddComponent<OptionsPanel>();
    options->panel = screen_kit::ScreenKit::MenuOf(card);
    // Centred on x -80 and 260 wide, a label covers -210 to 50, clear of the switch, which starts
    // at 90.
    auto label = [&](const std::string& name, const std::string& text, float y) {
        kit.Label(name + "-label", card, text, {-80, y}, {260, 50}, 26, kInk)->align =
            engine::TextAlign::Left;
    };
    using Row = OptionsPanel::Row;
    struct Switch {
        const char* control;
        const char* text;
        Row row;
    };
    // The order here is the order on screen only. Each entry carries its Row, so entries can be
    // moved without touching OptionsPanel, but a new one needs the array size, Toggle and Refresh
    // changed too.
    constexpr std::array<Switch, 7> switches{{
        {controls::kOptionSound, "Sound", Row::Sound},
        {controls::kOptionMusic, "Music", Row::Music},
        {controls::kOptionShadow, "Landing shadow", Row::Shadow},
        {controls::kOptionMotion, "Reduced motion", Row::ReducedMotion},
        {controls::kOptionGestures, "Touch gestures", Row::Gestures},
        {controls::kOptionHaptics, "Vibration", Row::Haptics},
        {controls::kOptionInstantDrop, "Instant drop", Row::InstantDrop},
    }};
    // A host that cannot vibrate is offered no switch that would do nothing.
    const bool canVibrate = static_cast<bool>(kit.Rt().GetApp().vibrate);
    // Rows a finger's height apart (66 canvas px is 44 CSS px on the smallest phone), under the
    // title.
    constexpr float kPitch = 72;
    // Seven rows go from 318 down to -114 and leave the stepper at -186, with its hint ending at
    // -242, above the Export button's top edge at -259. An eighth row would run into those
    // buttons.
    float y = 318;
    for (const Switch& sw : switches) {
        // Skipped before `y` moves, so later rows close the gap; the row's slot in `values` stays
        // null, which Refresh allows for.
        if (sw.row == Row::Haptics && !canVibrate) continue;
        label(sw.control, sw.text, y);
        // Copied because the callback outlives both `sw` and the local table it refers to.
        const Row row = sw.row;
        // "On" is only a starting caption; opening the panel replaces it with the real value.
        engine::Button* b = kit.MakeButton(sw.control, card, {150, y}, {120, 66}, "button", "On",
                                           [options, row] { options->Toggle(row); });
        options->values[static_cast<size_t>(row)] = screen_kit::ScreenKit::Caption(*b);
        y -= kPitch;
    }
    // The stepper ends where the switches do, clear of its label; the hint runs under both.
    kit.Label("option-delay-label", card, "Repeat delay", {-110, y}, {200, 50}, 26, kInk)->align =
        engine::TextAlign::Left;
    kit.Label("option-delay-hint", card, "before a held sideways move repeats", {-30, y - 42},
              {360, 28}, 20, kMuted)
        ->align = engine::TextAlign::Left;
    // The minus covers x -13 to 53, the value 53 to 143 and the plus 144 to 210, which is also the
    // switches' right edge.
    kit.MakeButton(controls::kOptionDelayDown, card, {20, y}, {66, 66}, "button", "-",
                   [options] { options->StepRepeatDelay(-1); });
    options->repeatDelay =
        kit.Label("option-delay", card, "", {98, y}, {90, 50}, 24, kAccent, true);
    kit.MakeButton(controls::kOptionDelayUp, card, {177, y}, {66, 66}, "button", "+",
                   [options] { options->StepRepeatDelay(1); });
    // The player's progress, to take to another device and back.
    options->actions = std::move(progress);
    // Made whether or not there is a callback; OptionsPanel::Open decides if it shows.
    options->exportButton =
        &kit.MakeButton(controls::kOptionExport, card, {-110, -292}, {200, 66}, "button", "Export",
                        [options] { options->ExportProgress(); })
             ->Object();
    options->importButton =
        &kit.MakeButton(controls::kOptionImport, card, {110, -292}, {200, 66}, "button", "Import",
                        [options] { options->ImportProgress(); })
             ->Object();
    options->progressNotice =
        kit.Label("option-progress-notice", card, "", {0, -349}, {440, 44}, 18, kMuted);
    // The host's answers vary in length. The box has y -327 to -371, between the buttons above,
    // ending at -325, and Done, starting at -374.
    options->progressNotice->wrap = true;
    kit.MakeButton(controls::kOptionsDone, card, {0, -407}, {320, 66}, "button-accent", "Done",
                   [options] { options->Close(); })
        ->goesBack = true;
    return options;
}
