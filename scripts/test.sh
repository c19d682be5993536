#!/usr/bin/env bash
# Checks the layers and the formatting, builds everything (Release) with -Werror, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test through CTest on a German desktop while
# clang-tidy and clazy analyze the sources (scripts/analyze.sh) and the readers of outside files
# are fuzzed for a few seconds each.
#
# It fits a small machine: from a clean clone with empty caches, on two cores, it ends within 45
# minutes. There the whole analysis (clazy and clang-tidy over the product and the tests, about 55
# CPU-minutes from an empty cache) and the fuzzers (a build of their own, with clang) do not fit:
# below four cores clang-tidy analyzes the product's files alone (scripts/analyze.sh --quick) and
# the fuzzing is left to scripts/fuzz.sh, which the summary says.
#
# Every phase that can run does, also after another one failed, so one run shows every failure;
# they are listed at the end, and any of them makes the exit status non-zero. Only a phase that
# needs what a failed one makes is skipped: the tests need the build (they would run old programs).
#   scripts/test.sh [CTEST ARGUMENTS...]     VARNOL_JOBS=N sets the parallel jobs (default: nproc)
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${VARNOL_JOBS:-$(nproc)}
whole=$((jobs >= 4))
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
# fuzz: the fuzzers, where the machine has the cores for them.
fuzz() {
  if [ "$whole" = 1 ]; then
    phase "fuzzing" ./scripts/fuzz.sh 10
  else
    skip "fuzzing" "fewer than four cores: run scripts/fuzz.sh"
  fi
}

phase "install the packages" ./scripts/install-deps.sh
# Compiles are kept by ccache (its cache outlives the clone), as the analyzers keep their clean runs.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The tests run on a Release build (NDEBUG, as the run command builds the programs), with the
# sanitizers on and line tables for their reports. With the sanitizers the product's code is
# optimized at -O1 (cmake/VarnolOptions.cmake puts it after the -O3): at -O3, gcc 12's bounds
# warnings flag Qt's own headers inlined into ours, which -Werror makes errors. The tests' and the
# benchmarks' own code is compiled at -O0: it only drives the product, and compiles a third faster. A reference to a temporary that is gone is
# refused by the analysis (custom-kept-string-builder in .clang-tidy): the sanitized code keeps each
# temporary in a slot of its own and does not show it.
if phase "configure" cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g1" -DVARNOL_SANITIZE=ON -DVARNOL_WERROR=ON "${launcher[@]}"; then
  # Layers, dialogs and formatting on the sources, before anything is built.
  phase "layers and formatting" ./scripts/check-layers.sh
  # -k 0: every file that fails to compile is reported, not only the first.
  if phase "build" cmake --build build/check -j "$jobs" -- -k 0; then
    # The layers again on what the compiler read (the build's depfiles) and on what links.
    phase "layers of the build" ./scripts/check-layers.sh --build build/check --build-only
    # Qt's static analyzers (clazy, clang-tidy) and the fuzzers run while the tests run: none needs
    # another, and many tests wait on windows with idle cores. What they print is shown when they end.
    # They run at a lower priority, so that no test waits for a core.
    beside_start=$SECONDS
    quick=()
    [ "$whole" = 1 ] || quick=(--quick)
    nice -n 10 ./scripts/analyze.sh build/check "${quick[@]}" >build/check/analysis.log 2>&1 &
    analysis=$!
    fuzzer=
    if [ "$whole" = 1 ]; then
      nice -n 10 ./scripts/fuzz.sh 10 >build/check/fuzzing.log 2>&1 &
      fuzzer=$!
    fi
    # The suite runs once, on a German desktop, where "," is the decimal point and the month names
    # are German: nothing of ours may follow the desktop's format, so what passes there passes on
    # a desktop in any locale that writes numbers as the program does.
    phase "tests under de_DE.UTF-8" in_build env LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j "$jobs" "$@"
    # beside PID LOG: the outcome of a job that ran beside the tests.
    beside() {
      local rc=0
      wait "$1" || rc=$?
      cat "$2"
      echo "(ended $((SECONDS - beside_start)) s after the tests began)"
      return "$rc"
    }
    phase "static analysis" beside "$analysis" build/check/analysis.log
    # Every reader of outside files, fuzzed for a few seconds each, so a new crash shows here.
    if [ -n "$fuzzer" ]; then
      phase "fuzzing" beside "$fuzzer" build/check/fuzzing.log
    else
      fuzz
    fi
  else
    skip "layers of the build" "the build failed"
    skip "static analysis" "the build failed"
    skip "tests under de_DE.UTF-8" "the build failed"
    fuzz
  fi
else
  phase "layers and formatting" ./scripts/check-layers.sh
  skip "build and tests" "the configuration failed"
  fuzz
fi

echo
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'Skipped: %s\n' "${skipped[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All phases passed."
