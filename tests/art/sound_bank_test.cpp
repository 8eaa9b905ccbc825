#include "art/sound_bank.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <set>

namespace {

std::array<const engine::AudioClip*, 7> Clips(const SoundBank& bank) {
    return {&bank.win,    &bank.lost, &bank.gameOver, &bank.destroyRow,
            &bank.rotate, &bank.down, &bank.music};
}

size_t Whole(const engine::AudioClip& clip) {
    return static_cast<size_t>(clip.length * static_cast<float>(clip.sampleRate));
}

}  // namespace

// Made later, in steps, the sounds are the ones made at once; no step takes long, and between
// steps a clip has all its samples or none, since the mixer plays a clip from its samples as
// they stand.
TEST(SoundBankTest, MadeInStepsEachClipAppearsWholeAndAsMadeAtOnce) {
    const SoundBank atOnce = SoundBank::Make(true);
    SoundBank later = SoundBank::MakeLater();
    const SoundBank silent = SoundBank::Make(false);
    EXPECT_FALSE(silent.Pending());
    for (size_t i = 0; i < Clips(later).size(); ++i) {
        EXPECT_EQ(Clips(later)[i]->name, Clips(atOnce)[i]->name);
        EXPECT_EQ(Clips(later)[i]->length, Clips(atOnce)[i]->length);
        EXPECT_TRUE(Clips(later)[i]->samples.empty());
        EXPECT_TRUE(Clips(silent)[i]->samples.empty());
    }
    int steps = 0;
    std::set<const engine::AudioClip*> made;
    while (later.Pending()) {
        if (const engine::AudioClip* done = later.MakeSome()) made.insert(done);
        ++steps;
        for (const engine::AudioClip* clip : Clips(later)) {
            EXPECT_EQ(!clip->samples.empty(), made.contains(clip))
                << clip->name << " after step " << steps;
        }
    }
    EXPECT_EQ(made.size(), 7u);
    // Half a minute of music in steps of well under a second of it.
    EXPECT_GE(steps, 7 + 30);
    EXPECT_EQ(later.MakeSome(), nullptr);
    for (size_t i = 0; i < Clips(later).size(); ++i) {
        EXPECT_EQ(Clips(later)[i]->samples, Clips(atOnce)[i]->samples) << Clips(later)[i]->name;
    }
    EXPECT_EQ(later.music.samples.size(), Whole(later.music));
}
