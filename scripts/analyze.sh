#!/usr/bin/env bash
# Runs clazy and clang-tidy over the project's own files of a configured build, in parallel,
# warnings as errors: see scripts/analyze.py.
#   scripts/analyze.sh BUILD_DIR [FILE...]
exec python3 "$(dirname "$0")/analyze.py" "$@"
