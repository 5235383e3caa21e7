#!/bin/sh
# Measures the window back end against a classic C++ SDL visual-novel
# interpreter from Debian's packages and against a bare SDL2 program (opens a
# window, draws one picture, exits: the floor), side by side in one run, all
# under a virtual X server (Xvfb) of their own, without a sound device. At
# each size (540x960, the canvas, and 1080x1920) tsuzuri runs with the
# software renderer and with `--renderer auto`; the peer shows a page of its
# own script format at the same size. Every figure is measured twice: with
# the machine's CPUs, and pinned to two of them (taskset -c 0,1).
#
#   first frame shown      start to exit of a run that shows one frame:
#                          tsuzuri --frames 1; the peer's page shown at once
#                          (`!s0`) and `end`; the bare program.
#                          Goal: at most the bare SDL program's time.
#   background shown       start to exit once the background picture is
#                          shown in full: tsuzuri --dt 1 --frames 5 --unpaced
#                          (the title's fade-in takes one frame of a second);
#                          the peer's page at once, its background with it.
#                          Goal: at most half the peer's time.
#   1-character page       start to exit once the page's first character is
#                          shown: tsuzuri --dt 1 --frames 8 --unpaced; the
#                          peer types one character and ends. Goal: at most
#                          half the peer's time.
#                          The story runs one script row a frame, so the
#                          background comes at frame 4 and the character at
#                          frame 7 whatever the player costs. --unpaced runs
#                          those frames as soon as they are drawn: the figure
#                          is the player's own time. Each has a second row,
#                          "paced", with the frames 60 a second as a reader's
#                          window runs them (the first figure plus about 67 ms
#                          and 117 ms of the story's schedule), for reference.
#   waiting page           the page waits for the reader, its icon blinking,
#                          for IDLE seconds: the CPU time of its threads
#                          (/proc/PID/task/*/schedstat) at the start and the
#                          end of that span, as % of a core. Goal: at most 1 % and below the peer.
#   CPU a frame, typing    tsuzuri: the CPU time of all frames that
#                          `--stats-from 65` prints for --frames 100, over
#                          those 35 frames, in which the title's page is
#                          typed a character a frame after its picture
#                          faded in;
#                          the peer: the CPU time of its long typed page
#                          (264 characters, one each 1/60 s) from 1 s to 3 s
#                          after its start, over those 120 frames. Goal: at
#                          most 0.5 ms.
#   peak RSS               VmHWM at the end of the waiting span. Goal: at
#                          most half the peer's.
#   headless               tsuzuri play --headless --frames 1 (goal: at most
#                          6 ms) and tsuzuri check on the demo (goal: at most
#                          10 ms), wall time.
#
# The peer is ONScripter (Debian package `onscripter`, version printed
# below), with pages written into a temporary folder: a background colour,
# one line of Japanese text in IPAex Gothic (fonts-ipaexfont-gothic), a page
# wait with a two-cell cursor blinking every 500 ms; its screen size is set
# by its script's first line. tsuzuri runs with a data folder of its own
# (XDG_DATA_HOME, XDG_STATE_HOME), so that no window size kept by an earlier
# run changes what it draws. Times are medians of RUNS runs, the programs
# taking turns, so that a slow spell of the machine hits all of them.
#
# Usage: bench/window-vs-peer.sh [TSUZURI_BINARY] [RUNS] [IDLE_SECONDS]
# Installs xvfb, onscripter, python3 (the timing) and fonts-ipaexfont-gothic with apt-get
# when they are missing; the bare program is built with cc and sdl2-config
# where they are there (its rows say n/a otherwise).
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
command -v python3 >/dev/null 2>&1 || missing="$missing python3"
command -v taskset >/dev/null 2>&1 || missing="$missing util-linux"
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
XVFB_SCREEN=1200x2000x24 start_xvfb "$work/display" window-vs-peer.sh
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
page() { # FOLDER SIZE ENDING SPEED TEXT: SIZE "W,H"; ENDING is "\" (wait for a
    # click) or "" (go on to `end`); SPEED the text speed, milliseconds a
    # character (0: the text at once)
    mkdir -p "$1"
    bmp >"$1/cursor.bmp"
    cat >"$work/page.txt" <<EOF
;\$V2000G200S$2L10000
*define
caption "peer page"
game
*start
setcursor 0,":c/2,500,0;cursor.bmp",0,0
setcursor 1,":c/2,500,0;cursor.bmp",0,0
bg #204060,1
!s$4
$5$3
end
EOF
    iconv -f UTF-8 -t CP932 "$work/page.txt" >"$1/0.txt"
}
line='綴り ― 二つの画面の物語　下のボタンで始めます。'
for size in 540,960 1080,1920; do
    page "$work/peer-$size-at-once" "$size" "" 0 "$line"
    page "$work/peer-$size-one" "$size" "" 17 "綴"
    page "$work/peer-$size-wait" "$size" '\' 17 "$line"
    page "$work/peer-$size-long" "$size" '\' 17 "$line$line$line$line$line$line$line$line$line$line$line$line"
done

# The bare SDL program: a window, one picture (a 256x256 surface of colour
# bands) drawn scaled to fill it, shown, and the end.
bare=
if command -v cc >/dev/null 2>&1 && command -v sdl2-config >/dev/null 2>&1; then
    cat >"$work/bare.c" <<'EOF'
#include <SDL.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 540, h = argc > 2 ? atoi(argv[2]) : 960;
    /* The window's surface copied to the screen as it is, without OpenGL
       (SDL would otherwise load a GL driver to decide). */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : NULL;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!screen || !picture) return 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ((Uint32*)picture->pixels)[y * picture->pitch / 4 + x] = 0xff000000u | (Uint32)(x << 16 | y << 8 | (x ^ y));
    SDL_BlitScaled(picture, NULL, screen, NULL);
    SDL_UpdateWindowSurface(window);
    SDL_PumpEvents();
    SDL_FreeSurface(picture);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
EOF
    # shellcheck disable=SC2046
    if cc -O2 -o "$work/bare" "$work/bare.c" $(sdl2-config --cflags --libs) 2>/dev/null; then
        bare=$work/bare
    fi
fi

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The CPU time (ns) of every thread of a process so far, as the scheduler counts it.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'; }
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# Start to exit: wall time (ms) and CPU time (ms, user and system, to the
# microsecond the kernel counts in) of one run, appended to FILE.
timed() { # FILE COMMAND...
    out=$1
    shift
    # shellcheck disable=SC2086
    python3 -c '
import resource, subprocess, sys, time
t = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = (time.monotonic() - t) * 1000
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.1f %.3f" % (wall, (u.ru_utime + u.ru_stime) * 1000))' $pin "$@" >>"$out"
}

# The CPU time (ms) of all frames that tsuzuri's --stats prints, appended to FILE.
stats() { # FILE COMMAND...
    out=$1
    shift
    $pin "$@" >/dev/null 2>"$work/stderr" || true
    sed -n 's/.*all frames \([0-9.]*\) ms.*/\1/p' "$work/stderr" >>"$out"
}

# Waiting on the page: CPU share (% of a core) over the idle span and VmHWM (KiB).
waiting() { # FILE COMMAND...
    out=$1
    shift
    $pin "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 3 # every page is shown in full in under 2 s
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "window-vs-peer.sh: the run ended before its page was measured: $*" >&2
        exit 1
    fi
    a=$(cpu_ns "$pid")
    sleep "$idle"
    b=$(cpu_ns "$pid")
    m=$(hwm "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v a="$a" -v b="$b" -v s="$idle" -v m="$m" \
        'BEGIN { printf "%.2f %d\n", (b - a) / 1e7 / s, m }' >>"$out"
}

# Typing: the CPU time (ms) a frame of the peer's long typed page, from 1 s
# to 3 s after its start (120 frames at 60 a second), appended to FILE.
typing() { # FILE COMMAND...
    out=$1
    shift
    $pin "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 1
    a=$(cpu_ns "$pid")
    sleep 2
    b=$(cpu_ns "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 / 120 }' >>"$out"
}

version=$("$peer" --version 2>/dev/null | grep -i '^ONScripter version' || true)
echo "tsuzuri: $bin"
echo "peer:    $peer, ${version:-version unknown} (Debian package onscripter $(dpkg-query -W -f '${Version}' onscripter 2>/dev/null || echo '?'))"
if [ -n "$bare" ]; then
    echo "bare:    a bare SDL2 program built with cc and sdl2-config"
else
    echo "bare:    n/a (no cc or sdl2-config)"
fi
echo "display: $DISPLAY (Xvfb), no sound device, $runs runs each, idle span ${idle} s"

prefs=$work/prefs.db
XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_DATA_HOME XDG_STATE_HOME

# The figures of one size, measured with `$pin` before each command, into
# files named $work/m-KEY.
measure() { # WxH
    sz=$1 comma=$(echo "$1" | tr x ,)
    rm -f "$work"/m-*
    # One run of each first, not counted: it creates the stores (the game's
    # and the peer's save files), so every counted run is a returning
    # reader's start, and it brings the files into the page cache.
    timed "$work/warm" "$bin" play --prefs "$prefs" --size "$sz" --renderer software --frames 8 --dt 1
    timed "$work/warm" "$peer" --window -f "$font" -r "$work/peer-$comma-at-once"
    i=0
    while [ "$i" -lt "$runs" ]; do
        for r in software auto; do
            timed "$work/m-first-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r" --frames 1
            timed "$work/m-bg-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r" --frames 5 --dt 1 --unpaced
            timed "$work/m-bgpaced-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r" --frames 5 --dt 1
            timed "$work/m-one-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r" --frames 8 --dt 1 --unpaced
            timed "$work/m-onepaced-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r" --frames 8 --dt 1
            stats "$work/m-typed-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r" --frames 100 --stats-from 65
            waiting "$work/m-idle-$r" "$bin" play --prefs "$prefs" --size "$sz" --renderer "$r"
        done
        timed "$work/m-first-peer" "$peer" --window -f "$font" -r "$work/peer-$comma-at-once"
        timed "$work/m-one-peer" "$peer" --window -f "$font" -r "$work/peer-$comma-one"
        typing "$work/m-typing-peer" "$peer" --window -f "$font" -r "$work/peer-$comma-long"
        waiting "$work/m-idle-peer" "$peer" --window -f "$font" -r "$work/peer-$comma-wait"
        if [ -n "$bare" ]; then timed "$work/m-first-bare" "$bare" "${sz%x*}" "${sz#*x}"; fi
        i=$((i + 1))
    done
}

col() { if [ -f "$work/m-$1" ]; then awk -v c="$2" '{ print $c }' "$work/m-$1" | median; else echo nan; fi; }

# One table: each figure for tsuzuri (software, auto), the peer (or the
# bare program), the ratios and the goal.
report() { # TITLE
    first_software=$(col first-software 1) first_auto=$(col first-auto 1)
    bg_software=$(col bg-software 1) bg_auto=$(col bg-auto 1)
    one_software=$(col one-software 1) one_auto=$(col one-auto 1)
    bgp_software=$(col bgpaced-software 1) bgp_auto=$(col bgpaced-auto 1)
    onep_software=$(col onepaced-software 1) onep_auto=$(col onepaced-auto 1)
    # The frames that only type: 65 to 99, after the title's fade-in.
    typing_software=$(awk -v t="$(col typed-software 1)" 'BEGIN { printf "%.3f", t / 35 }')
    typing_auto=$(awk -v t="$(col typed-auto 1)" 'BEGIN { printf "%.3f", t / 35 }')
    idle_software=$(col idle-software 1) idle_auto=$(col idle-auto 1)
    rss_software=$(col idle-software 2) rss_auto=$(col idle-auto 2)
    pfirst=$(col first-peer 1) pone=$(col one-peer 1) bfirst=$(col first-bare 1)
    pidle=$(col idle-peer 1) prss=$(col idle-peer 2)
    ptyping=$(col typing-peer 1)
    echo
    echo "$1"
    awk -v fs="$first_software" -v fa="$first_auto" -v fp="$pfirst" -v fb="$bfirst" \
        -v gs="$bg_software" -v ga="$bg_auto" \
        -v os="$one_software" -v oa="$one_auto" -v op="$pone" \
        -v gps="$bgp_software" -v gpa="$bgp_auto" -v ops="$onep_software" -v opa="$onep_auto" \
        -v ts="$typing_software" -v ta="$typing_auto" -v tp="$ptyping" \
        -v is="$idle_software" -v ia="$idle_auto" -v ip="$pidle" \
        -v rs="$rss_software" -v ra="$rss_auto" -v rp="$prss" 'BEGIN {
        ok = "met"; no = "MISSED"
        printf "%-28s %9s %9s %9s %7s %7s  %s\n", "median of runs", "software", "auto", "other", "ratio s", "ratio a", "goal"
        row("first frame shown, ms", fs, fa, fb, "(bare SDL)", 1.0, "<= the bare program")
        row("background shown, ms", gs, ga, fp, "(peer)", 0.5, "<= 0.50 of the peer")
        info("  the same, paced, ms", gps, gpa, fp, "(peer)", "4 frames at 60 a second in it")
        row("1-character page, ms", os, oa, op, "(peer)", 0.5, "<= 0.50 of the peer")
        info("  the same, paced, ms", ops, opa, op, "(peer)", "7 frames at 60 a second in it")
        row("waiting page, % of a core", is, ia, ip, "(peer)", -1, "<= 1 % and below the peer")
        row("CPU a frame typing, ms", ts, ta, tp, "(peer)", -2, "<= 0.5 ms")
        row("peak RSS, KiB", rs, ra, rp, "(peer)", 0.5, "<= 0.50 of the peer")
    }
    function ratio(a, b) { return (b + 0 > 0 && a != "nan") ? sprintf("%.2f", a / b) : "-" }
    function met(a, b, goal) {
        if (a == "nan" || b == "nan") return "n/a"
        if (goal == -1) return (a <= 1 && a < b) ? ok : no
        if (goal == -2) return (a <= 0.5) ? ok : no
        return (a <= goal * b) ? ok : no
    }
    function row(name, s, a, o, who, goal, text) {
        printf "%-28s %9s %9s %9s %7s %7s  %s: software %s, auto %s\n", name, s, a, o " " who, ratio(s, o), ratio(a, o), text,
            met(s, o, goal), met(a, o, goal)
    }
    function info(name, s, a, o, who, text) {
        printf "%-28s %9s %9s %9s %7s %7s  for reference: %s\n", name, s, a, o " " who, ratio(s, o), ratio(a, o), text
    }'
}

for pin in "" "taskset -c 0,1"; do
    if [ -n "$pin" ] && ! command -v taskset >/dev/null 2>&1; then
        echo
        echo "pinned to 2 CPUs: n/a (no taskset)"
        continue
    fi
    for sz in 540x960 1080x1920; do
        measure "$sz"
        if [ -n "$pin" ]; then where="pinned to 2 CPUs ($pin)"; else where="all CPUs"; fi
        report "$sz, $where"
    done
done

# Headless: no display, no window. On two CPUs too, but pinned by the timing
# process itself: taskset's own start (near a millisecond) would be in these
# few-millisecond figures.
headless_timed() { # FILE COMMAND...
    out=$1
    shift
    python3 -c '
import os, resource, subprocess, sys, time
if len(os.sched_getaffinity(0)) > 2:
    os.sched_setaffinity(0, {0, 1})
t = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = (time.monotonic() - t) * 1000
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.1f %.3f" % (wall, (u.ru_utime + u.ru_stime) * 1000))' "$@" >>"$out"
}
# Cache and data folders of their own, the cache warmed by one run first (a
# user's is warm): the user's cache may meanwhile be rewritten by test runs
# under another font configuration, and the user's store is left alone.
XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME XDG_DATA_HOME
"$bin" play --headless --frames 1 >/dev/null 2>&1 || true
rm -f "$work"/m-*
i=0
while [ "$i" -lt "$runs" ]; do
    headless_timed "$work/m-headless" "$bin" play --headless --frames 1
    headless_timed "$work/m-check" "$bin" check "$here/../game"
    i=$((i + 1))
done
echo
awk -v p="$(col headless 1)" -v c="$(col check 1)" 'BEGIN {
    printf "%-36s %6s ms  goal <= 6 ms: %s\n", "headless play --frames 1, wall", p, (p <= 6) ? "met" : "MISSED"
    printf "%-36s %6s ms  goal <= 10 ms: %s\n", "check on the demo, wall", c, (c <= 10) ? "met" : "MISSED"
}'
