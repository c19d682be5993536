#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for SECONDS (default
# 10) from its seeds, with the memory and time limits of a user's machine. A crash, a leak, a
# time-out or a memory blow-up fails the run and leaves the input in build/fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
./scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNOL_FUZZ=ON \
  -DVARNOL_BUILD_TESTS=OFF -DVARNOL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^varnol_fuzzer(\(fuzz_[a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
fi
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}"

# Extra seed folders per target: files other programs wrote and our own fixtures.
declare -A extra=(
  [fuzz_rtf]="tests/fixtures/rtf"
  [fuzz_sheet]="tests/fixtures/sheet"
)

# The longest input a target takes; longer seeds are left out.
max_len=1048576
mkdir -p build/fuzz/findings
# The targets run side by side, each on a core of its own. Each starts from its seeds: a target
# without any fails the run, since it would fuzz from nothing.
declare -A running=() seeds=()
status=0
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  reader=${t#fuzz_}
  seeds[$t]=0
  for d in fuzz/seeds/$reader ${extra[$t]:-}; do
    [ -d "$d" ] || continue
    # Sizes in bytes: find rounds a size in any larger unit up, so "-size -1M" means empty files.
    # Named by their path, so that seeds of the same name in two folders both stay.
    while IFS= read -r -d '' f; do
      cp -f "$f" "$corpus/${f//\//_}"
      seeds[$t]=$((seeds[$t] + 1))
    done < <(find "$d" -maxdepth 1 -type f -size -$((max_len + 1))c -print0)
  done
  echo "$t: ${seeds[$t]} seed files copied into $corpus" >build/fuzz/$t.log
  QT_QPA_PLATFORM=offscreen build/fuzz/fuzz/$t "$corpus" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 -max_len=$max_len \
    -artifact_prefix=build/fuzz/findings/"$t"- -print_final_stats=1 2>>build/fuzz/$t.log &
  running[$t]=$!
done
for t in "${targets[@]}"; do
  echo "== $t: $seconds s, ${seeds[$t]} seeds"
  if ! wait "${running[$t]}"; then
    tail -n 40 build/fuzz/$t.log
    status=1
  else
    # What libFuzzer loaded (the seeds and what earlier runs found), and what it did.
    grep -E '^INFO: seed corpus|^(stat::number_of_executed_units|stat::peak_rss_mb)' build/fuzz/$t.log || true
  fi
  if [ "${seeds[$t]}" -eq 0 ]; then
    echo "$t has no seeds: add some to fuzz/seeds/${t#fuzz_}/"
    status=1
  fi
done
exit $status
