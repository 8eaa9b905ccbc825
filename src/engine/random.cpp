#include "engine/random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator(Position().seed);
    return generator;
}

Random::State& Random::Position() {
    static State state{20261222, 0};
    return state;
}

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
    Position() = State{seed, 0};
}

uint64_t Random::LastSeed() {
    return Position().seed;
}

uint64_t Random::EntropySeed() {
    std::random_device device;
    // Two 32-bit draws: random_device yields unsigned int.
    return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

Random::State Random::Current() {
    return Position();
}

void Random::Restore(const State& state) {
    Seed(state.seed);
    Generator().discard(state.draws);
    Position().draws = state.draws;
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
        ++Position().draws;
    } while (draw >= limit);
    return static_cast<int32_t>(a + static_cast<int64_t>(draw % span));
}

}  // namespace engine
