#!/usr/bin/env bash
# Builds one libFuzzer target (or all) in build-fuzz/ with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it.
#
#   tools/fuzz.sh TARGET [SECONDS]   one target; SECONDS 0 runs until stopped (default 60)
#   tools/fuzz.sh all [SECONDS]      every target at once, one core each
#   tools/fuzz.sh list               the targets
#   tools/fuzz.sh slowest TARGET     replays its corpus and names the three slowest units
#
# TARGET is a file fuzz/fuzz_TARGET.cpp: script_table, scenario_table,
# scenario_display, sound_table, bg_table, game_json, input_file, text_layout,
# text_lines, wav_header, picture, interpreter, story_source, font_cache, clip_cache. The corpus grows in
# build-fuzz/corpus/TARGET (or TSUZURI_FUZZ_CORPUS/TARGET), seeded from the
# bundled game, the test fixtures and fuzz/regressions/TARGET (inputs that
# once failed). An input that fails (a crash, a sanitizer report, a unit over
# 1 s, memory over 2 GB) is written to build-fuzz/artifacts/TARGET/ and the
# script exits non-zero; its log is build-fuzz/logs/TARGET.log.
# TSUZURI_FUZZ_TIMEOUT sets the limit of a unit in seconds (default 1). Extra arguments after SECONDS go to libFuzzer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
build=${TSUZURI_FUZZ_BUILD:-build-fuzz}
corpus_root=${TSUZURI_FUZZ_CORPUS:-$build/corpus}

targets() {
    local source
    for source in fuzz/fuzz_*.cpp; do
        source=${source#fuzz/fuzz_}
        echo "${source%.cpp}"
    done
}

usage() {
    echo "usage: tools/fuzz.sh TARGET|all [SECONDS] [LIBFUZZER OPTION...] | list | slowest TARGET" >&2
    echo "targets: $(targets | tr '\n' ' ')" >&2
    exit 2
}

[ "$#" -ge 1 ] || usage
target=$1
seconds=${2:-60}
shift $(($# >= 2 ? 2 : 1))
slowest=0
if [ "$target" = list ]; then
    targets
    exit 0
fi
if [ "$target" = slowest ]; then
    [ -f "fuzz/fuzz_${seconds:-}.cpp" ] || usage
    target=$seconds
    seconds=0
    slowest=1
fi
if [ "$target" != all ] && [ ! -f "fuzz/fuzz_$target.cpp" ]; then
    echo "tools/fuzz.sh: no target '$target'" >&2
    usage
fi
case "$seconds" in
'' | *[!0-9]*) echo "tools/fuzz.sh: SECONDS must be a whole number, got '$seconds'" >&2; exit 2 ;;
esac

build_targets() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTSUZURI_FUZZ=ON -DTSUZURI_TESTS=OFF -DTSUZURI_BENCH=OFF >&2
    fi
    cmake --build "$build" -j"${TSUZURI_JOBS:-4}" --target "$@" >&2
}

# Encodes script tables as the interpreter target reads them: twelve bytes a
# row (command, three arguments, three seconds in 1/32 steps, four jumps, a
# spare), each value as the byte that decodes to it.
encode_script() {
    LC_ALL=C awk -F, '
        function clamp(v, lo, hi) { return v < lo ? lo : v > hi ? hi : v }
        NF >= 12 {
            rows[n++] = $0
        }
        END {
            limit = n < 200 ? n : 200
            for (r = 0; r < limit; ++r) {
                split(rows[r], f, ",")
                printf "%c", clamp(f[2] + 0, 0, 52)
                for (k = 3; k <= 5; ++k) printf "%c", clamp(f[k] + 4, 0, 39)
                for (k = 6; k <= 8; ++k) printf "%c", clamp(int(f[k] * 32 + 0.5), 0, 247)
                for (k = 9; k <= 12; ++k) printf "%c", clamp(f[k] + 1, 0, limit + 1)
                printf "%c", 0
            }
        }' "$1"
}

# The seeds of a target, written to $2.
seed() {
    local target=$1 out=$2 file i=0
    rm -rf "$out"
    mkdir -p "$out"
    case "$target" in
    script_table)
        for file in game/Csv/script/*.csv tests/fixtures/games/*/Csv/script/*.csv; do
            cp "$file" "$out/$((i++)).csv"
        done ;;
    scenario_table | scenario_display)
        for file in game/Csv/scenario/*.csv tests/fixtures/games/*/Csv/scenario/*.csv; do
            cp "$file" "$out/$((i++)).csv"
        done ;;
    sound_table | bg_table)
        for file in game/Csv/data/*.csv tests/fixtures/games/*/Csv/data/*.csv; do
            [ -f "$file" ] && cp "$file" "$out/$((i++)).csv"
        done ;;
    wav_header)
        # Eight bytes of file size (8044), then a 16-bit mono 8 kHz header
        # and the start of its samples; and the game's own clips, if WAV.
        printf '\154\037\0\0\0\0\0\0RIFF\144\037\0\0WAVEfmt \020\0\0\0\001\0\001\0\100\037\0\0\200\076\0\0\002\0\020\0data\100\037\0\0\0\0\0\0' \
            >"$out/$((i++)).wav"
        for file in $(find game tests/fixtures -name '*.wav' | head -n 20); do
            { printf '\0\0\1\0\0\0\0\0'; head -c 4096 "$file"; } >"$out/$((i++)).wav"
        done ;;
    font_cache)
        # Entries after the header: one that matches, a face out of range,
        # an empty request with a path that is no font.
        printf 'font @STAMP@\t0\tr\t@FONT@\nfont @STAMP@\t-1\tsans-serif:lang=ja\t@FONT@\nfont @STAMP@\t7\t\t/x\n' \
            >"$out/$((i++)).txt" ;;
    clip_cache)
        # Entries after the header: one that matches, one not a number, a
        # relative path, and a stamp cut short.
        printf 'clip @STAMP@\t3ff0000000000000\t@CLIP@\nclip @STAMP@\t7ff8000000000000\t@CLIP@\nclip @STAMP@\t3ff0000000000000\ttone.ogg\nclip 0123\t3ff0000000000000\t@CLIP@\n' \
            >"$out/$((i++)).txt" ;;
    game_json)
        for file in game/game.json tests/fixtures/games/*/game.json; do
            cp "$file" "$out/$((i++)).json"
        done ;;
    picture)
        # The small pictures of the game and the fixtures; the regressions
        # add PNGs and JPEGs of a few hundred bytes that declare up to
        # 65000x65000 pixels.
        for file in $(find game tests/fixtures \( -name '*.png' -o -name '*.jpg' \) -size -16k | sort); do
            cp "$file" "$out/$((i++)).${file##*.}"
        done ;;
    story_source)
        # The demo's source, and the fixtures' tables (unbuilt as tables too).
        cp game/story.txt "$out/$((i++)).txt"
        for file in tests/fixtures/games/*/Csv/script/*.csv; do
            cp "$file" "$out/$((i++)).csv"
        done ;;
    input_file)
        for file in game/autoplay.txt; do
            cp "$file" "$out/$((i++)).txt"
        done ;;
    text_layout | text_lines)
        # Six bytes of settings (the game's own: 24 px, a 470 x 360 box), for
        # text_lines a seventh (no line feeds to insert), then a page text.
        local head='\0\0\0\0\0\0'
        [ "$target" = text_lines ] && head='\0\0\0\0\0\0\0'
        for file in game/Csv/scenario/*.csv tests/fixtures/games/*/Csv/scenario/*.csv; do
            while IFS=, read -r _ _ up _ down; do
                { printf "$head"; printf '%s' "$up"; } >"$out/$i.up"
                { printf "$head"; printf '%s' "$down"; } >"$out/$((i++)).down"
            done <"$file"
        done ;;
    interpreter)
        for file in game/Csv/script/*.csv tests/fixtures/games/*/Csv/script/*.csv; do
            encode_script "$file" >"$out/$((i++)).rows"
        done ;;
    esac
    if [ -d "fuzz/regressions/$target" ]; then
        cp fuzz/regressions/"$target"/* "$out/" 2>/dev/null || true
    fi
}

# Options per target: the longest input worth trying and a dictionary.
options() {
    local target=$1
    case "$target" in
    interpreter) echo "-max_len=2400" ;;
    scenario_display) echo "-max_len=4096" ;;
    text_layout | text_lines) echo "-max_len=4096" ;;
    wav_header) echo "-max_len=512" ;;
    picture) echo "-max_len=16384" ;;
    *) echo "-max_len=8192" ;;
    esac
    local dict=$target
    [ "$target" = scenario_display ] && dict=scenario_table
    [ "$target" = text_lines ] && dict=text_layout
    if [ -f "fuzz/dict/$dict.dict" ]; then
        echo "-dict=$root/fuzz/dict/$dict.dict"
    fi
}

# Runs one built target; returns libFuzzer's status. Its output goes to the log.
run() {
    local target=$1 seconds=$2
    shift 2
    local corpus=$corpus_root/$target seeds=$build/seeds/$target
    local artifacts=$build/artifacts/$target log=$build/logs/$target.log
    mkdir -p "$corpus" "$artifacts" "$build/logs"
    seed "$target" "$seeds"
    local limit=()
    if [ "$seconds" -gt 0 ]; then
        limit=(-max_total_time="$seconds")
    fi
    # -timeout: a unit that takes over a second (TSUZURI_FUZZ_TIMEOUT) fails the run.
    # -rss_limit_mb=2048: so does a run that grows past 2 GB.
    "$build/fuzz/fuzz_$target" "${limit[@]}" -timeout="${TSUZURI_FUZZ_TIMEOUT:-1}" -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" $(options "$target") "$@" \
        "$corpus" "$seeds" >"$log" 2>&1
}

summary() {
    local target=$1 status=$2 log=$build/logs/$1.log
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        echo "fuzz $target: ${runs:-?} runs, no failure" >&2
    else
        echo "fuzz $target: FAILED (status $status) after ${runs:-?} runs; see $log and $build/artifacts/$target/" >&2
        grep -E "ERROR|SUMMARY|runtime error|fuzz invariant" "$log" | head -n 5 >&2 || true
    fi
}

if [ "$target" = all ]; then
    mapfile -t all < <(targets)
    build_targets "${all[@]/#/fuzz_}"
    pids=()
    for name in "${all[@]}"; do
        run "$name" "$seconds" "$@" &
        pids+=($!)
    done
    failed=0
    for i in "${!all[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        summary "${all[$i]}" "$status"
        [ "$status" -eq 0 ] || failed=1
    done
    exit "$failed"
fi

build_targets "fuzz_$target"
if [ "$slowest" -eq 1 ]; then
    # libFuzzer runs each file given and says how long it took.
    find "$corpus_root/$target" -type f -print0 |
        xargs -0 -r -n 500 "$build/fuzz/fuzz_$target" 2>&1 |
        sed -n 's/^Executed \(.*\) in \([0-9]*\) ms$/\2 ms \1/p' | sort -rn | head -n 3
    exit 0
fi
status=0
run "$target" "$seconds" "$@" || status=$?
summary "$target" "$status"
exit "$status"
