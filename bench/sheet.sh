#!/bin/sh
# Times `tsuzuri sheet game --all --check` of the bundled game at 540x960 on
# two processors (taskset), each binary given in turn round after round, so
# that a machine's load falls on all of them alike; prints each binary's
# median, fastest and slowest run. Goal: a median under 5 s.
# Usage: bench/sheet.sh [ROUNDS] [CPUS] TSUZURI_BINARY [OTHER_BINARY...]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-5}
cpus=${2:-0,1}
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
[ $# -gt 0 ] || set -- "$here/../build-bench/tsuzuri"
for bin in "$@"; do
    if [ ! -x "$bin" ]; then
        echo "sheet.sh: no executable at $bin (build the Release target 'tsuzuri' first)" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    n=0
    for bin in "$@"; do
        start=$(date +%s%N)
        taskset -c "$cpus" "$bin" sheet "$here/../game" --all --size 540x960 --check \
            --out "$work/sheet$n" >/dev/null
        end=$(date +%s%N)
        echo "$n $(((end - start) / 1000000))" >>"$work/times"
        n=$((n + 1))
    done
    i=$((i + 1))
done
n=0
for bin in "$@"; do
    grep "^$n " "$work/times" | cut -d' ' -f2 | sort -n | awk -v bin="$bin" -v cpus="$cpus" '
        { ms[NR] = $1 }
        END { printf "%s: median %.2f s, fastest %.2f s, slowest %.2f s over %d runs on cpus %s\n",
                     bin, ms[int((NR + 1) / 2)] / 1000, ms[1] / 1000, ms[NR] / 1000, NR, cpus }'
    n=$((n + 1))
done
