#pragma once
#include <cstdint>
#include <random>

namespace engine {

// One seeded generator for the whole game, so a seed and a script replay exactly.
class Random {
public:
    // Uniform integer in [a, b); a when the range is empty.
    static int32_t Range(int32_t a, int32_t b);
    static void Seed(uint64_t seed);
    // The seed last given to Seed, so a run can say how to replay it.
    static uint64_t LastSeed();
    // A seed from the system's entropy source, for a run that was given none.
    static uint64_t EntropySeed();

private:
    static std::mt19937_64& Generator();
};

}  // namespace engine
