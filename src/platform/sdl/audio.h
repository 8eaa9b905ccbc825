#pragma once
// Sound through SDL_mixer.
//
// Implements: the engine's audio output; the mixer runs in the clips' own format (mono 16-bit,
// 44.1 kHz) so that each clip plays from its own samples, and a clip at another rate is
// converted once and kept as a mixer chunk; one-shots on any free channel; a looping source (the
// music) on a channel of its own, looped; stopping a source stops only what it started. No
// device (no sound card, or no driver): the game runs silent and says so in one log line.
// Leaves out: volume and panning (the game has no such settings).

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/widgets.h"
#include "platform/sdl/handles.h"

namespace platform::sdl {

class MixerOutput final : public engine::AudioOutput {
public:
    MixerOutput();
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    bool IsOpen() const { return open; }
    void Play(engine::AudioSource& source) override;
    void Stop(engine::AudioSource& source) override;
    void ClipMade(const engine::AudioClip& clip) override;

    // The channel a source plays on, or -1.
    int ChannelOf(const engine::AudioSource& source) const;
    // Holds every channel where it is (the window went to the background) or lets them go on.
    void SetPaused(bool paused);
    bool Paused() const { return paused; }
    int ConvertedClips() const { return static_cast<int>(chunks.size()); }
    // Sample bytes held by the mixer itself, beyond the clips' own.
    size_t HeldBytes() const;

private:
    struct Converted {
        std::vector<uint8_t> bytes;  // the chunk plays straight from these
        ChunkPtr chunk;
    };
    Mix_Chunk* ChunkFor(const engine::AudioClip& clip);

    bool open = false;
    bool paused = false;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    std::unordered_map<const engine::AudioClip*, Converted> chunks;
    std::vector<const engine::AudioSource*> owners;  // per mixer channel
    // Loops asked to play before their clip's samples were made.
    std::vector<engine::AudioSource*> waiting;
};

}  // namespace platform::sdl
