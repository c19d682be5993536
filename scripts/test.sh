#!/usr/bin/env bash
# Checks the layers and the formatting, builds everything with -Werror, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest, in the default locale and again
# under a German one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNOL_SANITIZE=ON -DVARNOL_WERROR=ON
# Layers, dialogs and formatting on the sources, before anything is built.
./scripts/check-layers.sh
cmake --build build/check -j "$(nproc)"
# The layers again on what the compiler read (the build's depfiles) and on what links.
./scripts/check-layers.sh --build build/check --build-only
cd build/check
ctest --output-on-failure -j "$(nproc)" "$@"
# The whole suite again on a German desktop, where "," is the decimal point: nothing of ours may
# follow the desktop's number format.
LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j "$(nproc)" "$@"
cd ../..
# Every reader of outside files, fuzzed for a few seconds each, so a new crash shows here.
./scripts/fuzz.sh 10
