// SPDX-License-Identifier: MIT
#include "shell/common/language.h"

#include <cstdlib>

namespace velno {
namespace {

// The language part of a locale or LANGUAGE entry: "ja_JP.UTF-8" gives "ja".
std::string_view languagePart(std::string_view name) {
    // Cuts at the first '_', '.' or '@', so "en@quot" gives "en". A name with none of these is
    // returned whole.
    const std::size_t end = name.find_first_of("_.@");
    return end == std::string_view::npos ? name : name.substr(0, end);
}

// An unset variable becomes an empty view, which LocaleEnvironment treats as unset.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

Language chooseLanguage(const LocaleEnvironment& env, std::optional<Language> chosen) {
    if (chosen) return *chosen;
    // LC_ALL comes before LC_MESSAGES, which comes before LANG. An empty value counts as unset.
    std::string_view locale = !env.lcAll.empty()        ? env.lcAll
                              : !env.lcMessages.empty() ? env.lcMessages
                                                        : env.lang;
    if (locale.empty() || locale == "C" || locale == "POSIX") return Language::Japanese;
    if (!env.language.empty()) {
        bool any = false;
        std::string_view list = env.language;
        // Walks the list in order. Empty entries, such as those between "::", are skipped and do
        // not count as a listed language.
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view item = list.substr(0, colon);
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
            const std::string_view lang = languagePart(item);
            if (lang.empty()) continue;
            any = true;
            if (lang == "ja") return Language::Japanese;
            if (lang == "en") return Language::English;
        }
        // Only non-empty entries of other languages reach here, and they give English. A LANGUAGE
        // of only colons falls through to the locale.
        if (any) return Language::English;
    }
    const std::string_view lang = languagePart(locale);
    // "C.UTF-8" cuts to "C", so it also gives Japanese.
    if (lang == "ja" || lang == "C" || lang == "POSIX") return Language::Japanese;
    return Language::English;
}

LocaleEnvironment localeEnvironment() {
    return {environment("LANGUAGE"), environment("LC_ALL"), environment("LC_MESSAGES"),
            environment("LANG")};
}

std::optional<Language> languageFromName(std::string_view name) {
    if (name == "ja") return Language::Japanese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

}  // namespace velno
