// SPDX-License-Identifier: MIT
#include "shell/common/texts.h"

#include <array>
#include <cstring>

#include "core/game_state.h"
#include "shell/common/maker_notice.h"

// A message of the catalogue with its context, as xgettext finds it
// (--keyword=NC_:1c,2): the two become the entry's first two fields.
#define NC_(context, text) context, text

namespace velno::texts {
namespace {

// TRANSLATORS: every translation is plain ASCII; '&' marks the letter of a
// button's keyboard shortcut ("&&" is one '&'); a line break is kept where the
// original has one.
const std::array<Entry, TEXT_COUNT>& table() {
    static const std::array<Entry, TEXT_COUNT> entries{{
        // TRANSLATORS: the game's title, as the windows' captions show it.
        {NC_("window caption", "模造MassPoster"), "\x96\xCD\x91\xA2MassPoster"},
        {NC_("intro dialog", "はじめにお読みください。"),
         "\x82\xCD\x82\xB6\x82\xDF\x82\xC9\x82\xA8\x93\xC7\x82\xDD\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
         "\x81" "B"},
        // TRANSLATORS: the story of the game, in a scrolling text box.
        {NC_("intro dialog", "　時は２０ｘｘ年。\n"
             "\n"
             "　世界的な悪徳企業zuzerid社は、悪徳ダイレクトメールを簡単に大量に送信するためのソフトウェア「MassPoster API」を開発した。\n"
             "　このMassPoster APIによって大量に送信された悪徳ダイレクトメールにより、インターネットの世界は混乱した。\n"
             "\n"
             "　そこで、悪徳ダイレクトメールを除去し、正しいメールを保護するワクチンソフトウェア「zavi」が開発された。\n"
             "　あなたはワクチンソフトウェア「zavi」となり、インターネットの世界に蔓延する悪徳ダイレクトメールを除去してください。\n"
             "\n"
             "　同意されますか？"),
         "\x81@\x8E\x9E\x82\xCD\x82Q\x82O\x82\x98\x82\x98\x94N\x81" "B\x0D\x0A\x0D\x0A\x81@\x90\xA2\x8A"
         "E\x93I\x82\xC8\x88\xAB\x93\xBF\x8A\xE9\x8B\xC6zuzerid\x8E\xD0\x82\xCD\x81" "A\x88\xAB\x93\xBF"
         "\x83_\x83" "C\x83\x8C\x83N\x83g\x83\x81\x81[\x83\x8B\x82\xF0\x8A\xC8\x92P\x82\xC9\x91\xE5\x97"
         "\xCA\x82\xC9\x91\x97\x90M\x82\xB7\x82\xE9\x82\xBD\x82\xDF\x82\xCC\x83\x5C\x83t\x83g\x83" "E\x83"
         "F\x83" "A\x81uMassPoster API\x81v\x82\xF0\x8AJ\x94\xAD\x82\xB5\x82\xBD\x81" "B\x0D\x0A\x81@\x82"
         "\xB1\x82\xCCMassPoster API\x82\xC9\x82\xE6\x82\xC1\x82\xC4\x91\xE5\x97\xCA\x82\xC9\x91\x97\x90"
         "M\x82\xB3\x82\xEA\x82\xBD\x88\xAB\x93\xBF\x83_\x83" "C\x83\x8C\x83N\x83g\x83\x81\x81[\x83\x8B"
         "\x82\xC9\x82\xE6\x82\xE8\x81" "A\x83" "C\x83\x93\x83^\x81[\x83l\x83" "b\x83g\x82\xCC\x90\xA2\x8A"
         "E\x82\xCD\x8D\xAC\x97\x90\x82\xB5\x82\xBD\x81" "B\x0D\x0A\x0D\x0A\x81@\x82\xBB\x82\xB1\x82\xC5"
         "\x81" "A\x88\xAB\x93\xBF\x83_\x83" "C\x83\x8C\x83N\x83g\x83\x81\x81[\x83\x8B\x82\xF0\x8F\x9C\x8B"
         "\x8E\x82\xB5\x81" "A\x90\xB3\x82\xB5\x82\xA2\x83\x81\x81[\x83\x8B\x82\xF0\x95\xDB\x8C\xEC\x82"
         "\xB7\x82\xE9\x83\x8F\x83N\x83`\x83\x93\x83\x5C\x83t\x83g\x83" "E\x83" "F\x83" "A\x81uzavi\x81v"
         "\x82\xAA\x8AJ\x94\xAD\x82\xB3\x82\xEA\x82\xBD\x81" "B\x0D\x0A\x81@\x82\xA0\x82\xC8\x82\xBD\x82"
         "\xCD\x83\x8F\x83N\x83`\x83\x93\x83\x5C\x83t\x83g\x83" "E\x83" "F\x83" "A\x81uzavi\x81v\x82\xC6"
         "\x82\xC8\x82\xE8\x81" "A\x83" "C\x83\x93\x83^\x81[\x83l\x83" "b\x83g\x82\xCC\x90\xA2\x8A" "E\x82"
         "\xC9\x96\xA0\x89\x84\x82\xB7\x82\xE9\x88\xAB\x93\xBF\x83_\x83" "C\x83\x8C\x83N\x83g\x83\x81\x81"
         "[\x83\x8B\x82\xF0\x8F\x9C\x8B\x8E\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\x0D"
         "\x0A\x0D\x0A\x81@\x93\xAF\x88\xD3\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x82\xA9\x81H"},
        // TRANSLATORS: two lines at the intro's foot: who made this version.
        {NC_("intro dialog", "velno 版。新たに作った再実装です。\n(C) velno developers"),
         MAKER_NOTICE_SJIS},
        {NC_("intro dialog", "同意する(&A)"), "\x93\xAF\x88\xD3\x82\xB7\x82\xE9(&A)"},
        {NC_("intro dialog", "同意しない(&N)"), "\x93\xAF\x88\xD3\x82\xB5\x82\xC8\x82\xA2(&N)"},
        {NC_("course dialog", "コース選択"), "\x83R\x81[\x83X\x91I\x91\xF0"},
        {NC_("course dialog", "コースを選んでください。"),
         "\x83R\x81[\x83X\x82\xF0\x91I\x82\xF1\x82\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B"},
        // TRANSLATORS: the four courses, slowest to fastest; the original
        // lines up the dots with full-width blanks.
        {NC_("course dialog", "ダイヤルアップコース ……… 最遅。初心者向け。"),
         "\x83_\x83" "C\x83\x84\x83\x8B\x83" "A\x83" "b\x83v\x83R\x81[\x83X \x81" "c\x81" "c\x81" "c "
         "\x8D\xC5\x92x\x81" "B\x8F\x89\x90S\x8E\xD2\x8C\xFC\x82\xAF\x81" "B"},
        {NC_("course dialog", "ＩＳＤＮコース　　　　　  ……… 中級者向け。"),
         "\x82h\x82r\x82" "c\x82m\x83R\x81[\x83X\x81@\x81@\x81@\x81@\x81@  \x81" "c\x81" "c\x81" "c "
         "\x92\x86\x8B\x89\x8E\xD2\x8C\xFC\x82\xAF\x81" "B"},
        {NC_("course dialog", "ＡＤＳＬコース　　　　　 ……… 上級者向け。"),
         "\x82`\x82" "c\x82r\x82k\x83R\x81[\x83X\x81@\x81@\x81@\x81@\x81@ \x81" "c\x81" "c\x81" "c "
         "\x8F\xE3\x8B\x89\x8E\xD2\x8C\xFC\x82\xAF\x81" "B"},
        // TRANSLATORS: 光 (hikari, light) is the optical fibre line.
        {NC_("course dialog", "光コース　　　　　　　　 ……… 最速。超上級者向け。"),
         "\x8C\xF5\x83R\x81[\x83X\x81@\x81@\x81@\x81@\x81@\x81@\x81@\x81@ \x81" "c\x81" "c\x81" "c "
         "\x8D\xC5\x91\xAC\x81" "B\x92\xB4\x8F\xE3\x8B\x89\x8E\xD2\x8C\xFC\x82\xAF\x81" "B"},
        {NC_("button", "OK"), "OK"},
        {NC_("course dialog", "キャンセル"), "\x83L\x83\x83\x83\x93\x83Z\x83\x8B"},
        {NC_("refusal", "質問"), "\x8E\xBF\x96\xE2"},
        // TRANSLATORS: asked when the player refuses the story; each of the
        // three questions doubts the refusal a little more.
        {NC_("refusal", "えー？　それは本当？"),
         "\x82\xA6\x81[\x81H\x81@\x82\xBB\x82\xEA\x82\xCD\x96{\x93\x96\x81H"},
        {NC_("refusal", "本当に本当？"), "\x96{\x93\x96\x82\xC9\x96{\x93\x96\x81H"},
        {NC_("refusal", "本当に本当に本当？"),
         "\x96{\x93\x96\x82\xC9\x96{\x93\x96\x82\xC9\x96{\x93\x96\x81H"},
        {NC_("refusal", "回答"), "\x89\xF1\x93\x9A"},
        // TRANSLATORS: the game's sulky last word after three Yeses.
        {NC_("refusal", "ケチ!!"), "\x83P\x83`!!"},
        {NC_("button", "はい(&Y)"), "\x82\xCD\x82\xA2(&Y)"},
        {NC_("button", "いいえ(&N)"), "\x82\xA2\x82\xA2\x82\xA6(&N)"},
        {NC_("window caption", "模造MassPoster - ダイヤルアップ"), COURSES[0].caption},
        {NC_("window caption", "模造MassPoster - ＩＳＤＮ"), COURSES[1].caption},
        {NC_("window caption", "模造MassPoster - ＡＤＳＬ"), COURSES[2].caption},
        {NC_("window caption", "模造MassPoster - 光"), COURSES[3].caption},
        {NC_("window caption", "デイリーチャレンジ"),
         "\x83" "f\x83" "C\x83\x8A\x81[\x83`\x83\x83\x83\x8C\x83\x93\x83W"},
    }};
    return entries;
}

Translator translator = nullptr;

const char* english(Id id) {
    const Entry& e = entry(id);
    if (translator == nullptr) return e.utf8;
    const char* text = translator(e.context, e.utf8);
    return text != nullptr ? text : e.utf8;
}

bool isAscii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

}  // namespace

const Entry& entry(Id id) { return table()[static_cast<std::size_t>(id)]; }

void setTranslator(Translator t) { translator = t; }

bool translated(Id id) {
    const char* text = english(id);
    // A translation that is no plain ASCII cannot be drawn as Shift-JIS.
    return text != entry(id).utf8 && std::strcmp(text, entry(id).utf8) != 0 && isAscii(text);
}

std::string sjis(Id id, Language language) {
    if (language == Language::English && translated(id)) return english(id);
    return entry(id).sjis;
}

}  // namespace velno::texts
