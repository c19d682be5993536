#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree built with CMake and Ninja, in which every library exports
# the whole tree as its include path, so that every trick below compiles: a tree that keeps the
# layers passes; each way of breaking them is refused and named, from the sources and, on its own,
# from what the compiler read (the build's depfiles); links outside the allow-list, an allow-list
# against the layers and targets linking in a cycle are refused; an order-only dependency is no link.
# PART runs one part alone, on a tree of its own, so that CTest runs the three side by side: "tricks"
# (the tree that keeps the layers, an out-of-date build, the ways around the layers), "faults" (what
# the sources alone show) or "links"; without it, all three run. A function declared again instead of
# its header included is one of the tricks: only the objects' symbols show it.
#   tests/scripts/check_layers_test.sh SOURCE_DIR [tricks|faults|links]
set -euo pipefail
source_dir="$1"
part="${2:-all}"
case "$part" in all | tricks | faults | links) ;; *) echo "no part $part" >&2; exit 2 ;; esac
want() { [ "$part" = all ] || [ "$part" = "$1" ]; }
check="$source_dir/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

tree="$work/tree"
build="$work/build"
mkdir -p "$tree"
cp "$source_dir/.clang-format" "$tree/"
cd "$tree"
git init -q
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" >"$1"; git add "$1"; }
# The fields of a case "a|b|c" (which may span lines) into f1, f2 and f3.
split() { f1='' f2='' f3=''; IFS='|' read -r -d '' f1 f2 f3 < <(printf '%s' "$1") || true; }

# A tree that keeps the layers: a component, the shared layers in their order, two subsystems, the
# frame and the program putting them together, and a test that may include anything.
put CMakeLists.txt 'cmake_minimum_required(VERSION 3.25)
project(layers LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
find_package(Qt6 REQUIRED COMPONENTS Core Widgets)
function(lib name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
lib(varnol_basic components/basic Qt6::Core)
lib(varnol_files components/files varnol_basic)
lib(varnol_rules shell/rules varnol_basic Qt6::Core)
lib(varnol_api shell/api varnol_rules)
lib(varnol_widgets shell/widgets varnol_api Qt6::Widgets)
lib(varnol_quote quote varnol_api varnol_widgets)
lib(varnol_contacts contacts varnol_api)
lib(varnol_frame frame varnol_quote varnol_contacts)
add_executable(varnol apps/varnol/main.cpp)
target_link_libraries(varnol varnol_frame)
add_executable(quote_tests tests/quote/QuoteTest.cpp)
target_link_libraries(quote_tests varnol_frame)
include(links.cmake OPTIONAL)'
put scripts/allowed-links.txt 'varnol_basic: Qt6::Core
varnol_files: varnol_basic
varnol_rules: varnol_basic Qt6::Core
varnol_api: varnol_rules
varnol_widgets: varnol_api Qt6::Widgets
varnol_quote: varnol_api varnol_widgets
varnol_contacts: varnol_api
varnol_frame: varnol_quote
  varnol_contacts
varnol: varnol_frame'
put components/basic/Numbers.h '#pragma once
int numbers();'
put components/basic/Numbers.cpp '#include "components/basic/Numbers.h"'
put components/files/Files.cpp '#include <components/basic/Numbers.h>'
put shell/rules/TaxRules.h '#pragma once
#include "components/basic/Numbers.h"'
put shell/rules/TaxRules.cpp '#include "TaxRules.h"'
put shell/api/ProgramState.h '#pragma once
#include "shell/rules/TaxRules.h"'
put shell/api/ProgramState.cpp '#include "shell/api/ProgramState.h"'
put shell/widgets/MaskEdBox.h '#pragma once
class MaskEdBox;'
put shell/widgets/MaskEdBox.cpp '#include "shell/widgets/MaskEdBox.h"

#include "shell/api/ProgramState.h"

#include <QWidget>'
put quote/frmVDoc.h '#pragma once
#include "shell/api/ProgramState.h"
#include "shell/widgets/MaskEdBox.h"'
put quote/frmVDoc.cpp '#include "quote/frmVDoc.h"'
put contacts/frmDocument.h '#pragma once
#include "shell/api/ProgramState.h"'
put contacts/frmDocument.cpp '#include "contacts/frmDocument.h"'
put frame/frmMain.h '#pragma once
#include "contacts/frmDocument.h"
#include "quote/frmVDoc.h"'
put frame/frmMain.cpp '#include "frame/frmMain.h"'
put apps/varnol/main.cpp '#include "frame/frmMain.h"

int main() {}'
put tests/quote/QuoteTest.cpp '#include "frame/frmMain.h"

int main() {}'
put tests/ui/QtDialogsTest.cpp '#include <QMessageBox>'
put links.cmake ''

if want tricks || want links; then
  cmake -S "$tree" -B "$build" -G Ninja >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
  cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
fi

if want tricks; then
if ! out=$("$check" --root "$tree" --build "$build" 2>&1); then
  fail "a tree that keeps the layers was refused:"; echo "$out"
fi

# A build that is out of date is refused: the check reads what the compiler read.
touch quote/frmVDoc.cpp
if out=$("$check" --root "$tree" --build "$build" --build-only 2>&1) || ! grep -q 'not built or out of date' <<<"$out"; then
  fail "an out-of-date build was not refused:"; echo "$out"
fi

# Ways around the layers, all in one build: the file to add, its text, and what the report must say
# of it. Each must be named in a full check and again from the depfiles alone (--build-only).
tricks=(
  'quote/Angle.cpp|#include <contacts/frmDocument.h>|includes contacts/frmDocument.h: quote uses another subsystem (contacts)'
  'quote/Dots.cpp|#include "quote/../contacts/frmDocument.h"|includes contacts/frmDocument.h: quote uses another subsystem'
  'quote/Hidden.hpp|#pragma once
#include "contacts/frmDocument.h"|includes contacts/frmDocument.h: quote uses another subsystem'
  'quote/Hidden.cpp|#include "quote/Hidden.hpp"|'
  'quote/Macro.cpp|#define CONTACTS <contacts/frmDocument.h>
#include CONTACTS|includes contacts/frmDocument.h through an include the check cannot read: quote uses another subsystem'
  'shell/rules/Widget.cpp|#include "../widgets/MaskEdBox.h"|includes shell/widgets/MaskEdBox.h: shell/rules uses only components and the shared layers below it'
  'shell/rules/QtWidget.cpp|#include <QtWidgets/QWidget>|Qt Widgets'
  'shell/api/Common.cpp|#include "shell/api/../widgets/MaskEdBox.h"|includes shell/widgets/MaskEdBox.h: shell/api uses only components and the shared layers below it'
  'components/basic/Frame.cpp|#include <frame/frmMain.h>|includes frame/frmMain.h: a component uses only components'
  'components/basic/Files.cpp|#include "components/files/Files.h"|it belongs to varnol_files, which varnol_basic does not link'
  'contacts/Frame.cpp|#include <frame/frmMain.h>|includes frame/frmMain.h: contacts uses the frame, which sits above every subsystem'
  'quote/Redeclared.cpp|int clients();
int quoteClients() { return clients(); }|uses clients() of varnol_contacts, which varnol_quote may not link'
)
put components/files/Files.h '#pragma once
int files();'
put contacts/Clients.cpp 'int clients() { return 1; }'
for trick in "${tricks[@]}"; do
  split "$trick"
  put "$f1" "$f2"
done
cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
for mode in full build-only; do
  flags=(--build "$build")
  [ "$mode" = build-only ] && flags+=(--build-only)
  if out=$("$check" --root "$tree" "${flags[@]}" 2>&1); then
    fail "$mode: the tricks were accepted"
    continue
  fi
  for trick in "${tricks[@]}"; do
    split "$trick"
    [ -z "$f3" ] && continue
    if ! grep -F -- "check-layers: $f1" <<<"$out" | grep -qF -- "$f3"; then
      fail "$mode: $f1: the report does not say '$f3' of it:"; echo "$out"
    fi
  done
done
for trick in "${tricks[@]}"; do
  split "$trick"
  git rm -q -f "$f1"
done
git rm -q -f components/files/Files.h contacts/Clients.cpp
fi

if want faults; then
# Faults the sources alone show, each alone: the file to add, its text, and what the report says.
faults=(
  'frame/Test.cpp|#include "tests/support/TestProgram.h"|test code (tests/, bench/, fuzz/) is for tests only'
  'shell/windows/frmAbout.cpp|int about();|shell/ holds only the layers every subsystem may use'
  'contacts/Box.cpp|void f() { QMessageBox::information(nullptr, {}, {}); }|a dialog outside components/ui'
  'quote/Ugly.cpp|int   f( ){return 1;}|not formatted'
  'components/spread/CMakeLists.txt|add_library(fixture tests/support/InventoryFixture.cpp)|builds test code'
)
put tests/support/TestProgram.h '#pragma once'
for fault in "${faults[@]}"; do
  split "$fault"
  put "$f1" "$f2"
  if out=$("$check" --root "$tree" 2>&1); then
    fail "$f1 was accepted"
  elif ! grep -F -- "check-layers: $f1" <<<"$out" | grep -qF -- "$f3"; then
    fail "$f1: the report does not say '$f3' of it:"; echo "$out"
  fi
  git rm -q -f "$f1"
done
fi

if want links; then
# Links: one outside the allow-list, allow-list entries against the layers, and a cycle. Each is
# set up alone in links.cmake (read by the tree's CMakeLists.txt) and the allow-list.
cp scripts/allowed-links.txt "$work/allowed-links.txt"
links=(
  'target_link_libraries(varnol_quote PUBLIC varnol_contacts)||varnol_quote links varnol_contacts, which scripts/allowed-links.txt does not allow it'
  'add_dependencies(varnol_quote varnol_contacts)
target_link_libraries(varnol_quote PRIVATE varnol_contacts)||varnol_quote links varnol_contacts, which scripts/allowed-links.txt does not allow it'
  '|varnol_rules: varnol_widgets|varnol_rules may not link varnol_widgets: shell/rules uses only components and the shared layers below it'
  '|varnol_rules: Qt6::Widgets|varnol_rules may not link Qt6::Widgets: shell/rules uses Qt Core only'
  'target_link_libraries(varnol_basic PUBLIC varnol_files)|varnol_basic: varnol_files|cycle: varnol_basic -> varnol_files -> varnol_basic'
)
for link in "${links[@]}"; do
  split "$link"
  printf '%s\n' "$f1" >links.cmake
  cp "$work/allowed-links.txt" scripts/allowed-links.txt
  [ -n "$f2" ] && printf '%s\n' "$f2" >>scripts/allowed-links.txt
  cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
  if out=$("$check" --root "$tree" --build "$build" --build-only 2>&1); then
    fail "accepted: $f1 $f2"
  elif ! grep -qF -- "$f3" <<<"$out"; then
    fail "the report does not say '$f3':"; echo "$out"
  fi
done

# An order-only dependency (a library loaded at run time, built first) is not a link.
printf '%s\n' 'add_dependencies(varnol_quote varnol_contacts)' >links.cmake
cp "$work/allowed-links.txt" scripts/allowed-links.txt
cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
if ! out=$("$check" --root "$tree" --build "$build" --build-only 2>&1); then
  fail "an order-only dependency was taken for a link:"; echo "$out"
fi
fi

[ "$status" -eq 0 ] && echo "check-layers: every case as expected"
exit "$status"
