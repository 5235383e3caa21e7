#!/usr/bin/env bash
# The full crash test of the preference store: a child process writes the
# keys a story writes while this kills it with SIGKILL at random moments,
# KILLS times (default 1000); after every kill the store must open, pass an
# integrity check and hold every write that had returned. Builds the test
# program in build-test/ (sanitizers on) and prints the kills survived.
# Exits non-zero when a kill loses a write or damages the store.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
tsuzuri_install_packages

kills="${1:-1000}"
cmake -S . -B build-test -DTSUZURI_SANITIZE=ON >&2
cmake --build build-test -j"$(nproc)" --target tsuzuri_tests >&2
TSUZURI_PREFS_KILLS="$kills" exec build-test/tsuzuri_tests \
    --gtest_filter='PrefStoreCrashTest.*'
