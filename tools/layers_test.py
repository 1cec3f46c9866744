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


def run_check(files):
    """Writes files (path -> text) into a new git tree and runs the check on
    it: (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "-A"], check=True)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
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
            "shared/bytes.h": "#pragma once\n",
            "shared/msgbox.h": '#pragma once\n#include "platform/afx/afxwin.h"\n',
            "colour/clrcolor.h": '#pragma once\n#include "shared/base/bytes.h"\n',
            "raster/core/imgkernel.h": '#pragma once\n#include "colour/clrcolor.h"\n',
            "raster/fill/fillops.h": '#pragma once\n#include "raster/core/imgkernel.h"\n',
            "scanner/twain/profilename.h": "#pragma once\n",
            "scanner/scansetting.h": '#pragma once\n#include "scanner/twain/profilename.h"\n'
                                     '#include "shared/base/msgbox.h"\n',
            "scanner/tests/test_store.cpp": '#include "scanner/scansetting.h"\n#include "raster/fill/fillops.h"\n',
            "platform/afx/CMakeLists.txt": "add_library(afx STATIC a.cpp)\n"
                                           "target_link_libraries(afx PUBLIC comctl32 user32 kernel32)\n",
            "shared/CMakeLists.txt": "add_library(halvoshared STATIC a.cpp)\n"
                                     "target_link_libraries(halvoshared PUBLIC afx)\n",
            "scanner/twain/CMakeLists.txt": "add_library(halvotwain STATIC a.cpp)\n"
                                            "target_link_libraries(halvotwain PUBLIC halvoshared)\n",
        })
        self.assertEqual(0, rc, out)
        self.assertEqual("", out)


if __name__ == "__main__":
    unittest.main()
