#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes the template of the game's catalogue, po/velno.pot, from the sources
# (or to the file given): the texts marked NC_(context, text) in the files
# listed in po/POTFILES (C++, and JavaScript for the web page's words; each
# file's language by its name), in UTF-8, with the TRANSLATORS: comments.
# Usage: po/make-pot.sh [OUTPUT]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/po/velno.pot}
version=$(sed -n 's/^set(VELNO_VERSION \([0-9.]*\))/\1/p' "$top/cmake/version.cmake")
cd "$top"
# (xgettext warns on stderr that no address for bug reports is given: the
# project takes them where it takes every other.)
grep -v '^#' po/POTFILES | grep . | xargs xgettext --from-code=UTF-8 \
  --keyword= --keyword=NC_:1c,2 --add-comments=TRANSLATORS: --add-location=file \
  --package-name=velno --package-version="$version" \
  --msgid-bugs-address= \
  --copyright-holder="velno developers" -o "$out.tmp" 2>"$out.log" || { cat "$out.log" >&2; exit 1; }
grep -v -e 'msgid-bugs-address' -e 'MSGID_BUGS_ADDRESS' -e 'Makevars' -e 'xgettext and msgmerge' \
  "$out.log" >&2 || true
rm -f "$out.log"
# The template's charset is UTF-8 (xgettext leaves it for a translator to set).
sed 's/charset=CHARSET/charset=UTF-8/' "$out.tmp" > "$out"
rm -f "$out.tmp"
