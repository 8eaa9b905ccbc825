#pragma once
// The daily challenge's bookkeeping, under keys of its own: one counted attempt a day and its
// score, the best daily score, and the streak of days played in a row. Every player gets the
// same pieces on the same day (UTC): the day names the seed.

#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/settings.h"

class DailyManager : public engine::Component {
public:
    // Lifetime: made by the main scene's builder and kept across scenes; a later main scene's
    // newcomer only loads and goes. Cleared by its OnDestroyed, at the session's end. It
    // holds values and reaches the store through the runtime: no pointer into any scene.
    static DailyManager* instance;

    static constexpr std::string_view dayKey = "DailyDay";  // the day of the last counted attempt
    static constexpr std::string_view scoreKey = "DailyScore";
    static constexpr std::string_view bestKey = "DailyBest";
    static constexpr std::string_view streakKey = "DailyStreak";

    // The colour of the day's first piece (its shape comes from the day's seed).
    static constexpr int32_t kFirstColor = 1;

    // Today as YYYYMMDD (UTC); the scene sets it from the session's clock.
    int32_t today = 0;

    void OnCreated() override;
    void OnDestroyed() override;

    bool PlayedToday() const;
    // Today's counted score; 0 before today's attempt.
    int32_t TodayScore() const;
    int32_t Best() const;
    // Days in a row with a counted attempt, ending today or yesterday; 0 once a day was missed.
    int32_t Streak() const;

    // A daily game starts. The day's first is the counted attempt (true); later ones are practice.
    bool BeginAttempt();
    // The counted attempt's score is now `score`; it counts as it stands if the game never ends.
    void StandsAt(int32_t score);
    // The counted attempt has ended (over, or the game closed during it) with `score`.
    void EndAttempt(int32_t score);
    bool AttemptCounts() const { return counting; }

    // The seed of the day's pieces.
    static uint64_t SeedFor(int32_t day);
    // YYYYMMDD of the day before, and of today in UTC.
    static int32_t DayBefore(int32_t day);
    static int32_t TodayUtc();

private:
    engine::Settings& Store() const;
    bool counting = false;
};
