// SPDX-License-Identifier: MIT
// The texts a player reads before the game starts, in one table: each with
// its Japanese original twice, as UTF-8 (the message the catalogue
// translates, po/velno.pot) and as the Shift-JIS the dialogs and captions are
// drawn from (a test keeps the two the same text), and the translation
// through a catalogue the platform hands in (GNU gettext on Linux).
//
// Japanese needs no catalogue: its texts are the originals byte for byte.
// English translations are plain ASCII (po/en.po, checked by the tests), so
// that they are valid Shift-JIS as they are and pass through every shell's
// Shift-JIS path unchanged.
#pragma once

#include <string>

#include "render/language.h"

namespace velno::texts {

enum class Id {
    IntroCaption,     // 模造MassPoster (the intro's caption and the game window's first title)
    ReadFirst,        // はじめにお読みください。
    Story,            // the story in the intro's text box
    MakerNotice,      // the maker's notice at the intro's foot
    Agree,            // 同意する(&A)
    Refuse,           // 同意しない(&N)
    CourseCaption,    // コース選択
    Choose,           // コースを選んでください。
    RadioDialup,      // the four radio buttons of the course dialog
    RadioIsdn,
    RadioAdsl,
    RadioHikari,
    Ok,               // OK
    Cancel,           // キャンセル
    QuestionCaption,  // 質問
    Question1,        // the three ever more doubtful questions of a refusal
    Question2,
    Question3,
    AnswerCaption,    // 回答
    Stingy,           // ケチ!!
    Yes,              // はい(&Y)
    No,               // いいえ(&N)
    WindowDialup,     // the game window's caption on each course
    WindowIsdn,
    WindowAdsl,
    WindowHikari,
    WindowDaily,      // デイリーチャレンジ (with the date, after the course in a daily game's caption)
    Count
};
constexpr int TEXT_COUNT = static_cast<int>(Id::Count);

struct Entry {
    const char* context;  // the catalogue's message context
    const char* utf8;     // the original, UTF-8, LF line breaks: the message id
    const char* sjis;     // the original, Shift-JIS, as the shells draw it
};
const Entry& entry(Id id);

// One entry of a catalogue compiled in (made from a PO file at build time
// by po/po-table.cmake, for shells without gettext): context (nullptr for
// none), message id and translation.
struct CatalogueEntry {
    const char* context;
    const char* msgid;
    const char* msgstr;
};

// The catalogue: the translation of `msgid` in `context` into the language
// of the catalogue, or `msgid` itself (the same pointer) when it has none.
using Translator = const char* (*)(const char* context, const char* msgid);
// Sets the catalogue for English (nullptr: none, and English shows the
// originals). Set it before the first English text is asked for.
void setTranslator(Translator translator);
// Whether the catalogue translates `id` into English.
bool translated(Id id);

// The text in Shift-JIS for the dialogs and captions: the original for
// Japanese; for English the catalogue's translation (ASCII) or, without one,
// the original.
std::string sjis(Id id, Language language);

}  // namespace velno::texts
