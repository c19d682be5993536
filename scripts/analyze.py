#!/usr/bin/env python3
"""Runs Qt's static analyzers over the project's own C++ files, in parallel, warnings as errors.

  - clazy (clazy-standalone): the checks of levels 0 and 1 and auto-unexpected-qstringbuilder (in the
    tests without non-pod-global-static, which flags every TEST of GoogleTest);
  - clang-tidy: the checks that .clang-tidy names (bugprone-*, performance-*, a few turned off).

Both read the compile commands of a configured build (compile_commands.json) and run on every file
of the product and the tests in it; generated files (moc) and the benchmarks and fuzz targets are
left out. Each finding in a file of the project is printed once (a header's findings come from every
file that includes it); any finding fails the run.

  scripts/analyze.sh BUILD_DIR [FILE...]
  scripts/analyze.sh BUILD_DIR --since REV [FILE...]

With FILE arguments only those of the project's files run. With --since, only the files a change
since the git revision REV touched run (committed or not, new files included): a changed source, and
every source whose last build read a changed file (a header), as the build's depfiles record it
(`ninja -t deps`), so build first. A change to the analyzers' own configuration (.clang-tidy, this
script) runs every file. The merge train analyzes what the branches it merges change with
`scripts/analyze.sh build/check --since main`.
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time

CLAZY_CHECKS = "level0,level1,auto-unexpected-qstringbuilder"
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


def analyze(source: str, build: str, root: str):
    """Runs both analyzers on one file; returns its findings and any failure of the tools."""
    clazy_checks = CLAZY_CHECKS
    if source.startswith("tests/"):
        # Every TEST of GoogleTest registers itself through a global the check flags; a test
        # program's start-up is no user's wait.
        clazy_checks += ",no-non-pod-global-static"
    runs = [
        ["clazy-standalone", "-p", build, f"-checks={clazy_checks}", "-ignore-dirs=_autogen", source],
        ["clang-tidy", "-p", build, "--quiet", source],
    ]
    findings, failures = [], []
    for args in runs:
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
    return findings, failures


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


def sources_reading(changed, entries, root: str, build: str):
    """The sources of `entries` (compile commands) whose object's depfile, as ninja recorded it at
    the last build, lists one of the `changed` project files; the sources themselves count too."""
    result = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"ninja -t deps failed in {build}: {result.stderr.strip()}")
    # Object (as the build names it) -> source, from the "-o OBJECT" of each compile command.
    source_of = {}
    for e in entries:
        args = e["command"].split()
        if "-o" in args:
            obj = args[args.index("-o") + 1]
            source_of[os.path.normpath(os.path.join(e["directory"], obj))] = \
                os.path.normpath(os.path.join(e["directory"], e["file"]))
    hits = set()
    current = None
    for line in result.stdout.splitlines():
        if not line.startswith(" "):
            # "OBJECT: #deps N, deps mtime M (VALID)"
            current = source_of.get(os.path.normpath(os.path.join(build, line.split(": #deps", 1)[0])))
            continue
        if current is None or current in hits:
            continue
        dep = project_file(os.path.join(build, line.strip()), root, build)
        if dep in changed:
            hits.add(current)
    return hits


def main() -> int:
    argv = sys.argv[1:]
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
    for tool in ("clazy-standalone", "clang-tidy"):
        if not shutil.which(tool):
            print(f"analyze: {tool} is not installed (scripts/install-deps.sh installs it)", file=sys.stderr)
            return 1
    commands = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(commands):
        print(f"analyze: {commands} is missing: configure the build first", file=sys.stderr)
        return 1
    with open(commands) as stream:
        entries = json.load(stream)
    sources = set()
    for e in entries:
        rel = project_file(os.path.join(e["directory"], e["file"]), root, build)
        if rel and rel.split("/")[0] in ANALYZED:
            sources.add(rel)
    if len(argv) > 1:
        wanted = {os.path.relpath(os.path.realpath(f), root) for f in argv[1:]}
        sources &= wanted
    if since is not None:
        changed = changed_since(since, root)
        if changed is None:
            return 1
        config = {".clang-tidy", "scripts/analyze.py", "scripts/analyze.sh"}
        if not changed & config:
            reading = {project_file(f, root, build) for f in sources_reading(changed, entries, root, build)}
            sources &= (changed | reading)
    # The biggest files first, so that no long one starts last.
    ordered = sorted(sources, key=lambda f: -os.path.getsize(os.path.join(root, f)))

    jobs = int(os.environ.get("VARNOL_JOBS", os.cpu_count() or 2))
    print(f"analyze: {len(ordered)} files, {jobs} jobs", flush=True)
    start = time.monotonic()
    # Findings are printed as they come, each once, so that a long run shows its faults early.
    shown, failures = set(), []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        running = [pool.submit(analyze, f, build, root) for f in ordered]
        for done in concurrent.futures.as_completed(running):
            found, failed = done.result()
            for text in found:
                key = text.split("\n", 1)[0]
                if key not in shown:
                    shown.add(key)
                    print(text, file=sys.stderr, flush=True)
            for failure in failed:
                print(f"analyze: {failure}", file=sys.stderr, flush=True)
            failures.extend(failed)
    took = f"{time.monotonic() - start:.0f} s, {jobs} jobs"
    if shown or failures:
        print(f"analyze: {len(shown)} finding(s) in {len(ordered)} files ({took})", file=sys.stderr)
        return 1
    print(f"analyze: clazy and clang-tidy find nothing in {len(ordered)} files ({took})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
