// SPDX-License-Identifier: MIT
// The daily challenge: one seed per course and UTC day, the same for every
// player, computed from the date alone so that a game can start the day's
// challenge offline and the board can check it.
//
//   seed = CRC-32 (the replay footer's, IEEE 802.3) of the ASCII text
//          "velno daily YYYY-MM-DD COURSE"
//   with COURSE one of "dialup", "isdn", "adsl", "hikari", e.g.
//   "velno daily 2026-12-13 isdn".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velno {

// A calendar day (proleptic Gregorian).
struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The course's name in the daily seed and in the board's addresses
// ("dialup", "isdn", "adsl", "hikari"); nullopt/empty for another number.
std::string_view courseSlug(int32_t course);
std::optional<int32_t> courseFromSlug(std::string_view slug);

// "YYYY-MM-DD"; parsing takes exactly that form of a real day (years 1970..9999).
std::string formatDate(const CivilDate& date);
std::optional<CivilDate> parseDate(std::string_view text);

// Days since 1970-01-01 and back.
int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(int64_t days);
// The UTC day of a time in seconds since the epoch.
CivilDate utcDateOf(int64_t unixSeconds);

uint32_t dailySeed(const CivilDate& date, int32_t course);

}  // namespace velno
