#!/usr/bin/env python3
"""Runs Qt's static analyzers over the project's own C++ files, in parallel, warnings as errors.

  - clazy (clazy-standalone): the checks of levels 0 and 1 and auto-unexpected-qstringbuilder (in the
    tests without non-pod-global-static, which flags every TEST of GoogleTest);
  - clang-tidy (version 22: it leaves the system headers out of its matching, which made 14 spend
    most of its time in Qt's and the standard library's headers): the checks that
    .clang-tidy names (bugprone-*, performance-*, a few turned off).

Both read the compile commands of a configured build (compile_commands.json) and run on every file
of the product and the tests in it; generated files (moc) and the benchmarks and fuzz targets are
left out. Each finding in a file of the project is printed once (a header's findings come from every
file that includes it); any finding fails the run. A run that found nothing is remembered by what it
read (see Cache): the same file, read the same way, is not analyzed again.

  scripts/analyze.sh BUILD_DIR [FILE...]
  scripts/analyze.sh BUILD_DIR --since REV [FILE...]
  scripts/analyze.sh BUILD_DIR --quick [FILE...]

With FILE arguments only those of the project's files run. With --since, only the files a change
since the git revision REV touched run (committed or not, new files included): a changed source, and
every source whose last build read a changed file (a header), as the build's depfiles record it
(`ninja -t deps`), so build first. A change to the analyzers' own configuration (.clang-tidy, this
script) runs every file. The merge train analyzes what the branches it merges change with
`scripts/analyze.sh build/check --since main`.
With --quick, clang-tidy alone runs, on the product's files alone (not the tests'): the checks whose
faults reach the user, among them the kept string builder that reads freed memory only in optimized
code. It takes a fifth of the whole analysis, and is what the test command runs on a machine of few
cores.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

CLAZY_CHECKS = "level0,level1,auto-unexpected-qstringbuilder"
CLANG_TIDY = "clang-tidy-22"
ANALYZED = ("apps", "components", "contacts", "frame", "inventory", "invoice", "letter", "quote", "shell",
            "tests", "trovel", "windows")
# The name of the check that made a finding, as both tools end it: "[bugprone-...]", "[-Wclazy-...]".
CHECK = re.compile(r"\[(?!clang-diagnostic-error)-?W?[\w.-]+(,-warnings-as-errors)?\]$")
FINDING = re.compile(r"^(?P<file>[^:\s][^:]*):(?P<line>\d+):(?P<col>\d+): (?P<kind>warning|error): (?P<text>.*)$")


def project_file(path: str, root: str, build: str) -> str:
    """`path` relative to the project when it is one of its own files (headers seen through the
    build's include folders count as the file they link to); "" otherwise."""
    real = os.path.realpath(path)
    if real.startswith(build + os.sep) or not real.startswith(root + os.sep):
        return ""
    return real[len(root) + 1:]


def read_deps(entries, build: str):
    """Each source's files as its last build read them, from the depfiles ninja keeps
    (`ninja -t deps`): {source (absolute): [file (absolute), ...]}. A source whose object ninja
    no longer holds as built (STALE, or never built) is left out."""
    result = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"ninja -t deps failed in {build}: {result.stderr.strip()}")
    # Object (as the build names it) -> source, from the "-o OBJECT" of each compile command.
    source_of = {}
    for e in entries:
        args = shlex.split(e["command"])
        if "-o" in args:
            obj = args[args.index("-o") + 1]
            source_of[os.path.normpath(os.path.join(e["directory"], obj))] = \
                os.path.normpath(os.path.join(e["directory"], e["file"]))
    deps = {}
    current = None
    for line in result.stdout.splitlines():
        if not line.startswith(" "):
            # "OBJECT: #deps N, deps mtime M (VALID)"
            current = None
            if line.rstrip().endswith("(VALID)"):
                current = source_of.get(os.path.normpath(os.path.join(build, line.split(": #deps", 1)[0])))
                if current is not None:
                    deps[current] = []
            continue
        if current is not None and line.strip():
            deps[current].append(os.path.normpath(os.path.join(build, line.strip())))
    return deps


class Cache:
    """What the analyzers found clean, as ccache in its depend mode keeps what the compiler made:
    one empty file per clean run, named by a hash of everything the run reads: the contents of every
    file the source's last build read (its depfile; the project's folder cut from their names, so
    that worktrees share), the compile command, the tool's command, the tools' versions, the
    analyzers' configuration and this script. A run with findings is never kept: it runs again.
    VARNOL_ANALYZE_CACHE names the folder (default ~/.cache/varnol/analyze); empty turns it off."""

    def __init__(self, root: str, folder: str, deps):
        self.root = root
        self.folder = folder
        self.deps = deps
        self.hashes = {}
        stamp = hashlib.sha256()
        for tool in ("clazy-standalone", CLANG_TIDY):
            stamp.update(subprocess.run([tool, "--version"], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT).stdout)
        for own in (".clang-tidy", "scripts/analyze.py"):
            with open(os.path.join(root, own), "rb") as stream:
                stamp.update(stream.read())
        self.stamp = stamp.digest()

    def relative(self, text: str) -> str:
        return text.replace(self.root + "/", "")

    def content(self, path: str) -> bytes:
        if path not in self.hashes:
            try:
                with open(path, "rb") as stream:
                    self.hashes[path] = hashlib.sha256(stream.read()).digest()
            except OSError:
                self.hashes[path] = b"missing"
        return self.hashes[path]

    def key(self, entry, args) -> str:
        """The key of running `args` on the source of compile command `entry`; "" when the build
        does not tell what the source reads."""
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if source not in self.deps:
            return ""
        digest = hashlib.sha256(self.stamp)
        digest.update(self.relative(entry["command"]).encode() + b"\0")
        digest.update(self.relative("\0".join(args)).encode() + b"\0")
        for path in [source] + self.deps[source]:
            digest.update(self.relative(path).encode() + b"\0" + self.content(path))
        return digest.hexdigest()

    def clean(self, key: str) -> bool:
        return os.path.exists(os.path.join(self.folder, key[:2], key))

    def keep(self, key: str):
        path = os.path.join(self.folder, key[:2], key)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb"):
            pass


def analyze(source: str, build: str, root: str, entry=None, cache=None, quick=False):
    """Runs both analyzers on one file (clang-tidy alone when `quick`); returns its findings, any
    failure of the tools, and how many runs the cache spared."""
    clazy_checks = CLAZY_CHECKS
    if source.startswith("tests/"):
        # Every TEST of GoogleTest registers itself through a global the check flags; a test
        # program's start-up is no user's wait.
        clazy_checks += ",no-non-pod-global-static"
    runs = [[CLANG_TIDY, "-p", build, "--quiet", "--experimental-custom-checks", source]]
    if not quick:
        runs.insert(0, ["clazy-standalone", "-p", build, f"-checks={clazy_checks}", "-ignore-dirs=_autogen",
                        source])
    findings, failures = [], []
    spared = 0
    for args in runs:
        key = cache.key(entry, args) if cache else ""
        if key and cache.clean(key):
            spared += 1
            continue
        result = subprocess.run(args, cwd=root, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = result.stdout.splitlines()
        found = 0
        elsewhere = 0
        for i, line in enumerate(lines):
            m = FINDING.match(line)
            if not m:
                continue
            where = project_file(os.path.join(root, m.group("file")), root, build)
            if not where:
                # A check's finding in code that is not ours (Qt's, or what moc generated) is not
                # ours; the compiler's own errors there still fail the run.
                if CHECK.search(m.group("text")):
                    elsewhere += 1
                continue
            found += 1
            # The finding and the source line the tool shows under it.
            shown = [f"{where}:{m.group('line')}:{m.group('col')}: {m.group('kind')}: {m.group('text')}"]
            for extra in lines[i + 1:i + 3]:
                if FINDING.match(extra) or extra.startswith(("In file included", "note:")):
                    break
                shown.append(extra)
            findings.append("\n".join(shown))
        if result.returncode != 0 and not found and not elsewhere:
            failures.append(f"{args[0]} failed on {source}:\n{result.stdout[-4000:]}")
        elif key and not found:
            cache.keep(key)
    return findings, failures, spared


def changed_since(rev: str, root: str):
    """The project's files that differ from git revision `rev` (the working tree's, committed or
    not, and new files not yet added), relative to the project; None when git cannot tell."""
    changed = set()
    for args in (["git", "diff", "--name-only", "--no-renames", rev, "--"],
                 ["git", "ls-files", "--others", "--exclude-standard"]):
        result = subprocess.run(args, cwd=root, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            print(f"analyze: {' '.join(args)}: {result.stderr.strip()}", file=sys.stderr)
            return None
        changed.update(line for line in result.stdout.splitlines() if line)
    return changed


def sources_reading(changed, deps, root: str, build: str):
    """The sources whose last build read one of the `changed` project files (`deps`: read_deps)."""
    return {source for source, read in deps.items()
            if any(project_file(path, root, build) in changed for path in read)}


def main() -> int:
    argv = sys.argv[1:]
    quick = "--quick" in argv
    argv = [a for a in argv if a != "--quick"]
    since = None
    if "--since" in argv:
        at = argv.index("--since")
        if at + 1 >= len(argv):
            print(__doc__, file=sys.stderr)
            return 2
        since = argv[at + 1]
        del argv[at:at + 2]
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    build = os.path.realpath(argv[0])
    for tool in ("clazy-standalone", CLANG_TIDY):
        if not shutil.which(tool):
            print(f"analyze: {tool} is not installed (scripts/install-deps.sh installs it)", file=sys.stderr)
            return 1
    commands = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(commands):
        print(f"analyze: {commands} is missing: configure the build first", file=sys.stderr)
        return 1
    with open(commands) as stream:
        entries = json.load(stream)
    deps = read_deps(entries, build)
    sources = set()
    entry_of = {}
    for e in entries:
        rel = project_file(os.path.join(e["directory"], e["file"]), root, build)
        if rel and rel.split("/")[0] in ANALYZED and not (quick and rel.startswith("tests/")):
            sources.add(rel)
            entry_of[rel] = e
    if len(argv) > 1:
        wanted = {os.path.relpath(os.path.realpath(f), root) for f in argv[1:]}
        sources &= wanted
    if since is not None:
        changed = changed_since(since, root)
        if changed is None:
            return 1
        config = {".clang-tidy", "scripts/analyze.py", "scripts/analyze.sh"}
        if not changed & config:
            reading = {project_file(f, root, build) for f in sources_reading(changed, deps, root, build)}
            sources &= (changed | reading)
    # The biggest files first, so that no long one starts last.
    ordered = sorted(sources, key=lambda f: -os.path.getsize(os.path.join(root, f)))

    jobs = int(os.environ.get("VARNOL_JOBS", os.cpu_count() or 2))
    print(f"analyze: {len(ordered)} files, {jobs} jobs", flush=True)
    start = time.monotonic()
    folder = os.environ.get("VARNOL_ANALYZE_CACHE", os.path.join(os.path.expanduser("~"), ".cache", "varnol", "analyze"))
    cache = Cache(root, folder, deps) if folder else None
    skipped = 0
    # Findings are printed as they come, each once, so that a long run shows its faults early.
    shown, failures = set(), []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        running = [pool.submit(analyze, f, build, root, entry_of[f], cache, quick) for f in ordered]
        for done in concurrent.futures.as_completed(running):
            found, failed, spared = done.result()
            skipped += spared
            for text in found:
                key = text.split("\n", 1)[0]
                if key not in shown:
                    shown.add(key)
                    print(text, file=sys.stderr, flush=True)
            for failure in failed:
                print(f"analyze: {failure}", file=sys.stderr, flush=True)
            failures.extend(failed)
    runs = 1 if quick else 2
    took = f"{time.monotonic() - start:.0f} s, {jobs} jobs, {skipped} of {runs * len(ordered)} runs found clean before"
    if shown or failures:
        print(f"analyze: {len(shown)} finding(s) in {len(ordered)} files ({took})", file=sys.stderr)
        return 1
    tools = "clang-tidy finds" if quick else "clazy and clang-tidy find"
    print(f"analyze: {tools} nothing in {len(ordered)} files ({took})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
