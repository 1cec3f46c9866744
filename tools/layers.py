#!/usr/bin/env python3
"""The house's layers, checked: every #include "..." of every C and C++ file
git knows and every target_link_libraries of every CMakeLists.txt must point
down the allowed direction. An edge against it fails the run, named as
FILE:LINE with both layers.

    tools/layers.py [ROOT]    check the tree at ROOT (default: this checkout)

The tables below are the rule in one place: which folder (or file) belongs
to which layer, and which layers each one may use. A layer may always use
itself; what a layer may use it may also use through the layers below it
(the lists are closed over).
"""
import fnmatch
import os
import re
import subprocess
import sys

# Where each file belongs: the longest matching folder wins, and a file
# pattern wins over every folder. Test code has a layer of its own (see
# TEST_FOLDERS).
LAYER_OF_FOLDER = {
    "scanner": "scanner",
    "scanner/twain": "twain",
    "duplex": "duplex",
    "colour": "colour",
    "colour/win": "colour",
    "raster/core": "raster.core",
    "raster/fill": "raster.fill",
    "raster/merge": "raster.merge",
    "shared": "shared",
    "base": "base",
    "platform/afx": "afx",
    "platform/darize": "darize",
    "platform/sprof": "sprof",
    "platform/twain": "twainstandins",
    "platform/icccodes": "icccodes",
    "scanner/sorvres": "sorvres",
    "tools/testkit": "tests",
    "tools/fuzz": "tests",
}
LAYER_OF_FILE = {
    # The colour library's records, converters and parsers, which the raster
    # engine uses.
    "colour/clrcolor.*": "colour.base",
    "colour/clrconvert.*": "colour.base",
    "colour/clrformula.*": "colour.base",
    "colour/clrinks.*": "colour.base",
    "colour/clrpalette.*": "colour.base",
    "colour/clrplatform.*": "colour.base",
    "colour/clrlut.*": "colour.base",
    "colour/clrxform.*": "colour.base",
    "colour/clrrows.*": "colour.base",
    "colour/clrhsb.h": "colour.base",
    "colour/resource.h": "colour.base",
    # The portable library's target; the Windows host's is made in colour/win.
    "colour/CMakeLists.txt": "colour.base",
}
# Folders of test code (tests, fuzz targets, benchmarks, generators of test
# data): a test may use what it tests and every kit; nothing else may use
# test code.
TEST_FOLDERS = {"tests", "fuzz", "bench", "tsan", "tools"}

# What each layer may use. Libraries of the system are the layer "win32";
# the ones of windows and drawing are "win32.ui".
MAY_USE = {
    # The programs.
    "scanner": {"twain", "colour", "shared", "darize", "twainstandins"},
    "duplex": {"shared", "afx"},
    # The TWAIN layer: the protocol over the standard's definitions.
    "twain": {"twainstandins", "shared", "afx"},
    # The colour library over the suite's library and the profile engine.
    "colour": {"colour.base", "shared", "sprof", "icccodes"},
    # The suite's library over the class layer and the control library.
    "shared": {"base", "darize", "afx"},
    "darize": {"afx"},
    "afx": {"base", "win32.ui"},
    # The raster engine: the core owns the kernel header, the kernel folders
    # build on it; no window code anywhere in it (the seam to the platform
    # uses the kernel, and natively the threads library).
    "raster.fill": {"raster.merge"},
    "raster.merge": {"raster.core"},
    "raster.core": {"colour.base", "base", "win32"},
    "colour.base": {"base", "sprof"},
    # The foundation below everything: the byte readers, the memory handles
    # and the checked resource formats, platform-free.
    "base": set(),
    # The stand-ins are leaves of their own.
    "sprof": {"base"},
    "twainstandins": {"base", "win32.ui"},
    "icccodes": {"base", "win32"},
    "sorvres": {"win32"},
    "win32.ui": {"win32"},
    "win32": set(),
}
# Links beyond the include rule. The core declares the kernel tables
# (imgkernel.h) that raster/fill and raster/merge define, so the core's image
# and engine targets link the kernel folders' libraries.
LINK_ALSO = {
    "raster.core": {"raster.fill", "raster.merge"},
}
# Libraries of the system, by layer; every other name that no CMakeLists.txt
# defines (gtest, Threads::Threads, PkgConfig::...) is left to the tests.
SYSTEM_LIBS = {
    "win32.ui": {"user32", "gdi32", "comctl32", "ole32", "oleaut32", "uuid", "winspool", "windowscodecs",
                 "comdlg32", "shell32"},
    "win32": {"kernel32", "advapi32", "winmm", "version", "Threads::Threads"},
}

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def closed(may_use):
    """Each layer's list with everything its layers may use, transitively."""
    out = {}
    for layer in may_use:
        seen, todo = set(), [layer]
        while todo:
            for used in may_use.get(todo.pop(), ()):
                if used not in seen:
                    seen.add(used)
                    todo.append(used)
        out[layer] = seen
    return out


def layer_of(path):
    """The layer of a path inside the checkout; None for files outside every
    layer (the top-level tools and scripts)."""
    parts = path.split("/")
    if any(p in TEST_FOLDERS for p in parts[1:-1]):
        return "tests"
    for pattern, layer in LAYER_OF_FILE.items():
        if fnmatch.fnmatchcase(path, pattern):
            return layer
    folder = os.path.dirname(path)
    while folder:
        if folder in LAYER_OF_FOLDER:
            return LAYER_OF_FOLDER[folder]
        folder = os.path.dirname(folder)
    return None


def allowed(user, used, rules):
    if user is None or used is None or user == used or user == "tests":
        return True
    if used == "tests":
        return False
    return used in rules.get(user, set())


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True, text=True).stdout
    return [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]


def resolve(root, source, name):
    """The checkout path an include names: beside the including file first,
    then from the top of the checkout (the one include path); None when it
    is no file of the checkout (a system header)."""
    for candidate in (os.path.join(os.path.dirname(source), name), name):
        candidate = os.path.normpath(candidate)
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check_includes(root, files, rules):
    found = []
    for path in files:
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        user = layer_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                used = layer_of(target) if target else None
                if not allowed(user, used, rules):
                    found.append(f"{path}:{number}: includes {m.group(1)} "
                                 f"(layer {user} may not use layer {used})")
    return found


def cmake_commands(text):
    """(name, arguments, line) of every command call of a CMake file."""
    text = re.sub(r"#[^\n]*", lambda m: " " * len(m.group(0)), text)
    for m in re.finditer(r"\b(\w+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", text):
        line = text.count("\n", 0, m.start()) + 1
        yield m.group(1).lower(), m.group(2).split(), line


def check_links(root, files, rules):
    lists = [f for f in files if os.path.basename(f) == "CMakeLists.txt"]
    defined = {}  # target -> layer
    links = []  # (file, line, target, library)
    for path in lists:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        folder_layer = layer_of(os.path.join(os.path.dirname(path), "CMakeLists.txt"))
        for name, args, line in cmake_commands(text):
            if not args:
                continue
            if name in ("add_library", "add_executable"):
                defined[args[0]] = folder_layer
            elif name.startswith("halvo_add_") and "NAME" in args:
                # Tests, benchmarks and fuzz targets, wherever they are made.
                defined[args[args.index("NAME") + 1]] = "tests"
            elif name == "target_link_libraries":
                for lib in args[1:]:
                    if lib not in ("PUBLIC", "PRIVATE", "INTERFACE"):
                        links.append((path, line, args[0], lib))
    system = {lib: layer for layer, libs in SYSTEM_LIBS.items() for lib in libs}
    found = []
    for path, line, target, lib in links:
        user = defined.get(target)
        used = defined.get(lib, system.get(lib))
        if user != "tests" and used is None and not lib.startswith("$<"):
            used = "tests"  # a library only the tests know (gtest, ...)
        link_rules = rules.get(user, set()) | LINK_ALSO.get(user, set())
        if not allowed(user, used, {user: link_rules}):
            found.append(f"{path}:{line}: {target} links {lib} (layer {user} may not use layer {used})")
    return found


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    unknown = sorted({u for uses in MAY_USE.values() for u in uses} - set(MAY_USE))
    if unknown:
        print(f"layers.py: layers used but never described: {', '.join(unknown)}", file=sys.stderr)
        return 2
    rules = closed(MAY_USE)
    files = tracked_files(root)
    found = check_includes(root, files, rules) + check_links(root, files, rules)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} edges against the layers' direction (the rule: the tables at the top of "
              f"tools/layers.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
