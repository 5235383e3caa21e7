#!/usr/bin/env bash
# Installs what is missing, builds everything in build-test/ with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test; then
# runs every fuzz target for a few seconds (TSUZURI_FUZZ_SECONDS, default 5)
# in build-fuzz/. Exits non-zero when a test or a fuzz run fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
tsuzuri_install_packages

cmake -S . -B build-test -DTSUZURI_SANITIZE=ON
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
TSUZURI_JOBS=$(nproc) tools/fuzz.sh all "${TSUZURI_FUZZ_SECONDS:-5}"
