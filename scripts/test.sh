#!/usr/bin/env bash
# Checks the layers and the formatting, builds everything with -Werror, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest, in the default locale and again
# under a German one while clazy and clang-tidy analyze the sources (scripts/analyze.sh), then fuzzes
# the readers of outside files for a few seconds each.
#
# Every phase that can run does, also after another one failed, so one run shows every failure;
# they are listed at the end, and any of them makes the exit status non-zero. Only a phase that
# needs what a failed one makes is skipped: the tests need the build (they would run old programs).
#   scripts/test.sh [CTEST ARGUMENTS...]     VARNOL_JOBS=N sets the parallel jobs (default: nproc)
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${VARNOL_JOBS:-$(nproc)}
failed=()
skipped=()

# phase NAME COMMAND...: runs one phase; its failure is noted and the run goes on.
phase() {
  local name=$1
  shift
  echo "== $name"
  local start=$SECONDS
  if "$@"; then
    echo "== $name: done in $((SECONDS - start)) s"
    return 0
  fi
  echo "== $name: FAILED after $((SECONDS - start)) s"
  failed+=("$name")
  return 1
}
# skip NAME REASON: a phase that cannot run.
skip() {
  echo "== $1: skipped, $2"
  skipped+=("$1 ($2)")
}
in_build() { (cd build/check && "$@"); }

phase "install the packages" ./scripts/install-deps.sh
if phase "configure" cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNOL_SANITIZE=ON \
  -DVARNOL_WERROR=ON; then
  # Layers, dialogs and formatting on the sources, before anything is built.
  phase "layers and formatting" ./scripts/check-layers.sh
  # -k 0: every file that fails to compile is reported, not only the first.
  if phase "build" cmake --build build/check -j "$jobs" -- -k 0; then
    # The layers again on what the compiler read (the build's depfiles) and on what links.
    phase "layers of the build" ./scripts/check-layers.sh --build build/check --build-only
    # Qt's static analyzers (clazy, clang-tidy) read the sources while the tests run: neither needs
    # the other, and together they keep every core busy. Their findings are shown when they end.
    analysis_log=build/check/analysis.log
    analysis_start=$SECONDS
    ./scripts/analyze.sh build/check >"$analysis_log" 2>&1 &
    analysis=$!
    phase "tests" in_build ctest --output-on-failure -j "$jobs" "$@"
    # The whole suite again on a German desktop, where "," is the decimal point: nothing of ours
    # may follow the desktop's number format.
    phase "tests under de_DE.UTF-8" in_build env LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j "$jobs" "$@"
    analysis_result() {
      local rc=0
      wait "$analysis" || rc=$?
      cat "$analysis_log"
      echo "(the analyzers ran $((SECONDS - analysis_start)) s, beside the tests)"
      return "$rc"
    }
    phase "static analysis" analysis_result
  else
    skip "layers of the build" "the build failed"
    skip "static analysis" "the build failed"
    skip "tests" "the build failed"
    skip "tests under de_DE.UTF-8" "the build failed"
  fi
else
  phase "layers and formatting" ./scripts/check-layers.sh
  skip "build and tests" "the configuration failed"
fi
# Every reader of outside files, fuzzed for a few seconds each, so a new crash shows here.
phase "fuzzing" ./scripts/fuzz.sh 10

echo
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'Skipped: %s\n' "${skipped[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All phases passed."
