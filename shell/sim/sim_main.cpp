// SPDX-License-Identifier: MIT
// velno-sim: plays a game headless, from an input script or with the built-in
// bot, and prints how it ended; optionally every tick in detail.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/common/arguments.h"
#include "shell/common/atomic_file.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"
#if VELNO_SIM_SCREENSHOTS
#include "shell/sim/screenshots.h"
#endif
#if VELNO_SIM_VIDEO
#include <unistd.h>

#include "render/catalogue.h"
#include "shell/sdl/music_file.h"
#include "shell/sdl/music_search.h"
#include "shell/sim/video_export.h"
#endif
#include "render/language.h"
#include "shell/sim/simulation.h"
#include "velno_version.h"

namespace {

// The help text printed by --help and after every usage error. It documents the ranges that main
// checks: course 0 to 3, seed up to 4294967295, video scale 1 to 8.
const char USAGE[] =
    "usage: velno-sim --course C --seed S [--hiscore H] [--input FILE] [--ticks N]\n"
    "                 [--dump] [--bot] [--check] [--record FILE]\n"
    "                 [--screenshot TICK:FILE.png]... [--lang ja|en]\n"
    "       velno-sim --replay FILE [--dump] [--check] [--screenshot TICK:FILE.png]...\n"
    "                 [--video OUT [--video-scale N] [--from T] [--to T]] [--lang ja|en]\n"
    "       velno-sim --version | --help\n"
    "  --course C    course 0 (dial-up) to 3 (optical fibre)\n"
    "  --seed S      seed of the random source (0 to 4294967295)\n"
    "  --hiscore H   stored high score of the course (default 0)\n"
    "  --input FILE  input script: lines 'COUNT FLAGS', FLAGS '-' or letters from L, R, F\n"
    "  --ticks N     stop after N ticks at the latest\n"
    "  --dump        print every tick's host calls and state\n"
    "  --bot         let the built-in player play\n"
    "  --check       check the rules of the game after every tick\n"
    "  --record FILE write a replay of the game\n"
    "  --replay FILE play a replay back and check its recorded end\n"
    "  --screenshot TICK:FILE.png\n"
    "                save the window's picture after tick TICK (0: right after the new\n"
    "                game) as PNG; may be given more than once\n"
    "  --video OUT   write the replay as a video with its sound, one frame of 36 ms per\n"
    "                tick: OUT.webm (VP9, Opus), OUT.mp4 (H.264, AAC) or OUT.mkv\n"
    "                (lossless FFV1 in RGB, FLAC)\n"
    "  --video-scale N\n"
    "                each pixel as N x N pixels, N from 1 to 8 (default 2)\n"
    "  --from T      start the video at the picture after tick T (default 0: the new game)\n"
    "  --to T        end it before the picture after tick T (default: after the last tick's);\n"
    "                it lasts (T - from) x 36 ms\n"
    "  --lang ja|en  the language of the screenshots' and the video's pictures and words\n"
    "                (default ja); the game itself is the same in either\n";

// Every bad command line ends here with exit status 2, the same status main uses for unreadable
// files.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "velno-sim: %s\n%s", message.c_str(), USAGE);
    std::exit(2);
}

// Returns a value from 0 to `most`, or exits through usageError; it never returns an error. A null
// `text` means the option was the last argument.
unsigned long long parseNumber(const char* option, const char* text, unsigned long long most) {
    if (text == nullptr) {
        usageError(std::string(option) + " needs a value");
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The first-character test rejects what strtoull would otherwise accept: leading blanks, '+',
    // and '-' (which strtoull negates). It also rejects the empty string, since its first
    // character is '\0'. Trailing text and values past unsigned long long (ERANGE) fail too. For
    // example, "--seed 12a" stops at 'a' and fails.
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno == ERANGE || value > most) {
        usageError(std::string(option) + ": '" + text + "' is not a number from 0 to " +
                   std::to_string(most));
    }
    return value;
}

#if VELNO_SIM_VIDEO
// Two observers of one game (screenshots and a video), either one optional.
class ObserverPair final : public SimObserver {
public:
    // Each call goes to first and then to second, and a null member is skipped. So the pair also
    // works with only the screenshot observer or only the exporter.
    void invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        if (first != nullptr) first->invalidate(left, top, right, bottom);
        if (second != nullptr) second->invalidate(left, top, right, bottom);
    }
    void invalidateAll() override {
        if (first != nullptr) first->invalidateAll();
        if (second != nullptr) second->invalidateAll();
    }
    void effect(int number, bool noStop) override {
        if (first != nullptr) first->effect(number, noStop);
        if (second != nullptr) second->effect(number, noStop);
    }
    void afterTick(long long tick) override {
        if (first != nullptr) first->afterTick(tick);
        if (second != nullptr) second->afterTick(tick);
    }
    SimObserver* first = nullptr;
    SimObserver* second = nullptr;
};
#endif

}  // namespace

// Parses every argument first, then checks how they combine, loads the script or replay, and
// builds the observers. It then runs the game once and reports in this order: screenshot problems,
// rule violations, playback differences, the replay file to write and the video to finish.
int main(int argc, char** argv) {
    SimOptions options;
    bool haveCourse = false;
    bool haveSeed = false;
    bool dump = false;
    std::string inputPath;
    std::string recordPath;
    std::string replayPath;
#if VELNO_SIM_SCREENSHOTS
    std::vector<ScreenshotRequest> screenshots;
#endif
    std::string videoPath;
    long long videoScale = 2;
    // -1 means "not given"; the real bounds are chosen after the replay is read, when its tick
    // count is known.
    long long videoFrom = -1;
    long long videoTo = -1;
    bool haveVideoOption = false;  // --video-scale, --from or --to
    velno::Language language = velno::Language::Japanese;
    const std::vector<std::string> args = velno::programArguments(argc, argv);
    const std::size_t count = args.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        // The option's value is the next argument, or null at the end of the list. Each option
        // that takes a value skips it with ++i.
        const char* value = i + 1 < count ? args[i + 1].c_str() : nullptr;
        if (arg == "--course") {
            options.course = static_cast<int32_t>(parseNumber("--course", value, 3));
            haveCourse = true;
            ++i;
        } else if (arg == "--seed") {
            // The bound 0xFFFFFFFF makes the cast to uint32_t lossless; the same holds for
            // --hiscore.
            options.seed = static_cast<uint32_t>(parseNumber("--seed", value, 0xFFFFFFFFull));
            haveSeed = true;
            ++i;
        } else if (arg == "--hiscore") {
            options.hiScore = static_cast<uint32_t>(parseNumber("--hiscore", value, 0xFFFFFFFFull));
            ++i;
        } else if (arg == "--ticks") {
            // maxTicks is set only by --ticks. The --replay check below reads maxTicks >= 0 as
            // "--ticks was given", and runSimulation reads a negative value as "no limit".
            options.maxTicks =
                static_cast<long long>(parseNumber("--ticks", value, 1000000000000ull));
            ++i;
        } else if (arg == "--input") {
            if (value == nullptr) {
                usageError("--input needs a file");
            }
            inputPath = value;
            ++i;
        } else if (arg == "--record" || arg == "--replay") {
            if (value == nullptr) {
                usageError(arg + " needs a file");
            }
            (arg == "--record" ? recordPath : replayPath) = value;
            ++i;
        } else if (arg == "--screenshot") {
            if (value == nullptr) {
                usageError("--screenshot needs TICK:FILE.png");
            }
#if VELNO_SIM_SCREENSHOTS
            ScreenshotRequest request;
            std::string error;
            if (!parseScreenshotRequest(value, request, error)) {
                usageError(error);
            }
            screenshots.push_back(request);
#else
            // Without screenshot support the option is still recognised, so the message names the
            // build rather than an unknown option.
            usageError("--screenshot: this build of velno-sim cannot paint pictures");
#endif
            ++i;
        } else if (arg == "--video") {
            if (value == nullptr) {
                usageError("--video needs a file");
            }
            videoPath = value;
            ++i;
        } else if (arg == "--video-scale") {
            // parseNumber accepts 0, so the lower bound of 1 is checked here.
            videoScale = static_cast<long long>(parseNumber("--video-scale", value, 8));
            if (videoScale < 1) {
                usageError("--video-scale: '0' is not a number from 1 to 8");
            }
            haveVideoOption = true;
            ++i;
        } else if (arg == "--from" || arg == "--to") {
            (arg == "--from" ? videoFrom : videoTo) =
                static_cast<long long>(parseNumber(arg.c_str(), value, 1000000000000ull));
            haveVideoOption = true;
            ++i;
        } else if (arg == "--lang") {
            if (value != nullptr && std::strcmp(value, "ja") == 0) {
                language = velno::Language::Japanese;
            } else if (value != nullptr && std::strcmp(value, "en") == 0) {
                language = velno::Language::English;
            } else {
                usageError("--lang needs ja or en");
            }
            ++i;
        } else if (arg == "--dump") {
            dump = true;
        } else if (arg == "--bot") {
            options.bot = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--version") {
            std::fputs("velno-sim " VELNO_VERSION "\n", stdout);
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    // This check runs after the loop, so these options may come before or after --video.
    if (haveVideoOption && videoPath.empty()) {
        usageError("--video-scale, --from and --to go with --video");
    }
#if VELNO_SIM_VIDEO
    VideoRequest video;
    if (!videoPath.empty()) {
        if (replayPath.empty()) {
            usageError("--video needs --replay FILE: a video shows a recorded game");
        }
        if (!videoContainerOf(videoPath, video.container)) {
            usageError("--video: '" + videoPath +
                       "': the extension names the format, one of .webm, .mp4 and .mkv");
        }
        video.path = videoPath;
        video.scale = static_cast<int>(videoScale);
        // Progress output is asked for only when stderr is a terminal, which keeps redirected logs
        // free of it.
        video.progress = ::isatty(STDERR_FILENO) != 0;
    }
#else
    if (!videoPath.empty()) {
        usageError("--video: this build of velno-sim cannot write videos");
    }
    (void)videoScale;
    (void)videoFrom;
    (void)videoTo;
#endif
    Replay replay;
    if (!replayPath.empty()) {
        // A replay brings its own course, seed, input and length. Any option that would set them
        // is refused rather than silently ignored.
        if (haveCourse || haveSeed || options.bot || !inputPath.empty() || !recordPath.empty() ||
            options.maxTicks >= 0) {
            usageError("--replay takes the game from the file: only --dump, --check, "
                       "--screenshot and --video go with it");
        }
        std::string error;
        if (!readReplayFile(replayPath, replay, error)) {
            std::fprintf(stderr, "velno-sim: %s\n", error.c_str());
            return 2;
        }
#if VELNO_SIM_VIDEO
        if (!videoPath.empty()) {
            // Frames 0 to ticks: the new game and the picture after every tick.
            const auto ticks = static_cast<long long>(replay.ticks);
            video.from = videoFrom < 0 ? 0 : videoFrom;
            video.to = videoTo < 0 ? ticks + 1 : videoTo;
            if (video.from > ticks) {
                usageError("--from " + std::to_string(video.from) + ": the replay has " +
                           std::to_string(ticks) + " ticks");
            }
            if (video.to > ticks + 1) {
                usageError("--to " + std::to_string(video.to) + ": the replay has " +
                           std::to_string(ticks) + " ticks (the last picture is after tick " +
                           std::to_string(ticks) + ", so --to goes up to " +
                           std::to_string(ticks + 1) + ")");
            }
            if (video.from >= video.to) {
                usageError("--from " + std::to_string(video.from) + " must come before --to " +
                           std::to_string(video.to));
            }
        }
#endif
        options.replay = std::move(replay);
        // The replay supplies course and seed, so the required-options check below passes for it.
        haveCourse = haveSeed = true;
    }
    if (!haveCourse || !haveSeed) {
        usageError("--course and --seed are required");
    }
    if (options.bot && !inputPath.empty()) {
        usageError("--bot and --input exclude each other");
    }
    if (!inputPath.empty()) {
        std::string text;
        std::string error;
        if (!readWholeFile(inputPath, text, error)) {
            std::fprintf(stderr, "velno-sim: cannot read input script '%s': %s\n",
                         inputPath.c_str(), error.c_str());
            return 2;
        }
        if (!parseInputScript(text, inputPath, options.script, error)) {
            std::fprintf(stderr, "velno-sim: %s\n", error.c_str());
            return 2;
        }
    }

    // Full buffering with a 64 KiB buffer keeps the per-tick dump from making one write per line.
    // The buffer is static so it still exists when stdout is flushed after main returns.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    SimObserver* simObserver = nullptr;
#if VELNO_SIM_SCREENSHOTS
    // Screenshots paint on a software canvas after every tick, as the window would.
    std::unique_ptr<SoftwareCanvas> canvas;
    std::unique_ptr<ScreenshotObserver> observer;
    if (!screenshots.empty()) {
        canvas = std::make_unique<SoftwareCanvas>();
        std::string error;
        // A failed init is only reported: the observer is still made, so any PNG that then cannot
        // be written appears among its problems after the game.
        if (!canvas->init(error, language)) {
            std::fprintf(stderr, "velno-sim: screenshots: %s\n", error.c_str());
        }
        observer = std::make_unique<ScreenshotObserver>(*canvas, screenshots);
        simObserver = observer.get();
    }
#else
    (void)language;  // nothing is painted in this build
#endif
#if VELNO_SIM_VIDEO
    // The video paints on a canvas of its own and mixes the game's sound.
    std::unique_ptr<SoftwareCanvas> videoCanvas;
    velno::MusicRenderer music;
    velno::OfflineMix mix(&music);
    std::unique_ptr<VideoExporter> exporter;
    ObserverPair both;
    if (!videoPath.empty()) {
        // Each effect sound is decoded into the offline channel. A sound that cannot be found or
        // decoded is reported and skipped, so that effect is silent in the video while the rest
        // still plays.
        for (int number : {SFX_MISFIRE, SFX_BLAST, SFX_SHOT, SFX_VIRUS_FIRE, SFX_DELIVERED}) {
            ResourceData data{};
            velno::MixWave wave;
            std::string error;
            if (!findResource(ResourceType::Wave, number, data) ||
                !velno::decodeWave(data.data, data.size, wave, error)) {
                std::fprintf(stderr, "velno-sim: video: no sound %d%s%s\n", number,
                             error.empty() ? "" : ": ", error.c_str());
                continue;
            }
            mix.channel().addSound(number, std::move(wave));
        }
        // Without the tune (or a soundfont) the video is silent of music, as
        // the game is, after a line that says so.
        const std::string musicPath = velno::findMusicFile();
        velno::MusicFile tune;
        if (!musicPath.empty()) {
            tune = velno::readMusicFile(musicPath);
        }
        std::string problem;
        // The first problem found is kept: no music file, a file that cannot be played, or a
        // soundfont or player that FluidSynth cannot open. The text given by music.open is
        // prefixed with the file's path.
        if (tune.status == velno::MusicStatus::Missing) {
            problem = std::string("no ") + velno::MUSIC_FILE_NAME + " found";
        } else if (tune.status == velno::MusicStatus::Unplayable) {
            problem = "cannot play " + musicPath + ": " + tune.reason;
        } else if (!music.open(tune.bytes, "", problem)) {
            problem = "cannot play " + musicPath + ": " + problem;
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "velno-sim: %s; the video has no music\n", problem.c_str());
        }
        videoCanvas = std::make_unique<SoftwareCanvas>();
        std::string error;
        if (!videoCanvas->init(error, language)) {
            std::fprintf(stderr, "velno-sim: video: %s\n", error.c_str());
        }
        // The exporter must open before the game starts, because it receives the picture and sound
        // of every tick. A failure here exits with status 1 before any tick is played.
        exporter = std::make_unique<VideoExporter>(*videoCanvas, mix, video);
        if (!exporter->open(error)) {
            std::fprintf(stderr, "velno-sim: %s\n", error.c_str());
            return 1;
        }
        // simObserver may still be null (no screenshots), which ObserverPair skips.
        both.first = simObserver;
        both.second = exporter.get();
        simObserver = &both;
    }
#endif
    std::vector<InputRun> recorded;
    // The dump goes to stdout only with --dump, and the runs are recorded only with --record.
    const SimResult result = runSimulation(options, dump ? stdout : nullptr, simObserver,
                                           recordPath.empty() ? nullptr : &recorded);
    // The end line is printed and flushed even when a problem follows, so the outcome is always on
    // stdout.
    printEndLine(stdout, result);
    std::fflush(stdout);
#if VELNO_SIM_SCREENSHOTS
    // Screenshot problems give exit status 1 before rule violations or playback differences are
    // looked at.
    if (observer != nullptr) {
        const std::vector<std::string> problems = observer->problems();
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "velno-sim: %s\n", problem.c_str());
        }
        if (!problems.empty()) {
            return 1;
        }
    }
#endif
    if (result.violation) {
        std::fprintf(stderr, "velno-sim: rule broken at %s\n", result.message.c_str());
        return 1;
    }
    velno::GameRunner& runner = velno::gameRunner();
    // finish gives the playback comparison for a replay. Its exitStatus decides the exit code when
    // the replay and the game differ.
    const velno::GameEnd end = runner.finish();
    if (!end.playbackDifference.empty()) {
        std::fprintf(stderr, "velno-sim: %s: the playback differs from the recording: %s\n",
                     replayPath.c_str(), end.playbackDifference.c_str());
        return end.exitStatus;
    }
    if (!recordPath.empty()) {
        std::string error;
        // The replay file is written from the runner's own recording, not from the `recorded` runs
        // that runSimulation filled in.
        if (!writeReplayFile(recordPath, runner.recording(), error)) {
            std::fprintf(stderr, "velno-sim: %s\n", error.c_str());
            return 1;
        }
    }
#if VELNO_SIM_VIDEO
    // The video is finished only when all earlier checks passed; any earlier return leaves it
    // unfinished.
    if (exporter != nullptr) {
        std::string error;
        if (!exporter->finish(error)) {
            std::fprintf(stderr, "velno-sim: %s: %s\n", videoPath.c_str(), error.c_str());
            return 1;
        }
    }
#endif
    return 0;
}
