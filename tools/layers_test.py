#!/usr/bin/env python3
"""The layer check's own tests: scratch trees with one edge each, against the
direction and along it; the check must fail the first kind, naming file and
line, and pass the second."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "layers.py")


def run_check(files, check=CHECK):
    """Writes files (path -> text) into a new git tree and runs the check
    (the script at check) on it: (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "-A"], check=True)
        done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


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
                                            "target_link_libraries(halvotwain PUBLIC halvoshared)\n",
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

if __name__ == "__main__":
    unittest.main()
