#!/usr/bin/env python3
"""The native include graph and its rules.

Prints which module includes which (a module is a folder under src/, or config/), then fails when
an include points the wrong way or when program code includes an operating system's headers.
Run from anywhere: `python3 tests/layering/layering.py [--graph] [--root TREE]` (--graph prints
the graph and checks nothing; --root reads another tree, for the check's own test).
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
if "--root" in sys.argv:
    ROOT = Path(sys.argv[sys.argv.index("--root") + 1]).resolve()

# Each module with the modules it may include (besides itself). The program's own code calls the
# framework and the platform interfaces; only app, the composition root, sees everything.
ALLOWED = {
    # The one file-descriptor owner (src/platform/fd) sits under everything, the framework too.
    "fd": set(),
    "framework": {"fd"},
    "platform": {"framework", "fd"},
    "recordings_folder": {"framework", "platform"},
    "config": {"framework", "platform", "recordings_folder"},
    "audio": {"framework", "platform"},
    "thumbs": {"framework", "platform"},
    "recorder": {"framework", "platform", "audio", "recordings_folder"},
    "lib": {"framework", "platform", "config", "audio", "recorder", "thumbs", "recordings_folder"},
    "app": {"framework", "platform", "config", "audio", "recorder", "thumbs", "recordings_folder", "lib"},
}

# Modules that must reach the operating system only through src/platform.
PROGRAM = ["lib", "recorder", "audio", "thumbs", "config", "recordings_folder"]

OS_HEADER = re.compile(
    r"^(unistd\.h|fcntl\.h|sys/.*|signal\.h|dirent\.h|poll\.h|X11/.*|xcb/.*|Q[A-Za-z]*(/.*)?|Qt.*"
    r"|pulse/.*|libav.*|libsw.*|dbus/.*|png\.h)$"
)

# Program files that still include OS headers, and which. Each entry goes once its file calls
# src/platform instead; the check prints the list on every run.
OS_ALLOWLIST: dict[str, set[str]] = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def module_of(path: Path):
    rel = path.relative_to(ROOT).parts
    if rel[0] == "config":
        return "config"
    if rel[:3] == ("src", "platform", "fd") and len(rel) > 3:
        return "fd"
    if rel[0] == "src" and len(rel) > 2:
        return rel[1]
    return None


def sources():
    for folder in (ROOT / "src", ROOT / "config"):
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".h", ".cpp") and module_of(path):
                yield path


def includes(path: Path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1) == "<", match.group(2)


def main() -> int:
    graph_only = "--graph" in sys.argv[1:]
    graph: dict[str, dict[str, int]] = {}
    wrong_way, os_headers, used_allowance = [], [], set()
    for path in sources():
        module = module_of(path)
        rel = path.relative_to(ROOT).as_posix()
        graph.setdefault(module, {})
        for number, angled, name in includes(path):
            if angled:
                if module in PROGRAM and OS_HEADER.match(name):
                    if name in OS_ALLOWLIST.get(rel, set()):
                        used_allowance.add((rel, name))
                    else:
                        os_headers.append(f"{rel}:{number}: <{name}>")
                continue
            target = "fd" if name.startswith("platform/fd/") else name.split("/", 1)[0]
            if "/" not in name or target == module or target not in ALLOWED:
                continue
            graph[module][target] = graph[module].get(target, 0) + 1
            if target not in ALLOWED.get(module, set()):
                wrong_way.append(f'{rel}:{number}: {module} includes "{name}"')

    print("include graph (module -> modules it includes, with the number of includes):")
    for module in sorted(graph):
        edges = ", ".join(f"{t} ({n})" for t, n in sorted(graph[module].items())) or "-"
        print(f"  {module} -> {edges}")
    if graph_only:
        return 0

    print("OS headers still allowed in program code:")
    for rel, names in sorted(OS_ALLOWLIST.items()):
        stale = sorted(n for n in names if (rel, n) not in used_allowance)
        note = f"  (no longer included, remove: {', '.join(stale)})" if stale else ""
        print(f"  {rel}: {', '.join(sorted(names))}{note}")
    if not OS_ALLOWLIST:
        print("  none")

    for problem in wrong_way:
        print(f"wrong-way include: {problem}")
    for problem in os_headers:
        print(f"OS header in program code (call src/platform instead): {problem}")
    bad = len(wrong_way) + len(os_headers)
    print(f"layering: {bad} problem(s)")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
