#!/usr/bin/env bash
# Installs what is missing, builds a Release tsuzuri in build/ and plays the
# bundled game headless with the trace on standard output. Extra arguments go
# to `tsuzuri play` (a game folder, --frames N, --input FILE, ...); without
# any, the demo reads itself with the presses of game/autoplay.txt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
tsuzuri_install_packages

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTSUZURI_TESTS=OFF -DTSUZURI_BENCH=OFF
cmake --build build -j"$(nproc)" --target tsuzuri
# Without arguments the demo plays itself with the presses of game/autoplay.txt.
if [ "$#" -eq 0 ]; then
    set -- --input game/autoplay.txt
fi
exec build/tsuzuri play --headless --trace - "$@"
