#!/bin/sh
# What two hostile game folders cost a headless run, made here in a scratch
# folder and removed afterwards:
# - a scenario page of PAGE_CHARS characters (default 32000) that the title
#   scene shows and types to its end: the size of the trace, the time and
#   the peak RSS (typing traces each prefix of the page, so the trace grows
#   with the square of what is typed);
# - a game.json whose BGMList holds NAMES names (default 20 million, each
#   "a", which has no clip file): the time, the peak RSS and the lines the
#   run writes to standard error.
# Peak RSS is /usr/bin/time's maximum resident set.
#
# Usage: bench/hostile-input.sh [TSUZURI_BINARY] [PAGE_CHARS] [NAMES]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/tsuzuri}
chars=${2:-32000}
names=${3:-20000000}

if [ ! -x "$bin" ]; then
    echo "hostile-input.sh: no executable at $bin (build the Release target 'tsuzuri' first)" >&2
    exit 2
fi
for tool in /usr/bin/time python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "hostile-input.sh: $tool is needed" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The title scene shows page 0 on the lower screen, then the story stops.
make_game() {
    mkdir -p "$1/Csv/scenario" "$1/Csv/script"
    printf '0,1,1,0,0,0,0,0,0,0,0,0\n1,22,0,0,0,0,0,0,1000,0,0,0\n' >"$1/Csv/script/script0.csv"
}

make_game "$work/page"
python3 -c "import sys; sys.stdout.write('0,0,,0,' + '\u3042' * $chars + '\n')" \
    >"$work/page/Csv/scenario/scenario.csv"
# A character is typed every 0.0333 s: two frames of 1/60 s, and the ten start-up frames.
frames=$((chars * 2 + 100))
/usr/bin/time -f '%e %M' -o "$work/page.time" \
    "$bin" play "$work/page" --headless --frames "$frames" --trace "$work/page.trace" \
    2>"$work/page.err" || true
set -- $(tail -n 1 "$work/page.time"); seconds=$1 rss=$2
echo "page of $chars characters: trace $(wc -c <"$work/page.trace") bytes," \
    "$seconds s, peak RSS $((rss / 1024)) MB," \
    "$(grep -c 'characters' "$work/page.err" || true) lines about its length"
rm -f "$work/page.trace"

make_game "$work/list"
printf '0,0,,0,a\n' >"$work/list/Csv/scenario/scenario.csv"
python3 -c "
import sys
out = sys.stdout
out.write('{\"BGMList\": [\"a\"')
chunk = ',\"a\"' * 100000
for _ in range(($names - 1) // 100000):
    out.write(chunk)
out.write(',\"a\"' * (($names - 1) % 100000))
out.write(']}\n')
" >"$work/list/game.json"
/usr/bin/time -f '%e %M' -o "$work/list.time" \
    "$bin" play "$work/list" --headless --frames 20 >/dev/null 2>"$work/list.err" || true
set -- $(tail -n 1 "$work/list.time"); seconds=$1 rss=$2
echo "BGMList of $names names ($(wc -c <"$work/list/game.json") bytes): $seconds s," \
    "peak RSS $((rss / 1024)) MB, $(wc -l <"$work/list.err") lines on standard error, the first:" \
    "$(head -n 1 "$work/list.err" | cut -c1-160)"
