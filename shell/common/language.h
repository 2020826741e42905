// SPDX-License-Identifier: MIT
// Which language the player reads the game in, from the locale the game is
// started in and the --lang option.
#pragma once

#include <optional>
#include <string_view>

#include "render/language.h"

namespace velno {

// The locale's environment variables; an unset one is empty.
struct LocaleEnvironment {
    std::string_view language;    // LANGUAGE: a colon-separated list, first choice first
    std::string_view lcAll;       // LC_ALL
    std::string_view lcMessages;  // LC_MESSAGES
    std::string_view lang;        // LANG
};

// The language as gettext would choose the catalogue, with Japanese, the
// original, standing for "no catalogue":
// - `chosen` (--lang) wins;
// - the locale of messages is the first of LC_ALL, LC_MESSAGES and LANG that
//   is set; unset, "C" or "POSIX", it names no language and LANGUAGE is not
//   looked at (as gettext does): Japanese;
// - otherwise LANGUAGE, when set, decides by its first entry that is
//   Japanese ("ja...") or English ("en..."); a list of only other languages
//   gives English;
// - otherwise the locale's language: "ja..." Japanese, a "C.<codeset>"
//   locale Japanese (it names no language either), any other English, the
//   language the game has for everyone who does not read Japanese.
Language chooseLanguage(const LocaleEnvironment& env, std::optional<Language> chosen = std::nullopt);

// The environment of this process.
LocaleEnvironment localeEnvironment();

// "ja" or "en" as --lang takes them, or nothing.
std::optional<Language> languageFromName(std::string_view name);

}  // namespace velno
