/*
 * Fills and drives the daily challenge's panel. Open clears the last notice, has Refresh copy the
 * day's figures from DailyManager into the labels, and only then shows the panel. Whether the day
 * has been played decides the wording, the Play caption and whether Share is offered. Share passes
 * the line made by ResultText to the host's callback and shows its answer, while Play closes the
 * panel and lets the home screen start the game.
 */
#include "ui/panels/daily_panel.h"

#include <fmt/format.h>

#include <array>

#include "engine/runtime.h"
#include "save/daily_manager.h"
#include "ui/home/ui_home.h"

DailyPanel* DailyPanel::instance = nullptr;

namespace {

// Unpacks year * 10000 + month * 100 + day: a number ending in 0405 gives month 4 and day 5,
// written as "5 April" and the year.
std::string DateText(int32_t day) {
    static constexpr std::array<const char*, 12> kMonths = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const int month = day / 100 % 100;
    // Guards the table index below; a number with no such month, such as 0, is printed as it is.
    if (month < 1 || month > 12) return fmt::format("{}", day);
    return fmt::format("{} {} {}", day % 100, kMonths[static_cast<size_t>(month - 1)], day / 10000);
}

}  // namespace

void DailyPanel::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void DailyPanel::OnStart() {
    if (panel) panel->SetActive(false);
}

void DailyPanel::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void DailyPanel::Refresh() {
    const DailyManager* day = DailyManager::instance;
    // Without the manager the labels keep whatever they showed before.
    if (!day) return;
    const bool played = day->PlayedToday();
    if (date) date->SetText(fmt::format("{} (UTC)", DateText(day->today)));
    if (today) {
        today->SetText(played ? fmt::format("Today: {}", day->TodayScore())
                              : std::string("Today: not played yet"));
    }
    if (best) best->SetText(fmt::format("Best: {}", day->Best()));
    if (streak) {
        const int32_t n = day->Streak();
        streak->SetText(fmt::format("Streak: {} {}", n, n == 1 ? "day" : "days"));
    }
    // One counted attempt a day; every later game of the day is practice.
    if (playCaption) playCaption->SetText(played ? "Practice" : "Play");
    // Both are needed: a result to send and a host that can send it. The same value places the
    // score below, so button and score move together.
    const bool sharing = played && static_cast<bool>(share);
    if (shareButton) shareButton->SetActive(sharing);
    // The score makes room for its Share; the longer words before the day is played need all
    // of the line.
    if (today) {
        engine::Transform& t = today->Object().GetTransform();
        engine::Vec3 at = t.LocalPosition();
        // Set on every refresh, in both directions, so the line returns to the centre when a new
        // day has not been played yet.
        at.x = sharing ? kScoreBesideShare : 0;
        t.SetLocalPosition(at);
    }
}

// Does not check that the day was played; Share does that before calling it. A streak of 1 ends in
// "1 day", any other number in "days".
std::string DailyPanel::ResultText() const {
    const DailyManager* day = DailyManager::instance;
    if (!day) return {};
    const int32_t n = day->Streak();
    return fmt::format("stackfall daily challenge, {}: {} points, a streak of {} {}",
                       DateText(day->today), day->TodayScore(), n, n == 1 ? "day" : "days");
}

void DailyPanel::Share() {
    const DailyManager* day = DailyManager::instance;
    // Checked again at the press, because the button's visibility dates from the last Refresh.
    if (!share || !day || !day->PlayedToday()) return;
    if (notice) notice->SetText(share(ResultText()));
}

void DailyPanel::Open() {
    if (notice) notice->SetText("");
    Refresh();
    if (panel) panel->SetActive(true);
}

void DailyPanel::Close() {
    if (panel) panel->SetActive(false);
}

void DailyPanel::Play() {
    Close();
    if (UIHome::instance) UIHome::instance->ChangeDaily();
}
