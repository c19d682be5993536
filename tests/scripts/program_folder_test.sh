#!/usr/bin/env bash
# The run command builds everything a first start needs: every file the build writes into the
# program folder (bin/) is built by the targets scripts/run.sh names, and those include the files a
# first start opens (the programs, the document-file control, the contact database, the demo price
# list, the tutorial and the help). A file added to the program folder later and left out of the
# run command fails here.
#   tests/scripts/program_folder_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "SKIP: the build graph is read from a Ninja build"
  exit 77
fi

# The targets of the run command's build step: the words after --target up to the next option.
read -r -a targets < <(awk '/cmake --build/ && /--target/ {
    on = 0
    for (i = 1; i <= NF; i++) {
      if ($i == "--target") { on = 1; continue }
      if ($i ~ /^-/) on = 0
      if (on) printf "%s ", $i
    }
  } END { print "" }' "$source_dir/scripts/run.sh")
if [ ${#targets[@]} -eq 0 ]; then
  echo "FAIL: scripts/run.sh names no target to build"
  exit 1
fi

# Every file those targets build, however deep: the nodes of their build graph.
built=$(cd "$build_dir" && ninja -t graph "${targets[@]}" | sed -n 's/.*label="\([^"]*\)".*/\1/p')
# What the program folder must hold: whatever the build writes there, and what a first start opens.
required=$( (cd "$build_dir" && ninja -t targets all | sed -n 's|^\(bin/[^:]*\): .*|\1|p')
  printf '%s\n' bin/varnol bin/pelkin bin/libtrovel.so bin/Contacts.mdb bin/VDemo.VSF bin/QuickStart.rtf \
    bin/help/index.html bin/help/pelkin/index.html)
status=0
while read -r file; do
  if ! grep -qxF -- "$file" <<<"$built"; then
    echo "FAIL: the run command (${targets[*]}) does not build $file"
    status=1
  fi
done < <(sort -u <<<"$required")
exit $status
