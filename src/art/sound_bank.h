#pragma once
// The game's sounds, synthesised at start-up: the six clips and the music loop.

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
};
