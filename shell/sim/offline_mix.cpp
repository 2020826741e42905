// SPDX-License-Identifier: MIT
#include "shell/sim/offline_mix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velno {
namespace {

std::uint32_t readU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

unsigned readU16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

// An empty path fails before stat is called; directories and missing files give false.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// FluidSynth's warnings and errors, a few at most; its chatter dropped.
void synthLog(int level, const char* message, void*) {
    // One count over the whole run, shared by every renderer; past three, messages are dropped
    // without a notice.
    static int shown = 0;
    if (level != FLUID_PANIC && level != FLUID_ERR && level != FLUID_WARN) return;
    if (++shown <= 3) std::fprintf(stderr, "velno-sim: synthesizer: %s\n", message);
}

}  // namespace

// Walks the RIFF chunks for format and data, then resamples to interleaved stereo floats at
// MIX_RATE by linear interpolation.
bool decodeWave(const unsigned char* data, std::size_t size, MixWave& out, std::string& error) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    unsigned channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = readU32(data + at + 4);
        const unsigned char* body = data + at + 8;
        const std::size_t left = size - at - 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            // A PCM format body is 16 bytes, with bits per sample at offset 14.
            if (length < 16 || left < 16) {
                error = "the format chunk is cut short";
                return false;
            }
            if (readU16(body) != 1) {
                error = "not PCM";
                return false;
            }
            channels = readU16(body + 2);
            rate = readU32(body + 4);
            bits = readU16(body + 14);
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            samples = body;
            // A data chunk claiming more bytes than the file holds is cut to what is there.
            sampleBytes = std::min<std::size_t>(length, left);
        }
        // A chunk running past the end stops the walk; otherwise the last format and data chunks
        // seen are the ones used.
        if (length > left) break;
        // Bodies are padded to an even length: a 5-byte chunk at 12 puts the next at 12 + 8 + 5 +
        // 1 = 26.
        at += 8 + length + (length & 1);
    }
    // Checked after the walk, so a file with no format chunk fails here with channels still 0.
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1000 ||
        rate > 192000) {
        error = "no format chunk of 8- or 16-bit PCM, mono or stereo";
        return false;
    }
    if (samples == nullptr) {
        error = "no data chunk";
        return false;
    }
    // 16-bit stereo gives 4 bytes a frame; a partial frame at the end is dropped by the division.
    const std::size_t frameBytes = channels * bits / 8;
    const std::size_t inFrames = sampleBytes / frameBytes;
    auto sampleAt = [&](std::size_t frame, unsigned channel) -> float {
        const unsigned char* p = samples + frame * frameBytes + channel * (bits / 8);
        // 8-bit PCM is unsigned around 128, so 0 gives -1.0; 16-bit is signed over 32768.
        if (bits == 8) return (static_cast<int>(p[0]) - 128) / 128.0f;
        return static_cast<std::int16_t>(readU16(p)) / 32768.0f;
    };
    // Input length scaled to MIX_RATE, rounded up: at half MIX_RATE, 100 frames give 200; zero
    // stays zero, keeping inFrames - 1 from wrapping.
    const std::size_t outFrames =
        inFrames == 0 ? 0
                      : static_cast<std::size_t>((static_cast<std::uint64_t>(inFrames) * MIX_RATE +
                                                  rate - 1) /
                                                 rate);
    out.samples.assign(outFrames * 2, 0.0f);
    for (std::size_t i = 0; i < outFrames; ++i) {
        // At half MIX_RATE, output frame 3 sits at 1.5 and takes input frames 1 and 2 half each.
        const double position = static_cast<double>(i) * rate / MIX_RATE;
        const auto first = static_cast<std::size_t>(position);
        const std::size_t second = std::min(first + 1, inFrames - 1);
        const auto part = static_cast<float>(position - static_cast<double>(first));
        for (unsigned c = 0; c < 2; ++c) {
            const unsigned from = channels == 2 ? c : 0;
            const float a = sampleAt(first, from);
            const float b = sampleAt(second, from);
            out.samples[i * 2 + c] = a + (b - a) * part;
        }
    }
    return true;
}

// Playing from startedAt_ for the sound's length in frames; a clock set before startedAt_ counts
// as not playing.
bool OfflineEffectChannel::isPlaying() {
    return playing_ != nullptr && now_ >= startedAt_ && now_ - startedAt_ < playing_->frames();
}

// An unknown number leaves the channel as it was; a known one replaces what was playing, from the
// current clock.
bool OfflineEffectChannel::start(int number) {
    const auto found = sounds_.find(number);
    if (found == sounds_.end()) return false;
    playing_ = &found->second;
    playingNumber_ = number;
    startedAt_ = now_;
    return true;
}

// Adds the sound's overlap with the window into `out`, indexed from `first`: started at 1000 with
// 500 frames, a 200-frame window at 1400 gets frames 1400 to 1499 in its first 100 slots.
void OfflineEffectChannel::mixInto(std::int64_t first, std::int64_t frames, float* out) const {
    if (playing_ == nullptr) return;
    const std::int64_t length = playing_->frames();
    const std::int64_t from = std::max(first, startedAt_);
    const std::int64_t to = std::min(first + frames, startedAt_ + length);
    for (std::int64_t f = from; f < to; ++f) {
        const std::int64_t in = f - startedAt_;
        out[(f - first) * 2] += playing_->samples[static_cast<std::size_t>(in * 2)];
        out[(f - first) * 2 + 1] += playing_->samples[static_cast<std::size_t>(in * 2 + 1)];
    }
}

// The first regular file listed in SDL_SOUNDFONTS (split at ':' or ';'), else FluidSynth's
// synth.default-soundfont setting, else an empty string.
std::string gameSoundfont() {
    if (const char* list = std::getenv("SDL_SOUNDFONTS"); list != nullptr && list[0] != '\0') {
        std::string paths = list;
        std::size_t start = 0;
        // `<=` also visits the empty entry after a trailing separator, which isRegularFile
        // rejects; "a.sf2:b.sf2" tries a.sf2, then b.sf2.
        while (start <= paths.size()) {
            std::size_t end = paths.find_first_of(":;", start);
            if (end == std::string::npos) end = paths.size();
            const std::string path = paths.substr(start, end - start);
            if (isRegularFile(path)) return path;
            start = end + 1;
        }
    }
    std::string path;
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) return path;
    char* name = nullptr;
    if (fluid_settings_dupstr(settings, "synth.default-soundfont", &name) == FLUID_OK &&
        name != nullptr) {
        path = name;
    }
    fluid_free(name);
    delete_fluid_settings(settings);
    return path;
}

MusicRenderer::MusicRenderer() = default;

MusicRenderer::~MusicRenderer() {
    close();
}

// Frees the player, then the synth, then the settings, each built on the next; the nulls make a
// second call do nothing.
void MusicRenderer::close() {
    if (player_ != nullptr) {
        fluid_player_stop(player_);
        delete_fluid_player(player_);
    }
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
    player_ = nullptr;
    synth_ = nullptr;
    settings_ = nullptr;
}

bool MusicRenderer::open(const std::string& midiBytes, const std::string& soundfont,
                         std::string& error) {
    close();
    fluid_set_log_function(FLUID_PANIC, synthLog, nullptr);
    fluid_set_log_function(FLUID_ERR, synthLog, nullptr);
    fluid_set_log_function(FLUID_WARN, synthLog, nullptr);
    fluid_set_log_function(FLUID_INFO, synthLog, nullptr);
    fluid_set_log_function(FLUID_DBG, synthLog, nullptr);
    const std::string font = soundfont.empty() ? gameSoundfont() : soundfont;
    if (font.empty() || !isRegularFile(font) || !fluid_is_soundfont(font.c_str())) {
        error = font.empty() ? "no soundfont (set SDL_SOUNDFONTS or install one)"
                             : "no soundfont at '" + font + "'";
        return false;
    }
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) {
        error = "the synthesizer cannot start";
        return false;
    }
    // Set before new_fluid_synth, which reads the settings when it builds the synth.
    fluid_settings_setnum(settings_, "synth.sample-rate", MIX_RATE);
    // The player follows the samples rendered, not the wall clock.
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) {
        close();
        error = "the synthesizer cannot start";
        return false;
    }
    // The game's mixer plays the tune at full volume, which it gives
    // FluidSynth as a gain of 1.2.
    fluid_synth_set_gain(synth_, 1.2f);
    if (fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
        close();
        error = "cannot load the soundfont '" + font + "'";
        return false;
    }
    player_ = new_fluid_player(synth_);
    if (player_ == nullptr ||
        fluid_player_add_mem(player_, midiBytes.data(), midiBytes.size()) != FLUID_OK) {
        close();
        error = "the synthesizer does not take the tune";
        return false;
    }
    // Looped for ever, from its end straight back to its start, as the game does.
    fluid_player_set_loop(player_, -1);
    if (fluid_player_play(player_) != FLUID_OK) {
        close();
        error = "the synthesizer does not play the tune";
        return false;
    }
    return true;
}

// Adds the next `frames` frames of the tune into `out`; each call moves the player on, whatever
// the caller's clock says.
void MusicRenderer::renderInto(int frames, float* out) {
    if (synth_ == nullptr || frames <= 0) return;
    buffer_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    // Left samples go to even slots and right to odd ones of the same buffer, giving interleaved
    // stereo.
    fluid_synth_write_float(synth_, frames, buffer_.data(), 0, 2, buffer_.data(), 1, 2);
    for (std::size_t i = 0; i < buffer_.size(); ++i) out[i] += buffer_[i];
}

void OfflineMix::effect(long long tick, int number, bool noStop) {
    // The channel clock is set to the tick's first frame, so the effect lines up with the frames
    // renderTick mixes for that tick.
    channel_.setNow(static_cast<std::int64_t>(tick) * TICK_FRAMES);
    playOnEffectChannel(channel_, number, noStop);
}

// Music advances TICK_FRAMES per call regardless of `tick`, so ticks must be rendered once each,
// in order, to keep it in step with the effects.
void OfflineMix::renderTick(long long tick, float* out) {
    std::fill(out, out + TICK_FRAMES * 2, 0.0f);
    if (music_ != nullptr && music_->isOpen()) music_->renderInto(TICK_FRAMES, out);
    channel_.mixInto(static_cast<std::int64_t>(tick) * TICK_FRAMES, TICK_FRAMES, out);
    // The sum can pass full scale: 0.8 of music plus 0.5 of effect becomes 1.0.
    for (int i = 0; i < TICK_FRAMES * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace velno
