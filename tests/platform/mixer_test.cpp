// The mixer with and without a sound device, and the sounds a window's game makes after its
// first frame (the page's).

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/runs/window_runner.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/sdl/audio.h"
#include "support/runtime_fixture.h"

namespace platform_tests {
namespace {

TEST(MixerTest, WithoutASoundDeviceTheGameIsSilentAndSaysSoOnce) {
    engine::CapturingLog log;
    engine::Log::SetStderr(false);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    {
        platform::sdl::MixerOutput out;
        EXPECT_FALSE(out.IsOpen());
        engine::Runtime rt;
        rt.SetAudioOutput(&out);
        engine::AudioClip clip{"beep", 0.1f, 8000, std::vector<int16_t>(800, 1000)};
        auto* source = rt.CreateObject("sound")->AddComponent<engine::AudioSource>();
        source->clip = &clip;
        source->Play();
        source->Stop();
        rt.SetAudioOutput(nullptr);
    }
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    int lines = 0;
    for (const auto& l : log.lines) lines += l.text.starts_with("audio: no sound device") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(MixerTest, ClipsAreConvertedOnceAndMusicLoopsOnItsOwnChannel) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    platform::sdl::MixerOutput out;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    ASSERT_TRUE(out.IsOpen());
    engine::Runtime rt;
    rt.SetAudioOutput(&out);
    engine::AudioClip beep{"beep", 1.0f, 22050, std::vector<int16_t>(22050, 2000)};
    engine::AudioClip song{"song", 1.0f, 44100, std::vector<int16_t>(44100, 1000)};
    auto* a = rt.CreateObject("a")->AddComponent<engine::AudioSource>();
    auto* b = rt.CreateObject("b")->AddComponent<engine::AudioSource>();
    auto* music = rt.CreateObject("music")->AddComponent<engine::AudioSource>();
    a->clip = b->clip = &beep;
    music->clip = &song;
    music->loop = true;
    a->Play();
    b->Play();
    music->Play();
    EXPECT_EQ(out.ConvertedClips(), 2);
    // A clip at the mixer's own rate plays from its samples; only the other is copied.
    EXPECT_EQ(out.HeldBytes(), 44100 * sizeof(int16_t));
    EXPECT_GE(out.ChannelOf(*a), 2);
    EXPECT_GE(out.ChannelOf(*b), 2);
    EXPECT_NE(out.ChannelOf(*a), out.ChannelOf(*b));
    EXPECT_GE(out.ChannelOf(*music), 0);
    EXPECT_LT(out.ChannelOf(*music), 2);
    // Stopping one sound leaves the others playing.
    a->Stop();
    EXPECT_EQ(out.ChannelOf(*a), -1);
    EXPECT_GE(out.ChannelOf(*b), 0);
    music->Stop();
    EXPECT_EQ(out.ChannelOf(*music), -1);
    rt.SetAudioOutput(nullptr);
}

// The page makes its sounds after the first frame: the music may be asked for before it has a
// sample. A loop still playing is heard once its clip is made; a one-shot, or a loop stopped
// meanwhile, is not.
TEST(MixerTest, ALoopAskedForBeforeItsSamplesAreMadeIsHeardOnceTheyAre) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    platform::sdl::MixerOutput out;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    ASSERT_TRUE(out.IsOpen());
    engine::Runtime rt;
    rt.SetAudioOutput(&out);
    engine::AudioClip song{"song", 1.0f, 44100, {}};
    engine::AudioClip other{"other", 1.0f, 44100, {}};
    auto source = [&](const char* name, engine::AudioClip& clip, bool loop) {
        auto* s = rt.CreateObject(name)->AddComponent<engine::AudioSource>();
        s->clip = &clip;
        s->loop = loop;
        s->Play();
        EXPECT_EQ(s->IsPlaying() ? out.ChannelOf(*s) : -1, -1) << name << ": nothing to play yet";
        return s;
    };
    auto* music = source("music", song, true);
    auto* once = source("once", song, false);
    auto* stopped = source("stopped", song, true);
    auto* elsewhere = source("elsewhere", other, true);
    stopped->Stop();

    song.samples.assign(44100, 1000);
    out.ClipMade(song);
    EXPECT_GE(out.ChannelOf(*music), 0);
    EXPECT_EQ(out.ChannelOf(*once), -1);
    EXPECT_EQ(out.ChannelOf(*stopped), -1);
    EXPECT_EQ(out.ChannelOf(*elsewhere), -1);
    // Made once, kept: played again, it plays at once.
    music->Stop();
    music->Play();
    EXPECT_GE(out.ChannelOf(*music), 0);
    music->Stop();
    elsewhere->Stop();
    rt.SetAudioOutput(nullptr);
}

// The page's first frame waits for no sound: the samples are made in the turns after it, and
// the home screen's music, asked for before it had any, is heard once it has them.
TEST(WindowGameTest, SoundsLeftForLaterAreMadeAfterTheFirstFrameAndTheMusicIsHeard) {
    testing_support::TempDir dir;
    WindowRunOptions options;
    options.session.dataDir = dir.Path();
    options.session.ads = "none";
    options.session.withSoundSamples = true;
    options.session.soundSamplesLater = true;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    WindowGame game(options);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    platform::sdl::MixerOutput* mixer = game.Window().Audio();
    ASSERT_NE(mixer, nullptr);
    auto* music = game.Runtime().Find("Music")->GetComponent<engine::AudioSource>();
    double now = 100;
    auto turn = [&] { return game.Turn(now += 1.01 * game.Loop().Step()); };
    while (turn() == 0) {
    }
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->clip->samples.empty()) << "made before the first frame was shown";
    EXPECT_EQ(mixer->ChannelOf(*music), -1);
    int turns = 0;
    while (music->clip->samples.empty() && turns < 1000) {
        turn();
        ++turns;
    }
    EXPECT_GT(turns, 30) << "in steps, not at once";
    EXPECT_GE(mixer->ChannelOf(*music), 0);
}

}  // namespace
}  // namespace platform_tests
