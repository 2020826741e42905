# SPDX-License-Identifier: MIT
# What the Wine smoke test and bench/win32/game_timing.sh share, sourced by
# both: a Wine prefix of their own (64-bit or 32-bit), Wine's locales, a
# private Xvfb display, finding windows, and the cleanup at exit.
#
# Set `work` (the work folder, absolute) and `winearch` (win64 or win32),
# then call wine_session_start; `game_pid` is the game's process, if any.

# Wine: quiet, no Mono or Gecko prompts; a Japanese locale (code page 932)
# unless a run asks for American English (code page 1252). Wine takes its
# ANSI code page from LANG and LC_ALL; the locales are generated into the
# work folder.
wine_in() {  # wine_in LOCALE ARGS...
    local locale=$1; shift
    env LOCPATH="$locale_dir" LANG="$locale" LC_ALL="$locale" wine "$@"
}
wine_ja() { wine_in ja_JP.UTF-8 "$@"; }

running() { [ -n "${game_pid:-}" ] && kill -0 "$game_pid" 2>/dev/null; }

# Names are anchored regular expressions.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_window() {  # wait_window NAME SECONDS -> prints the window id
    local deadline=$((SECONDS + $2)) id
    while [ $SECONDS -lt $deadline ]; do
        id=$(find_window "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        running || return 1
        sleep 0.2
    done
    return 1
}

wine_session_end() {
    if running; then kill "$game_pid" 2>/dev/null || true; fi
    wineserver -k 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
}

wine_session_start() {
    export WINEPREFIX=$work/prefix WINEARCH=$winearch WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINESERVER WINELOADER
    locale_dir=$work/locale
    local locale
    for locale in ja_JP en_US; do
        if [ ! -d "$locale_dir/$locale.UTF-8" ]; then
            mkdir -p "$locale_dir"
            localedef -i "$locale" -f UTF-8 "$locale_dir/$locale.UTF-8" || true
        fi
        [ -d "$locale_dir/$locale.UTF-8" ] ||
            { echo "FAIL cannot build the $locale.UTF-8 locale"; exit 1; }
    done

    # A display of our own; -displayfd picks a free number.
    rm -f "$work/display"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    game_pid=
    trap wine_session_end EXIT
    for _ in $(seq 100); do grep -q '[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
    grep -q '[0-9]' "$work/display" 2>/dev/null ||
        { echo "FAIL Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")

    if [ ! -f "$WINEPREFIX/.velno-ready" ]; then
        echo "creating the Wine prefix ($winearch)"
        rm -rf "$WINEPREFIX"
        wine_ja wineboot -i >"$work/wineboot.log" 2>&1
        wineserver -w
        touch "$WINEPREFIX/.velno-ready"
    fi
    if [ ! -f "$WINEPREFIX/.velno-fonts-2" ]; then
        # The faces the game asks for: the Japanese dialogs' and the
        # frame's, served by the IPA fonts, and the English dialogs' Tahoma
        # (which Wine does not have), by DejaVu Sans, under every locale.
        printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
            '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
            '"ＭＳ ゴシック"="IPAGothic"' '"ＭＳ Ｐゴシック"="IPAPGothic"' '"Tahoma"="DejaVu Sans"' |
            iconv -f UTF-8 -t UTF-16 >"$work/fonts.reg"
        wine_ja regedit /S "$work/fonts.reg"
        wineserver -w
        touch "$WINEPREFIX/.velno-fonts-2"
    fi
}
