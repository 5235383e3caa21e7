#!/bin/sh
# Times `tsuzuri play --headless --frames 1` of the bundled game, from start to exit.
# Goal: a mean under 20 ms. Usage: bench/startup.sh [TSUZURI_BINARY] [RUNS]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build-bench/tsuzuri}
runs=${2:-50}

if [ ! -x "$bin" ]; then
    echo "startup.sh: no executable at $bin (build the Release target 'tsuzuri' first)" >&2
    exit 2
fi

# A failing run would time an error path, not a start-up.
"$bin" play --headless --frames 1 >/dev/null

if command -v hyperfine >/dev/null 2>&1; then
    exec hyperfine --warmup 3 --runs "$runs" -N "$bin play --headless --frames 1"
fi

total=0
min=
max=0
i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$bin" play --headless --frames 1 >/dev/null
    end=$(date +%s%N)
    us=$(((end - start) / 1000))
    total=$((total + us))
    if [ -z "$min" ] || [ "$us" -lt "$min" ]; then min=$us; fi
    if [ "$us" -gt "$max" ]; then max=$us; fi
    i=$((i + 1))
done
mean=$((total / runs))
printf 'tsuzuri play --headless --frames 1: mean %d.%03d ms, min %d.%03d ms, max %d.%03d ms over %d runs\n' \
    $((mean / 1000)) $((mean % 1000)) $((min / 1000)) $((min % 1000)) $((max / 1000)) $((max % 1000)) "$runs"
