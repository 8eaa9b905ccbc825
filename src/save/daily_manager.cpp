#include "save/daily_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "engine/runtime.h"

DailyManager* DailyManager::instance = nullptr;

namespace {

// Days since 1970-01-01 and back, for the proleptic Gregorian calendar (H. Hinnant's
// civil-date algorithms), so no calendar library is needed on any platform.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March, so a leap day comes last: 1 March gives doy 0 and 29 February gives
    // 365.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int32_t DayFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    const int64_t y = yoe + era * 400 + (m <= 2);
    return static_cast<int32_t>(y * 10000 + m * 100 + d);
}

}  // namespace

void DailyManager::OnCreated() {
    if (engine::ClaimInstance(instance, this)) engine::KeepAcrossScenes(&Object());
    if (today == 0) today = TodayUtc();
    Store().KeepHighest(bestKey);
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
    // Yesterday still holds the streak, since today's attempt may yet come.
    if (last != today && last != DayBefore(today)) return 0;
    return std::max(0, Store().GetInt(streakKey, 0));
}

bool DailyManager::BeginAttempt() {
    counting = !PlayedToday();
    if (!counting) return false;
    // Worked out before the day is overwritten, because Streak() reads it too: a stored 4 from
    // yesterday becomes 5, while a gap restarts at 1.
    const int32_t streak = Store().GetInt(dayKey, 0) == DayBefore(today) ? Streak() + 1 : 1;
    Store().SetInt(dayKey, today);
    // A game that never reaches EndAttempt leaves today's score at 0, and the attempt stays used.
    Store().SetInt(scoreKey, 0);
    Store().SetInt(streakKey, streak);
    return true;
}

void DailyManager::StandsAt(int32_t score) {
    if (!counting) return;
    // Committed with the frame that scored: an attempt cut short by a kill ends where its last
    // commit left it, exactly as an attempt ended here would.
    Store().SetInt(scoreKey, score);
    if (score > Best()) Store().SetInt(bestKey, score);
}

void DailyManager::EndAttempt(int32_t score) {
    StandsAt(score);
    counting = false;
}

uint64_t DailyManager::SeedFor(int32_t day) {
    // FNV-1a of the date's text: the same on every machine and every standard library.
    uint64_t hash = 14695981039346656037ull;
    // Changing this text changes every day's seed.
    for (char c : fmt::format("stackfall daily {}", day)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

int32_t DailyManager::DayBefore(int32_t day) {
    // Going through a day count handles month and leap ends: 20240301 gives 20240229.
    return DayFromDays(DaysFromCivil(day / 10000, day / 100 % 100, day % 100) - 1);
}

int32_t DailyManager::TodayUtc() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // Whole days since the epoch, rounded down also before it.
    const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    return DayFromDays(days);
}
