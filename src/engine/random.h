#pragma once
#include <cstdint>
#include <random>

namespace engine {

// One seeded generator for the whole game, so a seed and a script replay exactly.
class Random {
public:
    // Where the generator stands: its seed and how many raw draws it has made since. Enough to
    // put it back exactly, which is what a replay of one game among many needs.
    struct State {
        uint64_t seed = 0;
        uint64_t draws = 0;
        bool operator==(const State&) const = default;
    };

    // Uniform integer in [a, b); a when the range is empty.
    static int32_t Range(int32_t a, int32_t b);
    static void Seed(uint64_t seed);
    // The seed last given to Seed, so a run can say how to replay it.
    static uint64_t LastSeed();
    // A seed from the system's entropy source, for a run that was given none.
    static uint64_t EntropySeed();
    static State Current();
    static void Restore(const State& state);

private:
    static std::mt19937_64& Generator();
    static State& Position();
};

}  // namespace engine
