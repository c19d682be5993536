#!/usr/bin/env bash
# Checks the layers of the code and its formatting, on the .h and .cpp files git tracks:
#   - a component (components/) includes only components;
#   - the shared layers of the shell (shell/api, shell/common, shell/rules, shell/widgets) include
#     only components and each other;
#   - a subsystem (windows, quote, contacts, invoice, inventory, letter, trovel, and any other
#     folder of the system's own) includes only itself, the shared layers and components; only the
#     frame (frame/) and the programs (apps/) put subsystems together;
#   - no library of the programs builds a test source (a CMakeLists.txt outside tests/ and bench/
#     naming tests/);
#   - no dialog class is used outside the dialog seam (components/ui and its tests);
#   - every file is formatted as clang-format 14 formats it with the project's .clang-format.
# With --graph BUILD_DIR it also checks that CMake's target graph of that (configured) build has no
# cycle. Tests, benchmarks and fuzz targets may include anything.
#   scripts/check-layers.sh [--root DIR] [--graph BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
graph_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root="$(cd "$2" && pwd)"; shift 2 ;;
    --graph) graph_dir="$(cd "$2" && pwd)"; shift 2 ;;
    *) echo "usage: $0 [--root DIR] [--graph BUILD_DIR]" >&2; exit 2 ;;
  esac
done
cd "$root"

failures=0
fail() {
  echo "check-layers: $*" >&2
  failures=$((failures + 1))
}

# --- Includes -----------------------------------------------------------------------------------
# Each quoted include as "file<TAB>included path"; a bare name ("Foo.h") stands in the file's own
# folder.
include_problems=$(git grep -n -I -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- '*.h' '*.cpp' |
  awk '
    function layer(path,    top, second) {
      split(path, part, "/")
      top = part[1]
      second = top "/" part[2]
      if (top == "components") return "components"
      if (second == "shell/api" || second == "shell/common" || second == "shell/rules" ||
          second == "shell/widgets") return "shared"
      if (top == "frame") return "frame"
      if (top == "apps" || top == "tests" || top == "bench" || top == "fuzz") return "free"
      if (top == "shell") return second
      return top
    }
    {
      colon = index($0, ":"); file = substr($0, 1, colon - 1)
      text = $0; sub(/^[^"]*"/, "", text); sub(/".*$/, "", text)
      included = text
      if (included !~ /\//) { dir = file; sub(/[^\/]*$/, "", dir); included = dir included }
      from = layer(file); to = layer(included)
      if (from == "free" || from == "frame" && to != "free" && to != "apps") next
      if (to == "components" || to == from) next
      if (from == "components") { printf "%s: a component includes \"%s\"\n", file, text; next }
      if (to == "shared") next
      if (from == "shared") { printf "%s: a shared layer includes \"%s\"\n", file, text; next }
      printf "%s: includes \"%s\" of another part of the system (reach it through shell/api; shared rules and widgets go to shell/rules and shell/widgets)\n", file, text
    }')
if [ -n "$include_problems" ]; then
  while IFS= read -r line; do fail "$line"; done <<<"$include_problems"
fi

# --- Test code in the programs' libraries --------------------------------------------------------
while IFS= read -r line; do
  [ -n "$line" ] && fail "$line: a library of the programs builds test code"
done < <(git grep -n -I -E '^[^#]*(^|[^[:alnum:]_])tests/' -- '*CMakeLists.txt' ':!tests/' ':!bench/' ':!CMakeLists.txt' || true)

# --- Dialogs outside the seam --------------------------------------------------------------------
dialogs='Q(MessageBox|InputDialog|FileDialog|FontDialog|ColorDialog|PrintDialog|PageSetupDialog|PrintPreviewDialog|ErrorMessage|ProgressDialog)'
while IFS= read -r line; do
  [ -n "$line" ] && fail "$line: a dialog outside components/ui; open it through ui::dialogs()"
done < <(git grep -n -I -E "(^|[^[:alnum:]_])${dialogs}([^[:alnum:]_]|$)" -- '*.h' '*.cpp' ':!components/ui/' ':!tests/ui/' || true)

# --- Formatting ----------------------------------------------------------------------------------
format=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    format="$candidate"
    break
  fi
done
if [ -z "$format" ]; then
  fail "clang-format 14 is not installed (scripts/install-deps.sh installs it)"
else
  while IFS= read -r file; do
    fail "$file: not formatted (run $format -i $file)"
  done < <(git ls-files -z -- '*.h' '*.cpp' |
    xargs -0 -r -n 50 "$format" --style=file --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*\[-Wclang-format-violations\]$/\1/p' | sort -u)
fi

# --- Cycles between CMake targets ----------------------------------------------------------------
if [ -n "$graph_dir" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if ! cmake --graphviz="$work/targets.dot" "$graph_dir" >"$work/cmake.log" 2>&1; then
    cat "$work/cmake.log" >&2
    fail "cmake --graphviz failed on $graph_dir"
  else
    # Edges of the whole graph as pairs of target names, then a topological sort, which fails on a
    # loop and names the targets in it.
    awk '
      /^[[:space:]]*"node[0-9]+" \[ label = "/ { id = $1; gsub(/"/, "", id); name = $0
        sub(/^[^=]*= "/, "", name); sub(/".*$/, "", name); label[id] = name }
      /^[[:space:]]*"node[0-9]+" -> "node[0-9]+"/ { a = $1; b = $3; gsub(/"/, "", a); gsub(/"/, "", b)
        edge[++n] = a " " b }
      END { for (i = 1; i <= n; i++) { split(edge[i], e, " "); print label[e[1]], label[e[2]] } }
    ' "$work/targets.dot" >"$work/edges"
    if ! tsort "$work/edges" >/dev/null 2>"$work/tsort.log"; then
      fail "CMake targets link each other in a cycle: $(sed -n 's/^tsort: //p' "$work/tsort.log" | grep -v 'input contains a loop' | tr '\n' ' ')"
    fi
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures problem(s)" >&2
  exit 1
fi
echo "check-layers: layers, dialogs and formatting are in order"
