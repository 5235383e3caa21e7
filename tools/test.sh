#!/usr/bin/env bash
# Installs what is missing, builds everything in build-test/ with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs every fuzz target for
# a few seconds (TSUZURI_FUZZ_SECONDS, default 5) in build-fuzz/, then runs
# every test; with TSUZURI_PACKAGE_TEST=1, also the Debian package's test
# (tools/package-test.sh); and the browser build's tests (tools/web.sh test).
# Exits non-zero when a fuzz run or a test fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
tsuzuri_install_packages

cmake -S . -B build-test -DTSUZURI_SANITIZE=ON
cmake --build build-test -j"$(nproc)"
# A fresh corpus each time, so that the short runs take the same time. A busy
# machine runs a unit several times slower, so a unit may take 5 s here; the
# long runs of tools/fuzz.sh hold units to 1 s.
rm -rf build-fuzz/test-corpus
TSUZURI_JOBS=$(nproc) TSUZURI_FUZZ_CORPUS=build-fuzz/test-corpus TSUZURI_FUZZ_TIMEOUT=5 \
    tools/fuzz.sh all "${TSUZURI_FUZZ_SECONDS:-5}"
# The Debian package's test builds a release and installs and removes the
# package on this machine: only when asked for.
if [ "${TSUZURI_PACKAGE_TEST:-0}" = 1 ]; then
    tools/package-test.sh
fi
# The browser build and its tests under node and headless Chromium; its
# libraries are built once into build-web/deps and kept.
tools/web.sh test
# The tests last, so that their summary closes the output.
exec ctest --test-dir build-test --output-on-failure -j"$(nproc)"
