#include "save/daily_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "engine/runtime.h"

DailyManager* DailyManager::instance = nullptr;

namespace {

std::chrono::year_month_day DateOf(int32_t day) {
    return std::chrono::year_month_day{std::chrono::year(day / 10000),
                                       std::chrono::month(static_cast<unsigned>(day / 100 % 100)),
                                       std::chrono::day(static_cast<unsigned>(day % 100))};
}

int32_t DayOf(std::chrono::year_month_day date) {
    return static_cast<int32_t>(date.year()) * 10000 +
           static_cast<int32_t>(static_cast<unsigned>(date.month())) * 100 +
           static_cast<int32_t>(static_cast<unsigned>(date.day()));
}

}  // namespace

void DailyManager::OnCreated() {
    if (engine::ClaimInstance(instance, this)) engine::KeepAcrossScenes(&Object());
    if (today == 0) today = TodayUtc();
}

void DailyManager::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

engine::Settings& DailyManager::Store() const {
    return GetRuntime().GetSettings();
}

bool DailyManager::PlayedToday() const {
    return Store().GetInt(dayKey, 0) == today;
}

int32_t DailyManager::TodayScore() const {
    return PlayedToday() ? std::max(0, Store().GetInt(scoreKey, 0)) : 0;
}

int32_t DailyManager::Best() const {
    return std::max(0, Store().GetInt(bestKey, 0));
}

int32_t DailyManager::Streak() const {
    const int32_t last = Store().GetInt(dayKey, 0);
    if (last != today && last != DayBefore(today)) return 0;
    return std::max(0, Store().GetInt(streakKey, 0));
}

bool DailyManager::BeginAttempt() {
    counting = !PlayedToday();
    if (!counting) return false;
    const int32_t streak = Store().GetInt(dayKey, 0) == DayBefore(today) ? Streak() + 1 : 1;
    Store().SetInt(dayKey, today);
    Store().SetInt(scoreKey, 0);
    Store().SetInt(streakKey, streak);
    return true;
}

void DailyManager::EndAttempt(int32_t score) {
    if (!counting) return;
    counting = false;
    Store().SetInt(scoreKey, score);
    if (score > Best()) Store().SetInt(bestKey, score);
}

uint64_t DailyManager::SeedFor(int32_t day) {
    // FNV-1a of the date's text: the same on every machine and every standard library.
    uint64_t hash = 14695981039346656037ull;
    for (char c : fmt::format("stackfall daily {}", day)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

int32_t DailyManager::DayBefore(int32_t day) {
    const std::chrono::sys_days d{DateOf(day)};
    return DayOf(std::chrono::year_month_day{d - std::chrono::days(1)});
}

int32_t DailyManager::TodayUtc() {
    const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return DayOf(std::chrono::year_month_day{now});
}
