// SPDX-License-Identifier: MIT
// The sound of a recorded game, mixed offline tick by tick for a video: the
// background tune rendered by FluidSynth as the game plays it (the same
// soundfont, gain and endless loop), plus the sound effects on the one effect
// channel, each started at the time of the tick that asked for it (tick k at
// k x 36 ms) and cut off or dropped by the same rule as in the game.
//
// Everything runs at MIX_RATE, 48000 frames a second, stereo, so that one
// tick is exactly TICK_FRAMES sample frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fluidsynth.h>

#include "shell/common/effect_channel.h"

namespace velno {

constexpr int MIX_RATE = 48000;
constexpr int MIX_CHANNELS = 2;
constexpr int TICK_FRAMES = MIX_RATE * 36 / 1000;  // 1728

// A sound at MIX_RATE, stereo, samples interleaved in -1..1.
struct MixWave {
    std::vector<float> samples;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
};

// Decodes a RIFF WAVE file of 8- or 16-bit PCM, mono or stereo, at any rate,
// into a MixWave (resampled linearly). On malformed bytes returns false with
// `error` saying what is wrong.
bool decodeWave(const unsigned char* data, std::size_t size, MixWave& out, std::string& error);

// The effect channel of an offline mix: knows each sound's length and the
// time (in sample frames from the start of the game) it is asked at, and so
// whether the channel still sounds then.
class OfflineEffectChannel final : public EffectOutput {
public:
    void addSound(int number, MixWave wave) { sounds_[number] = std::move(wave); }
    // The time of the next calls, in sample frames from the start.
    void setNow(std::int64_t frame) { now_ = frame; }

    bool isPlaying() override;
    bool start(int number) override;
    void stop() override { playing_ = nullptr; }

    // Adds what the channel plays from `first` on, `frames` sample frames,
    // to `out` (interleaved stereo).
    void mixInto(std::int64_t first, std::int64_t frames, float* out) const;
    // The sound now on the channel (-1: none) and when it started.
    int playingNumber() const { return playing_ != nullptr ? playingNumber_ : -1; }
    std::int64_t startedAt() const { return startedAt_; }

private:
    std::map<int, MixWave> sounds_;
    const MixWave* playing_ = nullptr;
    int playingNumber_ = -1;
    std::int64_t startedAt_ = 0;
    std::int64_t now_ = 0;
};

// The background tune through FluidSynth's own player.
class MusicRenderer {
public:
    MusicRenderer();
    ~MusicRenderer();
    MusicRenderer(const MusicRenderer&) = delete;
    MusicRenderer& operator=(const MusicRenderer&) = delete;

    // Loads the tune (the bytes of a standard MIDI file) with the soundfont
    // at `soundfont` ("" : SDL_SOUNDFONTS's first, else FluidSynth's default
    // one, as the game's mixer does) and starts it, looping for ever.
    // Returns false with `error` set when there is no music to render.
    bool open(const std::string& midiBytes, const std::string& soundfont, std::string& error);
    bool isOpen() const { return player_ != nullptr; }
    // Adds the next `frames` sample frames of the tune to `out`.
    void renderInto(int frames, float* out);

private:
    void close();
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    std::vector<float> buffer_;
};

// The soundfont the game's music uses: the first existing entry of
// SDL_SOUNDFONTS (':' or ';' separated), else FluidSynth's default soundfont.
std::string gameSoundfont();

// The mix: music and effects, one tick at a time.
class OfflineMix {
public:
    // Without music (`music` null, or not open) the tune is silence.
    explicit OfflineMix(MusicRenderer* music) : music_(music) {}
    OfflineEffectChannel& channel() { return channel_; }

    // An effect asked for during tick `tick`.
    void effect(long long tick, int number, bool noStop);
    // The sound of the 36 ms from tick `tick`'s time on: TICK_FRAMES frames of
    // interleaved stereo into `out`, clipped to -1..1. Ticks come in order,
    // 0, 1, 2, ...
    void renderTick(long long tick, float* out);

private:
    MusicRenderer* music_;
    OfflineEffectChannel channel_;
};

}  // namespace velno
