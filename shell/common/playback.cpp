// SPDX-License-Identifier: MIT
#include "shell/common/playback.h"

#include <algorithm>
#include <cstdio>

namespace velno {

namespace {

constexpr PlaybackSpeed SPEEDS[PLAYBACK_SPEED_COUNT] = {{1, 4}, {1, 2}, {1, 1},
                                                        {2, 1}, {4, 1}, {8, 1}};

// The ticks after which the real clock's count starts again from the tick
// reached (about 40 minutes at speed 1), a multiple of every speed's
// numerator.
constexpr uint64_t ANCHOR_TICKS = 65536;

// How often the position is shown while it only advances.
constexpr uint32_t TITLE_PERIOD_MS = 250;

struct KeyBinding {
    std::string_view name;
    PlaybackAction action;
};

// The browser's names (KeyboardEvent.key) and SDL's (SDL_GetKeyName).
constexpr KeyBinding KEYS[] = {
    {" ", PlaybackAction::TogglePause},
    {"Space", PlaybackAction::TogglePause},
    {"ArrowRight", PlaybackAction::StepForward},
    {"Right", PlaybackAction::StepForward},
    {".", PlaybackAction::StepForward},
    {"ArrowLeft", PlaybackAction::StepBack},
    {"Left", PlaybackAction::StepBack},
    {",", PlaybackAction::StepBack},
    {"PageUp", PlaybackAction::JumpBack},
    {"PageDown", PlaybackAction::JumpForward},
    {"Home", PlaybackAction::ToStart},
    {"End", PlaybackAction::ToEnd},
    {"+", PlaybackAction::Faster},
    {"=", PlaybackAction::Faster},
    {"Keypad +", PlaybackAction::Faster},
    {"-", PlaybackAction::Slower},
    {"Keypad -", PlaybackAction::Slower},
    {"Escape", PlaybackAction::Stop},
};

}  // namespace

PlaybackSpeed playbackSpeed(int index) {
    return SPEEDS[std::clamp(index, 0, PLAYBACK_SPEED_COUNT - 1)];
}

PlaybackAction playbackActionForKey(std::string_view name) {
    for (const KeyBinding& key : KEYS) {
        if (key.name == name) return key.action;
    }
    return PlaybackAction::None;
}

std::string formatPlaybackTime(uint64_t ticks) {
    const uint64_t tenths = ticks * TICK_PERIOD_MS / 100;
    const uint64_t hours = tenths / 36000;
    const auto minutes = static_cast<unsigned>(tenths / 600 % 60);
    const auto seconds = static_cast<unsigned>(tenths / 10 % 60);
    const auto tenth = static_cast<unsigned>(tenths % 10);
    char text[16];
    if (hours > 0) {
        std::snprintf(text, sizeof text, ":%02u:%02u.%u", minutes, seconds, tenth);
        return std::to_string(hours) + text;
    }
    std::snprintf(text, sizeof text, "%u:%02u.%u", minutes, seconds, tenth);
    return text;
}

std::string formatPlaybackSpeed(int speedIndex) {
    const PlaybackSpeed speed = playbackSpeed(speedIndex);
    char text[16];
    if (speed.denominator != 1) {
        std::snprintf(text, sizeof text, "x%d/%d", speed.numerator, speed.denominator);
    } else {
        std::snprintf(text, sizeof text, "x%d", speed.numerator);
    }
    return text;
}

std::string formatPlaybackPosition(const PlaybackPosition& position) {
    std::string text = std::to_string(position.tick) + "/" + std::to_string(position.total) + " " +
                       formatPlaybackTime(position.tick) + "/" +
                       formatPlaybackTime(position.total) + " " +
                       formatPlaybackSpeed(position.speedIndex);
    if (position.paused) text += " paused";
    return text;
}

std::string playbackTitle(std::string_view caption, const PlaybackPosition& position) {
    std::string title(caption);
    title += " - ";
    title += formatPlaybackPosition(position);
    return title;
}

// Passes the game's sounds on to the platform's effects while they are to be
// heard.
class PlaybackController::EffectGate final : public GameEffects {
public:
    explicit EffectGate(const PlaybackController& playback) : playback_(playback) {}
    void play(int number, bool noStop) override {
        if (playback_.effects_ != nullptr && playback_.effectsAudible()) {
            playback_.effects_->play(number, noStop);
        }
    }

private:
    const PlaybackController& playback_;
};

// The window the runner sees: the platform's, except that a jump hides what
// the game invalidates, and that the game closing its window during a jump
// or a step holds the playback at its end instead.
class PlaybackController::Window final : public GameScreen {
public:
    explicit Window(PlaybackController& playback) : playback_(playback) {}
    void invalidate(const Rect& area) override {
        if (!playback_.hidden_ && playback_.screen_ != nullptr) playback_.screen_->invalidate(area);
    }
    void invalidateAll() override {
        if (!playback_.hidden_ && playback_.screen_ != nullptr) playback_.screen_->invalidateAll();
    }
    void close() override {
        if (playback_.holdEnd_) {
            playback_.heldAtEnd_ = true;
        } else if (playback_.screen_ != nullptr) {
            playback_.screen_->close();
        }
    }

private:
    PlaybackController& playback_;
};

PlaybackController::PlaybackController(GameRunner& runner)
    : runner_(runner),
      gate_(std::make_unique<EffectGate>(*this)),
      window_(std::make_unique<Window>(*this)) {}

PlaybackController::~PlaybackController() {
    if (screen_ == nullptr) return;
    runner_.setEffects(effects_);
    if (runner_.windowOpen()) runner_.windowOpened(screen_);
}

void PlaybackController::begin(GameScreen* screen, GameEffects* effects, uint32_t nowMs,
                               void (*paint)()) {
    screen_ = screen;
    effects_ = effects;
    paint_ = paint;
    runner_.setEffects(gate_.get());
    if (runner_.windowOpen()) runner_.windowOpened(window_.get());
    speed_ = PLAYBACK_NORMAL_SPEED;
    paused_ = false;
    jumping_ = false;
    hidden_ = false;
    holdEnd_ = false;
    heldAtEnd_ = false;
    titleShown_ = false;
    titleChanged_ = true;
    anchor(nowMs);
}

void PlaybackController::anchor(uint32_t nowMs) {
    anchorMs_ = nowMs;
    anchorTick_ = runner_.ticks();
}

bool PlaybackController::windowOpen() const {
    return runner_.windowOpen() || heldAtEnd_;
}

bool PlaybackController::effectsAudible() const {
    return !jumping_ && speed_ <= PLAYBACK_LOUDEST_FAST_SPEED;
}

// One tick on the playback's own clock: tick k at k x 36 ms.
StepResult PlaybackController::stepOnce() {
    StepInput input;
    input.nowMs = static_cast<uint32_t>((runner_.ticks() + 1) * TICK_PERIOD_MS);
    input.foreground = true;
    return runner_.step(input);
}

PlaybackStep PlaybackController::timer(uint32_t nowMs, bool foreground) {
    PlaybackStep out;
    out.windowOpen = windowOpen();
    out.nextDueMs = nowMs + TICK_PERIOD_MS;
    if (!out.windowOpen) return out;
    if (paused_ || heldAtEnd_ || !foreground) {
        // The game holds; it goes on from where it is when it may.
        anchor(nowMs);
        return out;
    }
    const PlaybackSpeed speed = playbackSpeed(speed_);
    const auto periodNum = static_cast<uint64_t>(TICK_PERIOD_MS) * speed.denominator;
    const auto elapsed = static_cast<int32_t>(nowMs - anchorMs_);
    if (elapsed < 0) anchor(nowMs);  // a clock that went back
    const uint64_t due =
        elapsed < 0 ? 0 : static_cast<uint64_t>(elapsed) * speed.numerator / periodNum;
    const uint64_t done = runner_.ticks() - anchorTick_;
    uint64_t count = due > done ? due - done : 0;
    // A platform that fell far behind (a stalled machine) does not catch up
    // in one burst: it goes on from now.
    const uint64_t most = std::max<uint64_t>(2, 2 * speed.numerator / speed.denominator);
    const bool behind = count > most;
    if (behind) count = most;
    for (uint64_t i = 0; i < count && runner_.windowOpen(); ++i) {
        const StepResult step = stepOnce();
        if (step.ticked) ++out.ticks;
        if (step.damaged) {
            if (!out.damaged) {
                out.damage = step.damage;
                out.damaged = true;
            } else {
                out.damage.left = std::min(out.damage.left, step.damage.left);
                out.damage.top = std::min(out.damage.top, step.damage.top);
                out.damage.right = std::max(out.damage.right, step.damage.right);
                out.damage.bottom = std::max(out.damage.bottom, step.damage.bottom);
            }
        }
    }
    if (behind) {
        anchor(nowMs);
    } else if (runner_.ticks() - anchorTick_ >= ANCHOR_TICKS) {
        // Hours of play: counted on from the tick due then (whole
        // milliseconds at every speed), within the clock's range.
        const uint64_t since = runner_.ticks() - anchorTick_;
        anchorMs_ += static_cast<uint32_t>(since * periodNum / speed.numerator);
        anchorTick_ = runner_.ticks();
    }
    out.windowOpen = windowOpen();
    // The next tick: the k-th after the anchor is due k x 36 ms / speed after it.
    const uint64_t next = runner_.ticks() - anchorTick_ + 1;
    const uint64_t afterMs = (next * periodNum + speed.numerator - 1) / speed.numerator;
    out.nextDueMs = anchorMs_ + static_cast<uint32_t>(afterMs);
    return out;
}

void PlaybackController::apply(PlaybackAction action, uint32_t nowMs) {
    switch (action) {
        case PlaybackAction::None: break;
        case PlaybackAction::TogglePause: togglePause(nowMs); break;
        case PlaybackAction::StepForward: stepForward(); break;
        case PlaybackAction::StepBack:
            pause();
            seekBy(-1, nowMs);
            break;
        case PlaybackAction::JumpBack: seekBy(-static_cast<int64_t>(PLAYBACK_JUMP_TICKS), nowMs); break;
        case PlaybackAction::JumpForward: seekBy(static_cast<int64_t>(PLAYBACK_JUMP_TICKS), nowMs); break;
        case PlaybackAction::ToStart: seekToStart(nowMs); break;
        case PlaybackAction::ToEnd: seekToEnd(nowMs); break;
        case PlaybackAction::Faster: faster(nowMs); break;
        case PlaybackAction::Slower: slower(nowMs); break;
        case PlaybackAction::Stop: stop(); break;
    }
}

void PlaybackController::pause() {
    if (paused_) return;
    paused_ = true;
    titleChanged_ = true;
}

void PlaybackController::resume(uint32_t nowMs) {
    if (!windowOpen()) return;
    if (heldAtEnd_) {
        // The end, reached by a jump: it ends now, as playing on to it does.
        heldAtEnd_ = false;
        paused_ = false;
        titleChanged_ = true;
        if (screen_ != nullptr) screen_->close();
        return;
    }
    if (!paused_) return;
    paused_ = false;
    titleChanged_ = true;
    anchor(nowMs);
}

void PlaybackController::togglePause(uint32_t nowMs) {
    if (paused_) {
        resume(nowMs);
    } else {
        pause();
    }
}

void PlaybackController::setSpeed(int index, uint32_t nowMs) {
    const int speed = std::clamp(index, 0, PLAYBACK_SPEED_COUNT - 1);
    if (speed == speed_) return;
    speed_ = speed;
    titleChanged_ = true;
    anchor(nowMs);
}

void PlaybackController::stepForward() {
    pause();
    if (heldAtEnd_ || !runner_.windowOpen()) return;
    holdEnd_ = true;
    stepOnce();
    holdEnd_ = false;
    titleChanged_ = true;
}

void PlaybackController::seekBy(int64_t ticks, uint32_t nowMs) {
    const auto now = static_cast<int64_t>(runner_.ticks());
    seekTo(ticks < 0 && -ticks > now ? 0 : now + ticks, nowMs);
}

void PlaybackController::seekToEnd(uint32_t nowMs) {
    seekTo(static_cast<int64_t>(runner_.planned().replay.ticks), nowMs);
}

void PlaybackController::seekTo(int64_t tick, uint32_t nowMs) {
    if (!windowOpen()) return;
    const uint64_t total = runner_.planned().replay.ticks;
    const uint64_t target = tick < 0 ? 0 : std::min(static_cast<uint64_t>(tick), total);
    if (target == runner_.ticks()) return;
    if (target > runner_.ticks() && heldAtEnd_) return;  // the game ended before it
    jumpTo(target, nowMs);
}

// A new game as the platform's start-up makes it, with no sound.
void PlaybackController::restart() {
    runner_.beginBeforeWindow();
    runner_.windowOpened(window_.get());
    runner_.beginAfterWindow(0, 0);  // the replay's seed and high score win
    heldAtEnd_ = false;
}

void PlaybackController::jumpTo(uint64_t target, uint32_t nowMs) {
    jumping_ = true;
    holdEnd_ = true;
    hidden_ = true;
    // From here on the window shows every tick (nothing, without a painter).
    const uint64_t painted =
        paint_ == nullptr ? target : target - std::min(target, PLAYBACK_PAINTED_TICKS);
    bool whole = true;
    if (target < runner_.ticks()) {
        restart();
    } else if (runner_.ticks() >= painted) {
        whole = false;  // the window shows the tick it is at: paint on from there
    }
    while (runner_.ticks() < painted && runner_.windowOpen()) stepOnce();
    hidden_ = false;
    if (whole && screen_ != nullptr) screen_->invalidateAll();
    if (paint_ != nullptr) {
        paint_();
        while (runner_.ticks() < target && runner_.windowOpen()) {
            stepOnce();
            paint_();
        }
    }
    jumping_ = false;
    holdEnd_ = false;
    landed(nowMs);
}

// After a jump: at the end (the game's window closed by the last tick) the
// playback holds there, paused.
void PlaybackController::landed(uint32_t nowMs) {
    if (heldAtEnd_) paused_ = true;
    titleChanged_ = true;
    anchor(nowMs);
}

void PlaybackController::stop() {
    if (runner_.windowOpen()) {
        runner_.endFromOutside();
    } else if (heldAtEnd_) {
        heldAtEnd_ = false;
        if (screen_ != nullptr) screen_->close();
    }
}

PlaybackPosition PlaybackController::position() const {
    PlaybackPosition position;
    position.tick = runner_.ticks();
    position.total = runner_.planned().replay.ticks;
    position.speedIndex = speed_;
    position.paused = paused_;
    return position;
}

bool PlaybackController::titleDue(uint32_t nowMs) {
    const bool due = !titleShown_ || titleChanged_ ||
                     (runner_.ticks() != titleTick_ &&
                      static_cast<uint32_t>(nowMs - titleShownMs_) >= TITLE_PERIOD_MS);
    if (!due) return false;
    titleShown_ = true;
    titleChanged_ = false;
    titleShownMs_ = nowMs;
    titleTick_ = runner_.ticks();
    return true;
}

}  // namespace velno
