// SPDX-License-Identifier: MIT
#include "shell/common/daily_seed.h"

#include <cstdio>

#include "core/game_state.h"
#include "shell/common/crc32.h"

namespace velno {

namespace {
// Indexed by course number, so this order fixes which course gets which slug and daily seed;
// courseFromSlug compares exactly, so "ISDN" is not found.
constexpr std::string_view SLUGS[COURSE_COUNT] = {"dialup", "isdn", "adsl", "hikari"};
}

std::string_view courseSlug(int32_t course) {
    if (course < 0 || course >= COURSE_COUNT) return {};
    return SLUGS[course];
}

std::optional<int32_t> courseFromSlug(std::string_view slug) {
    for (int32_t i = 0; i < COURSE_COUNT; ++i) {
        if (SLUGS[i] == slug) return i;
    }
    return std::nullopt;
}

std::string formatDate(const CivilDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// Howard Hinnant's civil-day algorithms.
int64_t daysFromCivil(const CivilDate& date) {
    // Counting years from March puts the leap day at the end of a year, so January and February
    // count with the year before. For 1970-01-01: y = 1969, era = 4, yoe = 369, mp = 10, doy =
    // 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Plain division rounds toward zero; subtracting 399 first makes negative years round down to
    // the earlier era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (date.month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(int64_t days) {
    const int64_t z = days + 719468;
    // Same rounding as above for days before the era's start; doe then always lies in 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

CivilDate utcDateOf(int64_t unixSeconds) {
    // Division rounds toward zero, so a moment before the epoch needs one day less: -1 second
    // gives day -1, which is 1969-12-31.
    int64_t days = unixSeconds / 86400;
    if (unixSeconds % 86400 < 0) --days;
    return civilFromDays(days);
}

std::optional<CivilDate> parseDate(std::string_view text) {
    // Only the exact ten-character form gets past here; a sign, a space or a one-digit month fails
    // either this check or the digit loop.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int fields[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < lengths[f]; ++i) {
            const char c = text[static_cast<std::size_t>(starts[f] + i)];
            if (c < '0' || c > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    const CivilDate date{fields[0], fields[1], fields[2]};
    if (date.year < 1970 || date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
    // A day past its month's end moves on in the round trip: 2026-02-30 comes back as 2026-03-02
    // and is turned down.
    if (civilFromDays(daysFromCivil(date)) != date) return std::nullopt;  // e.g. 02-30
    return date;
}

uint32_t dailySeed(const CivilDate& date, int32_t course) {
    const std::string text =
        "velno daily " + formatDate(date) + " " + std::string(courseSlug(course));
    // Only the text's characters are checksummed, not the terminating zero.
    return crc32Of(text.data(), text.size());
}

}  // namespace velno
