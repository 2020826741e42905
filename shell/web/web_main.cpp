// SPDX-License-Identifier: MIT
// velno in a browser: the WebAssembly side of the page. A reactor module
// whose exports the JavaScript host (velno.js) calls: the game timer (which
// says when the next message is due), the game's keys by the page's key
// names and the sticks, painting into a frame the page copies to its canvas,
// the dialogs' behaviour, the high-score INI text and replays with their
// controls. The game is
// the shared runner's; sounds go back to the page through three imported
// functions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "render/baked_glyphs.h"
#include "render/frame_canvas.h"
#include "shell/common/daily_seed.h"
#include "shell/common/dialog_logic.h"
#include "shell/common/effect_channel.h"
#include "shell/common/ini.h"
#include "shell/common/game_keys.h"
#include "shell/common/playback.h"
#include "shell/common/replay.h"
#include "shell/common/runner.h"
#include "shell/common/texts.h"

#define VELNO_EXPORT(name) extern "C" __attribute__((export_name(#name)))
#define VELNO_IMPORT(name) __attribute__((import_module("velno"), import_name(#name)))

// The page's one effect channel (an AudioBufferSourceNode at a time).
extern "C" {
VELNO_IMPORT(effect_playing) int32_t webEffectPlaying();
VELNO_IMPORT(effect_start) int32_t webEffectStart(int32_t number);
VELNO_IMPORT(effect_stop) void webEffectStop();
}

namespace {

FrameCanvas* canvas = nullptr;
// What the last paint changed: the number of rectangles, then each as left,
// top, right, bottom.
int32_t painted[1 + 4 * FrameCanvas::MAX_DAMAGE_RECTS] = {0};

velno::GameRunner& runner = velno::gameRunner();
bool foreground = false;
velno::HeldInput held;

// Bytes handed to the page: the last string or file asked for.
std::string out;
std::string message;

velno::dialog::DialogFlow* flow = nullptr;

// The controls of the replay playing (none in other games).
std::unique_ptr<velno::PlaybackController> playback;

// The page's language: the dialogs' texts and the frame's pictures and words.
// It is not the game's: replays and the game itself are the same in either.
velno::Language pageLanguage = velno::Language::Japanese;

}  // namespace

// po/en.po as a table (generated at build time by po/po-table.cmake).
extern const velno::texts::CatalogueEntry velno_english[];
extern const int velno_english_count;

namespace {

const char* englishFromTable(const char* context, const char* msgid) {
    for (int i = 0; i < velno_english_count; ++i) {
        const velno::texts::CatalogueEntry& e = velno_english[i];
        const bool sameContext = context == nullptr || e.context == nullptr
                                     ? context == e.context
                                     : std::strcmp(context, e.context) == 0;
        if (sameContext && std::strcmp(msgid, e.msgid) == 0) return e.msgstr;
    }
    return msgid;
}

class PageEffects final : public velno::EffectOutput {
public:
    bool isPlaying() override { return webEffectPlaying() != 0; }
    bool start(int number) override { return webEffectStart(number) != 0; }
    void stop() override { webEffectStop(); }
};
PageEffects effects;

class PageSounds final : public velno::GameEffects {
public:
    void play(int number, bool noStop) override {
        velno::playOnEffectChannel(effects, number, noStop);
    }
};
PageSounds sounds;

// The canvas element's window: the module's frame canvas.
class PageScreen final : public velno::GameScreen {
public:
    void invalidate(const Rect& r) override { canvas->invalidate(r.left, r.top, r.right, r.bottom); }
    void invalidateAll() override { canvas->invalidateAll(); }
    void close() override {}
};
PageScreen screen;

const char* give(std::string text) {
    out = std::move(text);
    return out.data();
}

}  // namespace

// ---- Frame ---------------------------------------------------------------

// Decodes the pictures in the page's language (0 Japanese, 1 English) and
// takes the glyphs baked into the module. Returns 1 when all is there; what
// is missing goes to the console and draws nothing. Called again with
// another language, it changes the pictures, the frame's words and the
// dialogs begun after it.
VELNO_EXPORT(velno_init) int32_t velnoInit(int32_t language) {
    pageLanguage = language == 1 ? velno::Language::English : velno::Language::Japanese;
    velno::texts::setTranslator(englishFromTable);
    // Painted in the byte order of the page's ImageData, which then shows
    // the frame as it is.
    static FrameCanvas frame(PixelOrder::Rgba);
    static BakedGlyphs glyphs(bakedGlyphTable());
    canvas = &frame;
    frame.setGlyphs(&glyphs);
    std::string error;
    const bool complete = frame.loadPictures(error, pageLanguage);
    frame.invalidateAll();
    if (!complete) std::fprintf(stderr, "velno: %s\n", error.c_str());
    return complete ? 1 : 0;
}

// The frame, 620 x 440 pixels of R, G, B, A bytes (after velno_init).
VELNO_EXPORT(velno_frame) const uint32_t* velnoFrame() {
    return canvas != nullptr ? canvas->pixels() : nullptr;
}
VELNO_EXPORT(velno_painted) const int32_t* velnoPainted() { return painted; }

// Repaints the damaged region (as a paint message would). Returns 1 when
// anything was painted; the changed rectangles are then in velno_painted().
VELNO_EXPORT(velno_paint) int32_t velnoPaint() {
    if (!canvas->hasDamage()) return 0;
    const int count = canvas->damageCount();
    painted[0] = count;
    for (int i = 0; i < count; ++i) {
        const Rect& r = canvas->damage(i);
        painted[1 + 4 * i] = r.left;
        painted[2 + 4 * i] = r.top;
        painted[3 + 4 * i] = r.right;
        painted[4 + 4 * i] = r.bottom;
    }
    canvas->paint();
    return 1;
}

// ---- The game --------------------------------------------------------------

// Bytes the page passes in (a replay file, the INI text) live here.
VELNO_EXPORT(velno_alloc) char* velnoAlloc(int32_t size) {
    return static_cast<char*>(std::malloc(static_cast<std::size_t>(size > 0 ? size : 1)));
}
VELNO_EXPORT(velno_free) void velnoFree(char* p) { std::free(p); }
// The length of the last string or file returned.
VELNO_EXPORT(velno_out_length) int32_t velnoOutLength() { return static_cast<int32_t>(out.size()); }

// Plans a game: source 0 the player, 1 the built-in player.
VELNO_EXPORT(velno_plan) void velnoPlan(int32_t source, int32_t course) {
    runner.plan(source == 1 ? velno::GamePlan::bot(course) : velno::GamePlan::player(course));
}

// Plans the playback of a replay file. Returns 0, or 1 with the reason in
// velno_message().
VELNO_EXPORT(velno_plan_replay) int32_t velnoPlanReplay(const char* bytes, int32_t size) {
    Replay replay;
    std::string reason;
    if (!decodeReplay(std::string(bytes, static_cast<std::size_t>(size)), replay, reason)) {
        message = reason;
        return 1;
    }
    runner.plan(velno::GamePlan::playback(std::move(replay)));
    return 0;
}

// Whether a replay file is one velno_plan_replay would take, leaving the plan
// (and so a game in progress) as it is. Returns 0, or 1 with the reason in
// velno_message().
VELNO_EXPORT(velno_check_replay) int32_t velnoCheckReplay(const char* bytes, int32_t size) {
    Replay replay;
    std::string reason;
    if (!decodeReplay(std::string(bytes, static_cast<std::size_t>(size)), replay, reason)) {
        message = reason;
        return 1;
    }
    return 0;
}

VELNO_EXPORT(velno_message) const char* velnoMessage() { return give(message); }
VELNO_EXPORT(velno_course) int32_t velnoCourse() { return runner.course(); }
// The window title for the course (Shift-JIS).
VELNO_EXPORT(velno_caption) const char* velnoCaption() {
    return give(COURSES[runner.course()].caption);
}
VELNO_EXPORT(velno_hiscore_key) const char* velnoHiScoreKey() {
    return give(COURSES[runner.course()].hiScoreKey);
}

// The new game up to the window, then the window's first paint (the banner
// only, the game not being set up yet), then the rest of the new game.
// Returns when the first timer message is due on the page's clock, given
// as `nowMs`.
VELNO_EXPORT(velno_start) uint32_t velnoStart(uint32_t clockSeed, uint32_t storedHiScore,
                                              uint32_t nowMs) {
    playback.reset();
    runner.setEffects(&sounds);
    runner.beginBeforeWindow();
    canvas->invalidateAll();
    velnoPaint();
    runner.windowOpened(&screen);
    runner.beginAfterWindow(clockSeed, storedHiScore);
    return nowMs + TICK_PERIOD_MS;
}

// One timer message at `nowMs` on the page's millisecond clock. Returns when
// the next one is due on that clock.
VELNO_EXPORT(velno_timer) uint32_t velnoTimer(uint32_t nowMs) {
    velno::StepInput input;
    input.nowMs = nowMs;
    input.foreground = foreground;
    input.held = held;
    return runner.step(input).nextDueMs;
}

// The whole window to be repainted (the next velno_paint paints it all).
VELNO_EXPORT(velno_invalidate_all) void velnoInvalidateAll() {
    if (canvas != nullptr) canvas->invalidateAll();
}

VELNO_EXPORT(velno_window_open) int32_t velnoWindowOpen() { return runner.windowOpen() ? 1 : 0; }
// The page ends the game (it closes, or another game replaces it).
VELNO_EXPORT(velno_close) void velnoClose() { runner.endFromOutside(); }
VELNO_EXPORT(velno_set_foreground) void velnoSetForeground(int32_t on) { foreground = on != 0; }
VELNO_EXPORT(velno_ticks) double velnoTicks() { return static_cast<double>(runner.ticks()); }
VELNO_EXPORT(velno_phase) int32_t velnoPhase() { return gameState.phase; }
VELNO_EXPORT(velno_score) uint32_t velnoScore() { return gameState.score; }
VELNO_EXPORT(velno_lives) int32_t velnoLives() { return gameState.lives; }
VELNO_EXPORT(velno_player_x) int32_t velnoPlayerX() { return gameState.playerX; }

// The game's keys, by the names the page's key events give them
// (KeyboardEvent.code): key `i` is bit `i` of velno_set_keys.
VELNO_EXPORT(velno_key_count) int32_t velnoKeyCount() { return velno::GAME_KEY_COUNT; }
VELNO_EXPORT(velno_key_name) const char* velnoKeyName(int32_t i) {
    return give(velno::gameKeyName(static_cast<velno::GameKey>(i)));
}

// The game keys held, one bit each (see velno_key_name).
VELNO_EXPORT(velno_set_keys) void velnoSetKeys(uint32_t bits) { held.keys = velno::GameKeys(bits); }

// Stick 0 or 1 on the 0..65535 scale with its buttons (any bit fires).
VELNO_EXPORT(velno_set_stick) void velnoSetStick(int32_t index, uint32_t x, uint32_t buttons) {
    if (index < 0 || index > 1) return;
    held.sticks[index].x = x;
    held.sticks[index].buttons = buttons;
}

// The end of a game: the high score to keep for the course (the player's
// games only; 0 otherwise).
VELNO_EXPORT(velno_finish) uint32_t velnoFinish() {
    const velno::GameEnd end = runner.finish();
    return end.savesHiScore ? end.hiScore : 0;
}
VELNO_EXPORT(velno_keeps_result) int32_t velnoKeepsResult() { return runner.isPlayersGame() ? 1 : 0; }

// The game just played as a replay file.
VELNO_EXPORT(velno_recording) const char* velnoRecording() {
    return give(encodeReplay(runner.recording()));
}

// After a playback: empty when it ended as recorded (or was stopped), else
// what differs.
VELNO_EXPORT(velno_playback_difference) const char* velnoPlaybackDifference() {
    return give(runner.finish().playbackDifference);
}

// ---- A replay's controls -------------------------------------------------------
// A replay started by velno_start plays through the shared playback
// controller: its timer instead of velno_timer, its controls by the names
// of the keys that work them.

// Takes over the replay velno_start has just started. A jump paints its
// last ticks into the frame as they come (the page then shows it whole).
VELNO_EXPORT(velno_playback_begin) void velnoPlaybackBegin(uint32_t nowMs) {
    playback = std::make_unique<velno::PlaybackController>(runner);
    playback->begin(&screen, &sounds, nowMs, [] {
        if (canvas->hasDamage()) canvas->paint();
    });
}

// One timer message of the replay at `nowMs`. Returns when the next is due.
VELNO_EXPORT(velno_playback_timer) uint32_t velnoPlaybackTimer(uint32_t nowMs) {
    if (!playback) return nowMs + TICK_PERIOD_MS;
    return playback->timer(nowMs, foreground).nextDueMs;
}

// The control of the key named `name` (KeyboardEvent.key: " ", "ArrowRight",
// "PageUp", "+", ...), at once. Returns 1 when the key is one.
VELNO_EXPORT(velno_playback_key) int32_t velnoPlaybackKey(const char* name, int32_t size,
                                                        uint32_t nowMs) {
    const velno::PlaybackAction action =
        velno::playbackActionForKey(std::string_view(name, static_cast<std::size_t>(size)));
    if (!playback || action == velno::PlaybackAction::None) return 0;
    playback->apply(action, nowMs);
    return 1;
}

VELNO_EXPORT(velno_playback_seek) void velnoPlaybackSeek(double tick, uint32_t nowMs) {
    if (playback) playback->seekTo(static_cast<int64_t>(tick), nowMs);
}

// The replay's window is open (or held at its end).
VELNO_EXPORT(velno_playback_open) int32_t velnoPlaybackOpen() {
    return playback && playback->windowOpen() ? 1 : 0;
}
VELNO_EXPORT(velno_playback_total) double velnoPlaybackTotal() {
    return playback ? static_cast<double>(playback->position().total) : 0;
}
VELNO_EXPORT(velno_playback_paused) int32_t velnoPlaybackPaused() {
    return playback && playback->paused() ? 1 : 0;
}
VELNO_EXPORT(velno_playback_held_at_end) int32_t velnoPlaybackHeldAtEnd() {
    return playback && playback->heldAtEnd() ? 1 : 0;
}
VELNO_EXPORT(velno_playback_speed) int32_t velnoPlaybackSpeed() {
    return playback ? playback->speedIndex() : velno::PLAYBACK_NORMAL_SPEED;
}
VELNO_EXPORT(velno_playback_speed_count) int32_t velnoPlaybackSpeedCount() {
    return velno::PLAYBACK_SPEED_COUNT;
}
// Speed `index` as "x1/4" .. "x8", and `ticks` of the game as "M:SS.T".
VELNO_EXPORT(velno_playback_speed_text) const char* velnoPlaybackSpeedText(int32_t index) {
    return give(velno::formatPlaybackSpeed(index));
}
VELNO_EXPORT(velno_playback_time) const char* velnoPlaybackTime(double ticks) {
    return give(velno::formatPlaybackTime(static_cast<uint64_t>(ticks > 0 ? ticks : 0)));
}

// ---- The daily challenge -----------------------------------------------------

// The seed of the daily challenge of `course` on the UTC day `days` after
// 1970-01-01 (the game's and the board's one function); 0 for no course.
VELNO_EXPORT(velno_daily_seed) uint32_t velnoDailySeed(double days, int32_t course) {
    if (course < 0 || course >= COURSE_COUNT || !(days >= 0 && days < 3000000)) return 0;
    return velno::dailySeed(velno::civilFromDays(static_cast<int64_t>(days)), course);
}

// ---- High scores: the INI text kept by the page ----------------------------

VELNO_EXPORT(velno_hiscore_read) uint32_t velnoHiScoreRead(const char* text, int32_t size,
                                                           int32_t course) {
    return velno::ini::readProfileInt(std::string_view(text, static_cast<std::size_t>(size)),
                                      "HISCORE", COURSES[course].hiScoreKey, 0);
}

// The INI text with the course's key set to the higher of `value` and what
// the text holds (another tab may have saved more since this game began);
// every other line kept.
VELNO_EXPORT(velno_hiscore_write) const char* velnoHiScoreWrite(const char* text, int32_t size,
                                                                int32_t course, uint32_t value) {
    const std::string_view stored(text, static_cast<std::size_t>(size));
    const uint32_t before = velno::ini::readProfileInt(stored, "HISCORE", COURSES[course].hiScoreKey, 0);
    return give(velno::ini::writeProfileString(stored, "HISCORE", COURSES[course].hiScoreKey,
                                               std::to_string(value > before ? value : before)));
}

// Another tab stored `stored` for this game's course: the high score shown
// rises to it (the player's games only).
VELNO_EXPORT(velno_raise_hiscore) void velnoRaiseHiScore(uint32_t stored) {
    if (runner.isPlayersGame()) runner.raiseShownHiScore(stored);
}
VELNO_EXPORT(velno_hiscore) uint32_t velnoHiScore() { return gameState.hiScore; }

// ---- Dialogs ----------------------------------------------------------------

namespace {

using namespace velno::dialog;

// What an input did: 0 nothing the page must redraw beyond the state, 1 the
// dialog's state changed, 2 another dialog replaced it (or the sequence
// ended).
int32_t feed(const std::optional<int>& command) {
    if (!command) return 1;
    return flow->command(*command) ? 2 : 1;
}

const Control& control(int32_t index) {
    return flow->layout().controls[static_cast<std::size_t>(index)];
}

}  // namespace

VELNO_EXPORT(velno_dialog_begin) void velnoDialogBegin() {
    static DialogFlow* current = nullptr;
    delete current;
    current = new DialogFlow(pageLanguage);
    flow = current;
}

// 0 intro, 1 question, 2 answer, 3 course, 4 done.
VELNO_EXPORT(velno_dialog_stage) int32_t velnoDialogStage() {
    return static_cast<int32_t>(flow->stage());
}
VELNO_EXPORT(velno_dialog_result) int32_t velnoDialogResult() { return flow->result(); }
VELNO_EXPORT(velno_dialog_icon) int32_t velnoDialogIcon() {
    return flow->icon() == Icon::Stop ? 1 : 0;
}
VELNO_EXPORT(velno_dialog_caption) const char* velnoDialogCaption() {
    return give(flow->layout().caption);
}
VELNO_EXPORT(velno_dialog_width) int32_t velnoDialogWidth() { return flow->layout().width; }
VELNO_EXPORT(velno_dialog_height) int32_t velnoDialogHeight() { return flow->layout().height; }
VELNO_EXPORT(velno_dialog_count) int32_t velnoDialogCount() {
    return static_cast<int32_t>(flow->layout().controls.size());
}
// 0 default button, 1 button, 2 label, 3 story, 4 etched line, 5 radio.
VELNO_EXPORT(velno_dialog_kind) int32_t velnoDialogKind(int32_t i) {
    return static_cast<int32_t>(control(i).kind);
}
VELNO_EXPORT(velno_dialog_id) int32_t velnoDialogId(int32_t i) { return control(i).id; }
// The text without its '&' marker; velno_dialog_mnemonic_at gives the
// underlined byte.
VELNO_EXPORT(velno_dialog_text) const char* velnoDialogText(int32_t i) {
    const Control& c = control(i);
    if (c.kind == ControlKind::Story) return give(storyText(pageLanguage));
    return give(stripMnemonic(c.text, nullptr));
}
VELNO_EXPORT(velno_dialog_mnemonic_at) int32_t velnoDialogMnemonicAt(int32_t i) {
    int at = -1;
    stripMnemonic(control(i).text, &at);
    return at;
}
// Position and size in dialog units (message boxes: 0, laid out by the page).
VELNO_EXPORT(velno_dialog_x) int32_t velnoDialogX(int32_t i) { return control(i).x; }
VELNO_EXPORT(velno_dialog_y) int32_t velnoDialogY(int32_t i) { return control(i).y; }
VELNO_EXPORT(velno_dialog_w) int32_t velnoDialogW(int32_t i) { return control(i).width; }
VELNO_EXPORT(velno_dialog_h) int32_t velnoDialogH(int32_t i) { return control(i).height; }

VELNO_EXPORT(velno_dialog_focus) int32_t velnoDialogFocus() { return flow->state().focus(); }
VELNO_EXPORT(velno_dialog_checked) int32_t velnoDialogChecked(int32_t i) {
    return flow->state().checked(i) ? 1 : 0;
}
// Checks radio button `i` of the course dialog while it is up (the page's
// course chosen beforehand); anything else is ignored.
VELNO_EXPORT(velno_dialog_check) void velnoDialogCheck(int32_t i) {
    if (flow == nullptr || flow->stage() != DialogFlow::Stage::Course) return;
    if (i < 0 || static_cast<std::size_t>(i) >= flow->layout().controls.size()) return;
    if (control(i).kind != ControlKind::Radio) return;
    flow->state().checkRadio(i);
}
VELNO_EXPORT(velno_dialog_pressed) int32_t velnoDialogPressed() { return flow->state().pressed(); }
VELNO_EXPORT(velno_dialog_default) int32_t velnoDialogDefault() {
    return flow->state().defaultButton();
}
VELNO_EXPORT(velno_dialog_scroll_top) int32_t velnoDialogScrollTop() {
    return flow->state().scrollTop();
}
VELNO_EXPORT(velno_dialog_set_story_lines) void velnoDialogSetStoryLines(int32_t total,
                                                                        int32_t visible) {
    flow->state().setStoryLines(total, visible);
}

// Keys: 0 Tab, 1 Left, 2 Right, 3 Up, 4 Down, 5 PageUp, 6 PageDown, 7 Home,
// 8 End, 9 Space down, 10 Space up, 11 Enter, 12 Escape.
VELNO_EXPORT(velno_dialog_key) int32_t velnoDialogKey(int32_t key, int32_t shift) {
    if (key < 0 || key > static_cast<int32_t>(Key::Escape)) return 0;
    return feed(flow->state().key(static_cast<Key>(key), shift != 0));
}
VELNO_EXPORT(velno_dialog_letter) int32_t velnoDialogLetter(int32_t c, int32_t alt) {
    return feed(flow->state().letter(static_cast<char>(c), alt != 0));
}
VELNO_EXPORT(velno_dialog_mouse_down) int32_t velnoDialogMouseDown(int32_t i) {
    return feed(flow->state().mouseDown(i));
}
VELNO_EXPORT(velno_dialog_mouse_up) int32_t velnoDialogMouseUp(int32_t i) {
    return feed(flow->state().mouseUp(i));
}
VELNO_EXPORT(velno_dialog_close) int32_t velnoDialogClose() { return feed(flow->state().close()); }
VELNO_EXPORT(velno_dialog_scroll_by) void velnoDialogScrollBy(int32_t lines) {
    flow->state().scrollBy(lines);
}
