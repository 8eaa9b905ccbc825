/*
 * Runs the options panel over GameOptions, which holds the values; the panel keeps none of its
 * own. Each change goes to GameOptions first and Refresh then reads everything back, so the rows
 * show what was really stored. Export and Import go through the host's callbacks, whose answers
 * appear in the notice line.
 */
#include "ui/panels/options_panel.h"

#include <fmt/format.h>

#include "engine/runtime.h"
#include "ui/game_options.h"

OptionsPanel* OptionsPanel::instance = nullptr;

void OptionsPanel::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void OptionsPanel::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void OptionsPanel::OnStart() {
    // A panel that does not hold `instance` leaves its menu as it is.
    if (instance != this) return;
    if (panel) panel->SetActive(false);
}

void OptionsPanel::Open(bool overAGame) {
    // Remembered for ImportProgress, which refuses while a game is on screen.
    overGame = overAGame;
    if (progressNotice) progressNotice->SetText("");
    // The buttons follow the callbacks at each opening, so a host that offers neither shows
    // neither.
    if (exportButton) exportButton->SetActive(static_cast<bool>(actions.exportProgress));
    if (importButton) importButton->SetActive(static_cast<bool>(actions.importProgress));
    Refresh();
    if (panel) panel->SetActive(true);
}

void OptionsPanel::Close() {
    if (panel) panel->SetActive(false);
}

void OptionsPanel::Toggle(Row row) {
    GameOptions* o = GameOptions::instance;
    if (!o) return;
    switch (row) {
        case Row::Sound:
            o->SetSound(!o->Sound());
            break;
        case Row::Music:
            o->SetMusic(!o->Music());
            break;
        case Row::Shadow:
            o->SetShadow(!o->Shadow());
            break;
        case Row::ReducedMotion:
            o->SetReducedMotion(!o->ReducedMotion());
            break;
        case Row::Gestures:
            o->SetGestures(!o->Gestures());
            break;
        case Row::Haptics:
            o->SetHaptics(!o->Haptics());
            break;
        case Row::InstantDrop:
            o->SetInstantDrop(!o->InstantDrop());
            break;
        // Count is the number of rows, not an option; it changes nothing.
        case Row::Count:
            break;
    }
    Refresh();
}

void OptionsPanel::StepRepeatDelay(int steps) {
    GameOptions* o = GameOptions::instance;
    if (!o) return;
    // No limit is applied here. Refresh reads the delay back, so a step past the end shows the
    // value GameOptions kept.
    o->SetRepeatDelayMs(o->RepeatDelayMs() + steps * options::kRepeatDelayStepMs);
    Refresh();
}

void OptionsPanel::Refresh() {
    const GameOptions* o = GameOptions::instance;
    if (!o) return;
    // The order must be that of Row, because on[i] is written to values[i]. A Row added without an
    // entry here would compile and read as false, "Off".
    const std::array<bool, static_cast<size_t>(Row::Count)> on{
        o->Sound(),    o->Music(),   o->Shadow(),     o->ReducedMotion(),
        o->Gestures(), o->Haptics(), o->InstantDrop()};
    for (size_t i = 0; i < values.size(); ++i) {
        // A slot is null where the layout left the row out, as it does for vibration on some
        // hosts.
        if (values[i]) values[i]->SetText(on[i] ? "On" : "Off");
    }
    if (repeatDelay) {
        // Milliseconds shown as seconds: 150 becomes "0.15 s".
        repeatDelay->SetText(
            fmt::format("{:.2f} s", static_cast<double>(o->RepeatDelayMs()) / 1000));
    }
}

void OptionsPanel::ExportProgress() {
    if (!actions.exportProgress) return;
    // The export runs before the label is looked at, so it happens even with no notice to write
    // to.
    const std::string said = actions.exportProgress();
    if (progressNotice) progressNotice->SetText(said);
}

void OptionsPanel::ImportProgress() {
    if (!actions.importProgress) return;
    // Only one side of the choice is evaluated: over a game the import callback is not called at
    // all, and the notice says where to go instead.
    const std::string said =
        overGame ? std::string("Go back to the home screen to import") : actions.importProgress();
    if (progressNotice) progressNotice->SetText(said);
}

void OptionsPanel::ShowProgressNotice(const std::string& text) {
    if (progressNotice) progressNotice->SetText(text);
}
