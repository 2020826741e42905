/* SPDX-License-Identifier: MIT */
/* The maker's notice at the foot of the intro dialog: one text for every
   shell. The UTF-8 form is plain preprocessor text, so that the Windows
   resource script (which stores it as UTF-16) and the browser use it as it
   is; the Shift-JIS form is the same text for the shells that draw the
   dialog themselves (a test keeps the two equal). */
#pragma once

#define VELNO_MAKER_NOTICE_UTF8 "velno 版。新たに作った再実装です。\r\n(C) velno developers"

#ifndef RC_INVOKED
/* velno 版。新たに作った再実装です。 CR LF (C) velno developers */
inline constexpr const char* MAKER_NOTICE_SJIS =
    "velno \x94\xC5\x81" "B\x90V\x82\xBD\x82\xC9\x8D\xEC\x82\xC1\x82\xBD\x8D\xC4\x8E\xC0\x91\x95\x82"
    "\xC5\x82\xB7\x81" "B\r\n(C) velno developers";
#endif
