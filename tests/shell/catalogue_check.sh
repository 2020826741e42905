#!/bin/sh
# SPDX-License-Identifier: MIT
# The catalogue of the game's texts: the template po/velno.pot is the one the
# sources make now (po/make-pot.sh, its date aside); every translation
# passes msgfmt --check, translates every message of the template, has
# nothing fuzzy, untranslated or left over, and is plain ASCII (texts.h says
# why).
# Usage: catalogue_check.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d /tmp/velno-po-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

"$src/po/make-pot.sh" "$work/velno.pot"
undated() { grep -v '^"POT-Creation-Date: ' "$1"; }
undated "$src/po/velno.pot" >"$work/committed"
undated "$work/velno.pot" >"$work/made"
diff -u "$work/committed" "$work/made" >&2 ||
    fail "po/velno.pot is out of date: run \`make pot\` (po/make-pot.sh) and commit it"

count=0
for po in "$src"/po/*.po; do
    name=${po#"$src"/}
    count=$((count + 1))
    msgfmt --check --statistics -o /dev/null "$po" 2>"$work/stats" || fail "$name: msgfmt --check"
    cat "$work/stats"
    grep -q -e untranslated -e fuzzy "$work/stats" && fail "$name: untranslated or fuzzy messages"
    [ -z "$(msgattrib --only-fuzzy --no-obsolete "$po")" ] || fail "$name: fuzzy messages"
    [ -z "$(msgattrib --untranslated --no-obsolete "$po")" ] || fail "$name: untranslated messages"
    [ -z "$(msgattrib --only-obsolete "$po")" ] || fail "$name: obsolete messages left over"
    msgcmp "$po" "$src/po/velno.pot" || fail "$name: does not translate the template"
    msgexec -i "$po" sh -c 'LC_ALL=C grep -q "[^ -~]" && exit 1 || exit 0' ||
        fail "$name: a translation is not plain ASCII"
done
[ "$count" -gt 0 ] || fail "no translations in po/"
[ "$status" = 0 ] && echo "catalogue: template up to date, $count translation(s) complete"
exit "$status"
