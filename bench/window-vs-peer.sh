#!/bin/sh
# Measures the window back end against a classic C++ SDL visual-novel
# interpreter from Debian's packages, side by side in one run, both under a
# virtual X server (Xvfb) of their own and both drawing in software:
#
#   start to exit, typed page
#                  the bundled game's title page shown as the game shows it,
#                  then exit: tsuzuri --frames 110 (the start-up scene loads
#                  the title's ten tables in frames 0-9, the title scene fades
#                  its picture in for a second and types its two screens'
#                  texts, one character a frame, the last at frame 109); the
#                  peer types a page of 22 characters at one character per
#                  1/60 s and quits by its own `end` command.
#                  Goal: at most 1/3 of the peer's wall time. Both are bound
#                  by what their pages do over time (the fade and the typing
#                  are the game's, 1.8 s of it for tsuzuri), so this says
#                  little about either program's own cost; hence:
#   start to exit, page at once
#                  each program's first page without typing, then exit: the
#                  peer shows the same page with its text at once (`!s0`)
#                  and quits; tsuzuri --frames 11, the ten start-up frames
#                  (game behaviour: one table a frame) and the title scene's
#                  first drawn frame (its screens and buttons; its picture and
#                  texts come by the fade and the typing above). Both thus
#                  open their window, draw and show a first page, and exit.
#   idle CPU       the page waits for the reader, its icon blinking, for
#                  IDLE seconds: utime+stime from /proc/PID/stat at the start
#                  and the end of that span. Goal: at most 1 % of a core and
#                  below the peer.
#   peak RSS       VmHWM from /proc/PID/status at the end of the idle span
#                  (the whole run: start, page and wait). Goal: at most half
#                  the peer's.
#
# The peer is ONScripter (Debian package `onscripter`, version printed
# below), with a page of its own script format written into a temporary
# folder: a background colour, one line of Japanese text in IPAex Gothic
# (fonts-ipaexfont-gothic), a page wait with a two-cell cursor blinking every
# 500 ms. Each opens its window at its own default size (tsuzuri 540x960,
# the canvas; the peer 640x480): tsuzuri runs with a data folder of its own
# (XDG_DATA_HOME, XDG_STATE_HOME), so that no window size kept by an earlier run elsewhere
# changes what it draws. Neither program gets a sound device (the window back end plays
# silent players so far; the peer would otherwise run a mixer thread).
#
# Usage: bench/window-vs-peer.sh [TSUZURI_BINARY] [RUNS] [IDLE_SECONDS]
# Installs xvfb, onscripter, time and fonts-ipaexfont-gothic with apt-get
# when they are missing. Needs nothing else from outside.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/tsuzuri}
runs=${2:-5}
idle=${3:-10}
peer=/usr/games/onscripter
font=/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf

if [ ! -x "$bin" ]; then
    echo "window-vs-peer.sh: no executable at $bin (build the Release target 'tsuzuri' first)" >&2
    exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

missing=
[ -x /usr/bin/Xvfb ] || missing="$missing xvfb"
[ -x "$peer" ] || missing="$missing onscripter"
[ -x /usr/bin/time ] || missing="$missing time"
[ -f "$font" ] || missing="$missing fonts-ipaexfont-gothic"
command -v iconv >/dev/null 2>&1 || missing="$missing libc-bin"
if [ -n "$missing" ]; then
    echo "installing:$missing"
    apt-get update -q >/dev/null
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null
fi

work=$(mktemp -d)
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$here/../tools/xvfb.sh"
start_xvfb "$work/display" window-vs-peer.sh
DISPLAY=$XVFB_DISPLAY
export DISPLAY
SDL_AUDIODRIVER=none
export SDL_AUDIODRIVER

# The peer's page. Its cursor: a 32x16 bitmap of two 16x16 cells, white and
# the background colour, shown in turn every 500 ms.
bmp() {
    printf 'BM\066\006\000\000\000\000\000\000\066\000\000\000'
    printf '\050\000\000\000\040\000\000\000\020\000\000\000\001\000\030\000'
    printf '\000\000\000\000\000\006\000\000\023\013\000\000\023\013\000\000'
    printf '\000\000\000\000\000\000\000\000'
    r=0
    while [ "$r" -lt 16 ]; do
        c=0
        while [ "$c" -lt 16 ]; do
            printf '\377\377\377'
            c=$((c + 1))
        done
        c=0
        while [ "$c" -lt 16 ]; do
            printf '\140\100\040'
            c=$((c + 1))
        done
        r=$((r + 1))
    done
}
page() { # FOLDER ENDING SPEED: ENDING is "\" (wait for a click) or "" (go on to `end`);
    # SPEED the text speed, milliseconds a character (0: the text at once)
    mkdir -p "$1"
    bmp >"$1/cursor.bmp"
    cat >"$work/page.txt" <<EOF
*define
caption "peer page"
game
*start
setcursor 0,":c/2,500,0;cursor.bmp",0,0
setcursor 1,":c/2,500,0;cursor.bmp",0,0
bg #204060,1
!s$3
綴り ― 二つの画面の物語　下のボタンで始めます。$2
end
EOF
    iconv -f UTF-8 -t CP932 "$work/page.txt" >"$1/0.txt"
}
page "$work/peer-quit" "" 17
page "$work/peer-at-once" "" 0
page "$work/peer-wait" '\' 17

now_us() { echo $(($(date +%s%N) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# Start to exit: wall time (ms) and CPU time (ms) of one run, into FILE.
timed() { # FILE COMMAND...
    out=$1
    shift
    t0=$(now_us)
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1
    t1=$(now_us)
    awk -v wall=$(((t1 - t0) / 1000)) '{ printf "%d %d\n", wall, ($1 + $2) * 1000 }' "$work/time" >>"$out"
}

# Waiting on the page: CPU share (% of a core) over the idle span and VmHWM (KiB).
waiting() { # FILE COMMAND...
    out=$1
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 3 # both pages are shown in full in under 2 s
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "window-vs-peer.sh: the run ended before its page was measured: $*" >&2
        exit 1
    fi
    a=$(ticks "$pid")
    sleep "$idle"
    b=$(ticks "$pid")
    m=$(hwm "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" -v s="$idle" -v m="$m" \
        'BEGIN { printf "%.2f %d\n", (b - a) * 100 / hz / s, m }' >>"$out"
}

version=$("$peer" --version 2>/dev/null | grep -i '^ONScripter version' || true)
echo "tsuzuri: $bin"
echo "peer:    $peer, ${version:-version unknown} (Debian package onscripter $(dpkg-query -W -f '${Version}' onscripter 2>/dev/null || echo '?'))"
echo "display: $DISPLAY (Xvfb), software drawing, $runs runs each, idle span ${idle} s"

prefs=$work/prefs.db
XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_DATA_HOME XDG_STATE_HOME
for f in ts-start peer-start ts-now peer-now ts-idle peer-idle; do : >"$work/$f"; done
# One run of each first, not counted: it creates the stores (the game's and
# the peer's save files), so every counted run is a returning reader's start,
# and it brings both programs' files into the page cache.
timed "$work/warm" "$bin" play --renderer software --prefs "$prefs" --frames 110
timed "$work/warm" "$peer" --window -r "$work/peer-quit" -f "$font"
timed "$work/warm" "$peer" --window -r "$work/peer-at-once" -f "$font"
i=0
while [ "$i" -lt "$runs" ]; do
    # The two programs take turns, so that a slow spell of the machine hits both.
    timed "$work/ts-start" "$bin" play --renderer software --prefs "$prefs" --frames 110
    timed "$work/peer-start" "$peer" --window -r "$work/peer-quit" -f "$font"
    timed "$work/ts-now" "$bin" play --renderer software --prefs "$prefs" --frames 11
    timed "$work/peer-now" "$peer" --window -r "$work/peer-at-once" -f "$font"
    waiting "$work/ts-idle" "$bin" play --renderer software --prefs "$prefs"
    waiting "$work/peer-idle" "$peer" --window -r "$work/peer-wait" -f "$font"
    i=$((i + 1))
done

col() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }
tw=$(col ts-start 1) pw=$(col peer-start 1)
tc=$(col ts-start 2) pc=$(col peer-start 2)
tn=$(col ts-now 1) pn=$(col peer-now 1)
tnc=$(col ts-now 2) pnc=$(col peer-now 2)
ti=$(col ts-idle 1) pi=$(col peer-idle 1)
tr=$(col ts-idle 2) pr=$(col peer-idle 2)

echo
awk -v tw="$tw" -v pw="$pw" -v tc="$tc" -v pc="$pc" -v ti="$ti" -v pi="$pi" \
    -v tr="$tr" -v pr="$pr" -v tn="$tn" -v pn="$pn" -v tnc="$tnc" -v pnc="$pnc" 'BEGIN {
    ok = "met"; no = "MISSED"
    printf "%-30s %10s %10s %8s  %s\n", "median of runs", "tsuzuri", "peer", "ratio", "goal"
    printf "%-30s %10d %10d %8.2f  <= 0.33: %s\n", "typed page to exit, wall ms", tw, pw, tw / pw,
        (tw * 3 <= pw) ? ok : no
    printf "%-30s %10d %10d %8.2f  (not a goal)\n", "typed page to exit, CPU ms", tc, pc, pc ? tc / pc : 0
    printf "%-30s %10d %10d %8.2f  <= 0.33: %s\n", "page at once to exit, wall ms", tn, pn, tn / pn,
        (tn * 3 <= pn) ? ok : no
    printf "%-30s %10d %10d %8.2f  (not a goal)\n", "page at once to exit, CPU ms", tnc, pnc, pnc ? tnc / pnc : 0
    printf "%-30s %10.2f %10.2f %8.2f  <= 1 %% and below the peer: %s\n", "waiting page, CPU % of a core",
        ti, pi, pi ? ti / pi : 0, (ti <= 1 && ti < pi) ? ok : no
    printf "%-30s %10d %10d %8.2f  <= 0.50: %s\n", "peak RSS, KiB", tr, pr, tr / pr,
        (tr * 2 <= pr) ? ok : no
}'
