/*
 * Chooses the one notice to show from what the settings store, the host's storage and the live
 * replay recorder report. OnFrame polls them, works out which timed notices are still within their
 * window, and returns early when nothing differs from the last frame. Otherwise a fixed priority
 * picks the text, and Show puts it on screen and in the log.
 */
#include "ui/panels/store_notice.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/settings.h"
#include "replay/replay_recorder.h"

void StoreNotice::OnStart() {
    // Hidden here because Show ignores a message equal to `shown`, which starts empty: with
    // nothing to report, OnFrame would never hide the panel.
    if (panel) panel->SetActive(false);
    OnFrame();
}

void StoreNotice::OnFrame() {
    engine::Runtime& rt = GetRuntime();
    if (!rt.HasSettings()) return;
    const engine::Settings& store = rt.GetSettings();
    const engine::App& app = rt.GetApp();
    const double now = rt.GetClock().RealTime();
    bool hostChanged = false;
    if (app.storageGeneration && app.storageGeneration() != hostGeneration) {
        hostGeneration = app.storageGeneration();
        hostProblem = app.storageProblem ? app.storageProblem() : "";
        std::string word = app.storageWord ? app.storageWord() : "";
        // Compared before hostWord is overwritten: a new generation repeating the same word keeps
        // the old start time and does not prolong the notice.
        if (word != hostWord) wordSince = now;
        hostWord = std::move(word);
        // Forces the update below, since a changed hostProblem is not among the values compared
        // there.
        hostChanged = true;
    }
    const bool setAside = !store.MovedAside().empty() && now < kSetAsideSeconds;
    const bool word = !hostWord.empty() && now < wordSince + kSetAsideSeconds;
    if (store.Rebuilds() != rebuildsSeen) {
        rebuildsSeen = store.Rebuilds();
        rebuiltAt = now;
    }
    // rebuiltAt starts at 0, so without the count check the first 12 seconds would report a
    // rebuild that never happened. One seen at 40 s shows until 52 s.
    const bool rebuilt = rebuildsSeen > 0 && now < rebuiltAt + kSetAsideSeconds;
    const ReplayRecorder* recorder = ReplayRecorder::live;
    const bool replaySetAside = recorder && !recorder->SetAsideNotice().empty() &&
                                now < recorder->SetAsideAt() + kSetAsideSeconds;
    if (!hostChanged && store.NotSavingReason() == reason && setAside == setAsideShowing &&
        rebuilt == rebuiltShowing && replaySetAside == replaySetAsideShowing &&
        word == wordShowing) {
        return;
    }
    reason = store.NotSavingReason();
    setAsideShowing = setAside;
    rebuiltShowing = rebuilt;
    replaySetAsideShowing = replaySetAside;
    wordShowing = word;
    // Not saving matters more than a file kept long ago: it is the one shown while both hold.
    if (!reason.empty()) {
        Show("Progress is not being saved: " + reason);
    } else if (!hostProblem.empty()) {
        Show("Progress is not being saved: " + hostProblem);
    } else if (rebuilt) {
        Show("Your saved data was removed or changed in play; it was saved again");
    } else if (word) {
        // The browser's word is news to the player, not a fault of the game's.
        Show(hostWord, false);
    } else if (setAside) {
        Show("Your saved data could not be read; it was kept as " +
             store.MovedAside().filename().string());
    } else if (replaySetAside) {
        // replaySetAside is true only with a live recorder, so the pointer is not null here.
        Show(recorder->SetAsideNotice());
    } else {
        Show("");
    }
}

void StoreNotice::Show(std::string message, bool warn) {
    if (message == shown) return;
    shown = std::move(message);
    if (text) text->SetText(shown);
    if (panel) panel->SetActive(!shown.empty());
    if (shown.empty()) return;
    if (warn) {
        engine::Log::Warning("notice: " + shown);
    } else {
        engine::Log::Info("notice: " + shown);
    }
}
