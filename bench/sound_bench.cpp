// The sound the game holds in memory: the session's synthesised clips and music loop, played
// through the mixer on SDL's dummy driver. The music is held once when the mixer keeps no copy of
// its samples beside the clip's own.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "art/sound_bank.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/sdl/audio.h"

namespace {

void BM_SoundHeldBytes(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const SoundBank bank = SoundBank::Make(true);  // outlives the mixer, which plays from it
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    platform::sdl::MixerOutput out;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    if (!out.IsOpen()) {
        state.SkipWithError("the mixer did not open");
        return;
    }
    engine::Runtime rt;
    rt.SetAudioOutput(&out);
    const auto play = [&rt](const engine::AudioClip& clip, bool loop) {
        auto* source = rt.CreateObject(clip.name)->AddComponent<engine::AudioSource>();
        source->clip = &clip;
        source->loop = loop;
        source->Play();
    };
    play(bank.music, true);
    const size_t musicCopy = out.HeldBytes();
    for (const engine::AudioClip* clip :
         {&bank.win, &bank.lost, &bank.gameOver, &bank.destroyRow, &bank.rotate, &bank.down}) {
        play(*clip, false);
    }
    size_t held = 0;
    for (auto _ : state) benchmark::DoNotOptimize(held = out.HeldBytes());
    state.counters["music_samples_MB"] =
        static_cast<double>(bank.music.samples.size() * sizeof(int16_t)) / 1e6;
    state.counters["music_copies_MB"] = static_cast<double>(musicCopy) / 1e6;
    state.counters["mixer_copies_all_clips_MB"] = static_cast<double>(held) / 1e6;
    state.SetLabel("goal: the music held once (0 MB of copies)");
}
BENCHMARK(BM_SoundHeldBytes)->Iterations(1);

}  // namespace
