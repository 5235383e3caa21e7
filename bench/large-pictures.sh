#!/bin/sh
# What large pictures cost: a game made here in a scratch folder (removed
# afterwards) of COUNT backgrounds of WIDTHxHEIGHT pixels (default 12 of
# 4000x3000, as photographs and wallpapers come; every other one a JPEG,
# the rest PNGs, drawn by ImageMagick: a gradient and a circle each). Its
# title script fades them in one after another, screen 0 and screen 1 in
# turn (0.5 s each), so that some picture fades on every frame, then waits.
# For each binary given (the one to measure and, optionally, one to compare
# it with):
#   headless   peak RSS of a run of 400 frames with a screenshot every 20
#              frames (a headless run draws, and so decodes, only for one)
#   window     peak RSS and the worst gap between frames of the window
#              (SDL's software renderer, under an Xvfb of the script's own;
#              skipped without Xvfb), at real time: each fading frame
#              writes an `image` line to the trace, read here as it comes,
#              so the gaps between those lines are the frame gaps; the
#              worst comes at a picture's first draw when the frame decodes it
#   check      the wall time of `check` on the game and on the demo (the
#              best of 5), and its peak RSS on the game
#
# Usage: bench/large-pictures.sh [TSUZURI_BINARY] [BASELINE_BINARY] [COUNT] [WIDTHxHEIGHT]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/tsuzuri}
base=${2:-}
count=${3:-12}
size=${4:-4000x3000}

for b in "$bin" ${base:+"$base"}; do
    if [ ! -x "$b" ]; then
        echo "large-pictures.sh: no executable at $b (build the Release target 'tsuzuri' first)" >&2
        exit 2
    fi
done
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
if [ -n "$base" ]; then base=$(cd "$(dirname "$base")" && pwd)/$(basename "$base"); fi
for tool in python3 convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "large-pictures.sh: $tool is needed (python3; ImageMagick's convert)" >&2
        exit 2
    fi
done

work=$(mktemp -d)
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The game.
g=$work/game
mkdir -p "$g/Csv/scenario" "$g/Csv/data" "$g/Csv/script" "$g/Image/bg"
echo '{"title": "large pictures"}' >"$g/game.json"
printf '0,0,,0,\n' >"$g/Csv/scenario/scenario.csv"
w=${size%x*}
h=${size#*x}
k=0
: >"$g/Csv/data/bg.csv"
: >"$g/Csv/script/script0.csv"
while [ "$k" -lt "$count" ]; do
    ext=png
    if [ $((k % 2)) -eq 1 ]; then ext=jpg; fi
    hue=$((k * 360 / count))
    convert -size "${w}x${h}" "gradient:hsl($hue,60%,30%)-hsl($(((hue + 90) % 360)),70%,70%)" \
        -fill "hsl($(((hue + 180) % 360)),80%,60%)" \
        -draw "circle $((w / 2)),$((h / 2)) $((w / 2)),$((h / 5))" \
        -quality 90 "$g/Image/bg/p$k.$ext"
    echo "$k,p$k" >>"$g/Csv/data/bg.csv"
    echo "$k,12,$((k % 2)),$k,0,0.5,0,0,0,0,0,0" >>"$g/Csv/script/script0.csv"
    k=$((k + 1))
done
echo "$k,21,0,0,0,100,0,0,0,0,0,0" >>"$g/Csv/script/script0.csv"

f=0
: >"$work/input.txt"
while [ "$f" -lt 400 ]; do
    f=$((f + 20))
    echo "$f key:f12" >>"$work/input.txt"
done

# measure.py FOLDER -- COMMAND...: runs COMMAND in FOLDER, its trace on its
# standard output; prints "PEAK_MB WORST_GAP_MS FRAMES STATUS" (the gap is
# between consecutive image lines, from the first to the last).
cat >"$work/measure.py" <<'EOF'
import subprocess, sys, threading, time

folder = sys.argv[1]
with open(folder + "/err", "wb") as e:
    p = subprocess.Popen(sys.argv[3:], cwd=folder, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=e)
peak = 0
def poll():
    global peak
    while p.poll() is None:
        try:
            with open("/proc/%d/status" % p.pid) as f:
                for line in f:
                    if line.startswith("VmHWM"):
                        peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.005)
watcher = threading.Thread(target=poll)
watcher.start()
last, worst, frames = None, 0.0, 0
for line in p.stdout:
    now = time.monotonic()
    if b'"event":"image"' not in line:
        continue
    frames += 1
    if last is not None:
        worst = max(worst, now - last)
    last = now
p.wait()
watcher.join()
print(peak // 1024, round(worst * 1000), frames, "exit %d" % p.returncode)
EOF

# best.py RUNS -- COMMAND...: the best wall time of RUNS runs, in ms.
cat >"$work/best.py" <<'EOF'
import subprocess, sys, time

best = None
for _ in range(int(sys.argv[1])):
    start = time.monotonic()
    subprocess.run(sys.argv[3:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    took = time.monotonic() - start
    best = took if best is None else min(best, took)
print(round(best * 1000, 1))
EOF

display=
if command -v Xvfb >/dev/null 2>&1; then
    . "$here/../tools/xvfb.sh"
    start_xvfb "$work/display" large-pictures.sh
    display=$XVFB_DISPLAY
fi

echo "game: $count pictures of $size ($(du -sh "$g/Image/bg" | cut -f1) of files); window: ${display:-skipped (no Xvfb)}"
printf '%-8s %-9s %8s %13s %7s  %s\n' binary run "peak MB" "worst gap ms" frames status
n=0
for b in "$bin" ${base:+"$base"}; do
    n=$((n + 1))
    label=new
    if [ "$n" -eq 2 ]; then label=baseline; fi
    dir=$work/run/$n
    for mode in headless window check; do
        mkdir -p "$dir/$mode/data" "$dir/$mode/state"
    done
    # shellcheck disable=SC2046 # the figures, split into words
    set -- $(XDG_DATA_HOME=$dir/headless/data XDG_STATE_HOME=$dir/headless/state \
        python3 "$work/measure.py" "$dir/headless" -- "$b" play "$g" --headless --frames 400 \
        --input "$work/input.txt" --trace -)
    printf '%-8s %-9s %8s %13s %7s  %s\n' "$label" headless "$1" - "$3" "$4 $5"
    if [ -n "$display" ]; then
        # shellcheck disable=SC2046
        set -- $(XDG_DATA_HOME=$dir/window/data XDG_STATE_HOME=$dir/window/state \
            DISPLAY=$display SDL_AUDIODRIVER=dummy \
            python3 "$work/measure.py" "$dir/window" -- "$b" play "$g" --renderer software \
            --frames 400 --trace -)
        printf '%-8s %-9s %8s %13s %7s  %s\n' "$label" window "$1" "$2" "$3" "$4 $5"
    fi
    # shellcheck disable=SC2046
    set -- $(python3 "$work/measure.py" "$dir/check" -- "$b" check "$g")
    printf '%-8s %-9s %8s %13s %7s  %s\n' "$label" check "$1" - - \
        "game $(python3 "$work/best.py" 5 -- "$b" check "$g") ms, demo $(python3 "$work/best.py" 5 -- "$b" check "$here/../game") ms"
done
