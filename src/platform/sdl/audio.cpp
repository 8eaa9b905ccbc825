#include "platform/sdl/audio.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.h"

namespace platform::sdl {

namespace {
constexpr int kChannels = 16;
constexpr int kLoopChannels = 2;  // reserved: music never loses its channel to a one-shot
constexpr int kRate = 44100;
}  // namespace

MixerOutput::MixerOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(
            fmt::format("audio: no sound device ({}); the game runs silent", SdlErrorText()));
        return;
    }
    // The clips' own format: mono 16-bit at 44.1 kHz, so that a clip plays from its own samples
    // and none (the half-minute music least of all) is held a second time converted. SDL
    // converts the mixed stream for the device a buffer at a time.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        engine::Log::Warning(
            fmt::format("audio: no sound device ({}); the game runs silent", Mix_GetError()));
        // The destructor returns early when `open` is false, so the audio subsystem has to be
        // released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kLoopChannels);
    owners.assign(kChannels, nullptr);
    open = true;
}

MixerOutput::~MixerOutput() {
    if (!open) return;
    // Channels read straight from the chunks' sample memory, so they are halted before that memory
    // goes.
    Mix_HaltChannel(-1);
    chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerOutput::ChunkFor(const engine::AudioClip& clip) {
    if (auto it = chunks.find(&clip); it != chunks.end()) return it->second.chunk.get();
    // Not kept: a clip whose samples are still to be made has them later.
    if (clip.samples.empty()) return nullptr;
    Converted& c = chunks[&clip];
    if (clip.sampleRate <= 0) return nullptr;
    const int length = static_cast<int>(clip.samples.size() * sizeof(int16_t));
    if (clip.sampleRate == frequency && format == AUDIO_S16SYS && channels == 1) {
        // The mixer only reads a chunk's samples, and the clip outlives the output.
        auto* samples = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.samples.data()));
        c.chunk.reset(Mix_QuickLoad_RAW(samples, static_cast<Uint32>(length)));
        return c.chunk.get();
    }
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format,
                          static_cast<Uint8>(channels), frequency) < 0) {
        return nullptr;
    }
    c.bytes.resize(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::copy_n(reinterpret_cast<const uint8_t*>(clip.samples.data()), length, c.bytes.begin());
    cvt.buf = c.bytes.data();
    cvt.len = length;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        c.bytes.clear();
        return nullptr;
    }
    const int converted = cvt.needed ? cvt.len_cvt : length;
    c.bytes.resize(static_cast<size_t>(converted));
    c.bytes.shrink_to_fit();  // the conversion's working room is not kept
    c.chunk.reset(Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(converted)));
    return c.chunk.get();
}

size_t MixerOutput::HeldBytes() const {
    size_t bytes = 0;
    for (const auto& [clip, c] : chunks) bytes += c.bytes.capacity();
    return bytes;
}

void MixerOutput::Play(engine::AudioSource& source) {
    if (!open || !source.clip) return;
    Stop(source);
    Mix_Chunk* chunk = ChunkFor(*source.clip);
    if (!chunk) {
        // A loop goes on for as long as it plays, so it is heard once its samples are made; a
        // one-shot would come too late to mean anything.
        if (source.loop && source.clip->samples.empty()) waiting.push_back(&source);
        return;
    }
    int channel = -1;
    if (source.loop) {
        for (int i = 0; i < kLoopChannels; ++i) {
            if (!owners[static_cast<size_t>(i)] || !Mix_Playing(i)) {
                channel = Mix_PlayChannel(i, chunk, -1);
                break;
            }
        }
    } else {
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel >= 0 && channel < static_cast<int>(owners.size())) {
        owners[static_cast<size_t>(channel)] = &source;
    }
}

void MixerOutput::Stop(engine::AudioSource& source) {
    if (!open) return;
    std::erase(waiting, &source);
    for (size_t i = 0; i < owners.size(); ++i) {
        if (owners[i] != &source) continue;
        owners[i] = nullptr;
        Mix_HaltChannel(static_cast<int>(i));
    }
}

void MixerOutput::ClipMade(const engine::AudioClip& clip) {
    std::vector<engine::AudioSource*> now;
    std::erase_if(waiting, [&](engine::AudioSource* source) {
        if (source->clip != &clip) return false;
        now.push_back(source);
        return true;
    });
    for (engine::AudioSource* source : now) {
        if (source->IsPlaying()) Play(*source);
    }
}

void MixerOutput::SetPaused(bool value) {
    if (!open || paused == value) return;
    paused = value;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

int MixerOutput::ChannelOf(const engine::AudioSource& source) const {
    for (size_t i = 0; i < owners.size(); ++i) {
        // The playing check rules out a source whose sound has ended but which is still listed as
        // owner.
        if (owners[i] == &source && Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform::sdl
