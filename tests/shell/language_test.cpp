// SPDX-License-Identifier: MIT
// The language of the texts: from the locale and --lang; the table of the
// texts (its Shift-JIS originals are its message ids), and the English
// dialogs made from a catalogue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "shell/common/dialog_logic.h"
#include "shell/common/language.h"
#include "shell/common/maker_notice.h"
#include "shell/common/options.h"
#include "shell/common/texts.h"
#include "shell/sdl/sjis.h"

namespace {

using velno::Language;

struct LocaleCase {
    const char* name;
    velno::LocaleEnvironment env;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    Language expected;
};

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, Chosen) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(velno::chooseLanguage(c.env), c.expected);
    // --lang wins over every locale.
    EXPECT_EQ(velno::chooseLanguage(c.env, Language::Japanese), Language::Japanese);
    EXPECT_EQ(velno::chooseLanguage(c.env, Language::English), Language::English);
}

constexpr Language JA = Language::Japanese;
constexpr Language EN = Language::English;

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleLanguage,
    ::testing::Values(
        LocaleCase{"nothing_set", {"", "", "", ""}, JA},
        LocaleCase{"c", {"", "", "", "C"}, JA},
        LocaleCase{"posix", {"", "POSIX", "", ""}, JA},
        LocaleCase{"c_utf8", {"", "", "", "C.UTF-8"}, JA},
        LocaleCase{"japanese", {"", "", "", "ja_JP.UTF-8"}, JA},
        LocaleCase{"japanese_eucjp", {"", "", "", "ja_JP.eucJP"}, JA},
        LocaleCase{"english", {"", "", "", "en_US.UTF-8"}, EN},
        LocaleCase{"english_plain", {"", "", "", "en"}, EN},
        // A language the game does not have gets English.
        LocaleCase{"french", {"", "", "", "fr_FR.UTF-8"}, EN},
        LocaleCase{"german_modifier", {"", "", "", "de_DE@euro"}, EN},
        // LC_ALL over LC_MESSAGES over LANG.
        LocaleCase{"lc_all_first", {"", "ja_JP.UTF-8", "en_GB.UTF-8", "en_US.UTF-8"}, JA},
        LocaleCase{"lc_messages_over_lang", {"", "", "ja_JP.UTF-8", "en_US.UTF-8"}, JA},
        LocaleCase{"lc_messages_english", {"", "", "en_GB.UTF-8", "ja_JP.UTF-8"}, EN},
        LocaleCase{"lc_all_c", {"", "C", "", "en_US.UTF-8"}, JA},
        // LANGUAGE before the locale, unless the locale is C or POSIX (as
        // gettext does); its first entry the game has decides.
        LocaleCase{"language_english", {"en", "", "", "ja_JP.UTF-8"}, EN},
        LocaleCase{"language_japanese", {"ja", "", "", "en_US.UTF-8"}, JA},
        LocaleCase{"language_list", {"fr:ja:en", "", "", "en_US.UTF-8"}, JA},
        LocaleCase{"language_list_english", {"de_AT:de:en_GB", "", "", "ja_JP.UTF-8"}, EN},
        LocaleCase{"language_unknown_only", {"fr:de", "", "", "ja_JP.UTF-8"}, EN},
        LocaleCase{"language_empty_entries", {"::", "", "", "ja_JP.UTF-8"}, JA},
        LocaleCase{"language_under_c", {"en", "", "", "C"}, JA},
        LocaleCase{"language_under_unset", {"en", "", "", ""}, JA},
        LocaleCase{"language_under_posix_lc_all", {"en", "POSIX", "", "ja_JP.UTF-8"}, JA},
        LocaleCase{"language_under_c_utf8", {"en", "", "", "C.UTF-8"}, EN}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

TEST(LanguageOption, ParsedWhereTheBuildHasIt) {
    struct Case {
        std::vector<std::string> args;
        bool proceed;
        std::optional<Language> language;
        const char* mistake;
    };
    const Case cases[] = {
        {{}, true, std::nullopt, ""},
        {{"--lang", "en"}, true, EN, ""},
        {{"--lang", "ja", "--demo"}, true, JA, ""},
        {{"--lang", "en", "--lang", "ja"}, true, JA, ""},  // the last one counts
        {{"--lang", "fr"}, false, std::nullopt, "velno: bad value for --lang: fr (ja or en)"},
        {{"--lang", "EN"}, false, std::nullopt, "velno: bad value for --lang: EN (ja or en)"},
        {{"--lang"}, false, std::nullopt, "velno: --lang needs a language: ja or en"},
    };
    for (const Case& c : cases) {
        velno::Options options;
        int exitCode = -1;
        std::string message;
        const bool proceed =
            velno::parseOptions(c.args, options, exitCode, message, velno::BoardOptions::Available,
                                velno::LanguageOptions::Available);
        ASSERT_EQ(proceed, c.proceed) << message;
        if (proceed) {
            EXPECT_EQ(options.language, c.language);
        } else {
            EXPECT_EQ(exitCode, 2);
            EXPECT_EQ(message.rfind(std::string(c.mistake) + "\n", 0), 0u) << message;
            EXPECT_NE(message.find("--lang L"), std::string::npos) << message;
        }
        // A build without it (VELNO.EXE) refuses the option, never ignores it.
        if (!c.args.empty()) {
            velno::Options without;
            EXPECT_FALSE(velno::parseOptions(c.args, without, exitCode, message));
            EXPECT_EQ(message.rfind("velno: --lang is not available in this build\n", 0), 0u)
                << message;
            EXPECT_EQ(message.find("--lang L"), std::string::npos) << message;
        }
    }
    std::string help;
    velno::Options options;
    int exitCode = -1;
    velno::parseOptions({"--help"}, options, exitCode, help, velno::BoardOptions::Available,
                        velno::LanguageOptions::Available);
    // The option is listed with the others, before the board's closing words.
    EXPECT_LT(help.find("--lang L"), help.find("With a board set")) << help;
}

std::string withoutCr(std::string text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out.push_back(c);
    }
    return out;
}

// The Shift-JIS each shell draws and the UTF-8 the catalogue translates are
// the same texts.
TEST(Texts, ShiftJisOriginalsAreTheMessageIds) {
    using velno::texts::Id;
    for (int i = 0; i < velno::texts::TEXT_COUNT; ++i) {
        const velno::texts::Entry& e = velno::texts::entry(static_cast<Id>(i));
        SCOPED_TRACE(e.utf8);
        EXPECT_EQ(withoutCr(velno::sjisToUtf8(e.sjis)), e.utf8);
        EXPECT_EQ(velno::texts::sjis(static_cast<Id>(i), Language::Japanese), e.sjis);
        EXPECT_NE(std::strlen(e.context), 0u);
    }
    EXPECT_EQ(velno::texts::entry(Id::MakerNotice).utf8, withoutCr(VELNO_MAKER_NOTICE_UTF8));
    EXPECT_EQ(velno::texts::entry(Id::WindowHikari).sjis, std::string(COURSES[3].caption));
}

// A catalogue for the tests: English for some texts, a non-ASCII one, and
// none for the rest.
const char* fakeCatalogue(const char* context, const char* msgid) {
    const std::string id = msgid;
    if (id == velno::texts::entry(velno::texts::Id::Stingy).utf8) return "Meanie!!";
    if (id == velno::texts::entry(velno::texts::Id::Yes).utf8) return "&Yes";
    if (id == velno::texts::entry(velno::texts::Id::Question1).utf8) return "Hé?";
    if (std::strcmp(context, "course dialog") == 0 &&
        id == velno::texts::entry(velno::texts::Id::Cancel).utf8) {
        return "Cancel";
    }
    return msgid;
}

TEST(Texts, EnglishFromTheCatalogueElseTheOriginal) {
    using velno::texts::Id;
    velno::texts::setTranslator(nullptr);
    EXPECT_EQ(velno::texts::sjis(Id::Stingy, Language::English), velno::texts::entry(Id::Stingy).sjis);
    velno::texts::setTranslator(fakeCatalogue);
    EXPECT_EQ(velno::texts::sjis(Id::Stingy, Language::English), "Meanie!!");
    EXPECT_EQ(velno::texts::sjis(Id::Cancel, Language::English), "Cancel");
    // Untranslated, or not drawable as Shift-JIS: the original.
    EXPECT_EQ(velno::texts::sjis(Id::No, Language::English), velno::texts::entry(Id::No).sjis);
    EXPECT_EQ(velno::texts::sjis(Id::Question1, Language::English),
              velno::texts::entry(Id::Question1).sjis);
    // Japanese never asks the catalogue.
    EXPECT_EQ(velno::texts::sjis(Id::Stingy, Language::Japanese), velno::texts::entry(Id::Stingy).sjis);

    // The refusal in English: its boxes and buttons from the catalogue, the
    // Japanese flow untouched.
    velno::dialog::DialogFlow english(Language::English), japanese;
    english.command(velno::dialog::CMD_CANCEL);
    japanese.command(velno::dialog::CMD_CANCEL);
    EXPECT_EQ(english.layout().controls[1].text, "&Yes");
    EXPECT_EQ(velno::dialog::mnemonicOf(english.layout().controls[1].text), 'Y');
    EXPECT_EQ(japanese.layout().controls[1].text, velno::texts::entry(Id::Yes).sjis);
    for (int i = 0; i < 3; ++i) english.command(velno::dialog::CMD_YES);
    ASSERT_EQ(english.stage(), velno::dialog::DialogFlow::Stage::Answer);
    EXPECT_EQ(english.layout().controls[0].text, "Meanie!!");
    velno::texts::setTranslator(nullptr);
}

TEST(Texts, JapaneseDialogsAreTheOriginals) {
    // The geometry of the original's templates, whatever English needs.
    const velno::dialog::Template& intro = velno::dialog::introTemplate();
    EXPECT_EQ(intro.width, 271);
    EXPECT_EQ(intro.height, 149);
    EXPECT_EQ(intro.controls[0].x, 156);
    EXPECT_EQ(intro.controls[1].x, 214);
    EXPECT_EQ(intro.controls[3].width, 257);
    const velno::dialog::Template& course = velno::dialog::courseTemplate();
    EXPECT_EQ(course.width, 271);
    EXPECT_EQ(course.controls[0].x, 158);
    EXPECT_EQ(course.controls[6].width, 167);
    EXPECT_EQ(std::string(velno::dialog::storyText()), velno::texts::entry(velno::texts::Id::Story).sjis);
}

}  // namespace
