// The mixer with and without a sound device.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/sdl/audio.h"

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

}  // namespace
}  // namespace platform_tests
