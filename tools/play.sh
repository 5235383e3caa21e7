#!/usr/bin/env bash
# Installs what is missing, builds a Release tsuzuri in build/ and plays the
# bundled game headless. Arguments go to `tsuzuri play` as they are (a game
# folder, --frames N, --input FILE, --trace FILE, ...); the trace goes to
# standard output unless they name a --trace of their own. Without any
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
