#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a built VELNO.EXE without running it: the PE header's machine and
# subsystem, that it imports only system DLLs, and its resources (numbers,
# types, languages and the two dialog templates: every resource in Japanese,
# the dialogs, texts and pictures with words also in English).
#
# usage: check_exe.sh VELNO.EXE i686|x86_64 OBJDUMP WINDRES
set -u
exe=$1 arch=$2 objdump=$3 windres=$4
here=$(cd "$(dirname "$0")" && pwd)
failures=0 checks=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        failures=$((failures + 1))
    fi
}

[ -f "$exe" ] || { echo "FAIL no executable at $exe"; echo "0 passed, 1 failed"; exit 1; }
header=$("$objdump" -f "$exe")
private=$("$objdump" -p "$exe")
resources=$("$windres" -i "$exe" -O rc 2>&1)
echo "$(basename "$exe"): $(stat -c %s "$exe") bytes"

case $arch in
    i686)   format=pei-i386;   machine='architecture: i386,';        magic='Magic[[:space:]]+010b' ;;
    x86_64) format=pei-x86-64; machine='architecture: i386:x86-64,'; magic='Magic[[:space:]]+020b' ;;
    *) echo "FAIL unknown architecture $arch"; exit 1 ;;
esac
check "PE format $format" grep -q "file format $format" <<<"$header"
check "machine ($machine)" grep -q "$machine" <<<"$header"
check "optional header magic" grep -Eq "$magic" <<<"$private"
check "Windows GUI subsystem" grep -Eq 'Subsystem[[:space:]]+00000002' <<<"$private"

# Imports: only system DLLs, and the four the game calls into (SHELL32 only
# splits the wide command line).
imports=$(grep -o 'DLL Name: .*' <<<"$private" | sed 's/DLL Name: //' | tr 'a-z' 'A-Z' | sort -u)
echo "imports: $(echo $imports)"
foreign=$(grep -Evx 'USER32.DLL|GDI32.DLL|WINMM.DLL|KERNEL32.DLL|SHELL32.DLL|MSVCRT.DLL' <<<"$imports")
check "no imports beyond USER32, GDI32, WINMM, KERNEL32, SHELL32, msvcrt${foreign:+ (found: $foreign)}" \
    test -z "$foreign"
for dll in USER32.DLL GDI32.DLL WINMM.DLL KERNEL32.DLL; do
    check "imports $dll" grep -qx "$dll" <<<"$imports"
done

# A Unicode program: no ANSI call takes a path or a text. The C runtime's
# start-up may look up its helper libraries by their fixed ASCII names.
functions=$(awk '
    /DLL Name: /        { dll = toupper($3); next }
    /vma:  Hint/        { next }
    dll != "" && NF == 3 && $2 ~ /^[0-9]+$/ { print dll ":" $3 }
    /^$/                { dll = "" }
' <<<"$private")
ansi=$(grep -E '^(USER32|GDI32|KERNEL32|WINMM|SHELL32)\.DLL:.*[a-z0-9]A$' <<<"$functions" |
    grep -Evx 'KERNEL32\.DLL:(GetModuleHandleA|LoadLibraryA)')
check "the game's calls are the wide ones${ansi:+ (ANSI: $(echo $ansi))}" test -z "$ansi"
for wide in USER32.DLL:DialogBoxIndirectParamW USER32.DLL:MessageBoxW KERNEL32.DLL:GetModuleFileNameW \
            KERNEL32.DLL:MoveFileExW KERNEL32.DLL:LockFileEx WINMM.DLL:mciSendStringW GDI32.DLL:TextOutW \
            SHELL32.DLL:CommandLineToArgvW KERNEL32.DLL:FindResourceExW \
            KERNEL32.DLL:GetUserDefaultUILanguage; do
    check "imports $wide" grep -qx "$wide" <<<"$functions"
done
# Windows XP's loader takes subsystem versions up to 5.2 (XP x64).
subsystem=$(awk '/MajorSubsystemVersion/ { major = $2 } /MinorSubsystemVersion/ { minor = $2 }
                 END { print major * 100 + minor }' <<<"$private")
check "Windows XP can load it (subsystem version $((subsystem / 100)).$((subsystem % 100)))" test "$subsystem" -le 502

# Resources: "Type: T" starts a type, "Name: N." names each entry of it, and
# a "LANGUAGE P, S" gives the language of what follows: of the entry just
# named, or of one more entry of the same name in another language.
listing=$(awk '
    function flush() { if (pending) print kind ":" name ":" lang; pending = 0 }
    /Type: /     { flush(); sub(/.*Type: /, ""); sub(/[[:space:]]*$/, ""); type = $0 }
    /Name: /     { flush(); line = $0; sub(/.*Name: /, "", line); sub(/\..*/, "", line)
                   name = line; kind = type; pending = 1 }
    /^LANGUAGE / { lang = $2 $3; if (name != "") { pending = 1; flush() } }
    END          { flush() }
' <<<"$resources" | sort)
expect_list() {  # expect_list LANGUAGE TYPE NUMBERS... (LANGUAGE as "17,1")
    local language=$1 type=$2; shift 2
    local want got
    want=$(printf '%s\n' "$@" | sort -n | tr '\n' ' ')
    got=$(grep "^$type:.*:$language\$" <<<"$listing" | cut -d: -f2 | sort -n | tr '\n' ' ')
    [ "$want" = "$got" ] || { echo "     $type ($language): want $want, got $got"; return 1; }
}
check "23 pictures 130-145, 147, 152-157" expect_list 17,1 bitmap \
    130 131 132 133 134 135 136 137 138 139 140 141 142 143 144 145 147 152 153 154 155 156 157
check "5 WAVE sounds 149-151, 158, 159" expect_list 17,1 '"WAVE"' 149 150 151 158 159
check "icon group 107" expect_list 17,1 'group icon' 107
check "dialogs 129 and 146" expect_list 17,1 dialog 129 146
check "version block" expect_list 17,1 version 1
check "manifest (type 24, number 1)" expect_list 17,1 24 1
check "English (1033): the pictures with words 131-133 and 147" expect_list 9,1 bitmap 131 132 133 147
check "English (1033): dialogs 129 and 146" expect_list 9,1 dialog 129 146
check "English (1033): the texts' strings 2000-2025 (blocks 126, 127)" expect_list 9,1 stringtable 126 127
languages=$(cut -d: -f3 <<<"$listing" | sort -u | tr '\n' ' ')
check "every resource under Japanese (17, 1) or English (9, 1) ($languages)" test "$languages" = "17,1 9,1 "
check "manifest asks for common controls 6" \
    grep -q 'Microsoft.Windows.Common-Controls' <<<"$(strings -n 8 "$exe")"

# The dialog templates of one language, as windres writes them back.
dialogs_in() {  # dialogs_in LANGUAGE
    awk -v want="$1" '/^LANGUAGE / { lang = $2 $3 }
        lang == want && /^(129|146) DIALOG/ { p = 1 } p { print } p && /^END/ { p = 0 }' <<<"$resources"
}
dialogs=$(dialogs_in 17,1)
expected=$(grep -v '^//' "$here/dialogs.expected.rc")
check "dialog templates 129 and 146" test "$dialogs" = "$expected"
if [ "$dialogs" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$dialogs") | head -20
fi
# The English dialogs have the Japanese ones' controls: the same numbers, in
# the same order (a DIALOG template writes -1 as 65535) (their texts and room are the catalogue's, tested natively).
control_numbers() {
    awk '/^ *(DEFPUSHBUTTON|PUSHBUTTON|LTEXT|EDITTEXT|CONTROL)/ {
        n = split($0, f, ", "); for (i = 1; i <= n; i++) if (f[i] ~ /^-?[0-9]+$/) { print (f[i] == 65535 ? -1 : f[i]); break } }
        /^[0-9]+ DIALOG/ { print $1 }'
}
english=$(dialogs_in 9,1)
check "English dialogs are DIALOGEX templates in a Latin face" \
    test "$(grep -c '^FONT 8, "Tahoma"' <<<"$english")" -eq 2
check "English dialogs have the Japanese ones' controls" \
    test "$(control_numbers <<<"$english" | tr '\n' ' ')" = "$(control_numbers <<<"$dialogs" | tr '\n' ' ')"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
