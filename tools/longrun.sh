#!/usr/bin/env bash
# Long headless runs of the looping fixture story tests/fixtures/games/longrun,
# which goes round title, main, chapter 1 and chapter 2 for ever:
#   busy  an hour of game time (216000 frames of 1/60 s), the reader pressing
#         on every 20 frames, so texts, choices and scene loads repeat;
#   idle  ten million frames without input, the story waiting at its first page.
# Each runs with the Release build twice, a reference run of the first 1/100
# of its frames and the full run; /usr/bin/time gives the peak resident
# memory of each and /proc the last reading while the full run goes on.
# Memory is flat when the full run's peak is at most LONGRUN_RSS_SLACK_KB
# (default 1024) above the reference's. Then both full
# runs again with the sanitizer build: LeakSanitizer must report nothing.
#
#   tools/longrun.sh [RELEASE_TSUZURI [SANITIZER_TSUZURI]]
#
# Without binaries, builds build/ (Release) and build-test/ (sanitizers).
# LONGRUN_SECONDS (default 3600) and LONGRUN_IDLE_FRAMES (default 10000000)
# shorten the runs. Exits non-zero when memory grows or a leak is reported.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

release=${1:-}
sanitized=${2:-}
source tools/deps.sh
tsuzuri_install_packages >&2
if [ -z "$release" ] || [ -z "$sanitized" ]; then
    {
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
        cmake --build build -j"$(nproc)" --target tsuzuri
        cmake -S . -B build-test -DTSUZURI_SANITIZE=ON
        cmake --build build-test -j"$(nproc)" --target tsuzuri
    } >&2
    release=${release:-build/tsuzuri}
    sanitized=${sanitized:-build-test/tsuzuri}
fi

game=tests/fixtures/games/longrun
seconds=${LONGRUN_SECONDS:-3600}
idle_frames=${LONGRUN_IDLE_FRAMES:-10000000}
slack_kb=${LONGRUN_RSS_SLACK_KB:-1024}
busy_frames=$((seconds * 60))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reader: the down button and Space by turns, every 20 frames.
awk -v last="$busy_frames" \
    'BEGIN { for (f = 60; f <= last; f += 20) print f, ((f / 20) % 2 ? "key:space" : "tap:down") }' \
    >"$work/input.txt"

# sampled BINARY FRAMES [ARGS...]: runs a headless play of the story under
# /usr/bin/time and sets rss_peak (kB, the highest resident size it reached),
# rss_last (kB, the last reading of /proc while it ran), run_status and, in
# $work, its trace.jsonl and stderr.txt.
sampled() {
    local binary=$1 frames=$2
    shift 2
    /usr/bin/time -f %M -o "$work/peak.txt" \
        "$binary" play "$game" --headless --frames "$frames" --trace "$work/trace.jsonl" "$@" \
        2>"$work/stderr.txt" &
    local timer=$! child='' key value unit
    rss_last=''
    while [ -r "/proc/$timer/status" ]; do
        [ -n "$child" ] || child=$(cat "/proc/$timer/task/$timer/children" 2>/dev/null || true)
        if [ -n "$child" ]; then
            while read -r key value unit; do
                [ "$key" = VmRSS: ] && rss_last=$value
            done 2>/dev/null <"/proc/${child%% *}/status" || true
        fi
        sleep 0.02
    done
    run_status=0
    wait "$timer" || run_status=$?
    rss_peak=$(tail -n 1 "$work/peak.txt")
}

count() { grep -c "$1" "$work/trace.jsonl" || true; }

failed=0
report_memory() { # NAME FRAMES REFERENCE_PEAK
    local growth=$(($rss_peak - $3))
    printf '%s: %d frames, %.0f s of game time: peak resident memory %d kB after the first 1/100, %d kB at the end (growth %d kB; last reading %s kB)\n' \
        "$1" "$2" "$(awk -v f="$2" 'BEGIN { print f / 60 }')" "$3" "$rss_peak" "$growth" \
        "${rss_last:-none}"
    if [ "$growth" -gt "$slack_kb" ]; then
        echo "$1: resident memory grew by $growth kB" >&2
        failed=1
    fi
}

check_run() { # NAME
    if [ "$run_status" -ne 0 ]; then
        echo "$1: tsuzuri exited with $run_status" >&2
        tail -n 20 "$work/stderr.txt" >&2
        failed=1
    fi
}

for name in busy idle; do
    if [ "$name" = busy ]; then
        frames=$busy_frames
        input=(--input "$work/input.txt")
    else
        frames=$idle_frames
        input=()
    fi
    sampled "$release" $((frames / 100)) "${input[@]}"
    check_run "$name reference"
    reference_peak=$rss_peak
    sampled "$release" "$frames" "${input[@]}"
    check_run "$name"
    report_memory "$name" "$frames" "$reference_peak"
    echo "  $(count '"event":"scene"') scene loads, $(count '"event":"text"') texts, $(count '"event":"row"') rows traced"

    sampled "$sanitized" "$frames" "${input[@]}"
    check_run "$name (sanitizers)"
    if grep -q "LeakSanitizer" "$work/stderr.txt"; then
        echo "$name: LeakSanitizer reported a leak" >&2
        grep -A20 "LeakSanitizer" "$work/stderr.txt" >&2
        failed=1
    else
        echo "  sanitizer build: exit $run_status, no leak reported (peak $rss_peak kB)"
    fi
done
exit "$failed"
