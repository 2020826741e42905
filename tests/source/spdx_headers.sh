#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every source file of the project names its licence on its first
# comment line: "SPDX-License-Identifier: MIT" as the file's first line, or
# its second after a "#!" line, an HTML doctype or an XML declaration.
# Sources are the C and C++ files, JavaScript, shell and Python scripts, CMake
# files, the resource scripts, the manifest, the page's HTML and CSS, and every
# file without a dot in its name that starts with "#!". Data files (pictures,
# sounds, replays, expected outputs, lock files, JSON) carry no identifier.
#
# usage: spdx_headers.sh SOURCE_DIR
set -u
root=${1:?usage: spdx_headers.sh SOURCE_DIR}
cd "$root" || exit 1

# Expected outputs of tools, compared as text by the tests: not sources.
not_sources=" shell/win32/tests/dialogs.expected.rc "

# The files of the project: git's list (tracked and new files, less what
# .gitignore leaves out) in a clone, else every file outside build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z --cached --others --exclude-standard; }
else
    list() {
        find . \( -name .git -o -name node_modules -o -name 'build' -o -name 'build-*' \
                  -o -name 'obj-*' -o -path ./debian/velno -o -path ./debian/velno-board \
                  -o -path ./debian/tmp -o -path ./debian/.debhelper \) -prune \
             -o -type f -printf '%P\0'
    }
fi

checked=0
missing=()
while IFS= read -r -d '' f; do
    [ -f "$f" ] || continue   # deleted but not yet committed
    case " $not_sources " in *" $f "*) continue ;; esac
    base=${f##*/}
    case $base in
        *.cpp | *.h | *.c | *.h.in | *.js | *.mjs | *.sh | *.py | *.cmake | CMakeLists.txt | \
        *.rc | *.manifest | *.html | *.css | Makefile) ;;
        *.*) continue ;;
        *) [ "$(head -c 2 "$f")" = '#!' ] || continue ;;
    esac
    first= second=
    { IFS= read -r first; IFS= read -r second; } <"$f"
    case $first in
        '#!'* | '<!DOCTYPE'* | '<!doctype'* | '<?xml'*) line=$second ;;
        *) line=$first ;;
    esac
    checked=$((checked + 1))
    [[ $line =~ ^(//|#|/\*|\<!--)\ SPDX-License-Identifier:\ MIT(\ \*/|\ --\>)?$ ]] ||
        missing+=("$f")
done < <(list)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Source files without \"SPDX-License-Identifier: MIT\" on their first line (the second"
    echo "after #!, <!DOCTYPE or <?xml), e.g. \"// SPDX-License-Identifier: MIT\":"
    printf '  %s\n' "${missing[@]}"
    exit 1
fi
[ "$checked" -gt 0 ] || { echo "no source files found under $root"; exit 1; }
echo "ok   $checked source files name their licence"
