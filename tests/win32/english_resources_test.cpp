// SPDX-License-Identifier: MIT
// VELNO.EXE's English resources as tools/win32_english_rc.py writes them from
// po/en.po: the two dialogs are the shared English templates (texts, control
// numbers, kinds and room, which the Linux dialogs' tests measure with a
// Latin face), and the string table holds every text's translation under its
// number. The translations are read independently through GNU gettext from
// the catalogue the build makes of the same po/en.po.
#include <gtest/gtest.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/common/dialog_logic.h"
#include "shell/common/texts.h"
#include "shell/win32/shell_logic.h"

namespace {

namespace dialog = velno::dialog;
namespace texts = velno::texts;
using velno::Language;

// gettext's translation of a message in a context ("context\004msgid").
const char* fromGettext(const char* context, const char* msgid) {
    // The map keeps each joined key alive for the rest of the run, so its c_str() stays valid.
    // dgettext hands back that same pointer when it has no translation, and the pointer comparison
    // then falls back to the bare msgid.
    static std::map<std::string, std::string> keys;
    const std::string& key = keys.emplace(std::string(context) + '\004' + msgid, "").first->first;
    const char* text = dgettext("velno", key.c_str());
    return text == key.c_str() ? msgid : text;
}

// One dialog of the script: its caption and controls as the shared
// templates describe them.
struct RcDialog {
    std::string caption;
    // Width and height come from the third and fourth fields after DIALOGEX, as the script writes
    // them.
    int width = 0, height = 0;
    std::vector<dialog::Control> controls;
};
// Everything the tests take from one script: dialogs keyed by resource number, string-table
// entries keyed by id, the LANGUAGE line's text after the keyword, and BITMAP resource names in
// file order.
struct RcScript {
    std::map<int, RcDialog> dialogs;
    std::map<int, std::string> strings;
    std::string language;
    std::vector<std::string> bitmaps;
};

// A string literal of a resource script ("" is one quote, \n an LF, \\ one
// backslash), from `at`; `at` ends after it.
std::string literal(const std::string& line, std::size_t& at) {
    // Searches from `at` for the opening quote. A line without one throws, as does a literal that
    // reaches the end of the line unclosed.
    at = line.find('"', at);
    if (at == std::string::npos) throw std::runtime_error("no string in: " + line);
    std::string out;
    for (++at; at < line.size(); ++at) {
        if (line[at] == '"') {
            // A doubled quote stands for one quote and does not end the literal: "a""b" yields
            // a"b.
            if (at + 1 < line.size() && line[at + 1] == '"') {
                out += '"';
                ++at;
                continue;
            }
            // `at` is left just past the closing quote so the caller can read the fields that
            // follow the text.
            ++at;
            return out;
        }
        if (line[at] == '\\' && at + 1 < line.size()) {
            ++at;
            out += line[at] == 'n' ? '\n' : line[at];
            continue;
        }
        out += line[at];
    }
    throw std::runtime_error("unterminated string in: " + line);
}

// Splits on commas and trims blanks at both ends of each field, so a field of blanks alone becomes
// "". Text that starts with a comma yields an empty first field, which is the leading "" the
// control parser expects.
std::vector<std::string> fields(const std::string& rest) {
    std::vector<std::string> out;
    std::stringstream in(rest);
    std::string field;
    while (std::getline(in, field, ',')) {
        const auto first = field.find_first_not_of(' ');
        const auto last = field.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
    }
    return out;
}

// Turns the symbolic ids into the templates' command numbers. Any other field must be a decimal
// number, or std::stoi throws.
int number(const std::string& field) {
    if (field == "IDOK") return dialog::CMD_OK;
    if (field == "IDCANCEL") return dialog::CMD_CANCEL;
    if (field == "IDC_STATIC") return 0;  // the templates' "sends nothing"
    return std::stoi(field);
}

RcScript readScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    RcScript script;
    std::string line;
    RcDialog* current = nullptr;
    bool strings = false;
    // Each line is classified by its first word. END closes either a dialog or the string table,
    // so the lines in between belong to the block that is open.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.empty() || first.rfind("//", 0) == 0 || first == "BEGIN" || first == "STYLE" ||
            first == "FONT") {
            continue;
        }
        if (first == "LANGUAGE") {
            // Skips the keyword and one blank, leaving for example "LANG_ENGLISH,
            // SUBLANG_ENGLISH_US".
            script.language = line.substr(9);
        } else if (first == "END") {
            current = nullptr;
            strings = false;
        } else if (first == "STRINGTABLE") {
            strings = true;
        } else if (strings) {
            // A string-table line is "id, literal": the number before the first comma, then the
            // literal searched from that comma.
            std::size_t at = line.find(',');
            const int id = std::stoi(line.substr(0, at));
            script.strings[id] = literal(line, at);
        } else if (line.find(" DIALOGEX ") != std::string::npos) {
            // In a DIALOGEX header the first word is the resource number. The fields after the
            // keyword are x, y, width and height, hence indices 2 and 3.
            current = &script.dialogs[std::stoi(first)];
            const auto f = fields(line.substr(line.find("DIALOGEX") + 8));
            current->width = std::stoi(f.at(2));
            current->height = std::stoi(f.at(3));
        } else if (line.find(" BITMAP ") != std::string::npos) {
            script.bitmaps.push_back(first);
        } else if (current != nullptr && first == "CAPTION") {
            std::size_t at = 0;
            current->caption = literal(line, at);
        } else if (current != nullptr) {
            // Any other line inside an open dialog is a control. Its fields are normalised to "",
            // id, x, y, width, height before they are read.
            dialog::Control control{};
            std::size_t at = line.find(first) + first.size();
            std::vector<std::string> f;
            // EDITTEXT has no text, so an empty first field is inserted to give it the same shape
            // as the others.
            if (first == "EDITTEXT") {
                control.kind = dialog::ControlKind::Story;
                f = fields(line.substr(at));
                f.insert(f.begin(), "");  // no text
            } else {
                // Here the literal comes first, and the fields after it begin with the empty piece
                // before the first comma.
                control.text = literal(line, at);
                f = fields(line.substr(at));
                if (first == "DEFPUSHBUTTON") control.kind = dialog::ControlKind::DefaultButton;
                else if (first == "PUSHBUTTON") control.kind = dialog::ControlKind::Button;
                else if (first == "LTEXT") control.kind = dialog::ControlKind::Label;
                else if (line.find("SS_ETCHEDHORZ") != std::string::npos) {
                    control.kind = dialog::ControlKind::EtchedLine;
                    // A CONTROL line carries its class and style between the id and x, so both are
                    // dropped to line x up at index 2.
                    f.erase(f.begin() + 2, f.begin() + 4);  // class and style
                } else if (line.find("BS_AUTORADIOBUTTON") != std::string::npos) {
                    control.kind = dialog::ControlKind::Radio;
                    f.erase(f.begin() + 2, f.begin() + 4);
                } else {
                    // An unknown statement stops the read, so a control kind the parser lacks
                    // cannot drop out of the comparison unnoticed.
                    throw std::runtime_error("unknown control: " + line);
                }
            }
            // f: "", id, x, y, width, height[, styles]
            control.id = number(f.at(1));
            control.x = std::stoi(f.at(2));
            control.y = std::stoi(f.at(3));
            control.width = std::stoi(f.at(4));
            control.height = std::stoi(f.at(5));
            // Set when WS_TABSTOP appears anywhere on the line.
            control.tabStop = line.find("WS_TABSTOP") != std::string::npos;
            current->controls.push_back(control);
        }
    }
    return script;
}

class Win32EnglishResources : public ::testing::Test {
protected:
    // Runs once for the suite. LANGUAGE=en and LC_MESSAGES make gettext read the English catalogue
    // from the build folder in UTF-8, and texts are then looked up through fromGettext until
    // teardown clears the translator.
    static void SetUpTestSuite() {
        setenv("LANGUAGE", "en", 1);
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        bindtextdomain("velno", VELNO_LOCALE_BUILD_DIR);
        bind_textdomain_codeset("velno", "UTF-8");
        texts::setTranslator(fromGettext);
    }
    static void TearDownTestSuite() { texts::setTranslator(nullptr); }
};

TEST_F(Win32EnglishResources, DialogsAreTheSharedEnglishTemplates) {
    const RcScript script = readScript(VELNO_ENGLISH_RC);
    EXPECT_EQ(script.language, "LANG_ENGLISH, SUBLANG_ENGLISH_US");
    // Stops early when the catalogue is not found, since every text comparison below would then
    // meet untranslated texts.
    ASSERT_TRUE(texts::translated(texts::Id::Agree)) << "no English catalogue at "
                                                     << VELNO_LOCALE_BUILD_DIR;
    // Each resource number is paired with the template the shared code builds for English.
    const std::pair<int, const dialog::Template*> dialogs[] = {
        {129, &dialog::introTemplate(Language::English)},
        {146, &dialog::courseTemplate(Language::English)},
    };
    for (const auto& [resource, tmpl] : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(resource));
        ASSERT_EQ(script.dialogs.count(resource), 1u);
        const RcDialog& rc = script.dialogs.at(resource);
        EXPECT_EQ(rc.caption, tmpl->caption);
        EXPECT_EQ(rc.width, tmpl->width);
        EXPECT_EQ(rc.height, tmpl->height);
        ASSERT_EQ(rc.controls.size(), tmpl->controls.size());
        // Controls are compared in order, field by field, so the script must list them in the
        // template's order.
        for (std::size_t i = 0; i < rc.controls.size(); ++i) {
            const dialog::Control& got = rc.controls[i];
            const dialog::Control& want = tmpl->controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + " \"" + want.text + "\"");
            // The maker's notice is CR LF in the original, LF in English.
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind));
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.tabStop, want.tabStop);
            // Every byte of a control's text must be below 0x80, so English dialog texts hold
            // ASCII only.
            for (char c : got.text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
        }
    }
}

TEST_F(Win32EnglishResources, EveryTextIsTheCataloguesUnderItsNumber) {
    const RcScript script = readScript(VELNO_ENGLISH_RC);
    // The string table has exactly one entry per text, none missing and none extra.
    EXPECT_EQ(script.strings.size(), static_cast<std::size_t>(texts::TEXT_COUNT));
    for (int i = 0; i < texts::TEXT_COUNT; ++i) {
        const auto id = static_cast<texts::Id>(i);
        SCOPED_TRACE(texts::entry(id).utf8);
        // Translated, or ASCII already and the same in English ("OK").
        EXPECT_TRUE(texts::translated(id) || texts::sjis(id, Language::English) == texts::entry(id).utf8);
        // Text i is expected at ENGLISH_STRING_BASE + i.
        ASSERT_EQ(script.strings.count(ENGLISH_STRING_BASE + i), 1u);
        EXPECT_EQ(script.strings.at(ENGLISH_STRING_BASE + i), texts::sjis(id, Language::English));
    }
    // The pictures with words, each beside its Japanese original.
    EXPECT_EQ(script.bitmaps, (std::vector<std::string>{"131", "132", "133", "147"}));
}

}  // namespace
