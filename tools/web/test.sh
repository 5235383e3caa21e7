#!/usr/bin/env bash
# The browser build's tests, run by tools/web.sh test after it has built the
# player and the demo's site:
#   1. under node, every golden run of tests/golden/cases.txt gives the trace
#      and the state dump of the native build, byte for byte;
#   2. in headless Chromium, the demo's page plays with --dt and --input from
#      its address: its console trace equals the node build's trace of the
#      same run, its canvas is not blank, and a second visit finds the
#      progress the first one saved.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
out=$TSUZURI_WEB_BUILD
read -r -a node <<<"$TSUZURI_WEB_NODE"
player=$out/player/tsuzuri.js
work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
    echo "web test: FAILED: $*" >&2
    failed=1
}

# The fonts the native tests use, and nothing else.
mkdir -p "$work/fonts"
ln -s /usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf "$work/fonts/"
ln -s /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/fonts/"

# 1. The golden runs under node.
while read -r name game frames input; do
    case "$name" in '' | '#'*) continue ;; esac
    args=()
    [ "$frames" != - ] && args+=(--frames "$frames")
    [ "$input" != - ] && args+=(--input "$input")
    home=$work/home-$name
    mkdir -p "$home"
    HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config \
        TSUZURI_FONT_DIR=$work/fonts "${node[@]}" "$player" play "$game" --headless "${args[@]}" \
        --trace "$work/$name.trace.jsonl" --dump "$work/$name.dump.json" 2>"$work/$name.err" ||
        fail "$name: the run exited $? ($(tail -n 1 "$work/$name.err"))"
    for kind in trace.jsonl dump.json; do
        if cmp -s "$work/$name.$kind" "tests/golden/$name.$kind"; then
            echo "web test: node $name.$kind equals the golden file" >&2
        else
            fail "node $name.$kind differs from tests/golden/$name.$kind"
        fi
    done
done <tests/golden/cases.txt

# 2. The page in headless Chromium, against the same run under node with the
# fonts the site packs.
mkdir -p "$work/page-home"
HOME=$work/page-home XDG_DATA_HOME=$work/page-home/data XDG_STATE_HOME=$work/page-home/state \
    XDG_CONFIG_HOME=$work/page-home/config TSUZURI_FONT_DIR=$out/pack/fonts \
    "${node[@]}" "$player" play game --headless --dt 0.05 --frames 400 --input game/autoplay.txt \
    --trace "$work/page.trace.jsonl" 2>/dev/null || fail "the node run for the page exited $?"
python3 tools/web/page-test.py "$out/site" "$work/page.trace.jsonl" "$work" || failed=1
exit "$failed"
