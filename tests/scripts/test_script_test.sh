#!/usr/bin/env bash
# scripts/test.sh with its tools replaced by stubs that log their calls and fail on demand: a failed
# phase does not stop the phases after it (the analyzers and the fuzzers still run), the tests (on
# a German desktop) are skipped only when the build they need failed, every failure is named at
# the end, and any failure makes the exit status non-zero. Below four cores the analysis is the
# quick one and the fuzzing is skipped, which the summary says.
#   tests/scripts/test_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin"
cp "$source_dir/scripts/test.sh" "$tree/scripts/"
log=$work/log
stub() { # stub PATH NAME: a tool that logs its name (and the locale) and fails when FAIL names it
  printf '#!/usr/bin/env bash\necho "%s ${LC_ALL:-}" >>"%s"\n[[ " ${FAIL:-} " != *" %s "* ]]\n' \
    "$2" "$log" "$2" >"$1"
  chmod +x "$1"
}
stub "$tree/scripts/install-deps.sh" deps
stub "$tree/scripts/check-layers.sh" layers
stub "$tree/scripts/fuzz.sh" fuzz
# The analysis logs "analyze-quick" when asked for the quick one.
printf '#!/usr/bin/env bash\nname=analyze\n[[ " $* " == *" --quick "* ]] && name=analyze-quick\necho "$name" >>"%s"\n[[ " ${FAIL:-} " != *" analyze "* ]]\n' \
  "$log" >"$tree/scripts/analyze.sh"
chmod +x "$tree/scripts/analyze.sh"
stub "$work/bin/ctest" ctest
# cmake configures, or builds with --build.
printf '#!/usr/bin/env bash\nif [ "$1" = --build ]; then exec "%s/bin/cmake-build"; fi\nexec "%s/bin/cmake-configure"\n' \
  "$work" "$work" >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
stub "$work/bin/cmake-build" build
stub "$work/bin/cmake-configure" configure
mkdir -p "$tree/build/check"

status=0
# cores (VARNOL_JOBS) | FAIL (the stubs that fail) | expected exit status | the calls, in order |
# lines the summary must hold
few='Skipped: fuzzing (fewer than four cores: run scripts/fuzz.sh)'
cases=(
  '4||0|deps configure layers build layers analyze fuzz ctest_de_DE.UTF-8|All phases passed.'
  "2||0|deps configure layers build layers analyze-quick ctest_de_DE.UTF-8|\$few"
  '4|ctest|1|deps configure layers build layers analyze fuzz ctest_de_DE.UTF-8|FAILED: tests under de_DE.UTF-8'
  '4|layers|1|deps configure layers build layers analyze fuzz ctest_de_DE.UTF-8|FAILED: layers and formatting;FAILED: layers of the build'
  '4|analyze fuzz|1|deps configure layers build layers analyze fuzz ctest_de_DE.UTF-8|FAILED: static analysis;FAILED: fuzzing'
  "2|analyze|1|deps configure layers build layers analyze-quick ctest_de_DE.UTF-8|FAILED: static analysis;\$few"
  '4|build|1|deps configure layers build fuzz|FAILED: build;Skipped: layers of the build (the build failed);Skipped: static analysis (the build failed);Skipped: tests under de_DE.UTF-8 (the build failed)'
  "2|build|1|deps configure layers build|FAILED: build;Skipped: tests under de_DE.UTF-8 (the build failed);\$few"
  '4|configure fuzz|1|deps configure layers fuzz|FAILED: configure;FAILED: fuzzing;Skipped: build and tests (the configuration failed)'
  '4|deps|1|deps configure layers build layers analyze fuzz ctest_de_DE.UTF-8|FAILED: install the packages'
)
for c in "${cases[@]}"; do
  IFS='|' read -r cores fail want_rc want_calls want_lines <<<"$c"
  want_lines=${want_lines//\$few/$few}
  : >"$log"
  rc=0
  # Run from a desktop whose locale is not set: the script itself sets it for its second pass.
  out=$(cd "$tree" && env -u LC_ALL FAIL="$fail" VARNOL_JOBS="$cores" PATH="$work/bin:$PATH" ./scripts/test.sh 2>&1) || rc=$?
  # The analyzers and the fuzzers run beside the tests: where their calls fall among the tests'
  # calls is not fixed, so they are put where they start, before the tests.
  calls=$(sed 's/ $//; s/ /_/' "$log" | grep -vx 'analyze\|analyze-quick\|fuzz' | tr '\n' ' ' | sed 's/ $//')
  beside=$(sed 's/ $//' "$log" | { grep -x 'analyze\|analyze-quick\|fuzz' || true; } | sort | tr '\n' ' ' | sed 's/ $//')
  if grep -q '^ctest' "$log"; then
    calls=$(sed "s/ ctest/ $beside ctest/" <<<"$calls")
  elif [ -n "$beside" ]; then
    calls="$calls $beside"
  fi
  if [ "$rc" != "$want_rc" ]; then
    echo "FAIL [$cores $fail]: exit status $rc, expected $want_rc"; status=1
  fi
  if [ "$calls" != "$want_calls" ]; then
    echo "FAIL [$cores $fail]: ran '$calls', expected '$want_calls'"; status=1
  fi
  IFS=';' read -r -a lines <<<"$want_lines"
  for line in "${lines[@]}"; do
    if ! grep -qxF -- "$line" <<<"$out"; then
      echo "FAIL [$cores $fail]: the output lacks '$line':"; echo "$out"; status=1
    fi
  done
done
exit $status
