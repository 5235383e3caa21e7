#!/usr/bin/env bash
# Installs what is missing, builds everything in build-test/ with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
# Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
tsuzuri_install_packages

cmake -S . -B build-test -DTSUZURI_SANITIZE=ON
cmake --build build-test -j"$(nproc)"
exec ctest --test-dir build-test --output-on-failure -j"$(nproc)"
