#!/usr/bin/env python3
"""The house's layers, checked: every #include of every C and C++ file git
knows and every target, link and source of every CMake file must point down
the allowed direction. An edge against it fails the run, named as FILE:LINE
with both layers; so does a file that belongs to no layer and anything the
check cannot follow (an include through a macro, #import, a generator
expression or a variable it cannot read in a target's links or sources,
link_libraries).

    tools/layers.py [ROOT]    check the tree at ROOT (default: this checkout)

The tables below are the rule in one place: which folder (or file) belongs
to which layer, and which layers each one may use. A layer may always use
itself; what a layer may use it may also use through the layers below it
(the lists are closed over).
"""
import ast
import fnmatch
import os
import re
import subprocess
import sys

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
    # The scanner protocols and the scanner test, over the TWAIN layer only:
    # what they need of the program comes through their own interfaces.
    "scanner.protocol": {"twain"},
    "duplex": {"shared", "afx"},
    # The TWAIN layer: the protocol over the standard's definitions.
    "twain": {"twainstandins", "shared", "afx"},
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
# Libraries of the system, by layer; every other name that no CMake file
# makes (gtest, PkgConfig::...) is left to the tests.
SYSTEM_LIBS = {
    "win32.ui": {"user32", "gdi32", "comctl32", "ole32", "oleaut32", "uuid", "winspool", "windowscodecs",
                 "comdlg32", "shell32"},
    "win32": {"kernel32", "advapi32", "winmm", "version", "Threads::Threads"},
}

# Every suffix of C and C++ code the build compiles or includes.
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".c++", ".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl",
                   ".ipp", ".tcc", ".txx", ".h.in", ".hpp.in")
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
    return path.endswith(SOURCE_SUFFIXES)


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True, text=True).stdout
    return [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]


def inside(root, path):
    """The checkout path of a file path (relative to the checkout), or None
    when it is outside the checkout or no file."""
    path = os.path.normpath(path)
    if path.startswith("..") or os.path.isabs(path):
        return None
    if os.path.isfile(os.path.join(root, path)):
        return path
    if os.path.isfile(os.path.join(root, path + ".in")):
        return path + ".in"  # a header the build configures from it
    return None


def resolve(root, source, name, quoted):
    """The checkout path an include names: for a quoted name beside the
    including file first, then from the top of the checkout (the one include
    path); None when it is no file of the checkout (a system header)."""
    places = [os.path.join(os.path.dirname(source), name)] if quoted else []
    for candidate in places + [name]:
        found = inside(root, candidate)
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
    for path in files:
        if not is_source(path):
            continue
        user = layer_of(path)
        if user is None:
            found.append(f"{path}: no layer for {path} (give its folder a row in tools/layers.py)")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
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
            target = resolve(root, path, name, quoted=m.group(1) is not None)
            if target is None:
                continue  # a system header
            used = layer_of(target)
            if not allowed(user, used, rules):
                why = f"layer {user} may not use layer {used}" if used else f"no layer for {target}"
                found.append(f"{path}:{number}: includes {name} ({why})")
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
            link_rules = rules.get(user, set()) | LINK_ALSO.get(user, set())
            if not allowed(user, used, {user: link_rules}):
                found.append(f"{where}: {target} {verb} {value} (layer {user} may not use layer {used})")

    for cf, line, target, lib in links:
        check_link(cf, line, target, lib, "links")
    for cf, line, target, lib in objects:
        check_link(cf, line, target, lib, "takes the objects of")
    return found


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
                        ("LAYER_OF_FILE", set(LAYER_OF_FILE.values())), ("LINK_ALSO", set(LINK_ALSO))):
        for layer in sorted(table - described):
            problems.append(f"the layer {layer} of {name} is never described in MAY_USE")
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = table_problems()
    if problems:
        for p in problems:
            print(f"layers.py: {p}", file=sys.stderr)
        return 2
    rules = closed(MAY_USE)
    files = tracked_files(root)
    found = check_includes(root, files, rules) + check_cmake(root, files, rules)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} edges against the layers' direction or files the check cannot place (the "
              f"rule: the tables at the top of tools/layers.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
