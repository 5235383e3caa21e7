#!/usr/bin/env bash
# The browser build: the same C++ compiled to WebAssembly with Debian's
# emscripten, against SDL, FreeType, libpng, libvorbis and SQLite built from
# Debian's source packages.
#
#   tools/web.sh build              the libraries (once) and the player, in build-web/
#   tools/web.sh site [GAME] [OUT]  a static site of a game (default game/ into build-web/site)
#   tools/web.sh serve [GAME]       builds the site and serves it on http://127.0.0.1:8080/
#   tools/web.sh test               the browser build's tests (node, then headless Chromium)
#
# Installs what it needs from Debian (through sudo when not root). The
# libraries are built once into build-web/deps (about 5 minutes on 2 cores)
# and again only when tools/web/deps.sh or the emscripten version changes;
# the player takes about 2 minutes more.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
source tools/deps.sh
source tools/web/deps.sh
out=${TSUZURI_WEB_BUILD:-$root/build-web}

TSUZURI_PACKAGES=(emscripten nodejs node-acorn chromium fonttools tcl python3 dpkg-dev
    fonts-ipaexfont-gothic fonts-dejavu-core cmake make)
tsuzuri_install_packages
# A node from elsewhere than Debian does not look in Debian's module folder,
# where emscripten's optimizer finds acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# This emscripten loads the wasm with fetch() when node has it; node can only
# read the file.
node=(node --no-experimental-fetch)

build_libraries() {
    local stamp
    stamp=$( (cat tools/web/deps.sh; emcc --version | head -n 1) | sha256sum | cut -c1-16)
    if [ -f "$out/deps/stamp" ] && [ "$(cat "$out/deps/stamp")" = "$stamp" ]; then
        return 0
    fi
    echo "web: building the libraries into $out/deps (once)" >&2
    rm -rf "$out/deps" "$out/sources"
    mkdir -p "$out/sources"
    tsuzuri_web_fetch_sources "$out/sources"
    tsuzuri_web_build_libraries "$out/sources" "$out/deps"
    rm -rf "$out/sources/work"
    echo "$stamp" >"$out/deps/stamp"
}

build_player() {
    build_libraries
    # Built for size: the site is downloaded (about 0.1 MB less with gzip than -O3).
    PKG_CONFIG_LIBDIR=$out/deps/lib/pkgconfig emcmake cmake -S . -B "$out/player" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DTSUZURI_TESTS=OFF -DTSUZURI_BENCH=OFF \
        -DCMAKE_FIND_ROOT_PATH="$out/deps" >&2
    cmake --build "$out/player" -j"$(nproc)" >&2
}

# The characters a game's tables use and those of the player's own texts
# (buttons, dialogs), for the font subset.
game_characters() {
    {
        find "$1" -type f \( -name '*.csv' -o -name '*.tsv' -o -name '*.txt' -o -name '*.json' \) \
            -exec cat {} +
        cat core/*.h core/*.cpp app/*.cpp ads/*.cpp text/*.cpp script/*.cpp platform/*/*.cpp
    } | python3 -c '
import sys
text = sys.stdin.buffer.read().decode("utf-8", "replace")
chars = set(text) | set(chr(c) for c in range(0x20, 0x7f))
sys.stdout.write("".join(sorted(c for c in chars if c >= " " and c != "\ufffd")))'
}

make_site() {
    local game=${1:-game} site=${2:-$out/site}
    build_player
    rm -rf "$site" "$out/pack"
    mkdir -p "$site" "$out/pack/fonts"
    # The game's files, and subsets of the Japanese font and of the Latin
    # fill-in that hold the characters its tables use.
    cp -r "$game" "$out/pack/game"
    game_characters "$game" >"$out/pack/characters.txt"
    local font
    for font in /usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
        pyftsubset "$font" --text-file="$out/pack/characters.txt" \
            --output-file="$out/pack/fonts/$(basename "$font")" >&2
    done
    (cd "$out/pack" && python3 /usr/share/emscripten/tools/file_packager.py game.data \
        --preload game@/game fonts@/fonts --js-output=game-data.js >&2)
    mv "$out/pack/game.data" "$out/pack/game-data.js" "$site/"
    cp "$out/player/tsuzuri-web.js" "$out/player/tsuzuri-web.wasm" "$site/"
    python3 - "$game/game.json" tools/web/index.html "$site/index.html" <<'PAGE'
import html, json, sys
settings = json.load(open(sys.argv[1], encoding="utf-8"))
page = open(sys.argv[2], encoding="utf-8").read()
page = page.replace("@TITLE@", html.escape(str(settings.get("title", "Tsuzuri"))))
page = page.replace("@LANG@", "ja").replace("@WIDTH@", "540").replace("@HEIGHT@", "960")
open(sys.argv[3], "w", encoding="utf-8").write(page)
PAGE
    echo "web: $site" >&2
}

case "${1:-build}" in
build) build_player ;;
site) make_site "${2:-game}" "${3:-$out/site}" ;;
serve)
    make_site "${2:-game}" "$out/site"
    echo "web: http://127.0.0.1:8080/" >&2
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$out/site"
    ;;
test)
    make_site game "$out/site"
    TSUZURI_WEB_NODE="${node[*]}" TSUZURI_WEB_BUILD=$out tools/web/test.sh
    ;;
*)
    echo "usage: tools/web.sh [build | site [GAME_DIR] [OUT_DIR] | serve [GAME_DIR] | test]" >&2
    exit 2
    ;;
esac
