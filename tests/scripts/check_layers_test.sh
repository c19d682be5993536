#!/usr/bin/env bash
# scripts/check-layers.sh on small trees: a tree that keeps the layers passes; each kind of fault,
# added alone, fails the check and is named; a CMake build whose targets link in a cycle fails.
#   tests/scripts/check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

tree="$work/tree"
mkdir -p "$tree"
cp "$source_dir/.clang-format" "$tree/"
cd "$tree"
git init -q
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" >"$1"; git add "$1"; }

# A tree that keeps the layers: a component, a port, a subsystem using both, the frame and the
# program putting the subsystem together, and a test that may include anything.
put components/basic/Numbers.h '#pragma once'
put shell/api/QuoteWorkspace.h '#pragma once'
put shell/common/AppContext.h '#include "shell/api/QuoteWorkspace.h"'
put quote/frmVDoc.h '#include "components/basic/Numbers.h"
#include "shell/api/QuoteWorkspace.h"'
put quote/frmVDoc.cpp '#include "quote/frmVDoc.h"

#include "FlowLayout.h"'
put quote/FlowLayout.h '#pragma once'
put frame/frmMain.cpp '#include "quote/frmVDoc.h"'
put apps/varnol/main.cpp '#include "frame/frmMain.h"'
put tests/quote/QuoteTest.cpp '#include "frame/frmMain.h"'
put tests/ui/QtDialogsTest.cpp '#include <QMessageBox>'
put quote/CMakeLists.txt 'add_library(quote frmVDoc.cpp)'
put CMakeLists.txt 'include(tests/support/Fixtures.cmake)'

if ! out=$("$check" --root "$tree" 2>&1); then
  echo "FAIL: a tree that keeps the layers was refused:"; echo "$out"; status=1
fi

# Each fault alone: the file to add, its text, and what the report must say of it.
faults=(
  'components/spread/Sheet.cpp|#include "quote/frmVDoc.h"|a component includes "quote/frmVDoc.h"'
  'quote/Sale.cpp|#include "contacts/frmDocument.h"|includes "contacts/frmDocument.h" of another part'
  'quote/Save.cpp|#include "frame/frmMain.h"|includes "frame/frmMain.h" of another part'
  'invoice/Prefs.cpp|#include "windows/frmPreferences.h"|includes "windows/frmPreferences.h" of another part'
  'shell/common/Start.cpp|#include "quote/frmVDoc.h"|a shared layer includes "quote/frmVDoc.h"'
  'frame/Test.cpp|#include "tests/support/TestProgram.h"|includes "tests/support/TestProgram.h" of another part'
  'invoice/Box.cpp|void f() { QMessageBox::information(nullptr, {}, {}); }|a dialog outside components/ui'
  'quote/Ugly.cpp|int   f( ){return 1;}|not formatted'
  'components/spread/CMakeLists.txt|add_library(fixture tests/support/InventoryFixture.cpp)|builds test code'
)
for fault in "${faults[@]}"; do
  IFS='|' read -r file text expected <<<"$fault"
  put "$file" "$text"
  if out=$("$check" --root "$tree" 2>&1); then
    echo "FAIL: $file was accepted"; status=1
  elif ! grep -F -- "$file" <<<"$out" | grep -qF -- "$expected"; then
    echo "FAIL: $file: the report does not say '$expected' of it:"; echo "$out"; status=1
  fi
  git rm -q -f "$file"
done

# Targets that link each other in a cycle, and the same without it.
for kind in cycle chain; do
  project="$work/$kind"
  mkdir -p "$project"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(layers LANGUAGES NONE)'
    echo 'add_library(frame INTERFACE)'
    echo 'add_library(quote INTERFACE)'
    echo 'target_link_libraries(frame INTERFACE quote)'
    [ "$kind" = cycle ] && echo 'target_link_libraries(quote INTERFACE frame)'
  } >"$project/CMakeLists.txt"
  cmake -S "$project" -B "$project/build" >/dev/null
  if out=$("$check" --root "$tree" --graph "$project/build" 2>&1); then
    [ "$kind" = cycle ] && { echo "FAIL: a cycle of targets was accepted"; status=1; }
  elif [ "$kind" = chain ]; then
    echo "FAIL: targets without a cycle were refused:"; echo "$out"; status=1
  elif ! grep -q 'cycle: .*frame' <<<"$out" || ! grep -q 'cycle: .*quote' <<<"$out"; then
    echo "FAIL: the cycle's targets are not named:"; echo "$out"; status=1
  fi
done

[ "$status" -eq 0 ] && echo "check-layers: every case as expected"
exit "$status"
