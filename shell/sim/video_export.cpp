// SPDX-License-Identifier: MIT
#include "shell/sim/video_export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The temporary file, for the signal handler to remove.
char pendingPath[4096];

// Signal handler that open installs for SIGINT and SIGTERM. It removes the partial file named in
// pendingPath, if one is set, then restores the default action and raises the same signal again,
// so the process still ends as that signal would end it. The name is kept in a fixed char array
// because the handler only reads bytes that were already written there.
extern "C" void removePendingAndDie(int signalNumber) {
    if (pendingPath[0] != '\0') ::unlink(pendingPath);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Gives the text that av_strerror has for an FFmpeg error code, for the messages passed to fail
// and to the caller's error.
std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Each source pixel becomes a `scale` x `scale` square of the destination.
void scaleNearest(const uint32_t* source, int width, int height, int scale, uint8_t* target,
                  int stride) {
    // Each source row fills the first of its `scale` destination rows, and the remaining rows copy
    // that first row whole. So source pixel (x, y) covers columns x*scale to x*scale+scale-1 of
    // rows y*scale to y*scale+scale-1. With scale 3, pixel (2, 1) fills columns 6 to 8 of rows 3
    // to 5. The target must hold width*scale pixels a row and height*scale rows, and `stride` is
    // in bytes.
    for (int y = 0; y < height; ++y) {
        // The multiplication is done in ptrdiff_t, so a large y*scale*stride does not overflow
        // int.
        auto* row = reinterpret_cast<uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * scale *
                                                             stride);
        const uint32_t* in = source + static_cast<std::ptrdiff_t>(y) * width;
        if (scale == 1) {
            // With scale 1 the row is copied as it is: 4 bytes for each 32-bit pixel.
            std::memcpy(row, in, static_cast<std::size_t>(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::fill_n(row + static_cast<std::ptrdiff_t>(x) * scale, scale, in[x]);
        }
        // The copies start at 1 because row 0 of each square is the one just filled.
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(target + (static_cast<std::ptrdiff_t>(y) * scale + copy) * stride, row,
                        static_cast<std::size_t>(width) * scale * 4);
        }
    }
}

// The 4:4:4 picture `in`, each pixel made a `scale` x `scale` square, as
// 4:2:0: the luma by repetition, the chroma of each 2 x 2 square the mean of
// the pixels it covers (one pixel's own for even scales).
void scaleToYuv420(const AVFrame& in, int scale, AVFrame& out) {
    const int width = in.width;
    const int height = in.height;
    // The luma works like scaleNearest with one byte per pixel: each sample is repeated `scale`
    // times across, then the finished row is copied to the scale-1 rows beneath it.
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = in.data[0] + static_cast<std::ptrdiff_t>(y) * in.linesize[0];
        uint8_t* row = out.data[0] + static_cast<std::ptrdiff_t>(y) * scale * out.linesize[0];
        if (scale == 1) {
            std::memcpy(row, source, static_cast<std::size_t>(width));
            continue;
        }
        uint8_t* pixel = row;
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < scale; ++k) *pixel++ = source[x];
        }
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(row + static_cast<std::ptrdiff_t>(copy) * out.linesize[0], row,
                        static_cast<std::size_t>(width) * scale);
        }
    }
    // The chroma planes have half the scaled size, rounded down. For example, width 5 at scale 3
    // gives 15 luma columns and 7 chroma columns.
    const int chromaWidth = width * scale / 2;
    const int chromaHeight = height * scale / 2;
    // `column` maps every output luma column to the source pixel it came from. With scale 3,
    // columns 0 to 2 map to 0 and columns 3 to 5 map to 1, so chroma sample 1 covers output
    // columns 2 and 3, which means source pixels 0 and 1.
    std::vector<int> column(static_cast<std::size_t>(chromaWidth) * 2);
    for (int x = 0; x < chromaWidth * 2; ++x) column[static_cast<std::size_t>(x)] = x / scale;
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < chromaHeight; ++y) {
            // `top` and `bottom` are the source rows behind output rows 2y and 2y+1. With scale 3
            // and y = 1, output rows 2 and 3 come from source rows 0 and 1.
            const uint8_t* top = in.data[plane] +
                                 static_cast<std::ptrdiff_t>(2 * y / scale) * in.linesize[plane];
            const uint8_t* bottom =
                in.data[plane] + static_cast<std::ptrdiff_t>((2 * y + 1) / scale) * in.linesize[plane];
            uint8_t* row = out.data[plane] + static_cast<std::ptrdiff_t>(y) * out.linesize[plane];
            // For an even scale, 2x and 2x+1 always divide to the same source column, and 2y and
            // 2y+1 to the same source row. All four samples of the 2 x 2 block are therefore the
            // same, and one sample is taken.
            if (scale % 2 == 0) {
                for (int x = 0; x < chromaWidth; ++x) row[x] = top[column[static_cast<std::size_t>(2 * x)]];
                continue;
            }
            // For an odd scale a block can straddle two source pixels, so the four samples are
            // averaged. The +2 rounds to the nearest value: 10, 10, 20 and 21 give (61 + 2) / 4 =
            // 15. The sum is computed in int, so four bytes cannot overflow.
            for (int x = 0; x < chromaWidth; ++x) {
                const int left = column[static_cast<std::size_t>(2 * x)];
                const int right = column[static_cast<std::size_t>(2 * x + 1)];
                row[x] = static_cast<uint8_t>((top[left] + top[right] + bottom[left] +
                                               bottom[right] + 2) / 4);
            }
        }
    }
}

// Gives the extension of a container, used only in open's error messages. The final return covers
// any value outside the enum.
const char* extensionOf(VideoContainer container) {
    switch (container) {
    case VideoContainer::WebM:
        return ".webm";
    case VideoContainer::Mp4:
        return ".mp4";
    case VideoContainer::Mkv:
        return ".mkv";
    }
    return "";
}

}  // namespace

// Picks the container from the path's extension, ignoring case. The last '.' counts only if it
// comes after the last '/', so "out.d/clip" has no extension and "Game.MP4" gives Mp4. Returns
// false, leaving `out` as it was, when there is no extension or an unknown one.
bool videoContainerOf(const std::string& path, VideoContainer& out) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".webm") {
        out = VideoContainer::WebM;
    } else if (extension == ".mp4") {
        out = VideoContainer::Mp4;
    } else if (extension == ".mkv") {
        out = VideoContainer::Mkv;
    } else {
        return false;
    }
    return true;
}

// Holds all FFmpeg state of one export and is owned by encoder_. open fills it step by step, and
// the destructor frees whatever was allocated, so an open that fails partway needs no cleanup of
// its own.
struct VideoExporter::Encoder {
    std::string tempPath;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;       // the audio's, on the game's thread
    AVPacket* videoPacket = nullptr;  // the video's, on the worker
    SwsContext* convert = nullptr;
    bool rgb = false;                // the video frames are bgr0, as the canvas
    AVFrame* full = nullptr;         // the picture in YUV 4:4:4 at its own size
    // Interleaved stereo: two floats for each sample frame, left then right, in both `pending` and
    // `tickSound`.
    std::vector<float> pending;      // mixed sound not yet in an audio frame
    std::vector<float> tickSound;    // one tick's mix
    // The number of sample frames sent so far, which is the next audio frame's pts in the
    // 1/MIX_RATE time base.
    int64_t audioPts = 0;
    bool headerWritten = false;
    bool fileOpen = false;
    // Starts at the clock's epoch, so the first progress check is always 100 ms or more past it,
    // and the first line prints at once.
    std::chrono::steady_clock::time_point lastProgress{};
    bool progressShown = false;

    // The video is encoded on a worker thread while the game's thread plays,
    // paints and mixes the next ticks: pictures go to it through `queued`
    // and come back to `spare` once encoded.
    static constexpr int PICTURES = 4;
    // `lock` guards `queued`, `spare`, `closing` and `flushAtEnd`. `changed` is notified after any
    // of them changes, waking the worker or a takePicture call.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<AVFrame*> queued;
    std::vector<AVFrame*> spare;
    // Owns every picture for freeing. While exporting, each picture is in `spare`, in `queued`,
    // being painted on the game's thread, or being encoded by the worker.
    std::vector<AVFrame*> pictures;
    bool closing = false;
    bool flushAtEnd = false;
    std::thread worker;
    // Both threads write packets through av_interleaved_write_frame to the same format context, so
    // each write holds this mutex.
    std::mutex muxLock;  // the file's writer, shared by the two threads
    std::mutex failLock;
    // `failed` is atomic so both threads can test it without `failLock`, which guards only the
    // message.
    std::atomic<bool> failed{false};
    std::string failure;

    // stopWorker runs first so the worker is no longer using the codec or the frames freed below.
    // It passes no flush, so frames the encoder still holds are dropped. The file is closed only
    // when `fileOpen` says avio_open succeeded and finish has not already closed it.
    ~Encoder() {
        stopWorker(false);
        if (convert != nullptr) sws_freeContext(convert);
        for (AVFrame*& picture : pictures) av_frame_free(&picture);
        av_packet_free(&videoPacket);
        av_frame_free(&full);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            if (fileOpen) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Keeps only the first message, so a later error cannot replace the one that started the
    // failure.
    void fail(const std::string& what) {
        std::lock_guard<std::mutex> guard(failLock);
        if (failure.empty()) failure = what;
        failed = true;
    }
    std::string failureText() {
        std::lock_guard<std::mutex> guard(failLock);
        return failure;
    }

    // Waits until a picture is queued or closing is set. Even when closing, it takes every queued
    // picture first, so stopWorker never drops queued work. After a failure, pictures are no
    // longer encoded but still go back to `spare`, so takePicture on the game's thread keeps
    // getting them.
    void runWorker() {
        for (;;) {
            AVFrame* picture = nullptr;
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [this] { return !queued.empty() || closing; });
                if (queued.empty()) break;
                picture = queued.front();
                queued.pop_front();
            }
            if (!failed) send(video, videoStream, picture, videoPacket);
            {
                std::lock_guard<std::mutex> guard(lock);
                spare.push_back(picture);
            }
            changed.notify_all();
        }
        // A null frame puts the encoder into draining, and drain then writes everything it held
        // until AVERROR_EOF.
        if (flushAtEnd && !failed) send(video, videoStream, nullptr, videoPacket);
    }

    // Ends the worker once it has encoded every picture queued; with `flush`,
    // the encoder gives out what it still holds.
    void stopWorker(bool flush) {
        // Returns at once when the worker was never started or has already been joined, which lets
        // the destructor call this after finish.
        if (!worker.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Both flags are set under the lock, so the worker's wait predicate sees them
            // together.
            closing = true;
            flushAtEnd = flush;
        }
        changed.notify_all();
        worker.join();
    }

    // A picture to paint into, once the worker has one to spare.
    AVFrame* takePicture() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !spare.empty(); });
        AVFrame* picture = spare.back();
        spare.pop_back();
        return picture;
    }

    void queuePicture(AVFrame* picture) {
        {
            std::lock_guard<std::mutex> guard(lock);
            queued.push_back(picture);
        }
        changed.notify_all();
    }

    // Takes the packets the encoder has ready and writes them.
    bool drain(AVCodecContext* codec, AVStream* stream, AVPacket* packet) {
        // EAGAIN means the encoder needs more input, and EOF means it has been flushed. Both end
        // the loop as success.
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) {
                fail("encoding failed: " + avError(got));
                return false;
            }
            // Timestamps are rescaled from the codec's time base to the stream's, which the muxer
            // may have changed when it wrote the header.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            std::lock_guard<std::mutex> guard(muxLock);
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0) {
                fail("cannot write '" + tempPath + "': " + avError(written));
                return false;
            }
        }
    }

    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVPacket* packet) {
        // A null frame starts the flush. AVERROR_EOF, which an already flushed encoder gives, is
        // not treated as an error.
        const int sent = avcodec_send_frame(codec, frame);
        if (sent < 0 && sent != AVERROR_EOF) {
            fail("encoding failed: " + avError(sent));
            return false;
        }
        return drain(codec, stream, packet);
    }

    // Sends full audio frames from `pending`; with `all`, the rest too.
    bool sendAudio(bool all) {
        // A codec that reports no fixed frame size gets one tick of sample frames per audio frame.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : velno::TICK_FRAMES;
        std::size_t used = 0;
        const std::size_t total = pending.size() / 2;
        // Sends whole frames while `pending` holds at least frameSize sample frames, and with
        // `all` also a final short frame. For example, with frameSize 960 and 2000 pending, it
        // sends 960 and 960 and keeps 80; with `all` it sends the 80 as well.
        while (total - used >= static_cast<std::size_t>(frameSize) || (all && used < total)) {
            const int count =
                static_cast<int>(std::min<std::size_t>(frameSize, total - used));
            // The encoder may still hold a reference to the frame's buffer from the previous send;
            // in that case the frame gets buffers of its own.
            if (av_frame_make_writable(audioFrame) < 0) {
                fail("out of memory");
                return false;
            }
            audioFrame->nb_samples = count;
            const float* in = pending.data() + used * 2;
            // The copy follows the sample format chosen in open. Packed float is copied as it is,
            // at 8 bytes for each stereo sample frame. Planar float is split into separate left
            // and right planes. Any other format is written as interleaved 16-bit samples, scaled
            // by 32767 and rounded.
            switch (audio->sample_fmt) {
            case AV_SAMPLE_FMT_FLT:
                std::memcpy(audioFrame->data[0], in, static_cast<std::size_t>(count) * 8);
                break;
            case AV_SAMPLE_FMT_FLTP: {
                auto* left = reinterpret_cast<float*>(audioFrame->data[0]);
                auto* right = reinterpret_cast<float*>(audioFrame->data[1]);
                for (int i = 0; i < count; ++i) {
                    left[i] = in[i * 2];
                    right[i] = in[i * 2 + 1];
                }
                break;
            }
            default: {  // AV_SAMPLE_FMT_S16
                auto* out = reinterpret_cast<int16_t*>(audioFrame->data[0]);
                for (int i = 0; i < count * 2; ++i) {
                    out[i] = static_cast<int16_t>(std::lrint(in[i] * 32767.0f));
                }
                break;
            }
            }
            // The pts counts sample frames, matching the 1/MIX_RATE time base.
            audioFrame->pts = audioPts;
            audioPts += count;
            used += static_cast<std::size_t>(count);
            if (!send(audio, audioStream, audioFrame, packet)) return false;
        }
        // The consumed samples are removed once, after the loop; whatever is left waits for the
        // next tick.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used * 2));
        return true;
    }
};

VideoExporter::VideoExporter(SoftwareCanvas& canvas, velno::OfflineMix& mix, VideoRequest request)
    : canvas_(canvas), mix_(mix), request_(std::move(request)) {}

// Abandons an export that was not finished, removing its partial file.
VideoExporter::~VideoExporter() {
    abandon();
}

// The path is copied before the reset because the Encoder owns it. The file is unlinked only after
// the Encoder's destructor has closed it. The signal handlers stay installed, but with pendingPath
// empty they only re-raise.
void VideoExporter::abandon() {
    if (encoder_ == nullptr) return;
    const std::string temp = encoder_->tempPath;
    encoder_.reset();
    if (!temp.empty()) ::unlink(temp.c_str());
    pendingPath[0] = '\0';
}

// Returns "video/audio" codec names while an export is open, and an empty string before open or
// after finish.
std::string VideoExporter::codecNames() const {
    if (encoder_ == nullptr || encoder_->video == nullptr || encoder_->audio == nullptr) return "";
    return std::string(avcodec_get_name(encoder_->video->codec_id)) + "/" +
           avcodec_get_name(encoder_->audio->codec_id);
}

// Chooses encoders by container: WebM tries libvpx-vp9 and then libvpx with libopus, MP4 uses
// libx264 with aac, and MKV uses ffv1 with flac. On failure it returns false with `error` set, and
// the unique_ptr frees everything allocated so far. No file exists until avio_open succeeds, and a
// failed header write goes through abandon, which removes the file.
bool VideoExporter::open(std::string& error) {
    // The encoders' own reports of their settings and figures are not wanted.
    av_log_set_level(AV_LOG_ERROR);
    auto e = std::make_unique<Encoder>();
    // The output is the canvas size multiplied by the scale.
    const int width = FrameCanvas::WIDTH * request_.scale;
    const int height = FrameCanvas::HEIGHT * request_.scale;
    const char* formatName = "webm";
    std::vector<const char*> videoNames = {"libvpx-vp9", "libvpx"};
    const char* audioName = "libopus";
    if (request_.container == VideoContainer::Mp4) {
        formatName = "mp4";
        videoNames = {"libx264"};
        audioName = "aac";
    } else if (request_.container == VideoContainer::Mkv) {
        formatName = "matroska";
        videoNames = {"ffv1"};
        audioName = "flac";
    }
    const AVCodec* videoCodec = nullptr;
    for (const char* name : videoNames) {
        videoCodec = avcodec_find_encoder_by_name(name);
        if (videoCodec != nullptr) break;
    }
    const AVCodec* audioCodec = avcodec_find_encoder_by_name(audioName);
    if (videoCodec == nullptr || audioCodec == nullptr) {
        // When the video encoder is missing, the message names the first encoder that was tried.
        error = std::string("this FFmpeg has no ") + (videoCodec == nullptr ? videoNames[0] : audioName) +
                " encoder, which " + extensionOf(request_.container) + " files need";
        return false;
    }
    if (avformat_alloc_output_context2(&e->format, nullptr, formatName, nullptr) < 0 ||
        e->format == nullptr) {
        error = std::string("this FFmpeg cannot write ") + extensionOf(request_.container) +
                " files";
        return false;
    }
    e->packet = av_packet_alloc();
    e->videoPacket = av_packet_alloc();
    e->audioFrame = av_frame_alloc();
    e->video = avcodec_alloc_context3(videoCodec);
    e->audio = avcodec_alloc_context3(audioCodec);
    if (e->packet == nullptr || e->videoPacket == nullptr || e->audioFrame == nullptr ||
        e->video == nullptr || e->audio == nullptr) {
        error = "out of memory";
        return false;
    }
    // Formats with this flag want codec extradata in the header, and the codec flags below tell
    // the encoders so.
    const bool globalHeader = (e->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    // The video: one frame per tick, 36 ms = 9/250 s.
    AVCodecContext* v = e->video;
    v->width = width;
    v->height = height;
    // A time base of 9/250 s makes each frame's pts a tick count. The frame rate is its inverse,
    // about 27.8 frames a second.
    v->time_base = AVRational{9, 250};
    v->framerate = AVRational{250, 9};
    v->thread_count = 2;
    if (globalHeader) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    if (request_.container == VideoContainer::Mkv) {
        // The MKV path feeds ffv1 the canvas's own pixel layout with no colour conversion, and
        // every frame is a key frame because gop_size is 1.
        e->rgb = true;
        v->pix_fmt = AV_PIX_FMT_BGR0;  // 0x00RRGGBB words, as the canvas holds them
        v->gop_size = 1;
        av_dict_set(&videoOptions, "level", "3", 0);
        av_dict_set(&videoOptions, "slices", "4", 0);
        av_dict_set(&videoOptions, "slicecrc", "0", 0);
    } else {
        v->pix_fmt = AV_PIX_FMT_YUV420P;
        // Limited range and SMPTE 170M tags, matching the ITU-R 601 conversion set up on the
        // scaler below.
        v->color_range = AVCOL_RANGE_MPEG;
        v->colorspace = AVCOL_SPC_SMPTE170M;
        v->color_primaries = AVCOL_PRI_SMPTE170M;
        v->color_trc = AVCOL_TRC_SMPTE170M;
        // 250 frames at 36 ms each is 9 seconds.
        v->gop_size = 250;  // a key frame every 9 s
        if (request_.container == VideoContainer::Mp4) {
            av_dict_set(&videoOptions, "preset", "veryfast", 0);
            av_dict_set(&videoOptions, "crf", "18", 0);
        } else {
            // One thread of its own: the game's thread paints and mixes
            // beside it, which is quicker on two cores than row threads.
            v->thread_count = 1;
            av_dict_set(&videoOptions, "deadline", "realtime", 0);
            av_dict_set(&videoOptions, "cpu-used", "8", 0);
            av_dict_set(&videoOptions, "row-mt", "1", 0);
            av_dict_set(&videoOptions, "tile-columns", "2", 0);
            av_dict_set(&videoOptions, "tune-content", "screen", 0);
            av_dict_set(&videoOptions, "lag-in-frames", "0", 0);
            av_dict_set(&videoOptions, "crf", "20", 0);
            av_dict_set(&videoOptions, "b", "0", 0);
        }
    }
    int opened = avcodec_open2(v, videoCodec, &videoOptions);
    // avcodec_open2 takes the options it used out of the dictionary; freeing it here releases any
    // that are left.
    av_dict_free(&videoOptions);
    if (opened < 0) {
        error = std::string("cannot start the ") + videoCodec->name + " encoder: " + avError(opened);
        return false;
    }

    // The sound: stereo at the mix's rate, in the sample format the codec takes.
    AVCodecContext* a = e->audio;
    a->sample_rate = velno::MIX_RATE;
    a->time_base = AVRational{1, velno::MIX_RATE};
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&a->ch_layout, &stereo);
    AVSampleFormat wanted = request_.container == VideoContainer::WebM  ? AV_SAMPLE_FMT_FLT
                            : request_.container == VideoContainer::Mp4 ? AV_SAMPLE_FMT_FLTP
                                                                        : AV_SAMPLE_FMT_S16;
    a->sample_fmt = wanted;
    // No bit rate is set for the MKV container's flac audio.
    if (request_.container != VideoContainer::Mkv) a->bit_rate = 160000;
    if (globalHeader) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    opened = avcodec_open2(a, audioCodec, nullptr);
    if (opened < 0) {
        error = std::string("cannot start the ") + audioCodec->name + " encoder: " + avError(opened);
        return false;
    }

    e->videoStream = avformat_new_stream(e->format, nullptr);
    e->audioStream = avformat_new_stream(e->format, nullptr);
    if (e->videoStream == nullptr || e->audioStream == nullptr ||
        avcodec_parameters_from_context(e->videoStream->codecpar, v) < 0 ||
        avcodec_parameters_from_context(e->audioStream->codecpar, a) < 0) {
        error = "out of memory";
        return false;
    }
    // These stream time bases are only a request: the muxer may change them in
    // avformat_write_header, which is why drain rescales.
    e->videoStream->time_base = v->time_base;
    e->videoStream->avg_frame_rate = v->framerate;
    e->audioStream->time_base = a->time_base;

    // Each picture goes into `pictures` before its buffer is requested, so the destructor frees it
    // even when av_frame_get_buffer fails. Only fully allocated pictures go into `spare`.
    for (int i = 0; i < Encoder::PICTURES; ++i) {
        AVFrame* picture = av_frame_alloc();
        if (picture == nullptr) {
            error = "out of memory";
            return false;
        }
        e->pictures.push_back(picture);
        picture->format = v->pix_fmt;
        picture->width = width;
        picture->height = height;
        if (av_frame_get_buffer(picture, 0) < 0) {
            error = "out of memory";
            return false;
        }
        e->spare.push_back(picture);
    }
    e->audioFrame->format = a->sample_fmt;
    e->audioFrame->sample_rate = a->sample_rate;
    av_channel_layout_copy(&e->audioFrame->ch_layout, &a->ch_layout);
    // The buffer holds one full frame, and sendAudio never sets nb_samples higher, because it uses
    // the same frame size.
    e->audioFrame->nb_samples = a->frame_size > 0 ? a->frame_size : velno::TICK_FRAMES;
    if (av_frame_get_buffer(e->audioFrame, 0) < 0) {
        error = "out of memory";
        return false;
    }
    if (!e->rgb) {
        // The picture is converted at its own size, without subsampling, and
        // then scaled: the pixels' colours are not mixed with their
        // neighbours' (except the chroma of odd scales, below).
        e->full = av_frame_alloc();
        if (e->full == nullptr) {
            error = "out of memory";
            return false;
        }
        e->full->format = AV_PIX_FMT_YUV444P;
        e->full->width = FrameCanvas::WIDTH;
        e->full->height = FrameCanvas::HEIGHT;
        if (av_frame_get_buffer(e->full, 0) < 0) {
            error = "out of memory";
            return false;
        }
        // SWS_POINT at equal sizes converts each pixel on its own, with no filtering between
        // neighbours.
        e->convert = sws_getContext(FrameCanvas::WIDTH, FrameCanvas::HEIGHT, AV_PIX_FMT_BGR0,
                                    FrameCanvas::WIDTH, FrameCanvas::HEIGHT, AV_PIX_FMT_YUV444P,
                                    SWS_POINT, nullptr, nullptr, nullptr);
        if (e->convert == nullptr) {
            error = "cannot convert the pictures to YUV";
            return false;
        }
        // The source is ITU-R 601 full-range RGB (range 1), and the destination ITU-R 601 limited
        // range (range 0). Brightness is 0, and contrast and saturation are 1 << 16, which is
        // unity in 16.16 fixed point.
        sws_setColorspaceDetails(e->convert, sws_getCoefficients(SWS_CS_ITU601), 1,
                                 sws_getCoefficients(SWS_CS_ITU601), 0, 0, 1 << 16, 1 << 16);
    }
    // One tick of mixed sound: TICK_FRAMES sample frames of two floats each.
    e->tickSound.resize(static_cast<std::size_t>(velno::TICK_FRAMES) * 2);

    // The file, under a temporary name beside the output.
    e->tempPath = request_.path + "." + std::to_string(::getpid()) + ".part";
    const int created = avio_open(&e->format->pb, e->tempPath.c_str(), AVIO_FLAG_WRITE);
    if (created < 0) {
        error = "cannot write '" + request_.path + "': " + avError(created);
        e->tempPath.clear();
        return false;
    }
    e->fileOpen = true;
    // The path is copied only if it fits with its terminator. Otherwise no handler is installed,
    // and an interrupt leaves the partial file in place.
    if (e->tempPath.size() < sizeof pendingPath) {
        std::memcpy(pendingPath, e->tempPath.c_str(), e->tempPath.size() + 1);
        std::signal(SIGINT, removePendingAndDie);
        std::signal(SIGTERM, removePendingAndDie);
    }
    // encoder_ is set before the header is written, so abandon can find and remove the temporary
    // file if the write fails.
    encoder_ = std::move(e);
    const int header = avformat_write_header(encoder_->format, nullptr);
    if (header < 0) {
        error = "cannot write '" + request_.path + "': " + avError(header);
        abandon();
        return false;
    }
    encoder_->headerWritten = true;
    // The worker gets a raw pointer. It stays valid because the Encoder's destructor joins the
    // worker before any member is freed.
    Encoder* started = encoder_.get();
    encoder_->worker = std::thread([started] { started->runWorker(); });
    return true;
}

void VideoExporter::invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    canvas_.invalidate(left, top, right, bottom);
}

void VideoExporter::invalidateAll() {
    canvas_.invalidateAll();
}

void VideoExporter::effect(int number, bool noStop) {
    // Asked during the tick after the last one seen.
    mix_.effect(lastTick_ + 1, number, noStop);
}

// For every tick below `to`, the canvas is painted and the sound rendered, even before `from`, so
// the picture and the mix at `from` are those of full play. Only ticks from `from` to to-1 are
// written. With `from` 100 and `to` 200, ticks 0 to 99 are painted and mixed but dropped, and tick
// 100 becomes the frame with pts 0.
void VideoExporter::afterTick(long long tick) {
    lastTick_ = tick;
    Encoder* e = encoder_.get();
    if (e == nullptr || e->failed || tick >= request_.to) return;
    // The window paints between ticks whatever was invalidated: every tick,
    // as the screenshots do, shown or not.
    canvas_.paint();
    // The sound runs from the start, so that the tune is at its place.
    mix_.renderTick(tick, e->tickSound.data());
    if (tick < request_.from) return;
    e->pending.insert(e->pending.end(), e->tickSound.begin(), e->tickSound.end());
    // The audio goes first, so an audio failure ends the tick before a picture is taken.
    if (!e->sendAudio(false)) return;

    // This can wait until the worker hands back an encoded picture.
    AVFrame* frame = e->takePicture();
    // The frame is queued anyway so that it returns to `spare`; the worker skips encoding once
    // `failed` is set.
    if (av_frame_make_writable(frame) < 0) {
        e->fail("out of memory");
        e->queuePicture(frame);
        return;
    }
    if (e->rgb) {
        scaleNearest(canvas_.pixels(), FrameCanvas::WIDTH, FrameCanvas::HEIGHT, request_.scale,
                     frame->data[0], frame->linesize[0]);
    } else {
        // The canvas is passed as one packed BGR0 plane of WIDTH*4 bytes a row.
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(canvas_.pixels())};
        const int strides[1] = {FrameCanvas::WIDTH * 4};
        sws_scale(e->convert, planes, strides, 0, FrameCanvas::HEIGHT, e->full->data,
                  e->full->linesize);
        scaleToYuv420(*e->full, request_.scale, *frame);
    }
    frame->pts = tick - request_.from;
    e->queuePicture(frame);

    if (request_.progress) {
        const auto now = std::chrono::steady_clock::now();
        const long long total = request_.to - request_.from;
        const long long done = tick - request_.from + 1;
        // A line is printed at most every 100 ms, plus always for the last frame, and "\r"
        // rewrites the same line each time. With `from` 0 and `to` 500, tick 249 prints "tick
        // 249/499 (50%)". `progressShown` records that a line was left without its newline.
        if (done == total || now - e->lastProgress >= std::chrono::milliseconds(100)) {
            e->lastProgress = now;
            std::fprintf(stderr, "\rvelno-sim: %s: tick %lld/%lld (%lld%%)%s",
                         request_.path.c_str(), tick, request_.to - 1, done * 100 / total,
                         done == total ? "\n" : "");
            std::fflush(stderr);
            e->progressShown = done != total;
        }
    }
}

// The steps run in order: end any progress line, check that the game reached tick to-1, stop the
// worker with a flush so every video packet is written, send the rest of the audio and flush it,
// then write the trailer, close the file and rename it. After the first failure the remaining
// steps are skipped, the partial file is removed, and that first message is returned.
bool VideoExporter::finish(std::string& error) {
    Encoder* e = encoder_.get();
    if (e == nullptr) {
        error = "no video was started";
        return false;
    }
    if (e->progressShown) {
        std::fputc('\n', stderr);
        e->progressShown = false;
    }
    // For example, with `to` 500 and a game whose last tick was 300, the message is "the game
    // ended at tick 300, before tick 499".
    if (!e->failed && lastTick_ + 1 < request_.to) {
        e->fail("the game ended at tick " + std::to_string(lastTick_) + ", before tick " +
                std::to_string(request_.to - 1));
    }
    // The worker is stopped even after a failure, so it no longer touches the encoder while the
    // rest runs.
    e->stopWorker(true);
    if (!e->failed && e->sendAudio(true) &&
        e->send(e->audio, e->audioStream, nullptr, e->packet)) {
        const int trailer = av_write_trailer(e->format);
        if (trailer < 0) e->fail("cannot write '" + e->tempPath + "': " + avError(trailer));
    }
    if (!e->failed) {
        // The file is closed before the rename, so every buffered byte is in it by then.
        const int closed = avio_closep(&e->format->pb);
        e->fileOpen = false;
        if (closed < 0) e->fail("cannot write '" + e->tempPath + "': " + avError(closed));
    }
    if (!e->failed && std::rename(e->tempPath.c_str(), request_.path.c_str()) != 0) {
        e->fail("cannot rename '" + e->tempPath + "' to '" + request_.path +
                "': " + std::strerror(errno));
    }
    if (e->failed) {
        error = e->failureText();
        abandon();
        return false;
    }
    // The file has been renamed, so the Encoder is freed without an unlink, and the default signal
    // actions are restored.
    encoder_.reset();
    pendingPath[0] = '\0';
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return true;
}
