#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs VELNO.EXE under Wine in a private Xvfb display and a private Wine
# prefix (64-bit for the x86_64 build, 32-bit for the i686 one), drives its
# dialogs with xdotool and checks what a player would see:
#   decline  - refusing the story: "No" to the second question keeps the
#              dialog; three "Yes" and the final notice end the process with
#              status 0 and no INI file;
#   cancel   - cancelling the course dialog ends with status 0 and no INI;
#   close    - the Left arrow moves the craft; closing the window during play
#              keeps a stored high score that the game did not beat, and
#              leaves the other courses' keys alone;
#   destroyed - another X client destroys the game's X window during play
#              (xdotool windowclose; Wine sends the game no message for it):
#              the game ends as if closed, with status 0 within 10 s, the
#              INI saved with the course's key and the replay kept;
#   play     - agree, default course, fire held down, the game runs to its
#              game over; status 0 and a fresh INI beside the executable. A
#              screenshot taken before the first mail is compared with the
#              software canvas's frame (banner, lanes, mailboxes, player);
#   notepad  - a VELNO.INI in UTF-16 (Notepad's "Unicode"): after a game its
#              scores are as they were and the file is still UTF-16, nothing
#              appended, no lock file left;
#   unicode  - a folder whose name is outside the Japanese code page
#              ("Vélno 🎮 게임"): the INI and the replay are saved beside the
#              executable and the music is opened;
#   western  - a Japanese folder under a Western locale (code page 1252),
#              with --lang ja: every dialog and window text reads right (the
#              Japanese ones, byte for byte), the frame's texts are drawn as
#              under the Japanese locale, the INI is saved and the music
#              opened;
#   english  - under an English UI the dialogs and the refusal's question
#              are English, their texts those of po/en.po, each fitting its
#              box; cancelled, exit 0;
#              with --lang en under the Japanese UI the same, then the game
#              window's English title and banner;
#   unsaved  - an INI that cannot be written (a folder in its place): a
#              notice says so when the game ends, which still ends with 0;
#   command  - --version and --help answer on standard output with 0, a
#              wrong argument on standard error with 2, before any window;
#              velno-sim.exe refuses a device's name as a replay (NUL, CON,
#              a path ending in con.vrp) with 2, "not a regular file";
#   replay   - a replay recorded on Linux plays to its end in the game's
#              window (exit 0); the same replay with a changed footer, given
#              alone as Windows passes a file dropped on the program, exits 1
#              and says where it differs; neither writes a file;
#   demo     - the built-in player plays until a key that is not the game's
#              ends it (exit 0, no file).
# The player's games ("close", "destroyed", "play") keep
# replays\DIALUP-latest.vrp beside the INI, which the Linux velno-sim plays
# back to the same end.
# The windows' texts are read back from the system by velno-wintext.exe and
# compared with window_texts.expected; the game writes Wine's trace of its
# MIDI sequencer, which shows whether VELNO.MID was opened and read.
#
# usage: wine_smoke.sh VELNO.EXE WORKDIR NATIVE_BUILD ASSET_DIR win64|win32 VELNO-WINTEXT.EXE
#                      [VELNO-SIM.EXE]
set -uo pipefail
exe=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
native=$3
assets=$4
winearch=${5:-win64}
wintext=$(realpath "${6:-$(dirname "$exe")/velno-wintext.exe}")
simexe=$(realpath "${7:-$(dirname "$exe")/velno-sim.exe}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
shots=$work/shots
rm -rf "$shots"
mkdir -p "$shots"
failures=0 checks=0

log() { echo "[$(date +%T)] $*"; }
check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# Wine, the display and the windows (wine_session.sh); a Japanese locale
# unless a run says otherwise.
# shellcheck source=wine_session.sh
. "$here/wine_session.sh"
wine_session_start
log "Xvfb on $DISPLAY"
game_locale=ja_JP.UTF-8

wait_gone() {  # wait_gone ID SECONDS
    local deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.2
    done
    return 1
}
press() {  # press WINDOW KEY...
    xdotool key --window "$1" "${@:2}" 2>/dev/null
}
screenshot() {  # screenshot WINDOW FILE (the window may vanish meanwhile)
    timeout 10 import -window "$1" "$2" 2>/dev/null
}
boxes=0
answer() {  # answer NAME KEY: waits for a message box, answers it, waits for it to go
    local id
    id=$(wait_window "$1" 20) || { echo "     no \"$1\" box"; return 1; }
    sleep 0.3
    boxes=$((boxes + 1))
    screenshot "$id" "$shots/box-$boxes.png"
    press "$id" "$2"
    wait_gone "$id" 10
}
craft_left() {  # craft_left SCREENSHOT: left edge of what is drawn in the craft's rows
    convert "$1" -crop 620x32+0+370 +repage -trim -format '%X' info: 2>/dev/null | tr -d '+'
}

# Starts a fresh copy of the executable in its own folder (the INI goes
# beside it), in the locale $game_locale, with the arguments in game_args.
game_args=()
start_game() {  # start_game FOLDER [INI CONTENT]
    rm -rf "$1"
    mkdir -p "$1"
    cp "$exe" "$1/VELNO.EXE"
    [ -n "${2:-}" ] && printf '%s' "$2" >"$1/VELNO.INI"
    [ -f "$assets/VELNO.MID" ] && cp "$assets/VELNO.MID" "$1/"
    (cd "$1" && exec timeout 300 env WINEDEBUG=-all,+mcimidi LOCPATH="$locale_dir" \
        LANG="$game_locale" LC_ALL="$game_locale" wine ./VELNO.EXE "${game_args[@]}") >"$1/wine.log" 2>&1 &
    game_pid=$!
}
# Starts a fresh copy with arguments, its standard output and error apart.
start_exe() {  # start_exe FOLDER ARGS...
    local folder=$1; shift
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$exe" "$folder/VELNO.EXE"
    (cd "$folder" && exec timeout 300 env LOCPATH="$locale_dir" LANG="$game_locale" \
        LC_ALL="$game_locale" wine ./VELNO.EXE "$@") >"$folder/out.log" 2>"$folder/err.log" &
    game_pid=$!
}
# The Linux velno-sim plays a replay to its recorded end.
sim=$native/shell/sim/velno-sim
plays_on_linux() {  # plays_on_linux REPLAY
    "$sim" --replay "$1" >"$work/sim-replay.log" 2>&1 ||
        { echo "     $(tail -1 "$work/sim-replay.log")"; return 1; }
}
# The player's game was kept as replays\DIALUP-latest.vrp, and the Linux
# velno-sim plays it to its recorded end.
kept_and_played() {  # kept_and_played RUN FOLDER
    check "$1: the game was kept as replays\\DIALUP-latest.vrp" test -f "$2/replays/DIALUP-latest.vrp"
    check "$1: the kept replay plays back on Linux" plays_on_linux "$2/replays/DIALUP-latest.vrp"
}
# The game saved no file beside itself.
no_files() {  # no_files FOLDER
    [ ! -e "$1/VELNO.INI" ] && [ ! -e "$1/replays" ]
}
# The sequencer found VELNO.MID and read its header.
music_opened() {  # music_opened FOLDER
    grep -aq 'MIDI_mciOpen ParentChunk ckid=MThd' "$1/wine.log" &&
        ! grep -aq "Can't find file" "$1/wine.log"
}

# The texts of the windows on screen, read back by velno-wintext.exe in the
# game's locale, against a section of window_texts.expected.
notice=$(sed -n 's/^#define VELNO_MAKER_NOTICE_UTF8 "\(.*\)"$/\1/p' "$root/shell/common/maker_notice.h")
texts=0
expect_texts() {  # expect_texts SECTION CODEPAGE: the section's lines are all on screen
    local section=$1 codepage=$2 read want missing=0
    texts=$((texts + 1))
    local kept=$shots/texts-$texts-$section.txt
    wine_in "$game_locale" "$wintext" 2>/dev/null | tr -d '\r' >"$kept"
    read=$(cat "$kept")
    grep -qx "codepage $codepage" <<<"$read" ||
        { echo "     code page: $(head -1 <<<"$read"), wanted $codepage"; missing=1; }
    while IFS= read -r want; do
        want=${want//@MAKER_NOTICE@/$notice}
        if [ "${want: -1}" = "*" ]; then
            # Only the start counts; compared as plain text, backslashes and all.
            PREFIX=${want%\*} awk 'index($0, ENVIRON["PREFIX"]) == 1 { found = 1 } END { exit !found }' \
                <<<"$read" && continue
        else
            grep -Fxq -- "$want" <<<"$read" && continue
        fi
        echo "     not on screen: $want"
        missing=1
    done < <(awk -v s="[$section]" '/^\[/ { on = ($0 == s); next } on && !/^#/' \
                 "$here/window_texts.expected")
    [ "$missing" -eq 0 ] || echo "     (read: $kept)"
    [ "$missing" -eq 0 ]
}
# Two screenshots agree on a rectangle (WxH+X+Y), pixel for pixel.
same_region() {  # same_region A.png B.png GEOMETRY
    local differ
    convert "$1" -crop "$3" +repage "$work/region-a.png" &&
        convert "$2" -crop "$3" +repage "$work/region-b.png" || return 1
    differ=$(compare -metric AE "$work/region-a.png" "$work/region-b.png" null: 2>&1)
    [ "$differ" = 0 ] || { echo "     $differ pixels differ"; return 1; }
}

agree_and_start() {  # agrees, takes the default course; prints the game window's id
    local intro course
    intro=$(wait_window "$TITLE_INTRO" 60) && press "$intro" Return
    course=$(wait_window "$TITLE_COURSE" 20) && sleep 0.3 && press "$course" Return
    wait_window "$TITLE_GAME" 20
}
# Waits for a dialog, checks that it shows and what it says (the section of
# window_texts.expected named after it), and agrees to it.
agree_to() {  # agree_to RUN DIALOG TITLE SECONDS CODEPAGE
    local id
    id=$(wait_window "$3" "$4")
    check "$1: $2 dialog shown" test -n "$id"
    [ -n "$id" ] || return 0
    sleep 0.5
    screenshot "$id" "$shots/$1-$2.png"
    check "$1: the $2 dialog's texts" expect_texts "$2" "$5"
    press "$id" Return
}
finish_game() {  # finish_game SECONDS -> sets $status (124: still running)
    local deadline=$((SECONDS + $1))
    while running && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
    if running; then
        kill "$game_pid"
        status=124
    else
        wait "$game_pid"
        status=$?
    fi
    game_pid=
}

TITLE_INTRO='^模造MassPoster$'
TITLE_COURSE='^コース選択$'
TITLE_GAME='^模造MassPoster - ダイヤルアップ$'

# --- decline ---------------------------------------------------------------
log "decline"
dir=$work/decline
start_game "$dir"
intro=$(wait_window "$TITLE_INTRO" 90)
check "decline: intro dialog shown" test -n "$intro"
if [ -n "$intro" ]; then
    sleep 0.5
    screenshot "$intro" "$shots/intro.png"
    check "decline: the intro dialog's texts" expect_texts intro 932
    press "$intro" Escape
    wait_window '^質問$' 20 >/dev/null
    check "decline: the first question's text" expect_texts question 932
    check "decline: first question, Yes" answer '^質問$' Return
    check "decline: second question, No" answer '^質問$' n
    sleep 0.5
    check "decline: after a No the intro dialog stays" test -n "$(find_window "$TITLE_INTRO")"
    # Now through the decline button itself: Tab from the agree button, Space.
    press "$intro" Tab space
    check "decline: first question, Yes" answer '^質問$' Return
    check "decline: second question, Yes" answer '^質問$' Return
    check "decline: third question, Yes" answer '^質問$' Return
    check "decline: the closing notice" answer '^回答$' Return
fi
finish_game 20
check "decline: exit status 0 (was $status)" test "$status" -eq 0
check "decline: no INI file" test ! -e "$dir/VELNO.INI"

# --- cancel ----------------------------------------------------------------
log "cancel"
dir=$work/cancel
start_game "$dir"
intro=$(wait_window "$TITLE_INTRO" 60) && press "$intro" Return
course=$(wait_window "$TITLE_COURSE" 20)
check "cancel: course dialog shown" test -n "$course"
if [ -n "$course" ]; then
    sleep 0.5
    screenshot "$course" "$shots/course.png"
    check "cancel: the course dialog's texts" expect_texts course 932
    press "$course" Escape
fi
finish_game 20
check "cancel: exit status 0 (was $status)" test "$status" -eq 0
check "cancel: no INI file" test ! -e "$dir/VELNO.INI"

# --- close -----------------------------------------------------------------
log "close"
dir=$work/close
start_game "$dir" $'[HISCORE]\r\nDIALUP=999999\r\nISDN=777\r\n'
game=$(agree_and_start)
check "close: game window shown with the course caption" test -n "$game"
if [ -n "$game" ]; then
    # Steering through the keyboard state: hold Left for a moment in READY.
    sleep 1.5
    screenshot "$game" "$shots/close-before.png"
    xdotool keydown --window "$game" Left 2>/dev/null
    sleep 0.6
    xdotool keyup --window "$game" Left 2>/dev/null
    sleep 0.3
    screenshot "$game" "$shots/close-after.png"
    x0=$(craft_left "$shots/close-before.png")
    x1=$(craft_left "$shots/close-after.png")
    check "close: Left arrow moves the craft left (${x0:-none} -> ${x1:-none})" \
        test "${x1:-999}" -lt "${x0:-0}"
    sleep 1
    press "$game" alt+F4
fi
finish_game 20
check "close: exit status 0 (was $status)" test "$status" -eq 0
ini=$(tr -d '\r' <"$dir/VELNO.INI" 2>/dev/null)
check "close: the stored DIALUP high score was read and kept" grep -qx 'DIALUP=999999' <<<"$ini"
check "close: the ISDN key is left alone" grep -qx 'ISDN=777' <<<"$ini"
check "close: the music was opened" music_opened "$dir"
kept_and_played close "$dir"
check "close: no best replay below the stored high score" test ! -e "$dir/replays/DIALUP-best.vrp"

# --- destroyed -------------------------------------------------------------
log "destroyed"
dir=$work/destroyed
start_game "$dir"
game=$(agree_and_start)
check "destroyed: game window shown" test -n "$game"
destroyed_at=$SECONDS
if [ -n "$game" ]; then
    sleep 1.5
    # An X DestroyWindow of the game's X window, from another client.
    xdotool windowclose "$game" 2>/dev/null
    destroyed_at=$SECONDS
fi
finish_game 10
check "destroyed: ends with status 0 within 10 s (was $status after $((SECONDS - destroyed_at)) s)" \
    test "$status" -eq 0
check "destroyed: INI saved with the DIALUP key ($(tr -d '\r' <"$dir/VELNO.INI" 2>/dev/null | tr '\n' ' '))" \
    grep -Eqx $'DIALUP=[0-9]+\r?' "$dir/VELNO.INI"
kept_and_played destroyed "$dir"

# --- play ------------------------------------------------------------------
log "play"
dir=$work/play
start_game "$dir"
game=$(agree_and_start)
check "play: game window shown with the course caption" test -n "$game"
if [ -n "$game" ]; then
    # READY and GO last about three seconds; the first mail comes at about 4.3.
    sleep 1.5
    screenshot "$game" "$shots/ready.png"
    framecheck=$native/tests/win32/velno-win32-framecheck
    if [ -x "$framecheck" ]; then
        check "play: banner, lanes, mailboxes and player match the software canvas" \
            "$framecheck" "$shots/ready.png" "$shots/reference.png" "$shots/ready-diff.png"
    else
        echo "skip frame comparison: no $framecheck (build the Linux tree first)"
    fi
    # Hold the fire key through the keyboard state: shots hit good mails too,
    # and the misfires shorten a game that otherwise runs out by itself as
    # bad mails wreck the mailboxes. Held fire ends a dial-up game within
    # about 3300 ticks (500 simulated seeds: median 1600), two minutes at
    # 36 ms a tick. A screenshot every 3 s.
    xdotool keydown --window "$game" space 2>/dev/null
    n=0
    deadline=$((SECONDS + 270))
    while running && [ $SECONDS -lt $deadline ]; do
        sleep 3
        n=$((n + 1))
        screenshot "$game" "$shots/play-$(printf %03d $n).png"
    done
    xdotool keyup --window "$game" space 2>/dev/null
fi
finish_game 20
check "play: the game ended by itself with status 0 (was $status)" test "$status" -eq 0
ini=$(tr -d '\r' <"$dir/VELNO.INI" 2>/dev/null)
check "play: INI beside the executable with the DIALUP score" \
    grep -Eq '^\[HISCORE\]$' <<<"$ini"
check "play: INI holds DIALUP=<score> ($(grep DIALUP <<<"$ini"))" grep -Eqx 'DIALUP=[0-9]+' <<<"$ini"

check "play: the music was opened" music_opened "$dir"
check "play: the game was kept as replays\\DIALUP-latest.vrp and -best.vrp" \
    test -f "$dir/replays/DIALUP-latest.vrp" -a -f "$dir/replays/DIALUP-best.vrp"
check "play: the kept replay plays back on Linux to the game over" \
    plays_on_linux "$dir/replays/DIALUP-latest.vrp"

# --- notepad ---------------------------------------------------------------
log "notepad"
dir=$work/notepad
start_game "$dir"
# An INI saved by Notepad as "Unicode": UTF-16 with a byte order mark. The
# game reads it only once its course is chosen.
printf '[HISCORE]\r\nDIALUP=999999\r\nISDN=777\r\n' | iconv -f ASCII -t UTF-16 >"$dir/VELNO.INI"
game=$(agree_and_start)
check "notepad: game window shown" test -n "$game"
if [ -n "$game" ]; then
    sleep 1.5
    screenshot "$game" "$shots/notepad-ready.png"
    press "$game" alt+F4
fi
finish_game 20
check "notepad: exit status 0 (was $status)" test "$status" -eq 0
check "notepad: the INI is still UTF-16 with its mark" \
    test "$(head -c 2 "$dir/VELNO.INI" | od -An -tx1 | tr -d ' ')" = fffe
ini=$(iconv -f UTF-16 -t UTF-8 "$dir/VELNO.INI" 2>/dev/null | tr -d '\r')
check "notepad: the stored scores were read and kept ($(echo $ini))" \
    test "$ini" = $'[HISCORE]\nDIALUP=999999\nISDN=777'
check "notepad: no lock file left" test ! -e "$dir/VELNO.INI.lock"

# --- unicode ---------------------------------------------------------------
log "unicode"
dir="$work/Vélno 🎮 게임"
start_game "$dir"
game=$(agree_and_start)
check "unicode: game window shown" test -n "$game"
if [ -n "$game" ]; then
    sleep 1
    check "unicode: the game window's title" expect_texts game 932
    press "$game" alt+F4
fi
finish_game 20
check "unicode: exit status 0 (was $status)" test "$status" -eq 0
check "unicode: INI beside the executable ($(tr -d '\r' <"$dir/VELNO.INI" 2>/dev/null | tr '\n' ' '))" \
    grep -Eqx $'DIALUP=[0-9]+\r?' "$dir/VELNO.INI"
check "unicode: the music was opened" music_opened "$dir"
check "unicode: the game was kept in the folder's replays" test -f "$dir/replays/DIALUP-latest.vrp"

# --- western ---------------------------------------------------------------
log "western"
# An English UI would show the English texts: --lang ja keeps the original's,
# the very ones the Japanese UI shows.
game_locale=en_US.UTF-8
game_args=(--lang ja)
dir="$work/ヴェルノ ゲーム"
start_game "$dir"
game_args=()
agree_to western intro "$TITLE_INTRO" 60 1252
agree_to western course "$TITLE_COURSE" 20 1252
game=$(wait_window "$TITLE_GAME" 20)
check "western: game window shown" test -n "$game"
if [ -n "$game" ]; then
    sleep 1.5
    screenshot "$game" "$shots/western-ready.png"
    check "western: the game window's title" expect_texts game 1252
    # The score line (HI-SCORE, SCORE, the lives' marks), drawn from the
    # Shift-JIS text, is the very one the Japanese locale drew in "play".
    check "western: the score line is drawn as under the Japanese locale" \
        same_region "$shots/western-ready.png" "$shots/ready.png" 317x14+300+39
    press "$game" alt+F4
fi
finish_game 20
check "western: exit status 0 (was $status)" test "$status" -eq 0
check "western: INI beside the executable ($(tr -d '\r' <"$dir/VELNO.INI" 2>/dev/null | tr '\n' ' '))" \
    grep -Eqx $'DIALUP=[0-9]+\r?' "$dir/VELNO.INI"
check "western: the music was opened" music_opened "$dir"
check "western: the game was kept in the folder's replays" test -f "$dir/replays/DIALUP-latest.vrp"
game_locale=ja_JP.UTF-8

# --- english ---------------------------------------------------------------
# Under an English UI the dialogs are the English resources (po/en.po), every
# text fitting its box in the template's face; with --lang en under the
# Japanese UI too, and the game window's title and pictures are English.
log "english"
TITLE_INTRO_EN='^Knockoff MassPoster$'
TITLE_COURSE_EN='^Choose a Course$'
TITLE_GAME_EN='^Knockoff MassPoster - Dial-up$'
fits_all() {  # fits_all NAME: every text of the windows on screen fits its control
    local kept=$shots/fit-$1.txt
    wine_in "$game_locale" "$wintext" --fit Tahoma 8 2>/dev/null | tr -d '\r' >"$kept"
    grep -q '^fits|' "$kept" || { echo "     nothing measured (read: $kept)"; return 1; }
    ! grep '^overflow|' "$kept" | sed 's/^/     /' | grep .
}
english_dialogs() {  # english_dialogs RUN CODEPAGE: checks both dialogs, agrees to the intro
    local id
    id=$(wait_window "$TITLE_INTRO_EN" 60)
    check "$1: the intro dialog in English" test -n "$id"
    [ -n "$id" ] || return 0
    sleep 0.5
    screenshot "$id" "$shots/$1-intro.png"
    check "$1: the English intro dialog's texts" expect_texts intro-en "$2"
    check "$1: every text of the English intro fits its box" fits_all "$1-intro"
    press "$id" Return
    id=$(wait_window "$TITLE_COURSE_EN" 20)
    check "$1: the course dialog in English" test -n "$id"
    [ -n "$id" ] || return 0
    sleep 0.3
    screenshot "$id" "$shots/$1-course.png"
    check "$1: the English course dialog's texts" expect_texts course-en "$2"
    check "$1: every text of the English course dialog fits its box" fits_all "$1-course"
}
game_locale=en_US.UTF-8
dir=$work/english
start_game "$dir"
# The refusal asks in English too; a No goes back to the intro.
intro=$(wait_window "$TITLE_INTRO_EN" 60) && sleep 0.5 && press "$intro" Escape
wait_window '^Question$' 20 >/dev/null
check "english: the first question's text" expect_texts question-en 1252
check "english: first question, No" answer '^Question$' n
english_dialogs english 1252
course=$(find_window "$TITLE_COURSE_EN")
[ -n "$course" ] && press "$course" Escape
finish_game 20
check "english: cancelled, exit status 0 (was $status)" test "$status" -eq 0
game_locale=ja_JP.UTF-8
dir=$work/lang-en
game_args=(--lang en)
start_game "$dir"
game_args=()
english_dialogs lang-en 932
course=$(find_window "$TITLE_COURSE_EN")
[ -n "$course" ] && press "$course" Return
game=$(wait_window "$TITLE_GAME_EN" 20)
check "lang-en: the game window's title in English" test -n "$game"
if [ -n "$game" ]; then
    sleep 1.5
    screenshot "$game" "$shots/lang-en-ready.png"
    check "lang-en: the game window's texts" expect_texts game-en 932
    # The banner's words are the English picture's, left of the score line.
    convert "$assets/pictures/en/147.bmp" "$work/banner-en.png" 2>/dev/null
    check "lang-en: the English banner is drawn" \
        same_region "$shots/lang-en-ready.png" "$work/banner-en.png" 290x78+0+0
    press "$game" alt+F4
fi
finish_game 20
check "lang-en: exit status 0 (was $status)" test "$status" -eq 0

# --- unsaved ---------------------------------------------------------------
log "unsaved"
dir=$work/unsaved
start_game "$dir"
mkdir "$dir/VELNO.INI"  # nothing can be written there
game=$(agree_and_start)
check "unsaved: game window shown" test -n "$game"
if [ -n "$game" ]; then
    sleep 1
    press "$game" alt+F4
    box=$(wait_window "$TITLE_INTRO" 20)
    check "unsaved: a notice comes after the window" test -n "$box"
    if [ -n "$box" ]; then
        sleep 0.3
        screenshot "$box" "$shots/unsaved-notice.png"
        check "unsaved: the notice's text" expect_texts save-failed 932
        press "$box" Return
    fi
fi
finish_game 20
check "unsaved: exit status 0 (was $status)" test "$status" -eq 0

# --- command ---------------------------------------------------------------
log "command"
version=$(sed -n 's/^set(VELNO_VERSION \([0-9.]*\)).*/\1/p' "$root/cmake/version.cmake")
dir=$work/command
for run in "--version|0|out|^velno $version\$" "--help|0|out|^usage: " "--course|2|err|--course" \
           "--bogus|2|err|--bogus"; do
    IFS='|' read -r arg want stream pattern <<<"$run"
    start_exe "$dir" "$arg"
    finish_game 30
    check "command: $arg exits with $want (was $status)" test "$status" -eq "$want"
    check "command: $arg answers on standard $stream ($(head -1 "$dir/$stream.log" | tr -d '\r'))" \
        grep -Eq -- "$pattern" "$dir/$stream.log"
    check "command: $arg shows no window" test -z "$(find_window .)"
done
# A device's name is refused by velno-sim.exe before it is opened, as on Linux.
for device in NUL CON 'C:\velno\con.vrp'; do
    timeout 60 env LOCPATH="$locale_dir" LANG="$game_locale" LC_ALL="$game_locale" \
        wine "$simexe" --replay "$device" >"$dir/sim.log" 2>&1
    status=$?
    check "command: velno-sim.exe --replay $device exits with 2 (was $status)" test "$status" -eq 2
    check "command: velno-sim.exe --replay $device: $(head -1 "$dir/sim.log" | tr -d '\r')" \
        grep -q "^velno-sim: .*: not a regular file" "$dir/sim.log"
done

# --- replay ----------------------------------------------------------------
log "replay"
# A short game of the built-in player recorded on Linux: 150 ticks, 5.4 s.
"$sim" --course 0 --seed 20261213 --bot --ticks 150 --record "$work/linux.vrp" >/dev/null
# The same with one more life in its footer, the checksum made right.
python3 - "$work/linux.vrp" "$work/changed.vrp" <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
lives = struct.unpack_from("<i", data, len(data) - 8)[0]
struct.pack_into("<i", data, len(data) - 8, lives + 1)
struct.pack_into("<I", data, len(data) - 4, zlib.crc32(bytes(data[:-4])))
open(sys.argv[2], "wb").write(data)
PY
check "replay: the changed replay differs on Linux" \
    bash -c '! "$1" --replay "$2" >/dev/null 2>&1' - "$sim" "$work/changed.vrp"
dir=$work/replay
start_exe "$dir" --replay 'Z:'"$work/linux.vrp"
game=$(wait_window "$TITLE_GAME" 60)
check "replay: the game window shows the replay's course" test -n "$game"
[ -n "$game" ] && sleep 2 && screenshot "$game" "$shots/replay.png"
finish_game 60
check "replay: played to its end, exit status 0 (was $status)" test "$status" -eq 0
check "replay: nothing said ($(head -1 "$dir/err.log"))" test ! -s "$dir/err.log"
check "replay: no file written" no_files "$dir"
dir=$work/dropped
start_exe "$dir" 'Z:'"$work/changed.vrp"
finish_game 60
check "dropped: a changed replay exits with 1 (was $status)" test "$status" -eq 1
check "dropped: says where it differs ($(head -1 "$dir/err.log"))" \
    grep -q 'the playback differs from the recording: lives: recorded' "$dir/err.log"
check "dropped: no file written" no_files "$dir"

# --- demo ------------------------------------------------------------------
log "demo"
dir=$work/demo
start_exe "$dir" --demo
game=$(wait_window "$TITLE_GAME" 60)
check "demo: the game window shown" test -n "$game"
if [ -n "$game" ]; then
    sleep 3
    # The game's own keys go on playing; another key ends the demo.
    press "$game" space Left
    sleep 1
    check "demo: the game's keys leave it running" running
    press "$game" a
fi
finish_game 20
check "demo: a key ends it with exit status 0 (was $status)" test "$status" -eq 0
check "demo: no file written" no_files "$dir"

echo "screenshots in $shots"
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
