// SPDX-License-Identifier: MIT
// A recorded game as a video file, through FFmpeg's libraries: one frame per
// tick, 36 ms each (frame k is the window's picture after tick k, frame 0 the
// new game, painted exactly as the screenshots are), scaled up by a whole
// number with nearest neighbour, and the game's sound mixed offline
// (shell/sim/offline_mix.h).
//
// The container and the codecs follow the file's extension:
//   .webm  VP9 (VP8 when FFmpeg has no VP9 encoder) and Opus
//   .mp4   H.264 (libx264) and AAC
//   .mkv   FFV1 in RGB (bgr0) and FLAC: lossless, decoding gives back the
//          exact pixels and 16-bit samples
// The file is written under a temporary name beside the output and renamed
// when it is whole; any failure, SIGINT or SIGTERM removes it.
#pragma once

#include <memory>
#include <string>

#include "render/canvas.h"
#include "shell/sim/offline_mix.h"
#include "shell/sim/simulation.h"

enum class VideoContainer { WebM, Mp4, Mkv };

// The container named by `path`'s extension (.webm, .mp4, .mkv, any case).
// Returns false for any other.
bool videoContainerOf(const std::string& path, VideoContainer& out);

struct VideoRequest {
    std::string path;
    VideoContainer container = VideoContainer::WebM;
    int scale = 2;       // 1 to 8
    long long from = 0;  // the first frame: the picture after tick `from`
    long long to = 0;    // the frame after the last one (exclusive)
    bool progress = false;  // a progress line on stderr
};

class VideoExporter final : public SimObserver {
public:
    VideoExporter(SoftwareCanvas& canvas, velno::OfflineMix& mix, VideoRequest request);
    ~VideoExporter() override;
    VideoExporter(const VideoExporter&) = delete;
    VideoExporter& operator=(const VideoExporter&) = delete;

    // Opens the temporary file and the encoders. False with `error` set when
    // that fails (nothing is left on disk then).
    bool open(std::string& error);

    void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void invalidateAll() override;
    void effect(int number, bool noStop) override;
    void afterTick(long long tick) override;

    // After the game: drains the encoders, writes the file's end and renames
    // it to the output. False with `error` set (and the file removed) when
    // anything went wrong, now or during the game, or the game ended before
    // the last frame asked for.
    bool finish(std::string& error);
    // Removes the temporary file (the game went wrong).
    void abandon();

    // The codecs chosen, e.g. "vp9/opus".
    std::string codecNames() const;

private:
    struct Encoder;
    SoftwareCanvas& canvas_;
    velno::OfflineMix& mix_;
    VideoRequest request_;
    std::unique_ptr<Encoder> encoder_;
    long long lastTick_ = -1;
};
