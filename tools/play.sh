#!/usr/bin/env bash
# Installs what is missing, builds a Release tsuzuri in build/ and plays the
# bundled game: in a window where a display is there (DISPLAY or
# WAYLAND_DISPLAY), headless otherwise, saying so in one line on standard
# error. Arguments go to `tsuzuri play` as they are (a game folder,
# --frames N, --input FILE, --trace FILE, ...). Headless, the trace goes to
# standard output unless they name a --trace of their own, and without any
# arguments the demo reads itself with the presses of game/autoplay.txt.
# What the set-up and the build print goes to standard error, so standard
# output holds only what tsuzuri writes there.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh

{
    tsuzuri_install_packages
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTSUZURI_TESTS=OFF -DTSUZURI_BENCH=OFF
    cmake --build build -j"$(nproc)" --target tsuzuri
} >&2

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/tsuzuri play "$@"
fi
echo "tools/play.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing headless" >&2
if [ "$#" -eq 0 ]; then
    set -- --input game/autoplay.txt
fi
trace=(--trace -)
for argument in "$@"; do
    case "$argument" in
    --trace | --trace=*) trace=() ;;
    esac
done
exec build/tsuzuri play --headless "${trace[@]}" "$@"
