// SPDX-License-Identifier: MIT
#include "shell/sim/simulation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/common/bot.h"
#include "shell/common/invariants.h"
#include "shell/common/runner.h"

namespace {

// '\r' counts as blank, so scripts with CRLF line ends parse as if they had plain LF.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

// Quotes text for an error message. '"' and '\\' are escaped, tab and CR become \t and \r, and
// other bytes outside printable ASCII become \xHH. Copying stops once the output holds the opening
// quote and `most` more characters. An escape may pass that limit by up to three characters.
// Cut-off text ends with "... (N bytes)", giving the full length.
std::string quotedForMessage(std::string_view text, std::size_t most) {
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t shown = 0;
    for (; shown < text.size() && out.size() < most + 1; ++shown) {
        const auto c = static_cast<unsigned char>(text[shown]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    out += '"';
    if (shown < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

namespace {

// Parses one non-comment line; returns an empty string or what is wrong.
std::string parseRun(const std::string& line, InputRun& run) {
    // A line is blanks, a decimal count, at least one blank, one word of flags, then optional
    // blanks. For example, "  30 LF\r" gives count 30 with left and fire held.
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) {
        ++i;
    }
    const std::size_t countStart = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        ++i;
    }
    if (i == countStart) {
        return "expected a tick count";
    }
    const std::string digits = line.substr(countStart, i - countStart);
    // 15 digits keep the count inside the range of strtoll, so no overflow check is needed.
    if (digits.size() > 15) {
        return "tick count too large";
    }
    run.count = std::strtoll(digits.c_str(), nullptr, 10);
    if (i == line.size() || !isBlank(line[i])) {
        return "expected a space and the flags after the tick count";
    }
    while (i < line.size() && isBlank(line[i])) {
        ++i;
    }
    const std::size_t flagsStart = i;
    while (i < line.size() && !isBlank(line[i])) {
        ++i;
    }
    const std::string flags = line.substr(flagsStart, i - flagsStart);
    while (i < line.size() && isBlank(line[i])) {
        ++i;
    }
    if (i != line.size()) {
        return "unexpected text after the flags";
    }
    // The input is cleared before the flags are read, so "-" and every error path leave no keys
    // set.
    run.input = InputState{};
    if (flags.empty()) {
        return "expected the flags ('-' or letters from L, R, F)";
    }
    if (flags == "-") {
        return "";
    }
    // Letters may repeat and come in any order: "FL" equals "LF", and "LL" equals "L". Any other
    // character, including '-' mixed with letters, is refused.
    for (char c : flags) {
        switch (c) {
        case 'L':
            run.input.left = true;
            break;
        case 'R':
            run.input.right = true;
            break;
        case 'F':
            run.input.fire = true;
            break;
        default:
            return "unknown flag " + quotedForMessage(std::string_view(&c, 1)) +
                   " (use '-' or letters from L, R, F)";
        }
    }
    return "";
}

}  // namespace

bool parseInputScript(const std::string& text, const std::string& name,
                      std::vector<InputRun>& runs, std::string& error) {
    // runs is cleared first, so after a failure it holds only the lines before the bad one.
    runs.clear();
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank and '#' lines are counted too, so the line number in messages matches the file. A
        // final line without '\n' is still read, and a trailing '\n' adds no empty line, because
        // the loop stops when start reaches the end.
        ++lineNumber;
        std::size_t first = 0;
        while (first < line.size() && isBlank(line[first])) {
            ++first;
        }
        if (first == line.size() || line[first] == '#') {
            continue;
        }
        InputRun run{};
        const std::string problem = parseRun(line, run);
        if (!problem.empty()) {
            // A trailing CR is left out of the quoted line, so CRLF files do not show \r in every
            // message.
            const std::string_view shown(line.data(), line.size() > 0 && line.back() == '\r'
                                                          ? line.size() - 1
                                                          : line.size());
            error = name + ":" + std::to_string(lineNumber) + ": " + problem + ": " +
                    quotedForMessage(shown);
            return false;
        }
        runs.push_back(run);
    }
    return true;
}

// Writes one "state" line, then one line for each mail slot that holds a mail, each shot slot with
// a nonzero speed and each missile slot that is in use. Missile values use %.17g, enough digits to
// tell any two doubles apart, so two dumps can be compared exactly.
void dumpState(std::FILE* out, const GameState& s) {
    std::fprintf(out,
                 "state phase %d timer %d player %d score %u hi %u lives %d spawn %d %d cool %d "
                 "pic %d boxes %d%d%d%d%d\n",
                 s.phase, s.phaseTimer, s.playerX, s.score, s.hiScore, s.lives, s.spawnCountdown,
                 s.spawnInterval, s.fireCooldown, s.misfirePicture, s.mailboxDestroyed[0],
                 s.mailboxDestroyed[1], s.mailboxDestroyed[2], s.mailboxDestroyed[3],
                 s.mailboxDestroyed[4]);
    for (int i = 0; i < MAX_MAILS; ++i) {
        const Mail& m = s.mails[i];
        if (m.kind != MAIL_NONE) {
            std::fprintf(out, "mail %d %d %d %d %d %d %d\n", i, m.kind, m.x, m.y, m.speed, m.turn,
                         m.fireTimer);
        }
    }
    for (int i = 0; i < MAX_SHOTS; ++i) {
        const Shot& shot = s.shots[i];
        if (shot.speed != 0) {
            std::fprintf(out, "shot %d %d %d %d\n", i, shot.x, shot.y, shot.speed);
        }
    }
    for (int i = 0; i < MAX_MISSILES; ++i) {
        const Missile& m = s.missiles[i];
        if (m.state != MISSILE_NONE) {
            std::fprintf(out, "missile %d %d %.17g %.17g %.17g %.17g\n", i, m.state, m.x, m.y,
                         m.speed, m.angle);
        }
    }
}

namespace {

// Prints every host call the core makes.
class DumpTrace final : public velno::HostTrace {
public:
    explicit DumpTrace(std::FILE* out) : out_(out) {}
    void invalidate(const Rect& r) override {
        std::fprintf(out_, "inval %d %d %d %d\n", r.left, r.top, r.right, r.bottom);
    }
    void invalidateAll() override { std::fputs("invalall\n", out_); }
    void effect(int number, bool noStop) override {
        std::fprintf(out_, "effect %d %d\n", number, noStop ? 1 : 0);
    }
    // closedByGame lets runSimulation report that the game itself closed its window.
    void close() override {
        std::fputs("close\n", out_);
        closedByGame = true;
    }
    bool closedByGame = false;

private:
    std::FILE* out_;
};

// Notes the game closing its window, for a game that is not dumped.
class CloseTrace final : public velno::HostTrace {
public:
    void invalidate(const Rect&) override {}
    void invalidateAll() override {}
    void effect(int, bool) override {}
    // Used when there is no dump, so a game closing its window is still noticed without printing
    // anything.
    void close() override { closedByGame = true; }
    bool closedByGame = false;
};

// The window and the speakers of a headless game: what it is shown and what
// it plays go to the observer.
class ObservedScreen final : public velno::GameScreen, public velno::GameEffects {
public:
    // The headless game's window and speakers in one object. Invalidations and effects go to the
    // observer, or nowhere when it is null. close does nothing here; the traces above are the ones
    // that note it.
    explicit ObservedScreen(SimObserver* observer) : observer_(observer) {}
    void invalidate(const Rect& r) override {
        if (observer_ != nullptr) observer_->invalidate(r.left, r.top, r.right, r.bottom);
    }
    void invalidateAll() override {
        if (observer_ != nullptr) observer_->invalidateAll();
    }
    void close() override {}
    void play(int number, bool noStop) override {
        if (observer_ != nullptr) observer_->effect(number, noStop);
    }

private:
    SimObserver* observer_;
};

// A replay comes first, then the bot, then the input script. Seed, high score and recording are
// set on whichever plan was chosen.
velno::GamePlan planOf(const SimOptions& options, bool record) {
    velno::GamePlan plan;
    if (options.replay) {
        plan = velno::GamePlan::playback(*options.replay);
    } else if (options.bot) {
        plan = velno::GamePlan::bot(options.course);
    } else {
        plan = velno::GamePlan::scripted(options.course, options.script);
    }
    plan.seed = options.seed;
    plan.hiScore = options.hiScore;
    plan.record = record;
    return plan;
}

}  // namespace

SimResult runSimulation(const SimOptions& options, std::FILE* dump, SimObserver* observer,
                        std::vector<InputRun>* recorded) {
    // The order of calls matters. Tracing is off while the new game starts, so its first
    // invalidation is not listed under any tick. The window opens between beginBeforeWindow and
    // beginAfterWindow, and the observer sees tick 0 before the first step. Only then is a trace
    // attached.
    velno::GameRunner& runner = velno::gameRunner();
    runner.plan(planOf(options, recorded != nullptr));
    const velno::GamePlan& plan = runner.planned();
    if (dump != nullptr) {
        const uint32_t seed = options.replay ? options.replay->seed : options.seed;
        const uint32_t hi = options.replay ? options.replay->hiScore : options.hiScore;
        std::fprintf(dump, "new course %d seed %u hi %u\n", runner.course(), seed, hi);
    }
    DumpTrace dumpTrace(dump);
    CloseTrace closeTrace;
    ObservedScreen screen(observer);
    runner.setTrace(nullptr);
    // Effects reach the game only when there is an observer; otherwise the game plays to no output
    // at all.
    runner.setEffects(observer != nullptr ? &screen : nullptr);
    // The new game's own whole-window invalidation comes before tick 1 and
    // is not part of any tick's listing.
    runner.beginBeforeWindow();
    runner.windowOpened(&screen);
    runner.beginAfterWindow(plan.seed.value_or(0), plan.hiScore);
    if (observer != nullptr) {
        observer->afterTick(0);  // the frame the new game shows before its first tick
    }
    if (dump != nullptr) {
        for (int i = 0; i < MAX_RUNGS; ++i) {
            if (gameState.rungs[i].lane != 0) {
                std::fprintf(dump, "rung %d %d %d\n", i, gameState.rungs[i].lane,
                             gameState.rungs[i].y);
            }
        }
        runner.setTrace(&dumpTrace);
    } else {
        runner.setTrace(&closeTrace);
    }
    // The baseline is taken after the new game has been set up, so checks compare every tick
    // against the starting state.
    const InvariantBaseline baseline = captureBaseline(gameState);
    SimResult result;
    long long tick = 0;
    // The loop ends when the game closes its window or when maxTicks steps have run. A negative
    // maxTicks means no limit.
    while (runner.windowOpen() && (options.maxTicks < 0 || tick < options.maxTicks)) {
        ++tick;
        if (dump != nullptr) {
            std::fprintf(dump, "tick %lld\n", tick);
        }
        velno::StepInput input;
        // Tick k runs at k x 36 ms of game time. The uint32_t cast wraps once 36 x tick passes
        // 2^32, after about 119 million ticks.
        input.nowMs = static_cast<uint32_t>(36ull * static_cast<unsigned long long>(tick));
        runner.step(input);
        if (observer != nullptr) {
            observer->afterTick(tick);
        }
        if (dump != nullptr) {
            dumpState(dump, gameState);
        }
        // The first broken rule stops the game with a break. The message names the tick and the
        // rule.
        if (options.check && !result.violation) {
            char message[256];
            if (!checkInvariants(gameState, baseline, message, sizeof message)) {
                result.violation = true;
                result.message = "tick " + std::to_string(tick) + ": " + message;
                break;
            }
        }
    }
    // Traces, effects and the screen are detached before returning, because the trace objects and
    // the screen are local to this function.
    runner.setTrace(nullptr);
    runner.setEffects(nullptr);
    runner.detachScreen();
    if (recorded != nullptr) {
        *recorded = runner.recording().runs;
    }
    // ticks is the number of steps taken, 0 when the window closed or the limit was 0 before the
    // first step.
    result.ticks = tick;
    result.score = gameState.score;
    result.lives = gameState.lives;
    result.phase = gameState.phase;
    result.closed = dumpTrace.closedByGame || closeTrace.closedByGame;
    return result;
}

void printEndLine(std::FILE* out, const SimResult& result) {
    std::fprintf(out, "end ticks %lld score %u lives %d phase %d\n", result.ticks, result.score,
                 result.lives, result.phase);
}
