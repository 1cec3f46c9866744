#!/usr/bin/env python3
"""The layer check's own tests: scratch trees with one edge each, against the
direction and along it; the check must fail the first kind, naming file and
line, and pass the second."""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "layers.py")


def run_check(files, check=CHECK, links=None):
    """Writes files (path -> text, "@ROOT@" and "@ROOTNAME@" in a text
    standing for the tree's folder and its name) and symbolic links (path ->
    where it points) into a new git tree and runs the check (the script at
    check) on it: (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text.replace("@ROOT@", root).replace("@ROOTNAME@", os.path.basename(root)))
        for path, to in (links or {}).items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            os.symlink(to, full)
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "-A"], check=True)
        done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        out = done.stdout + done.stderr
        return done.returncode, out.replace(root, "@ROOT@").replace(os.path.basename(root), "@ROOTNAME@")


class LayerCheck(unittest.TestCase):
    def test_an_include_against_the_direction_fails_naming_file_and_line(self):
        rc, out = run_check({
            "platform/afx/afxwin.h": "#pragma once\n",
            "raster/core/imgseam_win.cpp": '// seam\n#include <windows.h>\n#include "platform/afx/afxwin.h"\n',
        })
        self.assertEqual(1, rc, out)
        self.assertIn("raster/core/imgseam_win.cpp:3: includes platform/afx/afxwin.h "
                      "(layer raster.core may not use layer afx)", out)

    def test_the_core_may_not_include_a_kernel_folder(self):
        rc, out = run_check({
            "raster/fill/fillops.h": "#pragma once\n",
            "raster/core/imgselect.cpp": '#include "raster/fill/fillops.h"\n',
        })
        self.assertEqual(1, rc, out)
        self.assertIn("raster/core/imgselect.cpp:1: includes raster/fill/fillops.h "
                      "(layer raster.core may not use layer raster.fill)", out)

    def test_the_twain_layer_may_not_include_the_program(self):
        rc, out = run_check({
            "scanner/profilename.h": "#pragma once\n",
            "scanner/twain/twprofiler.cpp": '#include "scanner/profilename.h"\n',
        })
        self.assertEqual(1, rc, out)
        self.assertIn("scanner/twain/twprofiler.cpp:1: includes scanner/profilename.h "
                      "(layer twain may not use layer scanner)", out)

    def test_product_code_may_not_include_test_code(self):
        rc, out = run_check({
            "shared/tests/canvas.h": "#pragma once\n",
            "shared/msgbox.cpp": '#include "shared/tests/canvas.h"\n',
        })
        self.assertEqual(1, rc, out)
        self.assertIn("shared/msgbox.cpp:1: includes shared/tests/canvas.h (layer shared may not use layer tests)",
                      out)

    def test_a_link_against_the_direction_fails_naming_file_and_line(self):
        rc, out = run_check({
            "shared/CMakeLists.txt": "add_library(halvoshared STATIC a.cpp)\n",
            "raster/core/CMakeLists.txt": "# the core\nadd_library(rastercore STATIC b.cpp)\n"
                                          "target_link_libraries(rastercore PUBLIC\n  halvoshared)\n",
        })
        self.assertEqual(1, rc, out)
        self.assertIn("raster/core/CMakeLists.txt:3: rastercore links halvoshared "
                      "(layer raster.core may not use layer shared)", out)

    def test_the_engine_may_not_link_window_libraries(self):
        rc, out = run_check({
            "raster/core/CMakeLists.txt": "add_library(rastercore STATIC b.cpp)\n"
                                          "target_link_libraries(rastercore PUBLIC user32)\n",
        })
        self.assertEqual(1, rc, out)
        self.assertIn("rastercore links user32 (layer raster.core may not use layer win32.ui)", out)

    def test_edges_along_the_direction_pass(self):
        rc, out = run_check({
            "platform/afx/afxwin.h": "#pragma once\n",
            "base/bytes.h": "#pragma once\n",
            "shared/base/utils.h": '#pragma once\n#include "base/bytes.h"\n#include "platform/afx/afxwin.h"\n',
            "shared/draw/gdikit.h": '#pragma once\n#include <shared/base/utils.h>\n',
            "shared/controls/numbox.h": '#pragma once\n#include "shared/dialogs/wdialog.h"\n',
            "shared/dialogs/wdialog.h": '#pragma once\n#include "shared/controls/numbox.h"\n'
                                        '#include "shared/draw/gdikit.h"\n',
            "shared/panels/rollup.h": '#pragma once\n#include "shared/controls/numbox.h"\n',
            "colour/clrcolor.h": '#pragma once\n#include "base/bytes.h"\n',
            "colour/win/clrcontext.h": '#pragma once\n#include "shared/panels/rollup.h"\n',
            "raster/core/imgkernel.h": '#pragma once\n#include "colour/clrcolor.h"\n',
            "raster/fill/fillops.h": '#pragma once\n#include "raster/core/imgkernel.h"\n',
            "scanner/twain/profilename.h": "#pragma once\n",
            "scanner/scansetting.h": '#pragma once\n#include "scanner/twain/profilename.h"\n'
                                     '#include "shared/base/utils.h"\n#include <windows.h>\n',
            "scanner/tests/test_store.cpp": '#include "scanner/scansetting.h"\n#include "raster/fill/fillops.h"\n',
            "scanner/tests/fixtures/kit.h": '#include "scanner/scansetting.h"\n',
            "colour/tools/clrbooks.h": '#include "colour/win/clrcontext.h"\n',
            "colour/tests/test_books.cpp": '#include "colour/tools/clrbooks.h"\n',
            "platform/afx/CMakeLists.txt": "add_library(afx STATIC afxwin.cpp)\n"
                                           "add_library(afx_winmain OBJECT winmain.cpp)\n"
                                           "target_link_libraries(afx PUBLIC comctl32 user32 kernel32)\n",
            "shared/base/CMakeLists.txt": "add_library(halvobase STATIC utils.cpp)\n"
                                          "target_link_libraries(halvobase PUBLIC afx)\n",
            "shared/CMakeLists.txt": "add_library(halvoshared INTERFACE)\n"
                                     "target_link_libraries(halvoshared INTERFACE halvobase)\n",
            "duplex/CMakeLists.txt": 'set(PAGES pages.cpp "wiz.cpp;dib.cpp")\n'
                                     "add_executable(dupwizard WIN32 $<TARGET_OBJECTS:afx_winmain> ${PAGES})\n"
                                     "target_sources(dupwizard PRIVATE ${CMAKE_SOURCE_DIR}/duplex/app.cpp)\n"
                                     "target_link_libraries(dupwizard PRIVATE halvoshared)\n",
            "scanner/twain/CMakeLists.txt": "add_library(halvotwain STATIC a.cpp)\n"
                                            "target_link_libraries(halvotwain PUBLIC halvobase)\n",
            "scanner/twain/tests/CMakeLists.txt": "halvo_add_tests(NAME twain_tests SOURCES t.cpp LIBS gtest)\n"
                                                  "target_link_libraries(twain_tests PRIVATE $<TARGET_FILE:x>)\n",
        })
        self.assertEqual(0, rc, out)
        self.assertEqual("", out)

    def test_every_code_file_belongs_to_a_layer(self):
        # A new folder needs a row; a folder called tools, bench or fuzz is
        # test code only where the table says so (a registered tool folder)
        # or right inside a folder of the table.
        paths = [
            "shared/newpart/part.cpp",
            "scanner/tools/gen.cpp",
            "raster/core/codec/fuzz/target.cpp",
            "extra.cpp",
            "tools/newtool/tool.h",
        ]
        rc, out = run_check({path: "int x;\n" for path in paths})
        self.assertEqual(1, rc, out)
        for path in paths:
            self.assertIn(f"{path}: no layer for {path}", out)

    def test_a_registered_tool_folder_is_test_code_that_products_may_not_use(self):
        rc, out = run_check({
            "colour/tools/clrbooks.h": "#pragma once\n",
            "colour/win/clrcontext.cpp": '#include "colour/tools/clrbooks.h"\n',
            "raster/core/bench/benchkit.h": "#pragma once\n",
            "raster/core/imgcodec.cpp": '#include "raster/core/bench/benchkit.h"\n',
        })
        self.assertEqual(1, rc, out)
        self.assertIn("colour/win/clrcontext.cpp:1: includes colour/tools/clrbooks.h "
                      "(layer colour may not use layer tests)", out)
        self.assertIn("raster/core/imgcodec.cpp:1: includes raster/core/bench/benchkit.h "
                      "(layer raster.core may not use layer tests)", out)

    def test_every_source_suffix_and_both_kinds_of_include_are_read(self):
        suffixes = (".c", ".cpp", ".cc", ".cxx", ".h", ".hh", ".hpp", ".inc", ".inl", ".ipp", ".h.in")
        files = {"platform/afx/afxwin.h": "#pragma once\n"}
        for suffix in suffixes:
            files["raster/core/imgseam" + suffix] = ('// seam\n#  include "platform/afx/afxwin.h" // the layer\n'
                                                     "#include<platform/afx/afxwin.h>\n")
        rc, out = run_check(files)
        self.assertEqual(1, rc, out)
        for suffix in suffixes:
            for line in (2, 3):
                self.assertIn(f"raster/core/imgseam{suffix}:{line}: includes platform/afx/afxwin.h "
                              f"(layer raster.core may not use layer afx)", out)

    def test_includes_the_check_cannot_follow_are_refused(self):
        rc, out = run_check({
            "raster/core/imgseam.cpp": "#define SEAM <platform/afx/afxwin.h>\n#include SEAM\n"
                                       '#import "shell.tlb"\n#include \\\n  "raster/core/imgseam.h"\n',
            "raster/core/imgseam.h": "#pragma once\n",
        })
        self.assertEqual(1, rc, out)
        self.assertIn("raster/core/imgseam.cpp:2: #include SEAM (an include through a macro", out)
        self.assertIn("raster/core/imgseam.cpp:3: #import", out)
        self.assertNotIn("imgseam.cpp:4", out)  # a literal continued on the next line is read

    def test_the_shared_librarys_parts_keep_their_order(self):
        cases = [
            ("shared/base/utils.cpp", "shared/draw/gdikit.h", "shared.base", "shared.draw"),
            ("shared/draw/gdikit.cpp", "shared/controls/numbox.h", "shared.draw", "shared.controls"),
            ("shared/dialogs/wdialog.cpp", "shared/panels/rollup.h", "shared.dialogs", "shared.panels"),
            ("shared/controls/numbox.cpp", "shared/panels/rollup.h", "shared.controls", "shared.panels"),
            ("base/bytes.h", "shared/base/utils.h", "base", "shared.base"),
            ("platform/afx/afxwin.cpp", "shared/base/utils.h", "afx", "shared.base"),
        ]
        files = {}
        for user, used, _, _ in cases:
            files.setdefault(used, "#pragma once\n")
            files[user] = f'#include "{used}"\n'
        rc, out = run_check(files)
        self.assertEqual(1, rc, out)
        for user, used, a, b in cases:
            self.assertIn(f"{user}:1: includes {used} (layer {a} may not use layer {b})", out)

    def test_links_of_every_cmake_file_are_read(self):
        rc, out = run_check({
            "platform/afx/CMakeLists.txt": "add_library(afx STATIC a.cpp)\n",
            "raster/core/CMakeLists.txt": "add_library(rastercore STATIC b.cpp)\n",
            "cmake/Extra.cmake": "# more\ntarget_link_libraries(rastercore PUBLIC afx)\n",
        })
        self.assertEqual(1, rc, out)
        self.assertIn("cmake/Extra.cmake:2: rastercore links afx (layer raster.core may not use layer afx)", out)

    def test_cmake_edges_the_check_cannot_follow_or_that_go_the_wrong_way_are_refused(self):
        base = {
            "platform/afx/CMakeLists.txt": "add_library(afx STATIC a.cpp)\n",
            "platform/afx/afxwin.cpp": "int a;\n",
            "scanner/CMakeLists.txt": "add_library(sorvanecore OBJECT s.cpp)\n",
        }
        cases = [
            ("target_link_libraries(rastercore PUBLIC $<$<BOOL:ON>:afx>)",
             "rastercore links $<$<BOOL:ON>:afx> (a generator expression"),
            ("target_link_libraries(rastercore PUBLIC ${SOMETHING})",
             "rastercore links ${SOMETHING} (a generator expression or variable"),
            ("link_libraries(afx)", "link_libraries(afx) links every target of the folder"),
            ("target_sources(rastercore PRIVATE ../../platform/afx/afxwin.cpp)",
             "rastercore compiles platform/afx/afxwin.cpp (layer raster.core may not use layer afx)"),
            ("target_sources(rastercore PRIVATE ${SEAM})",
             "rastercore compiles platform/afx/afxwin.cpp (layer raster.core may not use layer afx)"),
            ("target_sources(rastercore PRIVATE $<$<BOOL:ON>:x.cpp>)",
             "rastercore takes the sources $<$<BOOL:ON>:x.cpp> (a generator expression"),
            ("target_sources(rastercore PRIVATE $<TARGET_OBJECTS:sorvanecore>)",
             "rastercore takes the objects of sorvanecore (layer raster.core may not use layer scanner)"),
            ("target_link_libraries(rastercore PUBLIC halvonowhere)",
             "rastercore links halvonowhere (layer raster.core may not use layer tests)"),
            ("target_link_libraries(rasterother PUBLIC afx)",
             "links of rasterother, a target that no CMake file of the checkout makes"),
        ]
        for text, message in cases:
            with self.subTest(text):
                files = dict(base)
                files["raster/core/CMakeLists.txt"] = ("add_library(rastercore STATIC b.cpp)\n"
                                                      "set(SEAM ${CMAKE_SOURCE_DIR}/platform/afx/afxwin.cpp)\n" + text)
                rc, out = run_check(files)
                self.assertEqual(1, rc, out)
                self.assertIn(f"raster/core/CMakeLists.txt:3: {message}", out)

    def test_a_target_of_test_code_alone_is_test_code(self):
        rc, out = run_check({
            "platform/sprof/CMakeLists.txt": "add_library(sprofwrite STATIC tools/iccwrite.cpp)\n",
            "platform/sprof/tools/iccwrite.cpp": "int w;\n",
            "duplex/CMakeLists.txt": "add_library(dibcheck STATIC c.cpp)\n"
                                     "target_link_libraries(dibcheck PUBLIC sprofwrite)\n",
        })
        self.assertEqual(1, rc, out)
        self.assertIn("duplex/CMakeLists.txt:2: dibcheck links sprofwrite (layer duplex may not use layer tests)", out)

    def test_a_cmake_file_of_no_layer_makes_no_target(self):
        rc, out = run_check({"extras/CMakeLists.txt": "add_library(extras STATIC e.cpp)\n"})
        self.assertEqual(1, rc, out)
        self.assertIn("extras/CMakeLists.txt:1: no layer for extras/CMakeLists.txt, which makes the target extras",
                      out)

    def test_a_row_twice_in_a_table_stops_the_check(self):
        with open(CHECK, encoding="utf-8") as f:
            text = f.read()
        row = '    "duplex": "duplex",\n'
        self.assertIn(row, text)
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "layers.py")
            with open(copy, "w", encoding="utf-8") as f:
                f.write(text.replace(row, row + '    "duplex": "shared",\n', 1))
            rc, out = run_check({"duplex/dib.cpp": "int d;\n"}, check=copy)
        self.assertEqual(2, rc, out)
        self.assertIn("duplex has more than one row in LAYER_OF_FOLDER", out)


# A small tree that CMake configures: the class layer (afx), the raster core
# (rastercore, with the image library rasterimage that links the fill
# kernels), the merge and fill kernels, a test folder beside each raster part
# and the test helper. PLANTED_CASES plant one edge each, written as an
# ordinary CMake or include idiom: the wrong way the raster core uses the
# class layer (or the fill kernels), the right way the merge kernels use the
# core (or the image library the fill kernels). @U@ is the using target,
# @UD@ its folder, @US@ its source, @X@ the used target, @XD@ its folder,
# @XH@ its header and @XC@ its source.
PLANTED_TREE = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.20)\nproject(planted LANGUAGES CXX)\n"
                      "include(cmake/Modules.cmake)\ninclude_directories(${CMAKE_SOURCE_DIR})\n"
                      "add_subdirectory(platform/afx)\nadd_subdirectory(raster)\n",
    "cmake/Modules.cmake": "function(halvo_add_tests)\n"
                           "  cmake_parse_arguments(T \"\" \"NAME\" \"SOURCES;LIBS\" ${ARGN})\n"
                           "  add_executable(${T_NAME} ${T_SOURCES})\n"
                           "  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})\n"
                           "@MODULES@\nendfunction()\n",
    "platform/afx/CMakeLists.txt": "add_library(afx STATIC afxwin.cpp)\n"
                                   "target_include_directories(afx INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})\n",
    "platform/afx/afxwin.h": "#pragma once\n// the class layer\n",
    "platform/afx/afxwin.cpp": '// the class layer\n#include "platform/afx/afxwin.h"\n',
    "raster/CMakeLists.txt": "@PARENT@\nadd_subdirectory(core)\nadd_subdirectory(merge)\nadd_subdirectory(fill)\n",
    "raster/core/CMakeLists.txt": "add_library(rastercore STATIC imgcore.cpp)\n"
                                  "target_include_directories(rastercore INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})\n"
                                  "add_library(rasterimage STATIC imgimage.cpp)\n"
                                  "target_link_libraries(rasterimage PUBLIC rastercore rasterfill)\n"
                                  "add_subdirectory(tests)\n",
    "raster/core/imgcore.h": "#pragma once\n// the core\n",
    "raster/core/imgimage.cpp": '#include "raster/core/imgcore.h"\n',
    "raster/core/tests/CMakeLists.txt": "halvo_add_tests(NAME raster_core_tests SOURCES t.cpp LIBS rastercore afx)\n",
    "raster/core/tests/t.cpp": '#include "platform/afx/afxwin.h"\n',
    "raster/merge/CMakeLists.txt": "add_library(rastermerge STATIC merge.cpp)\n"
                                   "target_include_directories(rastermerge INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})\n"
                                   "target_link_libraries(rastermerge PUBLIC rastercore)\n"
                                   "# the kernels' tests\n"
                                   "add_subdirectory(tests)\n",
    "raster/merge/tests/CMakeLists.txt": "halvo_add_tests(NAME raster_merge_tests SOURCES t.cpp LIBS rastermerge)\n",
    "raster/merge/tests/t.cpp": '#include "raster/core/imgcore.h"\n',
    "raster/fill/CMakeLists.txt": "add_library(rasterfill STATIC fill.cpp)\n"
                                  "target_link_libraries(rasterfill PUBLIC rastermerge rastercore)\n",
    "raster/fill/fill.cpp": '#include "raster/core/imgcore.h"\n',
}
WRONG = {"U": "rastercore", "UD": "raster/core", "US": "imgcore.cpp", "X": "afx", "XD": "platform/afx",
         "XH": "afxwin.h", "XC": "afxwin.cpp", "WHY": "(layer raster.core may not use layer afx)"}
RIGHT = {"U": "rastermerge", "UD": "raster/merge", "US": "merge.cpp", "X": "rastercore", "XD": "raster/core",
         "XH": "imgcore.h", "XC": "imgcore.cpp"}
# The first line a case adds to the using folder's CMakeLists.txt.
L = "@UD@/CMakeLists.txt:6"
# (name, planted: cmake = lines added to the using folder's CMakeLists.txt,
# source = lines added to its source (from line 2), files, links, parent =
# raster/CMakeLists.txt, tests = the using folder's tests/CMakeLists.txt,
# modules = the test helper's body; the messages the wrong way must give;
# what the right way plants instead where it differs, or "wrong"/"right":
# the placeholders of that side).
PLANTED_CASES = [
    ("target_include_directories across with a short include",
     {"cmake": "target_include_directories(@U@ PRIVATE ${CMAKE_SOURCE_DIR}/@XD@)", "source": '#include "@XH@"'},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("include_directories across with a bracketed short include",
     {"cmake": "include_directories(../../@XD@)", "source": "#include <@XH@>"},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("include_directories SYSTEM across",
     {"cmake": "include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/@XD@)", "source": "#include <@XH@>"},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("an include folder as a compile option",
     {"cmake": "target_compile_options(@U@ PRIVATE -I${CMAKE_SOURCE_DIR}/@XD@)", "source": '#include "@XH@"'},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("another target's include folders through $<TARGET_PROPERTY>",
     {"cmake": "target_include_directories(@U@ PRIVATE $<TARGET_PROPERTY:@X@,INTERFACE_INCLUDE_DIRECTORIES>)",
      "source": '#include "@XH@"'},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("the target's INCLUDE_DIRECTORIES set as a property",
     {"cmake": "set_property(TARGET @U@ APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/@XD@)",
      "source": '#include "@XH@"'},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("a source file's own INCLUDE_DIRECTORIES",
     {"cmake": "set_property(SOURCE @US@ APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/@XD@)",
      "source": '#include "@XH@"'},
     ["@UD@/@US@:2: @U@ includes @XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("a header written by file(WRITE) in the build tree",
     {"cmake": 'file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/seam/seam.h "#include \\"@XD@/@XH@\\"\\n")\n'
               "target_include_directories(@U@ PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/seam)",
      "source": '#include "seam.h"'},
     ["@UD@/seam/seam.h:1: @U@ includes @XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("a header written by file(GENERATE) in the build tree",
     {"cmake": 'file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/gen/seam.h CONTENT "#include <@XD@/@XH@>\\n")\n'
               "target_include_directories(@U@ PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/gen)",
      "source": "#include <seam.h>"},
     ["@UD@/gen/seam.h:1: @U@ includes @XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("a header configured from a variable in the build tree",
     {"files": {"@UD@/seam.h.in": '#include "@SEAM@"\n'},
      "cmake": "set(SEAM @XD@/@XH@)\nconfigure_file(seam.h.in ${CMAKE_CURRENT_BINARY_DIR}/conf/seam.h)\n"
               "target_include_directories(@U@ PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/conf)",
      "source": '#include "seam.h"'},
     ["@UD@/conf/seam.h:1: @U@ includes @XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("another layer's header copied by configure_file",
     {"cmake": "configure_file(${CMAKE_SOURCE_DIR}/@XD@/@XH@ ${CMAKE_CURRENT_BINARY_DIR}/copy/@XH@ COPYONLY)\n"
               "target_include_directories(@U@ PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/copy)",
      "source": '#include "@XH@"'},
     ["@UD@/@US@:2: @U@ includes @XH@, which is a copy of @XD@/@XH@ @WHY@"], {}),
    ("-include of a checkout path",
     {"cmake": "target_compile_options(@U@ PRIVATE -include ${CMAKE_SOURCE_DIR}/@XD@/@XH@)"},
     [L + ": @U@ forces the include of @ROOT@/@XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("-include of a name on the include path",
     {"cmake": 'target_compile_options(@U@ PRIVATE "SHELL:-include @XD@/@XH@")'},
     [L + ": @U@ forces the include of @XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("-include for the whole folder",
     {"parent": "add_compile_options(-include ${CMAKE_SOURCE_DIR}/@XD@/@XH@)"},
     ["raster/CMakeLists.txt:1: @U@ forces the include of @ROOT@/@XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("target_precompile_headers of a path",
     {"cmake": "target_precompile_headers(@U@ PRIVATE ${CMAKE_SOURCE_DIR}/@XD@/@XH@)"},
     [L + ": @U@ precompiles the header @ROOT@/@XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("target_precompile_headers of a bracketed name",
     {"cmake": "target_precompile_headers(@U@ PRIVATE <@XD@/@XH@>)"},
     [L + ": @U@ precompiles the header @XD@/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("cmake_language(CALL)",
     {"cmake": "cmake_language(CALL target_link_libraries @U@ PUBLIC @X@)"},
     [L + ": @U@ links @X@ @WHY@"], {}),
    ("cmake_language(EVAL)",
     {"cmake": 'cmake_language(EVAL CODE "target_link_libraries(@U@ PUBLIC @X@)")'},
     ["@U@ links @X@ @WHY@"], {}),
    ("set_property on LINK_LIBRARIES",
     {"cmake": "set_property(TARGET @U@ APPEND PROPERTY LINK_LIBRARIES @X@)"},
     [L + ": @U@ links @X@ @WHY@"], {}),
    ("set_property on INTERFACE_LINK_LIBRARIES",
     {"cmake": "set_property(TARGET @U@ APPEND PROPERTY INTERFACE_LINK_LIBRARIES @X@)"},
     ["@UD@/CMakeLists.txt:1: @U@ links @X@ in its INTERFACE_LINK_LIBRARIES @WHY@"], {}),
    ("set_property on SOURCES",
     {"cmake": "set_property(TARGET @U@ APPEND PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/@XD@/@XC@)"},
     [L + ": @U@ compiles @XD@/@XC@ @WHY@"], {}),
    ("set_target_properties on LINK_LIBRARIES",
     {"cmake": "set_target_properties(@U@ PROPERTIES LINK_LIBRARIES @X@)"},
     [L + ": @U@ links @X@ @WHY@"], {}),
    ("set_target_properties on INTERFACE_LINK_LIBRARIES",
     {"cmake": "set_target_properties(@U@ PROPERTIES INTERFACE_LINK_LIBRARIES @X@)"},
     ["@UD@/CMakeLists.txt:1: @U@ links @X@ in its INTERFACE_LINK_LIBRARIES @WHY@"], {}),
    ("set_target_properties on SOURCES",
     {"cmake": 'set_target_properties(@U@ PROPERTIES SOURCES "@US@;${CMAKE_SOURCE_DIR}/@XD@/@XC@")'},
     [L + ": @U@ compiles @XD@/@XC@ @WHY@"], {}),
    ("target_link_options with a target's file",
     {"cmake": "target_link_options(@U@ PUBLIC $<TARGET_FILE:@X@>)"},
     ["@UD@/CMakeLists.txt:1: @U@ names @X@ in its INTERFACE_LINK_OPTIONS @WHY@"], {}),
    ("target_link_options with a target's linker file",
     {"cmake": "target_link_options(@U@ PRIVATE $<TARGET_LINKER_FILE:@X@>)"},
     ["@UD@/CMakeLists.txt:1: @U@ names @X@ in its LINK_OPTIONS @WHY@"], {}),
    ("CMake code pulled by include() from a .txt file",
     {"files": {"@UD@/links.txt": "# links\ntarget_link_libraries(@U@ PUBLIC @X@)\n"}, "cmake": "include(links.txt)"},
     ["@UD@/links.txt:2: @U@ links @X@ @WHY@"], {}),
    ("CMake code pulled by include() from a file without a suffix",
     {"files": {"@UD@/seam/links": "target_link_libraries(@U@ PUBLIC @X@)\n"},
      "cmake": "include(${CMAKE_CURRENT_SOURCE_DIR}/seam/links)"},
     ["@UD@/seam/links:1: @U@ links @X@ @WHY@"], {}),
    ("a link inside a function defined in a test folder",
     {"tests": "function(link_kit target)\n  target_link_libraries(${target} PUBLIC @X@)\nendfunction()",
      "cmake": "link_kit(@U@)"},
     ["@UD@/tests/CMakeLists.txt:3: @U@ links @X@ @WHY@"], {}),
    ("a link inside the test helper's body",
     {"modules": "  if(TARGET @U@)\n    target_link_libraries(@U@ PUBLIC @X@)\n  endif()"},
     ["cmake/Modules.cmake:6: @U@ links @X@ @WHY@"], {}),
    ("a sources variable set in the parent folder and appended locally",
     {"parent": "set(RASTER_SEAM ${CMAKE_SOURCE_DIR}/@XD@/@XC@)",
      "cmake": "list(APPEND RASTER_SEAM @US@)\ntarget_sources(@U@ PRIVATE ${RASTER_SEAM})"},
     ["@UD@/CMakeLists.txt:7: @U@ compiles @XD@/@XC@ @WHY@"], {}),
    ("a links variable set in the parent folder and appended locally",
     {"parent": "set(RASTER_LIBS @X@)",
      "cmake": "list(APPEND RASTER_LIBS kernel32)\ntarget_link_libraries(@U@ PUBLIC ${RASTER_LIBS})"},
     ["@UD@/CMakeLists.txt:7: @U@ links @X@ @WHY@"], {}),
    ("another layer's .rc compiled in",
     {"files": {"@XD@/res.rc": "// resources\n"},
      "cmake": "target_sources(@U@ PRIVATE ${CMAKE_SOURCE_DIR}/@XD@/res.rc)"},
     [L + ": @U@ compiles @XD@/res.rc @WHY@"], {}),
    ("a .rc that includes across",
     {"files": {"@UD@/seam.rc": '#include "@XD@/@XH@"\n'}, "cmake": "target_sources(@U@ PRIVATE seam.rc)"},
     ["@UD@/seam.rc:1: includes @XD@/@XH@ @WHY@"], {}),
    ("a header ending .H",
     {"files": {"@UD@/seam.H": '#pragma once\n#include "@XD@/@XH@"\n'}, "source": '#include "@UD@/seam.H"'},
     ["@UD@/seam.H:2: includes @XD@/@XH@ @WHY@"], {}),
    ("a header ending .tpp",
     {"files": {"@UD@/seam.tpp": '#pragma once\n#include "@XD@/@XH@"\n'}, "source": '#include "@UD@/seam.tpp"'},
     ["@UD@/seam.tpp:2: includes @XD@/@XH@ @WHY@"], {}),
    ("a header without a suffix",
     {"files": {"@UD@/seam": '#pragma once\n#include "@XD@/@XH@"\n'}, "source": '#include "@UD@/seam"'},
     ["@UD@/seam:2: includes @XD@/@XH@ @WHY@"], {}),
    ("a symbolically linked header",
     {"links": {"@UD@/seam.h": "../../@XD@/@XH@"}, "source": '#include "@UD@/seam.h"'},
     ["@UD@/@US@:2: includes @UD@/seam.h, which is @XD@/@XH@ @WHY@"], {}),
    ("a symbolically linked folder",
     {"links": {"@UD@/seam": "../../@XD@"}, "source": '#include "@UD@/seam/@XH@"'},
     ["@UD@/@US@:2: includes @UD@/seam/@XH@, which is @XD@/@XH@ @WHY@"], {}),
    ("an absolute include path",
     {"source": '#include "@ROOT@/@XD@/@XH@"'},
     ["@UD@/@US@:2: includes @ROOT@/@XD@/@XH@ (@ROOT@/@XD@/@XH@: an absolute path"],
     {"source": '#include "@XD@/@XH@"'}),
    ("a path that leaves the checkout and comes back",
     {"source": '#include "../../../@ROOTNAME@/@XD@/@XH@"'},
     ["@UD@/@US@:2: includes ../../../@ROOTNAME@/@XD@/@XH@ (@ROOT@/@XD@/@XH@: a path that leaves the checkout"],
     {"source": '#include "../../@XD@/@XH@"'}),
    ("the core linking the fill kernels, which link it back",
     {"cmake": "target_link_libraries(@U@ PUBLIC @X@)",
      "wrong": {"X": "rasterfill", "WHY": "(layer raster.core may not use layer raster.fill)"},
      "right": {"U": "rasterimage", "UD": "raster/core", "US": "imgcore.cpp", "X": "rasterfill"}},
     [L + ": @U@ links @X@ @WHY@"], {}),
]


def plant(case, side):
    """The files and links of a planted case's tree, the wrong or the right
    way, and the messages expected."""
    _, planted, messages, right = case
    values = dict(WRONG if side == "wrong" else RIGHT)
    values.update(planted.get(side, {}))
    if side == "right":
        planted = dict(planted, **right)

    def fill(text):
        for key in sorted(values, key=len, reverse=True):
            text = text.replace("@" + key + "@", values[key])
        return text

    files = {path: text for path, text in PLANTED_TREE.items()}
    for source in ("raster/core/imgcore.cpp", "raster/merge/merge.cpp"):
        files[source] = "// the code\n"
    files["raster/CMakeLists.txt"] = files["raster/CMakeLists.txt"].replace("@PARENT@",
                                                                            fill(planted.get("parent", "")))
    files["cmake/Modules.cmake"] = files["cmake/Modules.cmake"].replace("@MODULES@", fill(planted.get("modules", "")))
    for key, path in (("cmake", "@UD@/CMakeLists.txt"), ("source", "@UD@/@US@"),
                      ("tests", "@UD@/tests/CMakeLists.txt")):
        if key in planted:
            files[fill(path)] += fill(planted[key]) + "\n"
    for path, text in planted.get("files", {}).items():
        files[fill(path)] = fill(text)
    links = {fill(path): fill(to) for path, to in planted.get("links", {}).items()}
    return files, links, [fill(m) for m in messages]


def run_planted(check=CHECK):
    """Every planted case both ways, in parallel: {(case name, side): (exit
    code, output, messages expected)}."""
    jobs = max(1, int(os.environ.get("HALVO_JOBS", "4")))
    work = [(case, side) for case in PLANTED_CASES for side in ("wrong", "right")]

    def one(item):
        case, side = item
        files, links, messages = plant(case, side)
        rc, out = run_check(files, check=check, links=links)
        return (case[0], side), (rc, out, messages)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        return dict(pool.map(one, work))


class PlantedEdges(unittest.TestCase):
    """Edges planted as ordinary CMake and include idioms: the check reads
    what the build does, so each wrong way fails naming file and line (or
    the target), and the same idiom the right way passes."""

    @classmethod
    def setUpClass(cls):
        cls.results = run_planted()

    def test_the_bare_tree_passes(self):
        files, links, _ = plant(("bare", {}, [], {}), "wrong")
        rc, out = run_check(files, links=links)
        self.assertEqual(0, rc, out)
        self.assertEqual("", out)

    def test_each_planted_edge_fails_the_wrong_way_and_passes_the_right_way(self):
        for name, _, _, _ in PLANTED_CASES:
            with self.subTest(name):
                rc, out, messages = self.results[(name, "wrong")]
                self.assertEqual(1, rc, out)
                for message in messages:
                    self.assertIn(message, out)
                rc, out, _ = self.results[(name, "right")]
                self.assertEqual(0, rc, out)
                self.assertEqual("", out)

    def test_a_product_target_may_not_include_from_outside_the_checkout(self):
        case = ("outside", {"cmake": "target_include_directories(@U@ PRIVATE ${CMAKE_SOURCE_DIR}/..)"}, [], {})
        files, links, _ = plant(case, "wrong")
        rc, out = run_check(files, links=links)
        self.assertEqual(1, rc, out)
        self.assertRegex(out, r"raster/core/CMakeLists.txt:6: rastercore includes from the folder \S+ \(outside the "
                              r"checkout\)")

    def test_the_cases_cover_every_idiom_once(self):
        names = [name for name, _, _, _ in PLANTED_CASES]
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual(42, len(names))

if __name__ == "__main__":
    unittest.main()
