#!/usr/bin/env python3
"""Checks who includes whom. docs/architecture.md explains the rules."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EXPORTED = "ProtectedInterfaces"
PLATFORM = "base math model poly cloud geometry topology meshops modeler host".split()
GROUND = ["foundation", "toolbox"]
LIBRARY = {
    "foundation": [],
    "toolbox": ["foundation"],
    "fitting": GROUND,
    "curves": GROUND,
    "network": GROUND,
    "meshedit": GROUND + ["fitting", "curves"],
    "inspection": GROUND + ["fitting", "meshedit"],
    "surfacefit": GROUND + ["network"],
}
SEES_ALL = Path("foundation/ModuleTable.cpp")
QUIET_NANOFLANN = Path("platform/math/NearestPoints.cpp")
THIRD_PARTY = re.compile(r"CGAL/|Eigen/|boost/|embree|nanoflann|.*\.hxx$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)', re.MULTILINE)


def sources(*folders):
    return sorted(path.relative_to(ROOT) for folder in folders
                  for path in (ROOT / folder).rglob("*") if path.suffix in (".h", ".cpp"))


# An exported header belongs to the folder that holds the source file of the same name.
OWNERS = {path.stem + ".h": path.parts[0] for path in sources(*LIBRARY) if path.suffix == ".cpp"}


def is_private(path):
    return path.suffix == ".cpp" or "internal" in path.parts


def platform_fault(path, header):
    if header.parts[0] != "platform":
        return "the platform includes only its own headers, by their full path"
    if PLATFORM.index(header.parts[1]) > PLATFORM.index(path.parts[1]):
        return "a platform folder includes only those below it"
    if is_private(header) and not is_private(path):
        return "a public header includes no internal one"
    return None


def library_fault(path, header):
    if header.parts[0] == "platform":
        return "internal platform headers are not for the library" if is_private(header) else None
    is_exported = (ROOT / EXPORTED / header).is_file()
    if path.parts[0] in (EXPORTED, "examples") and not is_exported:
        is_local = path.parts[0] == "examples" and (ROOT / path.parent / header).is_file()
        return None if is_local else "only exported and platform headers are public"
    if not is_exported and header.parts[0] not in LIBRARY:
        return "a private header is included by its full path"
    user = OWNERS.get(path.name) if path.parts[0] == EXPORTED else path.parts[0]
    owner = OWNERS.get(header.name) if is_exported else header.parts[0]
    if path != SEES_ALL and user in LIBRARY and owner not in (None, user, *LIBRARY[user]):
        return f"{user} does not stand on {owner}"
    return None


def fault(path, bracket, name):
    in_platform = path.parts[0] == "platform"
    if name == "nanoflann.hpp" and path != QUIET_NANOFLANN:
        return "the k-d tree's header is read only where its prints are silenced"
    if THIRD_PARTY.match(name):
        allowed = in_platform and is_private(path)
        return None if allowed else "third-party headers stay in the platform's private files"
    if bracket == "<":
        return None
    return (platform_fault if in_platform else library_fault)(path, Path(name))


def main():
    faults = [f"{path}: {name}: {reason}"
              for path in sources("platform", EXPORTED, "examples", *LIBRARY)
              for bracket, name in INCLUDE.findall((ROOT / path).read_text(encoding="utf-8"))
              if (reason := fault(path, bracket, name))]
    for line in faults:
        print(line, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
