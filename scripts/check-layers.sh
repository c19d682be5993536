#!/usr/bin/env bash
# Checks the layers of the code (on its includes and, given a built Ninja build, on what the
# compiler read and what links), the dialog seam and the formatting: see scripts/check_layers.py.
#   scripts/check-layers.sh [--root DIR] [--build DIR [--build-only]]
exec python3 "$(dirname "$0")/check_layers.py" "$@"
