#include "engine/random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator(20261222);
    return generator;
}

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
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
