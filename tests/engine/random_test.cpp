/*
 * Checks that random integers stay in range and that a sequence can be replayed from a seed or
 * continued from a saved state. The generator's state is shared behind static calls, so the tests
 * that compare sequences seed or restore it first, mostly through Draws. A draw added in between
 * shifts everything after it.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace engine_testing {
namespace {

using engine::Random;

// Reseeds first, so the result depends on the arguments alone and not on earlier tests.
std::vector<int32_t> Draws(uint64_t seed, int count, int32_t a, int32_t b) {
    Random::Seed(seed);
    std::vector<int32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random::Range(a, b));
    return draws;
}

TEST(RandomTest, RangeStaysInItsHalfOpenIntervalAndReachesEveryValue) {
    struct Case {
        int32_t a;
        int32_t b;
    };
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The last rows sit at the ends of int32_t, where computing the width in 32 bits would
    // overflow.
    for (const Case c : {Case{0, 7}, Case{-3, 3}, Case{5, 6}, Case{kMin, kMin + 2},
                         Case{kMax - 2, kMax}, Case{kMin, kMax}}) {
        SCOPED_TRACE(testing::Message() << "[" << c.a << ", " << c.b << ")");
        std::set<int32_t> seen;
        for (const int32_t v : Draws(7, 2000, c.a, c.b)) {
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            seen.insert(v);
        }
        // Widened before subtracting: the full range spans 4294967295, which does not fit int32_t.
        // Only narrow ranges can be expected to show every value in 2000 draws.
        const int64_t span = static_cast<int64_t>(c.b) - c.a;
        if (span <= 16) {
            EXPECT_EQ(static_cast<int64_t>(seen.size()), span);
        }
    }
}

TEST(RandomTest, EmptyRangeGivesItsLowerEnd) {
    EXPECT_EQ(Random::Range(3, 3), 3);
    // An upper end below the lower one counts as empty too.
    EXPECT_EQ(Random::Range(5, -2), 5);
}

TEST(RandomTest, SameSeedReplaysTheSameDraws) {
    const std::vector<int32_t> first = Draws(42, 200, 0, 7);

    EXPECT_EQ(Draws(42, 200, 0, 7), first);
    EXPECT_NE(Draws(43, 200, 0, 7), first);
    // Saved replays were recorded on this sequence; a new generator or draw breaks them.
    EXPECT_EQ(Draws(42, 12, 0, 7), (std::vector<int32_t>{6, 3, 5, 4, 6, 6, 4, 0, 4, 3, 1, 0}));
}

TEST(RandomTest, RestoringAStateGoesOnWithTheSameDraws) {
    Random::Seed(9);
    for (int i = 0; i < 37; ++i) Random::Range(0, 101);
    const Random::State mid = Random::Current();
    EXPECT_EQ(mid.seed, 9u);
    // A lower bound, because one Range call may take more than one draw.
    EXPECT_GE(mid.draws, 37u);
    // Braced initializers are evaluated left to right, so both lists make their draws in the same
    // order.
    const std::vector<int32_t> after = {Random::Range(0, 16), Random::Range(1, 8),
                                        Random::Range(0, 101)};

    Random::Seed(1234);  // somewhere else entirely
    Random::Restore(mid);
    EXPECT_EQ(Random::Current(), mid);
    EXPECT_EQ(
        (std::vector<int32_t>{Random::Range(0, 16), Random::Range(1, 8), Random::Range(0, 101)}),
        after);
}

}  // namespace
}  // namespace engine_testing
