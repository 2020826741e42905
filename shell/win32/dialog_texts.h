// SPDX-License-Identifier: MIT
// The Windows shell's own texts, as Shift-JIS byte strings like every text of
// the game: the title and the notice of a high score that could not be saved
// (the dialogs' story and questions are every shell's, shell/common). They
// are converted to UTF-16 where they are shown (fromShiftJis), so they read
// right under any system locale.
#pragma once

// The main window's first title, before the course caption replaces it, and
// the caption of the game's own notices: 模造MassPoster.
inline constexpr const char* GAME_TITLE = "\x96\xCD\x91\xA2MassPoster";

// The notice shown when the high score could not be written (the file's path
// follows it): ハイスコアを保存できませんでした。 and the same in English.
inline constexpr const char* SAVE_FAILED_TEXT =
    "\x83n\x83" "C\x83X\x83R\x83" "A\x82\xF0\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"
    "\x82\xC5\x82\xB5\x82\xBD\x81" "B\r\n"
    "The high score could not be saved.";
