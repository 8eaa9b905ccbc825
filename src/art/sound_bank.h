#pragma once
// The game's sounds, synthesised at start-up: the six clips and the music loop.

#include <cstdint>
#include <vector>

#include "engine/widgets.h"

struct SoundBank {
    engine::AudioClip win;
    engine::AudioClip lost;
    engine::AudioClip gameOver;
    engine::AudioClip destroyRow;
    engine::AudioClip rotate;
    engine::AudioClip down;
    engine::AudioClip music;

    // `withSamples` false keeps only names and lengths: what a headless run needs.
    static SoundBank Make(bool withSamples);
    // Names and lengths now, the samples in MakeSome's steps: a page shows its first frame
    // without waiting for half a minute of music to be synthesised.
    static SoundBank MakeLater();
    // One step of what MakeLater left: a clip, or a part of the music that takes a few
    // milliseconds. Returns the clip the step completed, if any; a clip's samples appear whole.
    const engine::AudioClip* MakeSome();
    bool Pending() const { return step < kSteps; }

private:
    // The six clips, then the music in parts.
    static constexpr int kMusicParts = 64;
    static constexpr int kSteps = 6 + kMusicParts;
    engine::AudioClip* Clip(int which, bool withSamples);

    int step = kSteps;
    std::vector<int16_t> musicMade;
    std::vector<float> envelopes;
};
