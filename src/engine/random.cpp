#include "engine/random.h"

namespace engine {

namespace {
uint64_t lastSeed = 20261222;
}  // namespace

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator(lastSeed);
    return generator;
}

void Random::Seed(uint64_t seed) {
    lastSeed = seed;
    Generator().seed(seed);
}

uint64_t Random::LastSeed() {
    return lastSeed;
}

uint64_t Random::EntropySeed() {
    std::random_device device;
    // Two 32-bit draws: random_device yields unsigned int.
    return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

int32_t Random::Range(int32_t a, int32_t b) {
    if (b <= a) return a;
    // Rejection keeps it uniform and, unlike the standard distributions, identical on every
    // standard library, which replays depend on.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t draw;
    do {
        draw = Generator()();
    } while (draw >= limit);
    return static_cast<int32_t>(a + static_cast<int64_t>(draw % span));
}

}  // namespace engine
