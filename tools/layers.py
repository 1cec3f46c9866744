#!/usr/bin/env python3
"""The house's layers, checked, in two passes that must both hold.

The quick pass reads the text: every #include of every C, C++ and resource
file git knows (and of every file one of them includes, whatever its name)
and every target, link and source of every CMake file must point down the
allowed direction. The build pass reads what the build does: it configures
the native and the Windows trees (configure only, in build/layers; CMake's
File API and a list of every target's link properties written at the end
of the configuration) and checks each target's sources, include folders,
forced includes (-include), precompiled headers and links however they were
set, with every include found through the target's own include folders as
the compiler finds it (generated and configured headers of the build tree
too; symbolic links followed). An edge against the direction fails the run,
named as FILE:LINE (or the target) with both layers; so does a file that
belongs to no layer, a name that reaches outside the checkout (an absolute
include, a path that leaves the checkout and comes back), a tree that does
not configure and anything the text pass cannot follow (an include through
a macro, #import, a generator expression or a variable it cannot read in a
target's links or sources, link_libraries).

    tools/layers.py [ROOT]          check the tree at ROOT (default: this checkout)
    tools/layers.py --text [ROOT]   the quick pass alone

The tables below are the rule in one place: which folder (or file) belongs
to which layer, and which layers each one may use. A layer may always use
itself; what a layer may use it may also use through the layers below it
(the lists are closed over).
"""
import ast
import fnmatch
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# Where each file belongs. A folder's row holds the files right inside it;
# every folder of code needs a row of its own (a new folder fails the check
# until it has one), except the test folders below. A row of the layer
# "tests" is a registered test or tool folder and holds its whole tree. A
# file pattern wins over every folder.
LAYER_OF_FOLDER = {
    "scanner": "scanner",
    "scanner/twain": "twain",
    "scanner/protocol": "scanner.protocol",
    "duplex": "duplex",
    # The portable colour library (records, converters, parsers, its "none"
    # host and the platform-free headers of the engine binding and the system
    # profile), which the raster engine uses; its Windows host in colour/win.
    "colour": "colour.base",
    "colour/win": "colour",
    "raster/core": "raster.core",
    "raster/fill": "raster.fill",
    "raster/merge": "raster.merge",
    "shared": "shared",
    "shared/base": "shared.base",
    "shared/draw": "shared.draw",
    "shared/controls": "shared.controls",
    "shared/dialogs": "shared.dialogs",
    "shared/panels": "shared.panels",
    "base": "base",
    "platform/afx": "afx",
    "platform/darize": "darize",
    "platform/sprof": "sprof",
    "platform/sprof/core": "sprof",
    "platform/twain": "twainstandins",
    "platform/twain/dsm": "twainstandins",
    "platform/twain/virtscan": "twainstandins",
    "platform/icccodes": "icccodes",
    "scanner/sorvres": "sorvres",
    "tools/testkit": "tests",
    "tools/fuzz": "tests",
    "colour/tools": "tests",
    "platform/sprof/tools": "tests",
    "raster/bench": "tests",
}
LAYER_OF_FILE = {
    # None today: each layer is a folder.
}
# The test folders of a folder of the table (its tests, fuzz targets,
# benchmarks, thread-sanitizer tests), with everything below them: a test may
# use what it tests and every kit; nothing else may use test code. The name
# counts only right inside a folder of the table; anywhere else it is a
# folder like any other.
TEST_FOLDERS = {"tests", "fuzz", "bench", "tsan"}
# The CMake helpers that make test programs, benchmarks and fuzz targets: the
# targets they are given (NAME) are test code, and their own bodies (in
# cmake/Modules.cmake) work on those.
TEST_HELPERS = {"halvo_add_tests", "halvo_add_benchmark", "halvo_add_fuzzer"}

# What each layer may use. Libraries of the system are the layer "win32";
# the ones of windows and drawing are "win32.ui".
MAY_USE = {
    # The programs.
    "scanner": {"scanner.protocol", "twain", "colour", "shared", "darize", "twainstandins"},
    # The scanner protocols and the scanner test, over the TWAIN layer and the
    # string loader of shared/ (its base part) only: what they need of the
    # program comes through their own interfaces.
    "scanner.protocol": {"twain", "shared.base"},
    "duplex": {"shared", "afx"},
    # The TWAIN layer: the protocol over the standard's definitions and the
    # shared settings of shared/'s dialogs part (with what that part uses),
    # not the panels nor the gathering target of shared/.
    "twain": {"twainstandins", "shared.dialogs", "afx"},
    # The colour library over the suite's library and the profile engine.
    "colour": {"colour.base", "shared", "sprof", "icccodes"},
    # The suite's library over the class layer and the control library, one
    # layer a folder: base < draw < controls, dialogs < panels; the controls
    # and the dialogs use each other (the numeric box's properties are a
    # product dialog, the library start registers the controls). "shared" is
    # the folder's own target that gathers them all.
    "shared": {"shared.base", "shared.draw", "shared.controls", "shared.dialogs", "shared.panels"},
    "shared.panels": {"shared.controls", "shared.dialogs", "darize"},
    "shared.controls": {"shared.dialogs", "shared.draw", "darize"},
    "shared.dialogs": {"shared.controls", "shared.draw", "darize"},
    "shared.draw": {"shared.base", "afx"},
    "shared.base": {"base", "afx"},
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
    # The program's resource library holds the program's resource scripts
    # with those of the libraries it uses, and their resource headers.
    "sorvres": {"scanner", "win32"},
    "win32.ui": {"win32"},
    "win32": set(),
}
# Links beyond the include rule, target by target. The core declares the
# kernel tables (imgkernel.h) that raster/fill and raster/merge define, so the
# core's image and engine targets link the kernel folders' libraries (which
# link the core itself, never these two: a link of this table may close no
# cycle).
LINK_ALSO = {
    "rasterimage": {"rasterfill", "rastermerge"},
    "rasterengine": {"rasterfill", "rastermerge"},
}
# Libraries of the system, by layer; every other name that no CMake file
# makes (gtest, PkgConfig::...) is left to the tests.
SYSTEM_LIBS = {
    "win32.ui": {"user32", "gdi32", "comctl32", "ole32", "oleaut32", "uuid", "winspool", "windowscodecs",
                 "comdlg32", "shell32"},
    "win32": {"kernel32", "advapi32", "winmm", "version", "Threads::Threads"},
}

# Every suffix of C and C++ code and of resource scripts the build compiles
# or includes (in any case: .H is a C++ header); a file of any other name is
# read too once something includes it.
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".c++", ".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl",
                   ".ipp", ".tcc", ".tpp", ".txx", ".ixx", ".cppm", ".h.in", ".hpp.in", ".rc", ".rc2", ".rc.in")
DIRECTIVE = re.compile(r"^\s*#\s*(include_next|include|import)\b\s*(.*)$")
LITERAL = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)\s*(?:$|//|/\*)')
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}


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
    """The layer of a path inside the checkout; None for a file of no layer
    (outside every folder of the tables)."""
    for pattern, layer in LAYER_OF_FILE.items():
        if fnmatch.fnmatchcase(path, pattern):
            return layer
    parts = path.split("/")[:-1]
    for i in range(len(parts), 0, -1):
        folder = "/".join(parts[:i])
        if folder not in LAYER_OF_FOLDER:
            continue
        layer = LAYER_OF_FOLDER[folder]
        if i == len(parts) or layer == "tests" or parts[i] in TEST_FOLDERS:
            return "tests" if i < len(parts) else layer
        return None
    return None


def allowed(user, used, rules):
    if user == used or user == "tests":
        return True
    if used == "tests" or user is None or used is None:
        return False
    return used in rules.get(user, set())


def is_source(path):
    return path.lower().endswith(SOURCE_SUFFIXES)


def is_header(path):
    """A file that is included rather than compiled: a header of any suffix
    or none."""
    base = os.path.basename(path).lower()
    return "." not in base or not base.endswith((".c", ".cc", ".cpp", ".cxx", ".c++", ".rc", ".txt", ".cmake",
                                                 ".md", ".py", ".sh", ".json", ".in"))


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True, text=True).stdout
    return [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]


class Outside(Exception):
    """A name that reaches a file outside the checkout."""


def in_checkout(root, full):
    """The checkout path of an existing file (symbolic links followed), None
    for no file; Outside when the real file is not in the checkout."""
    if not os.path.isfile(full):
        return None
    real = os.path.realpath(full)
    rel = os.path.relpath(real, os.path.realpath(root))
    if rel == ".." or rel.startswith("../") or os.path.isabs(rel):
        raise Outside(real)
    return rel


def inside(root, path):
    """The checkout path of a file path (relative to the checkout), or None
    when it is no file (or outside the checkout)."""
    path = os.path.normpath(path)
    if path.startswith("..") or os.path.isabs(path):
        return None
    try:
        for candidate in (path, path + ".in"):  # NAME.in: a header the build configures from it
            found = in_checkout(root, os.path.join(root, candidate))
            if found:
                return found
    except Outside:
        return None
    return None


def resolve(root, source, name, quoted):
    """The checkout path an include names: for a quoted name beside the
    including file first, then from the top of the checkout (the one include
    path); None when it is no file of the checkout (a system header).
    Outside for a name that reaches a file outside the checkout (through
    "..", a symbolic link or an absolute path)."""
    if os.path.isabs(name):
        raise Outside(f"{name}: an absolute path")
    places = [os.path.join(os.path.dirname(source), name)] if quoted else []
    for candidate in places + [name]:
        if os.path.normpath(candidate).startswith(".."):
            if os.path.exists(os.path.join(root, candidate)):
                raise Outside(f"{os.path.normpath(os.path.join(root, candidate))}: a path that leaves the "
                              f"checkout")
            continue
        for c in (candidate, candidate + ".in"):
            found = in_checkout(root, os.path.join(root, c))
            if found:
                return found
    return None


def directives(text):
    """(line, directive, argument) of each #include, #include_next and
    #import, with lines continued by a backslash joined."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        number, line = i + 1, lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + lines[i]
        i += 1
        m = DIRECTIVE.match(line)
        if m:
            yield number, m.group(1), m.group(2).strip()


def check_includes(root, files, rules):
    found = []
    known = set(files)
    todo = [p for p in files if is_source(p)]
    queued = set(todo)
    while todo:
        path = todo.pop(0)
        full = os.path.join(root, path)
        try:
            real = in_checkout(root, full)
        except Outside as e:
            found.append(f"{path}: a symbolic link to {e} (outside the checkout)")
            continue
        if real != path:
            continue  # a symbolic link: its file is read as itself
        user = layer_of(path)
        if user is None:
            found.append(f"{path}: no layer for {path} (give its folder a row in tools/layers.py)")
            continue
        with open(full, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for number, directive, argument in directives(text):
            if directive == "import":
                found.append(f"{path}:{number}: #import {argument} (only #include of a quoted or "
                             f"bracketed name is checked)")
                continue
            m = LITERAL.match(argument)
            if not m:
                found.append(f"{path}:{number}: #{directive} {argument} (an include through a macro: "
                             f"only a quoted or bracketed name is checked)")
                continue
            name = m.group(1) or m.group(2)
            try:
                target = resolve(root, path, name, quoted=m.group(1) is not None)
            except Outside as e:
                found.append(f"{path}:{number}: includes {name} ({e}; name a file of the checkout from its "
                             f"top)")
                continue
            if target is None:
                continue  # a system header
            if target not in queued and target in known:
                queued.add(target)
                todo.append(target)  # a file of any name that something includes
            used = layer_of(target)
            if not allowed(user, used, rules):
                why = f"layer {user} may not use layer {used}" if used else f"no layer for {target}"
                which = "" if os.path.normpath(name) == target else f", which is {target}"
                found.append(f"{path}:{number}: includes {name}{which} ({why})")
    return found


# ---------------------------------------------------------------------------
# CMake files.

def cmake_commands(text):
    """(name, arguments, line) of every command call of a CMake file, the
    arguments unquoted (quoted and bracket arguments as one each), comments
    left out."""
    i, n, line = 0, len(text), 1
    ident = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c == "#":
            j = skip_comment(text, i)
            line += text.count("\n", i, j)
            i = j
        elif c.isalpha() or c == "_":
            m = ident.match(text, i)
            j = m.end()
            while j < n and text[j] in " \t":
                j += 1
            if j < n and text[j] == "(":
                start_line = line
                args, j, lines = arguments(text, j + 1)
                line += lines
                yield m.group(0).lower(), args, start_line
            i = j
        else:
            i += 1


def skip_comment(text, i):
    m = re.compile(r"#\[(=*)\[").match(text, i)
    if m:
        end = text.find("]" + m.group(1) + "]", m.end())
        return len(text) if end < 0 else end + len(m.group(1)) + 2
    end = text.find("\n", i)
    return len(text) if end < 0 else end


def arguments(text, i):
    """The arguments from just after a command's "(" to its ")": (list,
    index after the ")", newlines passed)."""
    args, depth, lines, n = [], 1, 0, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            lines += 1
            i += 1
        elif c in " \t\r":
            i += 1
        elif c == "#":
            j = skip_comment(text, i)
            lines += text.count("\n", i, j)
            i = j
        elif c == "(":
            depth += 1
            i += 1
        elif c == ")":
            depth -= 1
            i += 1
            if depth == 0:
                break
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            args.append(text[i + 1:j])
            lines += text.count("\n", i, j)
            i = j + 1
        elif text.startswith("[", i) and re.compile(r"\[(=*)\[").match(text, i):
            m = re.compile(r"\[(=*)\[").match(text, i)
            end = text.find("]" + m.group(1) + "]", m.end())
            end = n if end < 0 else end
            args.append(text[m.end():end])
            lines += text.count("\n", i, end)
            i = end + len(m.group(1)) + 2
        else:
            j = i
            genex = 0
            while j < n and (genex or text[j] not in " \t\r\n()#\""):
                if text.startswith("$<", j):
                    genex += 1
                    j += 2
                    continue
                if text[j] == ">" and genex:
                    genex -= 1
                j += 1
            args.append(text[i:j])
            i = j
    return args, i, lines


VARIABLE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")
BUILD_TREE = "\0build"  # a path in the build tree: generated, no file of the checkout


def expand(arg, variables, folder):
    """The values an argument stands for: ${NAME} of set() and list(APPEND)
    in the same file (every value it is given anywhere in it) and the source
    and build folders; lists split at ";". An unknown variable stays as it
    is."""
    known = {"CMAKE_SOURCE_DIR": [""], "PROJECT_SOURCE_DIR": [""], "CMAKE_CURRENT_SOURCE_DIR": [folder],
             "CMAKE_CURRENT_LIST_DIR": [folder], "CMAKE_BINARY_DIR": [BUILD_TREE],
             "CMAKE_CURRENT_BINARY_DIR": [BUILD_TREE]}
    out, todo, seen = [], [arg], 0
    while todo and seen < 10000:
        seen += 1
        value = todo.pop(0)
        m = VARIABLE.search(value)
        if not m:
            out.extend([value] if "$<" in value else [v for v in value.split(";") if v])
            continue
        name = m.group(1)
        if name in known:
            values = known[name]
        elif name in variables:
            values = variables[name]
        else:
            out.append(value)
            continue
        if not values:
            todo.append(value[:m.start()] + value[m.end():])
        for v in values:
            todo.append(value[:m.start()] + v + value[m.end():])
    return out


def source_path(folder, value):
    """The checkout-relative path of a source argument (relative to the CMake
    file's folder, or from the top through CMAKE_SOURCE_DIR)."""
    if value.startswith(BUILD_TREE):
        return None
    if value.startswith("/"):
        value = value.lstrip("/")
        return os.path.normpath(value)
    return os.path.normpath(os.path.join(folder, value))


class CMakeFile:
    def __init__(self, path, text):
        self.path = path
        self.folder = os.path.dirname(path)
        self.layer = layer_of(path)
        self.commands = []  # (name, args, line, helper body)
        self.variables = {}
        body = []  # the functions and macros being read
        for name, args, line in cmake_commands(text):
            if name in ("function", "macro") and args:
                body.append(args[0].lower())
                continue
            if name in ("endfunction", "endmacro"):
                if body:
                    body.pop()
                continue
            in_helper = bool(body) and body[-1] in TEST_HELPERS
            self.commands.append((name, args, line, in_helper))
            if name == "set" and args:
                values = [a for a in args[1:] if a not in ("PARENT_SCOPE",)]
                if "CACHE" in values:
                    values = values[:values.index("CACHE")]
                self.variables.setdefault(args[0], []).extend(values)
            elif name == "list" and len(args) > 2 and args[0] in ("APPEND", "PREPEND"):
                self.variables.setdefault(args[1], []).extend(args[2:])

    def expand(self, arg):
        return expand(arg, self.variables, self.folder)


TARGET_OBJECTS = re.compile(r"^\$<TARGET_OBJECTS:([A-Za-z0-9_.+-]+)>$")
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "UNKNOWN", "EXCLUDE_FROM_ALL",
                 "WIN32", "MACOSX_BUNDLE", "GLOBAL"}


def check_cmake(root, files, rules):
    cmake = []
    for path in files:
        if os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake"):
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                cmake.append(CMakeFile(path, f.read()))
    found = []
    defined = {}  # target -> layer
    aliases = {}  # alias -> target
    sources = {}  # target -> [(file, line, argument)]
    objects = []  # (file, line, target, target whose objects it takes)
    links = []  # (file, line, target, library)
    for cf in cmake:
        for name, args, line, in_helper in cf.commands:
            if in_helper or not args:
                continue
            where = f"{cf.path}:{line}"
            if name in TEST_HELPERS and "NAME" in args and args.index("NAME") + 1 < len(args):
                defined[args[args.index("NAME") + 1]] = "tests"
            elif name in ("add_library", "add_executable"):
                target = args[0]
                if "ALIAS" in args:
                    aliases[target] = args[args.index("ALIAS") + 1]
                    continue
                if "IMPORTED" in args:
                    continue
                if cf.layer is None:
                    found.append(f"{where}: no layer for {cf.path}, which makes the target {target} "
                                 f"(give its folder a row in tools/layers.py)")
                    continue
                defined.setdefault(target, cf.layer)
                sources.setdefault(target, []).extend(
                    (cf, line, a) for a in args[1:] if a not in LIBRARY_KINDS)
            elif name == "target_sources":
                sources.setdefault(args[0], []).extend(
                    (cf, line, a) for a in args[1:] if a not in LINK_KEYWORDS)
            elif name == "target_link_libraries":
                for lib in args[1:]:
                    if lib not in LINK_KEYWORDS:
                        links.append((cf, line, args[0], lib))
            elif name == "link_libraries" and cf.layer != "tests":
                found.append(f"{where}: link_libraries({' '.join(args)}) links every target of the folder "
                             f"(name each target in target_link_libraries)")
    # A target whose every source is test code is test code (a helper
    # library of the tests made beside the code it helps).
    for target, named in sources.items():
        files = [p for cf, _, a in named for v in cf.expand(a) if "$<" not in v
                 for p in [source_path(cf.folder, v)] if p and is_source(p) and inside(root, p)]
        if files and defined.get(target) not in (None, "tests") and \
                all(layer_of(p) == "tests" for p in files):
            defined[target] = "tests"
    for alias, target in aliases.items():
        defined.setdefault(alias, defined.get(target))

    system = {lib: layer for layer, libs in SYSTEM_LIBS.items() for lib in libs}

    def user_of(cf, target, where, what):
        if "${" in target and cf.layer == "tests":
            return "tests"
        if target not in defined:
            found.append(f"{where}: {what} of {target}, a target that no CMake file of the checkout makes")
            return None
        return defined[target]

    for target, named in sources.items():
        for cf, line, arg in named:
            where = f"{cf.path}:{line}"
            user = user_of(cf, target, where, "sources")
            if user is None or user == "tests":
                continue
            for value in cf.expand(arg):
                m = TARGET_OBJECTS.match(value)
                if m:
                    objects.append((cf, line, target, m.group(1)))
                    continue
                if "$<" in value or "${" in value:
                    found.append(f"{where}: {target} takes the sources {value} (a generator expression or "
                                 f"variable the check cannot follow)")
                    continue
                p = source_path(cf.folder, value)
                p = inside(root, p) if p else None
                if p is None or not is_source(p):
                    continue
                used = layer_of(p)
                if not allowed(user, used, rules):
                    why = f"layer {user} may not use layer {used}" if used else f"no layer for {p}"
                    found.append(f"{where}: {target} compiles {p} ({why})")

    def check_link(cf, line, target, lib, verb):
        where = f"{cf.path}:{line}"
        user = user_of(cf, target, where, "links")
        if user is None or user == "tests":
            return
        for value in cf.expand(lib):
            if "$<" in value or "${" in value:
                found.append(f"{where}: {target} links {value} (a generator expression or variable the "
                             f"check cannot follow)")
                continue
            if value.startswith("-l"):
                value = value[2:]
            value = aliases.get(value, value)
            used = defined.get(value, system.get(value))
            if used is None:
                used = "tests"  # a library only the tests know (gtest, ...)
            if value in LINK_ALSO.get(target, ()):
                continue
            if not allowed(user, used, rules):
                found.append(f"{where}: {target} {verb} {value} (layer {user} may not use layer {used})")

    for cf, line, target, lib in links:
        check_link(cf, line, target, lib, "links")
    for cf, line, target, lib in objects:
        check_link(cf, line, target, lib, "takes the objects of")
    return found


# ---------------------------------------------------------------------------
# What the build does: the trees configured (no build) with CMake's File API,
# each target's sources, include folders, forced and precompiled headers and
# link dependencies as CMake resolved them, each include found through the
# target's own include folders (generated headers of the build tree too);
# the link items and options that the File API leaves out (a static
# library's, a target's file in the options) from a list of every target's
# properties written at the end of the configuration.

# The trees whose targets are checked: (name, cmake options, file that must
# be in the checkout for the tree to be made). The fuzz and thread-sanitizer
# trees make only test targets.
TREES = [
    ("native", ["-DCMAKE_BUILD_TYPE=RelWithDebInfo"], None),
    ("win", ["-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_TOOLCHAIN_FILE={root}/cmake/mingw-i686.toolchain.cmake"],
     "cmake/mingw-i686.toolchain.cmake"),
]
# Target properties read from the configuration besides the File API.
DUMPED = ("TYPE", "SOURCE_DIR", "LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES", "LINK_OPTIONS", "INTERFACE_LINK_OPTIONS",
          "STATIC_LIBRARY_OPTIONS", "INTERFACE_LINK_DEPENDS", "LINK_DEPENDS")
DUMP_SCRIPT = r"""
get_property(layers_armed GLOBAL PROPERTY HALVO_LAYERS_ARMED)
if(NOT layers_armed)
  set_property(GLOBAL PROPERTY HALVO_LAYERS_ARMED 1)
  function(halvo_layers_dump)
    set(dirs "${CMAKE_SOURCE_DIR}")
    file(WRITE "${CMAKE_BINARY_DIR}/layers-properties.txt" "")
    while(dirs)
      list(POP_FRONT dirs dir)
      get_property(subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
      list(APPEND dirs ${subs})
      get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
      foreach(t IN LISTS targets)
        foreach(p @DUMPED@)
          get_property(v TARGET "${t}" PROPERTY ${p})
          string(REPLACE "\n" " " v "${v}")
          file(APPEND "${CMAKE_BINARY_DIR}/layers-properties.txt" "${t}\t${p}\t${v}\n")
        endforeach()
      endforeach()
    endwhile()
    file(APPEND "${CMAKE_BINARY_DIR}/layers-properties.txt" "\tdone\t\n")
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL halvo_layers_dump)
endif()
"""
FORCED = re.compile(r"^(?:-include|--include|-imacros|--imacros)(?:=)?(.*)$")
INCLUDE_FLAG = re.compile(r"^(?:-I|-isystem|-iquote|-idirafter|--include-directory)(?:=)?(.*)$")
OBJECT_FILE = re.compile(r"/CMakeFiles/([^/]+)\.dir/")
TARGET_REF = re.compile(r"\$<(?:TARGET_[A-Z_]+|LINK_LIBRARY:[^,>]*,?)[^:>]*:([^,>]+)")


def scratch_root(root):
    """Where the scratch trees go: layers/ of the build root of this
    checkout (HALVO_BUILD, as tools/build.sh reads it), build/layers of
    another checkout when git leaves build/ out, else a folder of its own
    (removed after)."""
    own = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if os.environ.get("HALVO_BUILD") and os.path.realpath(root) == own:
        path = os.path.join(root, os.environ["HALVO_BUILD"], "layers")
        os.makedirs(path, exist_ok=True)
        return path, False
    done = subprocess.run(["git", "-C", root, "check-ignore", "-q", "build/layers/x"], capture_output=True)
    if done.returncode == 0:
        path = os.path.join(root, "build", "layers")
        os.makedirs(path, exist_ok=True)
        return path, False
    return tempfile.mkdtemp(prefix="layers-"), True


def configure(root, scratch):
    """Configures every tree at once: {name: build folder} and the problems
    (a configuration that fails fails the check)."""
    script = os.path.join(scratch, "layers-dump.cmake")
    with open(script, "w", encoding="utf-8") as f:
        f.write(DUMP_SCRIPT.replace("@DUMPED@", " ".join(DUMPED)))
    running, problems = {}, []
    for name, options, needs in TREES:
        if needs and not os.path.isfile(os.path.join(root, needs)):
            continue
        tree = os.path.join(scratch, name)
        query = os.path.join(tree, ".cmake", "api", "v1", "query")
        os.makedirs(query, exist_ok=True)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        for old in ("layers-properties.txt",):
            if os.path.exists(os.path.join(tree, old)):
                os.remove(os.path.join(tree, old))
        log = open(os.path.join(tree, "layers-configure.log"), "w")
        cmd = ["cmake", "-S", root, "-B", tree, f"-DCMAKE_PROJECT_INCLUDE={script}"] + \
              [o.replace("{root}", root) for o in options]
        running[name] = (subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT), tree, log)
    trees = {}
    for name, (proc, tree, log) in running.items():
        proc.wait()
        log.close()
        if proc.returncode != 0:
            with open(log.name, encoding="utf-8", errors="replace") as f:
                tail = "".join(f.readlines()[-15:])
            problems.append(f"the {name} tree does not configure (cmake in {tree}, its output in {log.name}):\n"
                            f"{tail}")
            continue
        trees[name] = tree
    return trees, problems


class Tree:
    """One configured tree as the File API and the property list tell it."""

    def __init__(self, root, name, build):
        self.root, self.name, self.build = os.path.realpath(root), name, os.path.realpath(build)
        reply = os.path.join(build, ".cmake", "api", "v1", "reply")
        index = sorted(f for f in os.listdir(reply) if f.startswith("index-"))[-1]
        with open(os.path.join(reply, index), encoding="utf-8") as f:
            index = json.load(f)
        model = next(r for r in index["reply"].values() if r.get("kind") == "codemodel")
        with open(os.path.join(reply, model["jsonFile"]), encoding="utf-8") as f:
            model = json.load(f)
        self.targets = {}
        for ref in model["configurations"][0]["targets"]:
            with open(os.path.join(reply, ref["jsonFile"]), encoding="utf-8") as f:
                t = json.load(f)
            self.targets[t["id"]] = t
        self.by_name = {t["name"]: t for t in self.targets.values()}
        self._dependencies = None
        self.artifacts = {}
        for t in self.targets.values():
            for a in t.get("artifacts", []):
                self.artifacts[self.full(a["path"], self.build)] = t["name"]
        self.properties = {}
        self.complete = False
        path = os.path.join(build, "layers-properties.txt")
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    target, prop, value = (line.rstrip("\n").split("\t", 2) + ["", ""])[:3]
                    if prop == "done":
                        self.complete = True
                    elif value:
                        self.properties.setdefault(target, {})[prop] = value

    def dependencies(self):
        """Each target's names of the targets it depends on."""
        if self._dependencies is None:
            # The File API's dependencies are the build's order, in which
            # CMake leaves out links that close a cycle of static libraries:
            # the link properties' targets count too, followed through.
            direct = {t["name"]: {self.targets[d["id"]]["name"] for d in t.get("dependencies", [])
                                  if d["id"] in self.targets} for t in self.targets.values()}
            for name, props in self.properties.items():
                for prop in ("LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES"):
                    for item in props.get(prop, "").split(";"):
                        m = re.fullmatch(r"\$<LINK_ONLY:([^<>$]+)>", item.strip())
                        item = m.group(1) if m else item.strip()
                        if item != name and (item in self.by_name or item in self.properties):
                            direct.setdefault(name, set()).add(item)
            self._dependencies = {}
            for name in direct:
                seen, todo = set(), [name]
                while todo:
                    for d in direct.get(todo.pop(), ()):
                        if d not in seen:
                            seen.add(d)
                            todo.append(d)
                self._dependencies[name] = seen
        return self._dependencies

    def full(self, path, base=None):
        return os.path.normpath(path if os.path.isabs(path) else os.path.join(base or self.root, path))

    def where(self, t, backtrace):
        """FILE:LINE of a backtrace node (the innermost frame in the checkout);
        the target's own line when CMake gives none."""
        graph = t.get("backtraceGraph", {})
        nodes = graph.get("nodes", [])
        if backtrace is None:
            backtrace = t.get("backtrace")
        while backtrace is not None and backtrace < len(nodes):
            node = nodes[backtrace]
            path = graph["files"][node["file"]]
            rel = os.path.relpath(self.full(path), self.root)
            if "line" in node and not rel.startswith(".."):
                return f"{rel}:{node['line']}"
            backtrace = node.get("parent")
        return f"target {t['name']}"

    def commands(self, t, backtrace):
        graph = t.get("backtraceGraph", {})
        nodes, out = graph.get("nodes", []), []
        while backtrace is not None and backtrace < len(nodes):
            node = nodes[backtrace]
            if "command" in node:
                out.append(graph["commands"][node["command"]].lower())
            backtrace = node.get("parent")
        return out

    def place(self, path):
        """("checkout", path) for a file of the checkout, ("build", full path)
        for one of this tree, ("outside", real path) for any other, None for
        no file. Symbolic links are followed."""
        if not os.path.exists(path):
            return None
        real = os.path.realpath(path)
        if real == self.build or real.startswith(self.build + os.sep):
            return "build", real
        rel = os.path.relpath(real, self.root)
        if rel == ".." or rel.startswith("../"):
            return "outside", real
        return "checkout", rel


def leaves(base, name, roots):
    """Whether a relative name, followed folder by folder from the folder
    base, passes outside every one of roots on its way (up with ".." and
    back)."""
    if os.path.isabs(name) or ".." not in name.split("/"):
        return False
    for part in [p for p in name.split("/") if p and p != "."][:-1]:
        base = os.path.dirname(base) if part == ".." else os.path.join(base, part)
        if not any(base == r or base.startswith(r + os.sep) for r in roots):
            return True
    return False


class BuildCheck:
    def __init__(self, root, files, rules):
        self.root, self.rules = os.path.realpath(root), rules
        self.known = set(files)
        self.found = []
        self.seen = set()
        self.directives = {}
        self.contents = None
        self.walked = set()

    def report(self, text):
        if text not in self.seen:
            self.seen.add(text)
            self.found.append(text)

    def file_directives(self, full):
        if full not in self.directives:
            try:
                with open(full, encoding="utf-8", errors="replace") as f:
                    self.directives[full] = list(directives(f.read()))
            except OSError:
                self.directives[full] = []
        return self.directives[full]

    def layer_of_target(self, tree, t):
        source_dir = tree.full(t["paths"]["source"])
        rel = os.path.relpath(source_dir, tree.root)
        if rel.startswith(".."):
            return "tests"  # made outside the checkout (GoogleTest): only the tests use it
        if set(tree.commands(t, t.get("backtrace"))) & TEST_HELPERS:
            return "tests"
        layer = layer_of(os.path.normpath(os.path.join(rel, "CMakeLists.txt")))
        if layer in (None, "tests"):
            return layer
        files = [p for s in t.get("sources", []) for p in [tree.place(tree.full(s["path"]))]
                 if p and p[0] == "checkout" and is_source(p[1])]
        if files and all(layer_of(p[1]) == "tests" for p in files):
            return "tests"  # a helper library of the tests, made beside the code it helps
        return layer

    def run(self, trees):
        for tree in trees:
            layers = {t["name"]: self.layer_of_target(tree, t) for t in tree.targets.values()}
            # Targets the File API leaves out (interface libraries without
            # sources): their folder's layer, and their links from the list.
            others = []
            for name, props in tree.properties.items():
                if name in layers:
                    continue
                rel = os.path.relpath(tree.full(props.get("SOURCE_DIR", "/")), tree.root)
                layers[name] = "tests" if rel.startswith("..") else layer_of(
                    os.path.normpath(os.path.join(rel, "CMakeLists.txt")))
                others.append({"name": name})
            system = {lib.lower(): layer for layer, libs in SYSTEM_LIBS.items() for lib in libs}
            for t in others:
                if layers[t["name"]] not in ("tests", None):
                    self.check_properties(tree, t, layers[t["name"]], f"target {t['name']}", layers, system)
            if not tree.complete:
                self.report(f"the {tree.name} tree's list of target properties is missing (no project() "
                            f"at the top of the tree?)")
            for t in tree.targets.values():
                user = layers[t["name"]]
                if user == "tests":
                    continue
                label = tree.where(t, t.get("backtrace"))
                if user is None:
                    self.report(f"{tree.where(t, t.get('backtrace'))}: no layer for the folder of the target "
                                f"{t['name']} (give its folder a row in tools/layers.py)")
                    continue
                self.check_sources(tree, t, user, label, layers)
                self.check_links(tree, t, user, label, layers)
            self.check_cycles(tree, layers)
        return self.found

    # The code a target compiles.
    def check_sources(self, tree, t, user, label, layers):
        groups = t.get("compileGroups", [])
        for s in t.get("sources", []):
            where = tree.where(t, s.get("backtrace"))
            place = tree.place(tree.full(s["path"]))
            if place is None:
                continue  # made by the build later (an object of another target, ...)
            kind, path = place
            if kind == "build":
                m = OBJECT_FILE.search(path)
                if m and m.group(1) in tree.by_name:
                    self.use(tree, t, user, m.group(1), layers, where, "takes the objects of")
                continue
            if kind == "outside":
                self.report(f"{where}: {t['name']} compiles {path} (a file outside the checkout)")
                continue
            used = layer_of(path)
            if not allowed(user, used, self.rules):
                why = f"layer {user} may not use layer {used}" if used else f"no layer for {path}"
                self.report(f"{where}: {t['name']} compiles {path} ({why})")
        for group in groups:
            dirs, quote_dirs = [], []
            for inc in group.get("includes", []):
                dirs.append((tree.full(inc["path"]), tree.where(t, inc.get("backtrace"))))
            forced = []
            words = []  # (word, where) of every option
            for fragment in group.get("compileCommandFragments", []):
                where = tree.where(t, fragment.get("backtrace")) if "backtrace" in fragment else label
                text = fragment.get("fragment", "")
                try:
                    words.extend((w, where) for w in shlex.split(text))
                except ValueError:
                    words.extend((w, where) for w in text.split())
            i = 0
            while i < len(words):
                word, where = words[i]
                for pattern, into in ((FORCED, forced), (INCLUDE_FLAG, None)):
                    m = pattern.match(word)
                    if m:
                        value = m.group(1) or (words[i + 1][0] if i + 1 < len(words) else "")
                        i += 0 if m.group(1) else 1
                        if into is not None:
                            into.append((value, where))
                        else:
                            folder = tree.full(value, os.path.join(tree.build, t["paths"]["build"]))
                            (quote_dirs if word.startswith("-iquote") else dirs).append((folder, where))
                        break
                i += 1
            search, quote_search = [], []
            for folders, into in ((quote_dirs, quote_search), (dirs, search)):
                for folder, where in folders:
                    place = tree.place(folder)
                    if place and place[0] == "outside":
                        self.report(f"{where}: {t['name']} includes from the folder {place[1]} (outside the "
                                    f"checkout)")
                        continue
                    into.append(folder)
            starts = []
            for value, where in forced:
                starts.append((value, where, "forces the include of"))
            for pch in group.get("precompileHeaders", []):
                starts.append((pch["header"], tree.where(t, pch.get("backtrace")), "precompiles the header"))
            cwd = os.path.join(tree.build, t["paths"]["build"])
            for value, where, what in starts:
                name = value.strip()
                quoted = not (name.startswith("<") and name.endswith(">"))
                name = name.strip('<>"')
                self.include(tree, t, user, where, name, quoted, cwd if quoted else None, search, quote_search,
                             what)
            for index in group.get("sourceIndexes", []):
                s = t["sources"][index]
                place = tree.place(tree.full(s["path"]))
                if place is None:
                    continue
                self.walk(tree, t, user, tree.full(s["path"]), search, quote_search)

    def display(self, tree, full):
        place = tree.place(full)
        if place and place[0] == "checkout":
            return place[1]
        if place and place[0] == "build":
            return f"[{tree.name} tree]/{os.path.relpath(place[1], tree.build)}"
        return full

    def walk(self, tree, t, user, full, search, quote_search, depth=0):
        """Every include of a file the target compiles, found as the compiler
        finds it, and every include of those."""
        key = (id(t), full)
        if key in self.walked or depth > 64:
            return
        self.walked.add(key)
        place = tree.place(full)
        if place is None or place[0] == "build" and "/CMakeFiles/" in place[1]:
            return  # CMake's own files (the precompiled headers' wrappers, read as such)
        if place[0] == "checkout":
            layer = layer_of(place[1])
        else:
            layer = user  # a header of the build tree counts as the including target's own code
        for number, directive, argument in self.file_directives(full):
            where = f"{self.display(tree, full)}:{number}"
            if directive == "import":
                continue  # refused by the reading of the text
            m = LITERAL.match(argument)
            if not m:
                continue  # refused by the reading of the text
            name = m.group(1) or m.group(2)
            self.include(tree, t, layer, where, name, m.group(1) is not None, os.path.dirname(full), search,
                         quote_search, "includes", next_from=directive == "include_next")

    def include(self, tree, t, user, where, name, quoted, here, search, quote_search, what, next_from=False):
        folders = []
        if os.path.isabs(name):
            folders.append("/")
        else:
            if quoted and here:
                folders.append(here)
            if quoted:
                folders.extend(quote_search)
            folders.extend(search)
        for folder in folders:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isdir(candidate) or not os.path.exists(candidate):
                continue
            if os.path.isabs(name) and what == "includes" and here and \
                    not (here == tree.build or here.startswith(tree.build + os.sep)):
                self.report(f"{where}: {t['name']} {what} {name} (an absolute path; name a file of the checkout "
                            f"from its top)")
            place = tree.place(candidate)
            if leaves(folder, name, (tree.root, tree.build)):
                self.report(f"{where}: {t['name']} {what} {name} (a path that leaves the checkout)")
            kind, path = place
            if kind == "outside":
                self.report(f"{where}: {t['name']} {what} {name} ({path}: a file outside the checkout)")
                return
            if kind == "build":
                original = self.copy_of(path, user)
                if original is None:
                    self.walk(tree, t, user, path, search, quote_search)
                    return
                kind, path = "copy", original
            used = layer_of(path)
            if not allowed(user, used, self.rules):
                why = f"layer {user} may not use layer {used}" if used else f"no layer for {path}"
                copy = "a copy of " if kind == "copy" else ""
                self.report(f"{where}: {t['name']} {what} {name}, which is {copy}{path} ({why})")
            self.walk(tree, t, user, os.path.join(tree.root, path), search, quote_search)
            return
        # no file: a system header

    def copy_of(self, full, user):
        """The checkout header a file of the build tree is a copy of (the same
        bytes: configure_file(... COPYONLY), file(COPY)) when every header of
        those bytes is of a layer that user may not use; None otherwise."""
        if self.contents is None:
            self.contents = {}
            for path in sorted(self.known):
                p = os.path.join(self.root, path)
                if os.path.islink(p) or not is_header(path):
                    continue
                try:
                    if os.path.getsize(p) > 1 << 20:
                        continue
                    with open(p, "rb") as f:
                        self.contents.setdefault(hashlib.sha1(f.read()).hexdigest(), []).append(path)
                except OSError:
                    continue
        try:
            with open(full, "rb") as f:
                same = self.contents.get(hashlib.sha1(f.read()).hexdigest(), [])
        except OSError:
            return None
        if same and not any(allowed(user, layer_of(p), self.rules) for p in same):
            return same[0]
        return None

    # What a target links.
    def use(self, tree, t, user, name, layers, where, verb, tail="", note=""):
        if name in LINK_ALSO.get(t["name"], ()):
            return
        used = layers.get(name, "tests")
        if not allowed(user, used, self.rules):
            self.report(f"{where}: {t['name']} {verb} {name}{tail} (layer {user} may not use layer {used}{note})")

    def check_links(self, tree, t, user, label, layers):
        # CMake lists a static library's links with all they link: a link
        # that comes through another is the other's and named there.
        deps = tree.dependencies()
        mine = deps.get(t["name"], set())
        for dep in t.get("dependencies", []):
            other = tree.targets.get(dep["id"])
            if other is None:
                continue
            if "add_dependencies" in tree.commands(t, dep.get("backtrace"))[:1]:
                continue  # built first, not used
            name = other["name"]
            if any(name in deps.get(m, ()) for m in mine - {name} if t["name"] not in deps.get(m, ())):
                continue
            back = t["name"] in deps.get(name, ())
            self.use(tree, t, user, name, layers, tree.where(t, dep.get("backtrace")), "links",
                     ", which links it back" if back else "", "; a link cycle" if back else "")
        system = {lib.lower(): layer for layer, libs in SYSTEM_LIBS.items() for lib in libs}
        for fragment in t.get("link", {}).get("commandFragments", []):
            if fragment.get("role") != "libraries" or "backtrace" not in fragment:
                continue  # flags, and the platform's default libraries of every program
            where = tree.where(t, fragment.get("backtrace"))
            for word in fragment.get("fragment", "").split():
                self.link_word(tree, t, user, word, layers, system, where, "links")
        self.check_properties(tree, t, user, label, layers, system)

    def check_properties(self, tree, t, user, label, layers, system):
        props = tree.properties.get(t["name"], {})
        for prop, value in sorted(props.items()):
            if prop in ("TYPE", "SOURCE_DIR"):
                continue
            for ref in TARGET_REF.findall(value):
                if ref in tree.by_name or ref in layers:
                    self.use(tree, t, user, ref, layers, label, "names", f" in its {prop}")
            for item in value.split(";"):
                item = item.strip()
                if not item or item in LINK_KEYWORDS or item.startswith("::@"):
                    continue  # (::@ marks the items a call of another folder added)
                if prop.endswith("LINK_LIBRARIES"):
                    m = re.fullmatch(r"\$<LINK_ONLY:([^<>$]+)>", item)
                    if m:
                        item = m.group(1)
                    if "$<" in item:
                        continue
                    if item.startswith("-") and not item.startswith("-l"):
                        continue
                    if item in layers:
                        self.use(tree, t, user, item, layers, label, "links", f" in its {prop}")
                        continue
                    self.link_word(tree, t, user, item, layers, system, label, "links", unknown=True,
                                   tail=f" in its {prop}")
                else:
                    for word in re.split(r"[\s,=]+", item):
                        if os.path.isabs(word):
                            self.link_word(tree, t, user, word, layers, system, label, "names", tail=f" in its {prop}")

    def link_word(self, tree, t, user, word, layers, system, where, verb, unknown=False, tail=""):
        if os.path.isabs(word) or "/" in word:
            full = os.path.realpath(tree.full(word, tree.build))
            name = tree.artifacts.get(full) or tree.artifacts.get(tree.full(word, tree.build))
            if name:
                self.use(tree, t, user, name, layers, where, verb, tail)
                return
            place = tree.place(full)
            if place and place[0] != "build":
                self.report(f"{where}: {t['name']} {verb} {word}{tail} (a file the build does not make)")
            return
        if word.startswith("-l"):
            word = word[2:]
        elif word.startswith("-"):
            return
        lib = word.lower()
        for suffix in (".lib", ".a", ".dll"):
            if lib.endswith(suffix):
                lib = lib[:-len(suffix)]
        if lib.startswith("lib") and lib[3:] in system:
            lib = lib[3:]
        used = system.get(lib)
        if used is None:
            if word in layers:
                used = layers[word]
            elif not unknown:
                return  # the compiler's own libraries on a program's link line
            else:
                used = "tests"  # a library only the tests know (gtest, ...)
        if not allowed(user, used, self.rules):
            self.report(f"{where}: {t['name']} {verb} {word}{tail} (layer {user} may not use layer {used})")

    def check_cycles(self, tree, layers):
        """A link of LINK_ALSO that the used target links back."""
        deps = tree.dependencies()
        for user, used_names in LINK_ALSO.items():
            for used in used_names:
                if used not in deps.get(user, ()):
                    continue
                seen, todo = set(), [used]
                while todo:
                    n = todo.pop()
                    for d in deps.get(n, ()):
                        if d not in seen:
                            seen.add(d)
                            todo.append(d)
                if user in seen:
                    t = tree.by_name[user]
                    self.report(f"{tree.where(t, t.get('backtrace'))}: {user} links {used}, which links "
                                f"{user} back (a link cycle)")


def check_build(root, files, rules):
    """The edges of what the build does; [] for a tree without a top
    CMakeLists.txt (nothing to configure)."""
    if not os.path.isfile(os.path.join(root, "CMakeLists.txt")):
        return []
    scratch, remove = scratch_root(root)
    try:
        trees, problems = configure(root, scratch)
        check = BuildCheck(root, files, rules)
        read = []
        for name, build in sorted(trees.items()):
            try:
                read.append(Tree(root, name, build))
            except (OSError, ValueError, KeyError, IndexError, StopIteration) as e:
                problems.append(f"the {name} tree's File API reply in {build} cannot be read ({e!r})")
        found = check.run(read)
        return problems + found
    finally:
        if remove:
            shutil.rmtree(scratch, ignore_errors=True)


def table_problems():
    """Rows the tables hold twice (a dict keeps the last of them silently,
    as a merge of two branches' rows could leave them) and layers named but
    never described."""
    problems = []
    with open(__file__, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    for node in tree.body:
        if isinstance(node, ast.Assign) and isinstance(node.value, ast.Dict):
            table = node.targets[0].id if isinstance(node.targets[0], ast.Name) else "?"
            keys = [k.value for k in node.value.keys if isinstance(k, ast.Constant)]
            for key in sorted({k for k in keys if keys.count(k) > 1}):
                problems.append(f"{key} has more than one row in {table}")
    described = set(MAY_USE) | {"tests"}
    for name, table in (("MAY_USE", {u for uses in MAY_USE.values() for u in uses}),
                        ("LAYER_OF_FOLDER", set(LAYER_OF_FOLDER.values())),
                        ("LAYER_OF_FILE", set(LAYER_OF_FILE.values()))):
        for layer in sorted(table - described):
            problems.append(f"the layer {layer} of {name} is never described in MAY_USE")
    return problems


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    problems = table_problems()
    if problems:
        for p in problems:
            print(f"layers.py: {p}", file=sys.stderr)
        return 2
    rules = closed(MAY_USE)
    files = tracked_files(root)
    found = check_includes(root, files, rules) + check_cmake(root, files, rules)
    if "--text" not in argv:
        found += check_build(root, files, rules)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} edges against the layers' direction or files the check cannot place (the "
              f"rule: the tables at the top of tools/layers.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
