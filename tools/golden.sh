#!/usr/bin/env bash
# Writes the golden traces and dumps of tests/golden anew from a built
# tsuzuri (default build/tsuzuri), with the graph of the paths fixture and
# the screenshot test's reference picture (tests/fixtures/screenshot/
# reference.png, written by that test in the same build folder, with the
# font the tests pin). Run it only with a change that alters behaviour on
# purpose, and commit the new files with that change.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/tsuzuri}
out=tests/golden
# The cases are those of tests/golden/cases.txt, which the test reads too.
while read -r name game frames input; do
    case "$name" in '' | '#'*) continue ;; esac
    args=()
    [ "$frames" != - ] && args+=(--frames "$frames")
    [ "$input" != - ] && args+=(--input "$input")
    "$bin" play "$game" --headless "${args[@]}" \
        --trace "$out/$name.trace.jsonl" --dump "$out/$name.dump.json" 2>/dev/null
done <"$out/cases.txt"
"$bin" graph tests/fixtures/games/paths >"$out/paths.graph.dot"
TSUZURI_WRITE_REFERENCE=1 ctest --test-dir "$(dirname "$bin")" --output-on-failure \
    -R '^ScreenShotTest\.F12WritesWhatIsOnScreenPixelForPixel$'
