// SPDX-License-Identifier: MIT
// velno on Linux: the process entry, the game window and its event loop on
// SDL. The game itself (its input source, start-up order, stepping, recording
// and what its end saves) is the shared runner's; this file gives it SDL's
// window, clock, keys, sticks and sound.
//
// Start-up: the high-score path, the intro and course dialogs, the window
// with its first paint (banner only), the course caption, the rest of the new
// game, the timer and the music. Shutdown saves the game (the high score and
// the replay) and then stops the sound, whichever way the window closed.
//
// With a high-score board set, its outbox is sent on a thread of its own
// from the start; a player's finished game joins the outbox once it is saved,
// and the process waits for the board at most 5 s after the window closed.
#include <SDL.h>
#include <SDL_image.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "render/canvas.h"
#include "render/catalogue.h"
#include "shell/common/replay.h"
#include "shell/common/arguments.h"
#include "shell/common/board_outbox.h"
#include "shell/common/daily_seed.h"
#include "shell/common/options.h"
#include "shell/common/playback.h"
#include "shell/common/runner.h"
#include "shell/common/tick_report.h"
#include "shell/common/language.h"
#include "shell/common/texts.h"
#include "shell/sdl/app_identity.h"
#include "shell/sdl/catalogue.h"
#include "shell/sdl/audio.h"
#include "shell/sdl/board_http.h"
#include "shell/sdl/dialogs.h"
#include "shell/sdl/hiscore_file.h"
#include "shell/sdl/outside_events.h"
#include "shell/sdl/sdl_input.h"
#include "shell/sdl/quiet_stderr.h"
#include "shell/sdl/sjis.h"

namespace {

// The language of the texts (the windows' captions, the dialogs).
velno::Language language = velno::Language::Japanese;

SDL_Window* gameWindow = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* frameTexture = nullptr;
SoftwareCanvas* canvas = nullptr;
bool windowClosed = false;
// The game: its input source (the player, the built-in player or a replay),
// its start-up steps, its recording and what its end saves.
velno::GameRunner& runner = velno::gameRunner();
// A replay's playback controls (pause, speed, jumps); none for other games.
std::unique_ptr<velno::PlaybackController> playback;
// The window's title: the course's caption (and a replay's position after it).
std::string gameCaption;
velno::Joysticks joysticks;
// The processed ticks' times, for the timing report (VELNO_TIMING=1).
velno::TickTimes tickTimes;

// The largest whole factor whose window fits in 3/4 of the desktop.
int defaultScale() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    int byWidth = mode.w * 3 / 4 / CLIENT_WIDTH;
    int byHeight = mode.h * 3 / 4 / CLIENT_HEIGHT;
    int scale = byWidth < byHeight ? byWidth : byHeight;
    return scale < 1 ? 1 : scale;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Starts SDL's video on a real display. SDL would otherwise settle for its
// invisible "offscreen" driver and wait for input that can never come.
bool openDisplay() {
    const bool driverChosen = isSet("SDL_VIDEODRIVER");
    if (!driverChosen && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fputs("velno: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                   stderr);
        return false;
    }
    // Closing a window is the window's own business (the intro's close box
    // asks the questions); only a signal or the session ending means quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    velno::installX11ErrorHandlers();
    if (velno::quietly([] { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER); }) != 0) {
        std::fprintf(stderr, "velno: cannot open a display: %s\n", SDL_GetError());
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "x11") {
        // Software-drawn windows (the dialogs, and the game where GL runs on
        // the processor) go to X directly; SDL would otherwise pass them
        // through GL, which costs a great deal where GL is itself software.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        if (isSet("DISPLAY")) {
            std::fprintf(stderr, "velno: cannot open a display: cannot connect to X display %s\n",
                         std::getenv("DISPLAY"));
        } else {
            std::fprintf(stderr, "velno: cannot open a display: cannot connect to Wayland display %s\n",
                         std::getenv("WAYLAND_DISPLAY"));
        }
        SDL_Quit();
        return false;
    }
    return true;
}

uint64_t wallClockMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Shows the canvas: the frame scaled by a whole factor, letterboxed in black.
void present() {
    if (windowClosed || renderer == nullptr) return;
    SDL_UpdateTexture(frameTexture, nullptr, canvas->pixels(), CLIENT_WIDTH * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, frameTexture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void paintIfDamaged() {
    if (windowClosed || !canvas->hasDamage()) return;
    canvas->paint();
    present();
}

// The window icon: the embedded icon file, or else the bad-mail envelope on
// a transparent square.
void setWindowIcon() {
    ResourceData data{};
    if (findResource(ResourceType::Icon, ICON_MAIN, data)) {
        SDL_RWops* rw = SDL_RWFromConstMem(data.data, static_cast<int>(data.size));
        SDL_Surface* icon = rw != nullptr ? IMG_LoadICO_RW(rw) : nullptr;
        if (rw != nullptr) SDL_RWclose(rw);
        if (icon != nullptr) {
            SDL_SetWindowIcon(gameWindow, icon);
            SDL_FreeSurface(icon);
            return;
        }
    }
    const Picture* envelope = canvas->pictures().find(BMP_MAIL_PURPLE);
    if (envelope == nullptr || envelope->width > 32 || envelope->height > 32) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_FillRect(icon, nullptr, 0);
    const int left = (32 - envelope->width) / 2, top = 32 - envelope->height - 4;
    for (int y = 0; y < envelope->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) +
                                                (top + y) * icon->pitch);
        for (int x = 0; x < envelope->width; ++x) {
            row[left + x] = 0xFF000000u | envelope->pixels[static_cast<std::size_t>(y * envelope->width + x)];
        }
    }
    SDL_SetWindowIcon(gameWindow, icon);
    SDL_FreeSurface(icon);
}

// True when the renderer is OpenGL drawn by the processor (Mesa's llvmpipe
// and the like, as on a virtual X server).
bool isSoftwareOpenGl(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (name == nullptr) return false;
    const std::string renderer = reinterpret_cast<const char*>(name);
    return renderer.find("llvmpipe") != std::string::npos ||
           renderer.find("softpipe") != std::string::npos ||
           renderer.find("Software Rasterizer") != std::string::npos;
}

bool createGameWindow(int scale) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The first title, before the course caption replaces it.
    const std::string title =
        velno::sjisToUtf8(velno::texts::sjis(velno::texts::Id::IntroCaption, language));
    gameWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, CLIENT_WIDTH * scale,
                                  CLIENT_HEIGHT * scale, SDL_WINDOW_HIDDEN);
    if (gameWindow == nullptr) return false;
    renderer = SDL_CreateRenderer(gameWindow, -1, 0);
    if (renderer != nullptr && isSoftwareOpenGl(renderer)) {
        // A GL renderer that draws on the processor costs far more than SDL's
        // own software renderer for one scaled picture per frame.
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr) renderer = SDL_CreateRenderer(gameWindow, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return false;
    SDL_RenderSetLogicalSize(renderer, CLIENT_WIDTH, CLIENT_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    frameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     CLIENT_WIDTH, CLIENT_HEIGHT);
    if (frameTexture == nullptr) return false;
    setWindowIcon();
    SDL_ShowWindow(gameWindow);
    SDL_RaiseWindow(gameWindow);
    // Without a window manager nothing else gives the new window the keyboard.
    SDL_SetWindowInputFocus(gameWindow);
    return true;
}

void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(gameWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
}

// The game's clock, whose millisecond count each step gives the game:
// nanoseconds since start-up on the monotonic clock.
uint64_t clockStartNs = 0;

uint64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t clockNs() { return monotonicNs() - clockStartNs; }

constexpr uint64_t NS_PER_MS = 1000000;

// The game's wrapping millisecond clock.
uint32_t clockMs() { return static_cast<uint32_t>(clockNs() / NS_PER_MS); }
// How long before a timer message is due the loop stops waiting for events
// and sleeps to the due moment itself: waking from an event wait is often a
// millisecond or more late, a plain sleep to a set moment is not.
constexpr uint64_t WAKE_EARLY_NS = 3 * NS_PER_MS;

// The moment (on the game's clock) the millisecond count reaches `ms`, where
// `ms` is a recent or coming value of clockMs().
uint64_t momentOfMs(uint32_t ms) {
    const uint64_t now = clockNs();
    const auto ahead = static_cast<int32_t>(ms - static_cast<uint32_t>(now / NS_PER_MS));
    return (now / NS_PER_MS + static_cast<uint64_t>(static_cast<int64_t>(ahead))) * NS_PER_MS;
}

// Waits for the next event until the moment `dueNs`: true with an event in
// `e`, false when the moment has come.
bool waitForEvent(SDL_Event& e, uint64_t dueNs) {
    const uint64_t now = clockNs();
    if (now + WAKE_EARLY_NS + NS_PER_MS <= dueNs) {
        const auto ms = static_cast<int>((dueNs - now - WAKE_EARLY_NS) / NS_PER_MS);
        return SDL_WaitEventTimeout(&e, ms) != 0;
    }
    if (SDL_PollEvent(&e) != 0) return true;
    if (now < dueNs) {
        const timespec due{static_cast<time_t>((dueNs + clockStartNs) / 1000000000u),
                           static_cast<long>((dueNs + clockStartNs) % 1000000000u)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            if (velno::quitSignalReceived()) break;
        }
    }
    return false;
}

// What the player holds now: the game's keys and the two sticks.
velno::HeldInput heldInput() {
    velno::HeldInput held;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    held.keys = velno::heldKeysFrom(state, count);
    held.sticks[0] = joysticks.read(0);
    held.sticks[1] = joysticks.read(1);
    return held;
}

bool windowInFront() {
    return !windowClosed && gameWindow != nullptr &&
           (SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// The game timer. Each timer message comes at the very moment the runner
// says the next is due: 36 ms after the last tick the game processed, the
// soonest its time gate takes one, so no tick is lost to the jitter of
// waking up; while the window is not in front, every 36 ms.
void timerMessage(uint64_t& dueNs) {
    if (playback != nullptr) {
        const uint32_t now = clockMs();
        const velno::PlaybackStep step = playback->timer(now, windowInFront());
        for (int i = 0; i < step.ticks; ++i) tickTimes.note(now);
        dueNs = momentOfMs(step.nextDueMs);
        paintIfDamaged();
        return;
    }
    velno::StepInput input;
    input.nowMs = clockMs();
    input.foreground = windowInFront();
    if (runner.isPlayersGame()) input.held = heldInput();
    const velno::StepResult step = runner.step(input);
    if (step.ticked) tickTimes.note(gameState.lastTickTime);
    dueNs = momentOfMs(step.nextDueMs);
    paintIfDamaged();
}

// Ends the game as its close box does.
void endFromOutside() {
    if (playback != nullptr) {
        playback->stop();
    } else {
        runner.endFromOutside();
    }
}

// A replay's position in the window's title, when it is due.
void showPlaybackPosition() {
    if (playback == nullptr || windowClosed || !playback->titleDue(clockMs())) return;
    SDL_SetWindowTitle(gameWindow, velno::playbackTitle(gameCaption, playback->position()).c_str());
}

// A key of a replay's playback controls (shell/common/playback.h); Escape
// ends it as before.
void playbackKey(const SDL_KeyboardEvent& key, uint64_t& dueNs) {
    const velno::PlaybackAction action = velno::playbackActionForKey(SDL_GetKeyName(key.keysym.sym));
    if (action == velno::PlaybackAction::None) return;
    if (key.repeat && (action == velno::PlaybackAction::TogglePause ||
                       action == velno::PlaybackAction::ToStart ||
                       action == velno::PlaybackAction::ToEnd)) {
        return;
    }
    playback->apply(action, clockMs());
    // A jump painted its last ticks into the canvas already: show the frame.
    if (canvas->hasDamage()) canvas->paint();
    present();
    // The timer looks again at once: a resumed or faster playback has its
    // next tick due sooner.
    dueNs = clockNs();
}

void runMessageLoop() {
    uint64_t dueNs = momentOfMs(clockMs() + TICK_PERIOD_MS);
    SDL_Event e;
    while (!windowClosed) {
        if (velno::quitSignalReceived()) {
            endFromOutside();
            break;
        }
        if (!waitForEvent(e, dueNs)) {
            if (clockNs() >= dueNs) timerMessage(dueNs);
            showPlaybackPosition();
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                endFromOutside();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    endFromOutside();
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present();
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode key = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
                    if (!e.key.repeat) toggleFullscreen();
                } else if (alt && key == SDLK_F4) {
                    endFromOutside();
                } else if (runner.source() == velno::InputSource::Bot &&
                           !velno::isGameKeyOrAlt(key)) {
                    endFromOutside();
                } else if (playback != nullptr) {
                    playbackKey(e.key, dueNs);
                }
                break;
            }
            case SDL_JOYDEVICEADDED:
            case SDL_JOYDEVICEREMOVED:
                joysticks.reopen();
                break;
            default:
                break;
        }
        // A stream of other events must not hold the timer back.
        if (!windowClosed && clockNs() >= dueNs) timerMessage(dueNs);
        showPlaybackPosition();
    }
}

// Where the high scores (and beside them the replays) are kept.
std::string iniPath;
bool gameSaved = false;
// The day of the challenge a --daily game plays.
std::optional<velno::CivilDate> dailyDate;
// The high-score board, when one is set: what sends the outbox in the
// background (none: no board, no traffic), and when the game's window closed
// (the sending ends 5 s after).
velno::BoardCourier* boardCourier = nullptr;
constexpr auto BOARD_GRACE = std::chrono::seconds(5);
std::optional<std::chrono::steady_clock::time_point> windowClosedAt;
// What the end of the game asked for.
velno::GameEnd gameEnd;

// Saves the game as its end asks: the player's high score and the replay of
// the player's game beside it, once. Runs between two ticks: after the loop,
// or when the X server went away.
void saveGame() {
    if (gameSaved) return;
    gameSaved = true;
    gameEnd = runner.finish();
    const velno::GameEnd& end = gameEnd;
    // The best replay is the game that beat what is stored when it is saved
    // (another game may have raised it since this one started).
    uint32_t storedHiScore = end.recording.hiScore;
    if (end.savesHiScore) velno::saveHiScore(iniPath, end.hiScoreKey, end.hiScore, &storedHiScore);
    if (end.keepsReplay) {
        const std::size_t slash = iniPath.rfind('/');
        const std::string folder =
            (slash == std::string::npos ? std::string(".") : iniPath.substr(0, slash)) +
            "/replays";
        std::string error;
        if (!keepGameReplays(folder, end.recording, storedHiScore, error)) {
            std::fprintf(stderr, "velno: the replay of this game was not kept: %s\n",
                         error.c_str());
        }
    }
    // Only now, with the high score and the replay saved: the player's game
    // that ended in the game over goes to the board (one closed before that
    // is no finished game, the board would refuse it).
    if (boardCourier != nullptr && end.keepsReplay && gameState.phase == PHASE_GAMEOVER) {
        std::string file;
        std::string error;
        if (velno::putInOutbox(velno::outboxFolderOf(iniPath), end.recording, dailyDate, file,
                               error)) {
            boardCourier->sendAgain();
        } else {
            std::fprintf(stderr, "velno: this game does not go to the board: %s\n", error.c_str());
        }
    }
}

// The game's end closes the window: hidden now, destroyed by SDL_Quit. SDL
// 2.26 may still send its wake-up message to the window after it is
// destroyed (an event posted after a wait), and X answers that with an error
// that ends the process with status 1, before the high score is saved.
void closeGameWindow() {
    if (windowClosed) return;
    windowClosed = true;
    windowClosedAt = std::chrono::steady_clock::now();
    if (frameTexture != nullptr) SDL_DestroyTexture(frameTexture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (gameWindow != nullptr) SDL_HideWindow(gameWindow);
    frameTexture = nullptr;
    renderer = nullptr;
    gameWindow = nullptr;
}

// The window the runner shows the game in: the canvas takes the
// invalidations, and the game's end closes it.
class SdlScreen final : public velno::GameScreen {
public:
    void invalidate(const Rect& r) override {
        if (canvas != nullptr) canvas->invalidate(r.left, r.top, r.right, r.bottom);
    }
    void invalidateAll() override {
        if (canvas != nullptr) canvas->invalidateAll();
    }
    void close() override { closeGameWindow(); }
};
SdlScreen screen;

// The user's login name, the board's name when none is set.
std::string loginName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

void sayOnStderr(const std::string& line) {
    std::fprintf(stderr, "velno: %s\n", line.c_str());
}

// velno --submit: the outbox sent now, one line per game on stdout; 0 when
// nothing is left to send.
int submitOutbox(const velno::Options& options) {
    const std::string ini = velno::hiScoreFilePath();
    velno::BoardSettings stored;
    std::string problem;
    if (!velno::loadBoardSettings(ini, stored, problem)) {
        std::fprintf(stderr, "velno: cannot read %s (%s)\n", ini.c_str(), problem.c_str());
        return 1;
    }
    if (options.board.empty() && !stored.configured()) {
        std::fprintf(stderr,
                     "velno: no board to send to: give --board URL, or set URL= in the [BOARD] "
                     "section of %s\n",
                     ini.c_str());
        return 2;
    }
    velno::BoardSettings settings;
    std::string error;
    if (!velno::settleBoardSettings(ini, velno::BoardSettings{options.board, options.name, ""},
                                    loginName(), settings, error)) {
        std::fprintf(stderr, "velno: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = velno::outboxFolderOf(ini);
    const std::shared_ptr<velno::BoardSender> sender = velno::makeHttpBoardSender();
    const velno::SendDeadline noDeadline;
    const std::vector<velno::OutboxReport> reports =
        velno::sendOutbox(folder, settings, *sender, noDeadline);
    if (reports.empty()) {
        std::printf("velno: no game waits in %s\n", folder.c_str());
        return 0;
    }
    bool left = false;
    for (const velno::OutboxReport& report : reports) {
        std::printf("%s: %s\n", report.file.c_str(), velno::describe(report).c_str());
        left = left || report.fate == velno::OutboxFate::Kept;
    }
    return left ? 1 : 0;
}

}  // namespace

// ---- Entry ---------------------------------------------------------------

int main(int argc, char** argv) {
    const uint64_t startMs = wallClockMs();
    clockStartNs = monotonicNs();
    velno::Options options;
    {
        int exitCode = 0;
        std::string message;
        if (!velno::parseOptions(velno::programArguments(argc, argv), options, exitCode,
                                 message,
                                 velno::boardClientAvailable() ? velno::BoardOptions::Available
                                                               : velno::BoardOptions::Unavailable,
                                 velno::LanguageOptions::Available,
                                 velno::ReplayControls::Available)) {
            std::fputs(message.c_str(), exitCode == 0 ? stdout : stderr);
            return exitCode;
        }
    }
    language = velno::chooseLanguage(velno::localeEnvironment(), options.language);
    if (language == velno::Language::English) {
        std::string error;
        if (!velno::openEnglishCatalogue(error)) {
            std::fprintf(stderr, "velno: %s\n", error.c_str());
            language = velno::Language::Japanese;
        }
    }
    if (options.submit) return submitOutbox(options);
    if (!options.replay.empty()) {
        Replay replay;
        std::string error;
        if (!readReplayFile(options.replay, replay, error)) {
            std::fprintf(stderr, "velno: %s\n", error.c_str());
            return 2;
        }
        runner.plan(velno::GamePlan::playback(std::move(replay)));
    } else if (options.demo) {
        velno::GamePlan plan = velno::GamePlan::bot(options.course);
        if (options.seed) plan.seed = options.seed;
        runner.plan(std::move(plan));
    }
    tickTimes.start();

    velno::nameApplication();
    if (!openDisplay()) return 1;
    // From here on a signal or the X server going away ends the game through
    // its shutdown, which saves it.
    velno::catchQuitSignals();
    velno::guardX11();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "velno: no joysticks (%s); keyboard only\n", SDL_GetError());
    }
    const int scale = options.scale > 0 ? options.scale : defaultScale();

    // The high-score file's place.
    iniPath = velno::hiScoreFilePath();

    // With a board set (in the file or on the command line), the outbox is
    // sent in the background from now on; the player's finished game joins it.
    std::unique_ptr<velno::BoardCourier> courier;
    {
        velno::BoardSettings stored;
        std::string problem;
        if (!velno::loadBoardSettings(iniPath, stored, problem)) {
            std::fprintf(stderr, "velno: cannot read %s (%s); nothing goes to the board\n",
                         iniPath.c_str(), problem.c_str());
        } else if (stored.configured() || !options.board.empty()) {
            courier = std::make_unique<velno::BoardCourier>(
                iniPath, velno::BoardSettings{options.board, options.name, ""}, loginName(),
                velno::makeHttpBoardSender(), sayOnStderr);
            courier->start();
            boardCourier = courier.get();
        }
    }

    if (options.replay.empty() && !options.demo) {
        int course = -1;
        velno::DialogUi ui;
        std::string error;
        if (!ui.init(scale, language, error)) {
            std::fprintf(stderr, "velno: %s; the dialogs show no text\n", error.c_str());
        }
        course = velno::runDialogs(ui);
        if (course == velno::DIALOG_FAILED) {
            std::fprintf(stderr, "velno: cannot show the dialog window: %s\n", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        if (course < 0) {
            // Refused, cancelled or asked to quit: no game, no file.
            SDL_Quit();
            return 0;
        }
        if (options.daily) {
            dailyDate = velno::utcDateOf(static_cast<int64_t>(std::time(nullptr)));
            runner.plan(velno::GamePlan::daily(course, *dailyDate));
            std::fprintf(stderr, "velno: the daily challenge of %s on %s\n",
                         velno::formatDate(*dailyDate).c_str(),
                         std::string(velno::courseSlug(course)).c_str());
        } else {
            velno::GamePlan plan = velno::GamePlan::player(course);
            if (options.seed) plan.seed = options.seed;
            runner.plan(std::move(plan));
        }
    }
    const int course = runner.course();

    const uint64_t sdlReadyMs = wallClockMs();
    // Pictures (in the language of the texts) and fonts of the frame.
    static SoftwareCanvas frameCanvas;
    canvas = &frameCanvas;
    {
        std::string error;
        if (!frameCanvas.init(error, language)) {
            while (!error.empty() && (error.back() == ' ' || error.back() == ';')) error.pop_back();
            std::fprintf(stderr, "velno: %s\n", error.c_str());
        }
    }

    const uint64_t canvasReadyMs = wallClockMs();
    runner.beginBeforeWindow();
    if (!createGameWindow(scale)) {
        std::fprintf(stderr, "velno: cannot create the game window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The first paint: the game is not set up yet, so only the banner shows.
    frameCanvas.invalidateAll();
    paintIfDamaged();
    runner.windowOpened(&screen);
    if (tickTimes.on()) {
        const uint64_t now = wallClockMs();
        std::fprintf(stderr,
                     "velno: first frame at %llu, %llu ms after main (SDL and dialogs %llu ms, "
                     "pictures and fonts %llu ms, window and first paint %llu ms)\n",
                     static_cast<unsigned long long>(now),
                     static_cast<unsigned long long>(now - startMs),
                     static_cast<unsigned long long>(sdlReadyMs - startMs),
                     static_cast<unsigned long long>(canvasReadyMs - sdlReadyMs),
                     static_cast<unsigned long long>(now - canvasReadyMs));
    }
    static constexpr velno::texts::Id CAPTIONS[COURSE_COUNT] = {
        velno::texts::Id::WindowDialup, velno::texts::Id::WindowIsdn, velno::texts::Id::WindowAdsl,
        velno::texts::Id::WindowHikari};
    std::string& caption = gameCaption;
    caption = velno::sjisToUtf8(velno::texts::sjis(CAPTIONS[course], language));
    if (dailyDate) {
        caption += " (" + velno::sjisToUtf8(velno::texts::sjis(velno::texts::Id::WindowDaily, language)) +
                   " " + velno::formatDate(*dailyDate) + ")";
    }
    SDL_SetWindowTitle(gameWindow, caption.c_str());
    // The random source is seeded from the clock (a replay's own seed wins),
    // and the stored high score is read for the player's games only.
    const uint32_t storedHiScore = runner.isPlayersGame()
                                       ? velno::loadHiScore(iniPath, COURSES[course].hiScoreKey)
                                       : 0;
    runner.setEffects(&velno::mixerEffects());
    runner.beginAfterWindow(SDL_GetTicks(), storedHiScore);
    if (runner.source() == velno::InputSource::Replay) {
        playback = std::make_unique<velno::PlaybackController>(runner);
        playback->begin(&screen, &velno::mixerEffects(), clockMs(), [] { canvas->paint(); });
        showPlaybackPosition();
    }
    if (runner.isPlayersGame()) velno::setDisplayLostAction(saveGame);

    joysticks.reopen();
    velno::openAudio();
    velno::startMusic();

    runMessageLoop();
    std::fputs(tickTimes.report().c_str(), stderr);

    // The game is saved before the sound is stopped, so that nothing the
    // audio does can lose it.
    saveGame();
    velno::setDisplayLostAction(nullptr);
    const int status = gameEnd.exitStatus;
    if (!gameEnd.playbackDifference.empty()) {
        std::fprintf(stderr, "velno: %s: the playback differs from the recording: %s\n",
                     options.replay.c_str(), gameEnd.playbackDifference.c_str());
    }
    velno::shutDownAudio(status);
    joysticks.close();
    SDL_Quit();
    // The board gets at most 5 s after the window closed; what it did not
    // take by then stays in the outbox for the next start.
    if (courier != nullptr) {
        boardCourier = nullptr;
        const auto closed = windowClosedAt.value_or(std::chrono::steady_clock::now());
        if (!courier->finish(closed + BOARD_GRACE)) {
            std::fputs("velno: the board did not answer in time; the game waits in the outbox\n",
                       stderr);
            std::fflush(nullptr);
            ::_exit(status);
        }
    }
    return status;
}
