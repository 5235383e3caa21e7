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
"$bin" play game --headless --input game/autoplay.txt \
    --trace "$out/game.trace.jsonl" --dump "$out/game.dump.json" 2>/dev/null
for fixture in images resume textdisplay tiny; do
    "$bin" play "tests/fixtures/games/$fixture" --headless --frames 2000 \
        --trace "$out/$fixture.trace.jsonl" --dump "$out/$fixture.dump.json" 2>/dev/null
done
"$bin" graph tests/fixtures/games/paths >"$out/paths.graph.dot"
TSUZURI_WRITE_REFERENCE=1 ctest --test-dir "$(dirname "$bin")" --output-on-failure \
    -R '^ScreenShotTest\.F12WritesWhatIsOnScreenPixelForPixel$'
