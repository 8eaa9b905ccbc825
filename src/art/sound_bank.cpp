/*
 * Synthesises the game's short effects and its music as 16-bit samples. Effects go through Render,
 * which plays a list of notes one after another; the music goes through FillMusic, which computes
 * a sample from its index. Both shape an Oscillator wave with an Envelope curve. MakeLater sets
 * names and lengths and leaves the samples to MakeSome, which advances step by one per call: six
 * effects first, then the music in parts. Make with samples runs that whole sequence at once.
 */
#include "art/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Note {
    float frequency;  // 0 rests
    float seconds;
};

enum class Wave { Sine, Square, Triangle, Noise };

// Attack-decay envelope: short attack, exponential tail, so clips click neither in nor out.
float Envelope(float t, float length, float attack) {
    if (t < attack) return t / attack;
    // The (1 - tail) factor brings the end to exactly 0, where the exponential alone would stop
    // near 0.05. The max keeps the division finite when a note is no longer than its attack.
    const float tail = (t - attack) / std::max(1e-4f, length - attack);
    return std::exp(-3.0f * tail) * (1.0f - tail);
}

float Oscillator(Wave wave, float phase, uint32_t& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * std::numbers::pi_v<float> * phase);
        case Wave::Square:
            return phase - std::floor(phase) < 0.5f ? 0.6f : -0.6f;
        case Wave::Triangle: {
            const float f = phase - std::floor(phase);
            return 4 * std::abs(f - 0.5f) - 1;
        }
        case Wave::Noise:
            // A linear congruential step that relies on unsigned wraparound; the top 24 bits fit a
            // float exactly and map to [-1, 1). Phase is ignored, so a noise note's frequency only
            // has to be above 0 to sound.
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    }
    return 0;
}

void Render(engine::AudioClip& clip, const std::vector<Note>& notes, Wave wave, float volume,
            float attack, bool withSamples, float slide = 0) {
    float length = 0;
    for (const Note& n : notes) length += n.seconds;
    clip.length = length;
    clip.sampleRate = kRate;
    // Length and rate are set even without samples, so a clip's duration is known early. Samples
    // are appended to whatever the clip already holds, so render them once per clip.
    if (!withSamples) return;
    clip.samples.reserve(static_cast<size_t>(length * kRate) + 1);
    uint32_t noise = 12345;
    for (const Note& n : notes) {
        const int count = static_cast<int>(n.seconds * kRate);
        float phase = 0;
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = n.frequency * (1 + slide * t / n.seconds);
            // Phase is accumulated because slide changes the frequency during the note; f * t
            // would bend the pitch too far. A slide of 0.8 takes 880 Hz up to 1584 Hz by the
            // note's end.
            phase += f / kRate;
            const float v = n.frequency > 0
                                ? Oscillator(wave, phase, noise) * Envelope(t, n.seconds, attack)
                                : 0.0f;
            clip.samples.push_back(
                static_cast<int16_t>(std::clamp(v * volume, -1.0f, 1.0f) * 32767));
        }
    }
}

// A calm loop in A minor: bass on triangle, lead on a soft square, 16 bars.
constexpr float kBeat = 0.25f;
constexpr int kBars = 16;
constexpr int kPerBeat = static_cast<int>(kBeat * kRate);

void SetMusicLength(engine::AudioClip& clip) {
    clip.length = kBars * 8 * kBeat;
    clip.sampleRate = kRate;
}

int MusicSamples() {
    return static_cast<int>(kBars * 8 * kBeat * kRate);
}

// Every beat has the same two envelopes, bass then lead: worked out once, not twice per sample
// (the loop is half a minute of samples).
std::vector<float> MusicEnvelopes() {
    std::vector<float> envelopes(2 * static_cast<size_t>(kPerBeat));
    for (int k = 0; k < kPerBeat; ++k) {
        const float inStep = static_cast<float>(k) / kRate;
        // This envelope spans two beats but only the first is stored, so the bass is still at
        // about 0.12 of its peak when the next beat restarts it.
        envelopes[static_cast<size_t>(k)] = Envelope(inStep, kBeat * 2, 0.01f);
        envelopes[static_cast<size_t>(kPerBeat) + static_cast<size_t>(k)] =
            Envelope(inStep, kBeat, 0.005f);
    }
    return envelopes;
}

// Samples [from, to) of the loop; each depends on its own time alone.
void FillMusic(std::vector<int16_t>& samples, const std::vector<float>& envelopes, int from,
               int to) {
    const float bass[] = {110.0f, 87.31f, 130.81f, 98.0f};
    const float lead[] = {440,     523.25f, 659.25f, 587.33f, 523.25f, 493.88f, 440,     392,
                          349.23f, 440,     523.25f, 440,     392,     493.88f, 587.33f, 493.88f};
    uint32_t noise = 1;
    for (int i = from; i < to; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const int step = i / kPerBeat;
        const auto inStep = static_cast<size_t>(i - step * kPerBeat);
        // Step 40 takes bass[1], 87.31 Hz, and lead[8], 349.23 Hz, halved because 40 / 16 is even.
        // The pattern repeats every 32 steps, or 8 seconds, so four times in the loop.
        const float b = bass[(step / 8) % 4];
        const float l = lead[step % 16] * ((step / 16) % 2 ? 1.0f : 0.5f);
        float v = 0.22f * Oscillator(Wave::Triangle, b * t, noise) * envelopes[inStep];
        v += 0.10f * Oscillator(Wave::Square, l * t, noise) *
             envelopes[static_cast<size_t>(kPerBeat) + inStep];
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767);
    }
}

}  // namespace

SoundBank SoundBank::Make(bool withSamples) {
    SoundBank bank = MakeLater();
    if (!withSamples) {
        bank.step = kSteps;
        return bank;
    }
    while (bank.Pending()) bank.MakeSome();
    return bank;
}

SoundBank SoundBank::MakeLater() {
    SoundBank bank;
    bank.win.name = "win";
    bank.lost.name = "lost";
    bank.gameOver.name = "gameOver";
    bank.destroyRow.name = "destroyRow";
    bank.rotate.name = "rotate";
    bank.down.name = "down";
    bank.music.name = "music";
    for (int i = 0; i < 6; ++i) bank.Clip(i, false);
    SetMusicLength(bank.music);
    bank.step = 0;
    return bank;
}

// The six clips' notes; `withSamples` false sets only their lengths.
engine::AudioClip* SoundBank::Clip(int which, bool withSamples) {
    switch (which) {
        case 0:
            Render(win, {{523.25f, 0.12f}, {659.25f, 0.12f}, {783.99f, 0.12f}, {1046.5f, 0.4f}},
                   Wave::Square, 0.35f, 0.005f, withSamples);
            return &win;
        case 1:
            Render(lost, {{392, 0.18f}, {311.13f, 0.18f}, {261.63f, 0.3f}}, Wave::Triangle, 0.5f,
                   0.01f, withSamples);
            return &lost;
        case 2:
            Render(gameOver, {{329.63f, 0.25f}, {261.63f, 0.25f}, {196, 0.25f}, {130.81f, 0.6f}},
                   Wave::Square, 0.3f, 0.01f, withSamples);
            return &gameOver;
        case 3:
            Render(destroyRow, {{880, 0.3f}}, Wave::Sine, 0.45f, 0.004f, withSamples, 0.8f);
            return &destroyRow;
        case 4:
            Render(rotate, {{660, 0.07f}}, Wave::Triangle, 0.35f, 0.003f, withSamples, 0.3f);
            return &rotate;
        default:
            Render(down, {{120, 0.05f}}, Wave::Noise, 0.15f, 0.002f, withSamples);
            return &down;
    }
}

const engine::AudioClip* SoundBank::MakeSome() {
    // A null result does not by itself mean the work is over: music parts before the last return
    // null too, so ask Pending instead.
    if (!Pending()) return nullptr;
    const int now = step++;
    if (now < 6) return Clip(now, true);
    // The music is made aside and handed over whole: a clip plays from its samples as they are.
    const int part = now - 6;
    const int total = MusicSamples();
    if (part == 0) {
        musicMade.assign(static_cast<size_t>(total), 0);
        envelopes = MusicEnvelopes();
    }
    // Each part ends where the next begins, so rounding leaves no gap or overlap. The product is
    // an int: 1,411,200 samples allow up to 1521 parts before it overflows.
    FillMusic(musicMade, envelopes, total * part / kMusicParts, total * (part + 1) / kMusicParts);
    if (part + 1 < kMusicParts) return nullptr;
    music.samples = std::move(musicMade);
    musicMade = {};
    envelopes = {};
    return &music;
}
