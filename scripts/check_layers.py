#!/usr/bin/env python3
"""Keeps the layers of the code, the dialog seam and the formatting.

The layers, lowest first. A file may include its own folder and the layers below its own:
  components/NAME   layers that know nothing of quotes; a component includes only components
  shell/rules       rules several subsystems share; Qt Core only
  shell/documents   the documents several subsystems share, each the one owner of its file
  shell/api         the ports through which subsystems reach each other, and the program state
  shell/common      settings, application context, the windows' common code
  shell/widgets     small widgets several windows use
  a subsystem       every other top-level folder (quote/, contacts/, invoice/, inventory/, windows/,
                    trovel/, ...): it includes itself and the layers above, never another subsystem;
                    subsystems reach each other through the ports of shell/api
  frame/            Varnol's composition root: it puts the subsystems together
  apps/             the programs' main()
tests/, bench/ and fuzz/ may include anything; nothing else includes them.

From the source tree (always):
  - every #include of every C++ file, quoted or in angle brackets and with any extension, resolved
    as the compiler resolves it (the includer's folder, then the repository root), follows the
    layers; shell/rules includes no Qt module but Qt Core; shell/ holds only the shared layers;
  - no library of the programs builds a test source (a CMakeLists.txt outside tests/ and bench/
    naming tests/);
  - no dialog class is used outside the dialog seam (components/ui and its tests);
  - every file is formatted as clang-format 14 formats it with the project's .clang-format.
From a built Ninja build (--build DIR), what the compiler really read and what really links:
  - every file each object file depends on (its depfile, read with `ninja -t deps`) follows the
    layers of the object's target; it belongs to the target, to a library the target links, or to a
    Qt module the target links;
  - every link between the build's targets (what target_link_libraries gave each target, as CMake
    reports it; order-only dependencies are not links) is in the allow-list
    scripts/allowed-links.txt, every link the allow-list permits follows the layers, and no targets
    link each other in a cycle;
  - every symbol an object of a library of the programs uses and does not define (as nm reads it) that
    a library of the programs defines is defined by its own library or by one it may link (the
    allow-list): a function declared again instead of its header included shows here.

  scripts/check-layers.sh [--root DIR] [--build DIR [--build-only]]
"""

import argparse
import json
import os
import re
import subprocess
import sys
from collections import defaultdict, deque
from typing import NamedTuple, Optional

SHARED = ["shell/rules", "shell/documents", "shell/api", "shell/common", "shell/widgets"]
FREE = ("tests", "bench", "fuzz")
CORE_ONLY = {"shell/rules"}
CPP_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tcc", ".c", ".cc", ".cpp", ".cxx")
ALLOW_LIST = "scripts/allowed-links.txt"
# Links that are not links between layers: the options every target takes.
NOT_LINKS = {"varnol_options"}
DIALOGS = re.compile(
    r"(^|[^\w])Q(MessageBox|InputDialog|FileDialog|FontDialog|ColorDialog|PrintDialog|PageSetupDialog"
    r"|PrintPreviewDialog|ErrorMessage|ProgressDialog)([^\w]|$)"
)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_MODULE_DIR = re.compile(r"/qt6/Qt(\w+)/")


class Layer(NamedTuple):
    kind: str  # component, shared, subsystem, frame, apps, free
    name: str
    rank: int


def layer_of(path: str) -> Layer:
    parts = path.split("/")
    top = parts[0] if len(parts) > 1 else "."
    if top == "components" and len(parts) > 2:
        return Layer("component", "/".join(parts[:2]), 0)
    if top == "shell" and len(parts) > 2:
        name = "/".join(parts[:2])
        if name in SHARED:
            return Layer("shared", name, 1 + SHARED.index(name))
        return Layer("subsystem", name, 10)
    if top == "frame":
        return Layer("frame", "frame", 20)
    if top == "apps":
        return Layer("apps", "apps", 30)
    if top in FREE:
        return Layer("free", top, 40)
    return Layer("subsystem", top, 10)


def refusal(src: Layer, dst: Layer) -> Optional[str]:
    """Why a file of layer `src` may not use one of layer `dst`; None when it may."""
    if src.kind == "free" or src.name == dst.name:
        return None
    if dst.kind == "free":
        return "test code (tests/, bench/, fuzz/) is for tests only"
    if dst.kind == "apps":
        return "only the programs' own files use apps/"
    if src.kind == "component":
        return None if dst.kind == "component" else "a component uses only components"
    if src.kind == "shared":
        if dst.kind == "component" or (dst.kind == "shared" and dst.rank < src.rank):
            return None
        return f"{src.name} uses only components and the shared layers below it ({' < '.join(SHARED)})"
    if src.kind == "subsystem":
        if dst.kind in ("component", "shared"):
            return None
        if dst.kind == "frame":
            return f"{src.name} uses the frame, which sits above every subsystem"
        return f"{src.name} uses another subsystem ({dst.name}); subsystems reach each other through shell/api"
    return None  # the frame and the programs put everything together


class Problems:
    def __init__(self):
        self.lines = []

    def add(self, text: str):
        self.lines.append(text)

    def __len__(self):
        return len(self.lines)


def run(args, cwd=None, check=True) -> str:
    result = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed:\n{result.stderr}")
    return result.stdout


# --- The source tree --------------------------------------------------------------------------


class Sources:
    """The C++ files of the tree and their includes, resolved as the compiler resolves them."""

    def __init__(self, root: str, qt_headers: dict):
        self.root = root
        self.qt_headers = qt_headers
        listed = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=root)
        self.files = sorted(
            f for f in listed.split("\0") if f.endswith(CPP_SUFFIXES) and os.path.isfile(os.path.join(root, f))
        )
        self.cmake_files = sorted(f for f in listed.split("\0") if os.path.basename(f) == "CMakeLists.txt")
        self.text = {}
        # file -> [(line, spelled, resolved project file or None, Qt module or None)]
        self.includes = {}
        for f in self.files:
            with open(os.path.join(root, f), encoding="utf-8", errors="replace") as stream:
                self.text[f] = stream.read()
            self.includes[f] = [self._resolve(f, n, m.group(1), m.group(2))
                                for n, line in enumerate(self.text[f].splitlines(), 1)
                                if (m := INCLUDE.match(line))]

    def _resolve(self, includer: str, line: int, bracket: str, spelled: str):
        folders = ([os.path.dirname(includer)] if bracket == '"' else []) + [""]
        for folder in folders:
            candidate = os.path.join(self.root, folder, spelled)
            if os.path.isfile(candidate):
                real = os.path.realpath(candidate)
                rel = os.path.relpath(real, self.root)
                if not rel.startswith(".."):
                    return (line, spelled, rel, None)
        first = spelled.split("/")[0]
        module = None
        if re.fullmatch(r"Qt\w+", first) and "/" in spelled:
            module = first[2:]
        elif spelled in self.qt_headers:
            module = self.qt_headers[spelled]
        return (line, spelled, None, module)

    def edges(self, f: str):
        return [i for i in self.includes.get(f, []) if i[2]]


def qt_header_modules(include_root: Optional[str]) -> dict:
    """Each Qt header name (QWidget, qwidget.h) and the module it belongs to."""
    modules = {}
    if not include_root or not os.path.isdir(include_root):
        return modules
    for entry in sorted(os.listdir(include_root)):
        folder = os.path.join(include_root, entry)
        if entry.startswith("Qt") and os.path.isdir(folder):
            for name in os.listdir(folder):
                modules.setdefault(name, entry[2:])
    return modules


def find_qt_include_root(build: Optional[str]) -> Optional[str]:
    if build and os.path.isfile(os.path.join(build, "compile_commands.json")):
        with open(os.path.join(build, "compile_commands.json")) as stream:
            for entry in json.load(stream):
                m = re.search(r"(\S*/qt6)/QtCore\b", entry.get("command", ""))
                if m:
                    return m.group(1)
    try:
        root = run(["qmake6", "-query", "QT_INSTALL_HEADERS"]).strip()
        if os.path.isdir(root):
            return root
    except (OSError, RuntimeError):
        pass
    for candidate in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6"):
        if os.path.isdir(candidate):
            return candidate
    return None


def check_sources(src: Sources, problems: Problems, reported: set):
    # Folders of shell/ outside the shared layers.
    for f in src.files:
        parts = f.split("/")
        if parts[0] == "shell" and len(parts) > 2 and "/".join(parts[:2]) not in SHARED:
            problems.add(f"{f}: shell/ holds only the layers every subsystem may use ({', '.join(SHARED)})")
    # Every include against the layers.
    for f in src.files:
        mine = layer_of(f)
        for line, spelled, resolved, module in src.includes[f]:
            if resolved:
                why = refusal(mine, layer_of(resolved))
                if why:
                    problems.add(f"{f}:{line}: includes {resolved}: {why}")
                    reported.add((f, resolved))
            elif module and module != "Core" and mine.name in CORE_ONLY:
                problems.add(f"{f}:{line}: includes <{spelled}> of Qt {module}: {mine.name} uses Qt Core only")
                reported.add((f, "Qt" + module))
    # Test code built into a library of the programs.
    for f in src.cmake_files:
        if f.startswith(("tests/", "bench/")) or f == "CMakeLists.txt":
            continue
        with open(os.path.join(src.root, f), encoding="utf-8") as stream:
            for n, line in enumerate(stream, 1):
                code = line.split("#", 1)[0]
                if re.search(r"(^|[^\w])tests/", code):
                    problems.add(f"{f}:{n}: a library of the programs builds test code")
    # Dialogs outside the seam.
    for f in src.files:
        if f.startswith(("components/ui/", "tests/ui/")):
            continue
        for n, line in enumerate(src.text[f].splitlines(), 1):
            if DIALOGS.search(line):
                problems.add(f"{f}:{n}: a dialog outside components/ui; open it through ui::dialogs()")


def check_format(root: str, files: list, problems: Problems):
    tool = None
    for candidate in ("clang-format-14", "clang-format"):
        try:
            if "version 14." in run([candidate, "--version"]):
                tool = candidate
                break
        except (OSError, RuntimeError):
            continue
    if not tool:
        problems.add("clang-format 14 is not installed (scripts/install-deps.sh installs it)")
        return
    jobs = os.cpu_count() or 2
    chunks = [files[i::jobs] for i in range(jobs)]
    procs = [subprocess.Popen([tool, "--style=file", "--dry-run", *chunk], cwd=root,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
             for chunk in chunks if chunk]
    unformatted = set()
    for p in procs:
        _, err = p.communicate()
        for line in err.splitlines():
            m = re.match(r"^(.*?):\d+:\d+: .*\[-Wclang-format-violations\]$", line)
            if m:
                unformatted.add(os.path.relpath(os.path.join(root, m.group(1)), root))
    for f in sorted(unformatted):
        problems.add(f"{f}: not formatted (run {tool} -i {f})")


# --- The build ---------------------------------------------------------------------------------


class Graph:
    """The targets of a configured build, each with its type and the libraries it links.

    CMake itself reports them: scripts/check_layers_links.cmake, included into a configure of the
    build, writes each target's LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES. Order-only dependencies
    (add_dependencies, such as a library loaded at run time that must be built first) are not links.
    Neither CMake's graph (--graphviz) nor its file API tells them apart from links."""

    LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}
    LINKS_FILE = "check-layers-links.json"

    def __init__(self, build: str):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers_links.cmake")
        includes = [script]
        cache = os.path.join(build, "CMakeCache.txt")
        if os.path.isfile(cache):
            with open(cache, encoding="utf-8", errors="replace") as stream:
                for line in stream:
                    m = re.match(r"^CMAKE_PROJECT_TOP_LEVEL_INCLUDES(?::\w+)?=(.*)$", line.rstrip("\n"))
                    if m:
                        includes += [i for i in m.group(1).split(";") if i and i != script]
        written = os.path.join(build, self.LINKS_FILE)
        if os.path.exists(written):
            os.remove(written)
        result = subprocess.run(["cmake", f"-DCMAKE_PROJECT_TOP_LEVEL_INCLUDES={';'.join(includes)}", "."],
                                cwd=build, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0 or not os.path.isfile(written):
            raise RuntimeError(f"cmake could not tell the links of {build}:\n{result.stdout}")
        with open(written, encoding="utf-8") as stream:
            targets = json.load(stream)
        self.type = {t: v["type"] for t, v in targets.items()}
        self.links = defaultdict(set)
        for t, v in targets.items():
            self.links[t].update(other for other in v["links"] if other not in NOT_LINKS)
        self._closure = {}

    def is_library(self, target: str) -> bool:
        return self.type.get(target) in self.LIBRARY_TYPES

    def closure(self, target: str) -> set:
        if target not in self._closure:
            seen, todo = set(), [target]
            while todo:
                for nxt in self.links.get(todo.pop(), ()):
                    if nxt not in seen:
                        seen.add(nxt)
                        todo.append(nxt)
            self._closure[target] = seen
        return self._closure[target]

    def cycle(self, nodes: set) -> Optional[list]:
        """One cycle among `nodes`, as a list of targets, or None."""
        state = {}
        for start in sorted(nodes):
            if start in state:
                continue
            stack = [(start, iter(sorted(self.links.get(start, set()) & nodes)))]
            path = [start]
            state[start] = 1
            while stack:
                node, children = stack[-1]
                child = next(children, None)
                if child is None:
                    state[node] = 2
                    stack.pop()
                    path.pop()
                elif state.get(child) == 1:
                    return path[path.index(child):] + [child]
                elif child not in state:
                    state[child] = 1
                    path.append(child)
                    stack.append((child, iter(sorted(self.links.get(child, set()) & nodes))))
        return None


def read_allow_list(path: str, problems: Problems) -> dict:
    allowed = {}
    if not os.path.isfile(path):
        problems.add(f"{ALLOW_LIST}: missing (it lists which library may link which)")
        return allowed
    current = None
    with open(path, encoding="utf-8") as stream:
        for n, raw in enumerate(stream, 1):
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            if line[0].isspace() and current:
                allowed[current].update(line.split())
            elif ":" in line:
                name, rest = line.split(":", 1)
                current = name.strip()
                allowed.setdefault(current, set()).update(rest.split())
            else:
                problems.add(f"{ALLOW_LIST}:{n}: expected 'target: libraries it may link'")
    return allowed


def read_deps(build: str) -> dict:
    """Each object file (relative to the build) and the files its depfile names, as ninja keeps them."""
    deps, current, status = {}, None, {}
    for line in run(["ninja", "-C", build, "-t", "deps"]).splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            m = re.match(r"^(.*): #deps \d+, deps mtime \d+ \((\w+)\)$", line)
            current = m.group(1) if m else None
            if current:
                deps[current] = []
                status[current] = m.group(2)
        elif current:
            deps[current].append(line.strip())
    return deps, status


def check_build(root: str, build: str, src: Sources, problems: Problems, reported: set):
    commands = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(os.path.join(build, "build.ninja")) or not os.path.isfile(commands):
        problems.add(f"{build}: not a configured Ninja build with compile_commands.json")
        return
    real_build = os.path.realpath(build)
    real_root = os.path.realpath(root)

    real_paths = {}

    def real_path(path: str) -> str:
        if path not in real_paths:
            real_paths[path] = os.path.realpath(os.path.join(build, path))
        return real_paths[path]

    def project_file(path: str) -> Optional[str]:
        real = real_path(path)
        if real.startswith(real_build + os.sep) or not real.startswith(real_root + os.sep):
            return None
        return real[len(real_root) + 1:]

    with open(commands) as stream:
        entries = json.load(stream)
    objects = {}  # object -> (target, source relative to the root or None when generated)
    target_sources = defaultdict(list)
    for e in entries:
        output = e.get("output")
        if not output:
            m = re.search(r"\s-o\s+(\S+)", e.get("command", ""))
            output = m.group(1) if m else None
        m = re.search(r"(?:^|/)CMakeFiles/([^/]+)\.dir/", output or "")
        if not m:
            continue
        source = project_file(os.path.join(e["directory"], e["file"]))
        obj = os.path.relpath(os.path.join(e["directory"], output), build)
        objects[obj] = (m.group(1), source)
        if source:
            target_sources[m.group(1)].append(source)

    deps, status = read_deps(build)
    # The depfiles tell what the compiler read only when every object is newer than what it read.
    mtimes = {}

    def mtime(path: str) -> float:
        if path not in mtimes:
            try:
                mtimes[path] = os.stat(os.path.join(build, path)).st_mtime_ns
            except OSError:
                mtimes[path] = float("inf")
        return mtimes[path]

    stale = [o for o in objects if status.get(o) != "VALID" or mtime(o) == float("inf")
             or any(mtime(d) > mtime(o) for d in deps.get(o, []))]
    if stale:
        shown = os.path.relpath(build)
        problems.add(f"{shown}: {len(stale)} object file(s) not built or out of date (such as {stale[0]}); "
                     f"build it first (cmake --build {shown})")
        return

    graph = Graph(build)
    layer_of_target = {t: layer_of(s[0]) for t, s in target_sources.items()}
    folders = defaultdict(set)  # folder -> libraries with a source in it
    for t, sources in target_sources.items():
        if graph.is_library(t) and layer_of_target[t].kind != "free":
            for s in sources:
                folders[os.path.dirname(s)].add(t)

    def owners(path: str) -> set:
        folder = os.path.dirname(path)
        while folder:
            libs = folders.get(folder)
            if libs:
                if len(libs) > 1:
                    stem = os.path.splitext(os.path.basename(path))[0]
                    named = {t for t in libs if any(os.path.splitext(os.path.basename(s))[0] == stem
                                                    for s in target_sources[t])}
                    return named or libs
                return libs
            parent = os.path.dirname(folder)
            if layer_of(parent + "/x") != layer_of(folder + "/x"):
                break
            folder = parent
        return set()

    def chain(start: str, goal: str, within: set) -> Optional[list]:
        """The includes that lead from `start` to `goal`, among the files the object read."""
        before = {start: None}
        todo = deque([start])
        while todo:
            f = todo.popleft()
            for _, _, nxt, _ in src.edges(f):
                if nxt in within and nxt not in before:
                    before[nxt] = f
                    if nxt == goal:
                        path = [goal]
                        while before[path[-1]]:
                            path.append(before[path[-1]])
                        return path[::-1]
                    todo.append(nxt)
        return None

    owners_of = {}

    def refused(target: str, mine: Layer, linked: set, rel: str) -> Optional[str]:
        why = refusal(mine, layer_of(rel))
        if not why:
            if rel not in owners_of:
                owners_of[rel] = owners(rel)
            own = owners_of[rel]
            if own and target not in own and not (own & linked):
                why = f"it belongs to {' or '.join(sorted(own))}, which {target} does not link"
        return why

    seen = set()
    for obj, (target, source) in sorted(objects.items()):
        mine = layer_of_target.get(target)
        if not mine:
            continue
        files = [project_file(d) for d in deps.get(obj, [])]
        within = {f for f in files if f}
        linked = graph.closure(target)
        for raw, rel in zip(deps.get(obj, []), files):
            if rel is None:
                m = QT_MODULE_DIR.search(real_path(raw))
                if not m or not source:
                    continue
                module = m.group(1)
                why = None
                if mine.name in CORE_ONLY and module != "Core":
                    why = f"{mine.name} uses Qt Core only"
                elif f"Qt6::{module}" not in linked:
                    why = f"{target} does not link Qt6::{module}"
                key = (target, module)
                if why and key not in seen:
                    seen.add(key)
                    via = next((f for f in sorted(within) if any(m2 and m2 == module for *_, m2 in src.includes.get(f, []))),
                               source)
                    if (via, "Qt" + module) not in reported:
                        problems.add(f"{via}: includes Qt {module} ({os.path.basename(raw)}): {why} "
                                     f"[compiled into {target}]")
                continue
            if rel == source:
                continue
            why = refused(target, mine, linked, rel)
            if not why or not source:
                continue
            path = chain(source, rel, within)
            includer = path[-2] if path else source
            key = (includer, rel)
            if key in seen or key in reported:
                continue
            if path and any(refused(target, mine, linked, f) for f in path[1:-1]):
                continue  # the include that first left the target's layers is reported
            seen.add(key)
            if not path:
                problems.add(f"{source}: includes {rel} through an include the check cannot read: {why} "
                             f"[compiled into {target}]")
            else:
                via = f" from {' > '.join(path[:-1])}" if len(path) > 2 else ""
                problems.add(f"{includer}: includes {rel}: {why} [compiled into {target}{via}]")

    # Links: the allow-list, the layers of what it allows, and cycles.
    allowed = read_allow_list(os.path.join(root, ALLOW_LIST), problems)
    check_symbols(build, objects, layer_of_target, allowed, problems)
    project = {t for t in target_sources if layer_of_target[t].kind != "free"}
    for t in sorted(project):
        if t not in allowed:
            problems.add(f"{ALLOW_LIST}: {t} is missing; add '{t}: <the libraries it may link>'")
            continue
        for other in sorted(graph.links.get(t, set()) - allowed[t]):
            problems.add(f"{t} links {other}, which {ALLOW_LIST} does not allow it")
    for t in sorted(allowed):
        mine = layer_of_target.get(t)
        if not mine or mine.kind == "free":
            continue
        for other in sorted(allowed[t]):
            if other.startswith("Qt6::"):
                why = f"{mine.name} uses Qt Core only" if mine.name in CORE_ONLY and other != "Qt6::Core" else None
            elif other in layer_of_target:
                why = refusal(mine, layer_of_target[other])
            else:
                why = None
            if why:
                problems.add(f"{ALLOW_LIST}: {t} may not link {other}: {why}")
    loop = graph.cycle(set(target_sources))
    if loop:
        problems.add(f"targets link each other in a cycle: {' -> '.join(loop)}")


def read_symbols(build: str, objects: list) -> dict:
    """Each object file and its symbols: (defined, undefined), as nm reads them. A weak or inline
    definition (one every object using it may have) counts as neither."""
    symbols = {o: (set(), set()) for o in objects}
    jobs = os.cpu_count() or 2
    chunks = [objects[i::jobs] for i in range(jobs)]
    procs = [(chunk, subprocess.Popen(["nm", "-P", "-A", *chunk], cwd=build, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True))
             for chunk in chunks if chunk]
    for chunk, p in procs:
        out, err = p.communicate()
        if p.returncode != 0:
            raise RuntimeError(f"nm could not read the object files:\n{err}")
        for line in out.splitlines():
            # "object.o: symbol type [value size]"
            m = re.match(r"^(.*?): (\S+) (\w)(?: |$)", line)
            if not m or m.group(1) not in symbols:
                continue
            name, kind = m.group(2), m.group(3)
            if kind == "U":
                symbols[m.group(1)][1].add(name)
            elif kind in "TDBRG":
                symbols[m.group(1)][0].add(name)
    return symbols


def check_symbols(build: str, objects: dict, layer_of_target: dict, allowed: dict, problems: Problems):
    """A function (or object) used by a library of the programs is defined in that library or in one
    it may link: a declaration written again in place of its header's include passes every include
    check, but its undefined symbol tells."""
    project = {o: t for o, (t, _) in objects.items()
               if t in layer_of_target and layer_of_target[t].kind != "free"}
    symbols = read_symbols(build, sorted(project))
    defined_by = defaultdict(set)
    for o, t in project.items():
        for name in symbols[o][0]:
            defined_by[name].add(t)

    may_link = {}

    def reach(target: str) -> set:
        if target not in may_link:
            seen, todo = {target}, [target]
            while todo:
                for nxt in allowed.get(todo.pop(), ()):
                    if nxt not in seen:
                        seen.add(nxt)
                        todo.append(nxt)
            may_link[target] = seen
        return may_link[target]

    found = []  # (source, symbol, target, the libraries defining it)
    for o, t in sorted(project.items()):
        for name in sorted(symbols[o][1]):
            owners = defined_by.get(name)
            if owners and not owners & reach(t):
                found.append((objects[o][1] or o, name, t, sorted(owners)))
    if not found:
        return
    names = sorted({name for _, name, _, _ in found})
    shown = {}
    try:
        result = subprocess.run(["c++filt"], input="\n".join(names), stdout=subprocess.PIPE, text=True)
        shown = dict(zip(names, result.stdout.splitlines()))
    except OSError:
        pass
    for source, name, t, owners in found:
        problems.add(f"{source}: uses {shown.get(name, name)} of {' or '.join(owners)}, which {t} may not "
                     f"link (declared again instead of included?)")


def main() -> int:
    parser = argparse.ArgumentParser(description="Checks the layers, the dialog seam and the formatting.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--build", help="a built Ninja build of the tree: check its includes and links")
    parser.add_argument("--build-only", action="store_true", help="skip what the source tree alone shows")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    if args.build_only and not args.build:
        parser.error("--build-only needs --build")

    problems = Problems()
    reported = set()
    try:
        src = Sources(root, qt_header_modules(find_qt_include_root(args.build)))
        if not args.build_only:
            check_sources(src, problems, reported)
            check_format(root, src.files, problems)
        if args.build:
            check_build(root, os.path.abspath(args.build), src, problems, reported)
    except RuntimeError as error:
        problems.add(str(error))

    for line in problems.lines:
        print(f"check-layers: {line}", file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    what = "includes and links of the build" if args.build_only else "layers, dialogs and formatting"
    print(f"check-layers: {what} are in order" + (" (with the build's includes and links)"
                                                  if args.build and not args.build_only else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
