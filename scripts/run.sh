#!/usr/bin/env bash
# Builds Varnol (release) with everything a first start needs in its program folder, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOL_BUILD_TESTS=OFF -DVARNOL_BUILD_BENCH=OFF
cmake --build build/release --target program_folder
exec build/release/bin/varnol "$@"
