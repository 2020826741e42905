// With the environment variable VELNO_TIMING set to 1, the game notes the
// clock reading of every processed tick and, at its end, writes two lines to
// standard error: the readings ("velno: tick times T1 T2 ..."), and how many
// ticks there were with the mean, 99th percentile and longest period between
// them (bench/win32/game_timing.sh reads both).
#include <windows.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "shell/win32/shell.h"

namespace {

bool timing = false;
std::vector<uint32_t> tickTimes;

}  // namespace

void startTimingReport() {
    wchar_t value[4] = {};
    timing = GetEnvironmentVariableW(L"VELNO_TIMING", value, 4) == 1 && value[0] == L'1';
    if (timing) {
        tickTimes.reserve(1 << 16);
    }
}

void noteTimerMessage(uint32_t lastTickTimeBefore) {
    if (timing && gameState.lastTickTime != lastTickTimeBefore) {
        tickTimes.push_back(gameState.lastTickTime);
    }
}

void writeTimingReport() {
    if (!timing) {
        return;
    }
    std::string line = "velno: tick times";
    for (const uint32_t time : tickTimes) {
        line += " " + std::to_string(time);
    }
    line += "\n";
    const std::string summary = describeTickPeriods(tickTimes.data(), tickTimes.size());
    line += summary.empty() ? "velno: fewer than two ticks processed\n" : summary + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}
