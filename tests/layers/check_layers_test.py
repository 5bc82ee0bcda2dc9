#!/usr/bin/env python3
"""The layer check on small source trees: the includes it lets through and the ones
it must report, file and line included."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# One file in every layer folder and one outside them, for the includes to reach.
TREE = {
    "include/camdb/camdb.h": "",
    "include/camdb/host_camera.h": "",
    "include/camdb/camdb.hpp": '#include "camdb/camdb.h"\n#include "host_camera.h"\n',
    "base/memory.h": "#include <cstddef>\n",
    "camdata/record.h": '#include "camdb/camdb.h"\n',
    "items/queries.h": "",
    "live/connection.h": "",
    "props/dispatch.h": "",
    "tests/support/fake_camera.h": "",
}

ALL_DOWN = (
    '#include "camdata/record.h"\n#include "items/queries.h"\n#include "live/connection.h"\n'
    '#include "props/dispatch.h"\n#include "base/memory.h"\n#include "camdb/camdb.h"\n'
    "#include <cstdint>\n#include <windows.h>\n"
)
MAY_BASE = "its own files, the C API headers"
MAY_CAMDATA = MAY_BASE + ", base/"
MAY_MIDDLE = MAY_CAMDATA + ", camdata/"

# name, files added to the tree, library sources named by the build, problems expected
CASES = [
    ("exports over every layer, each layer over its own folder, the base and the C API",
     {"frame/exports.cpp": ALL_DOWN,
      "camdata/selection.cpp": '#include "record.h"\n#include "base/memory.h"\n#include "camdb/host_camera.h"\n',
      "items/queries.cpp": '#include "items/queries.h"\n#include "camdata/record.h"\n',
      "live/connection.cpp": '#include "camdata/record.h"\n#include <camdb/host_camera.h>\n',
      "props/model_name.cpp": '#  include "camdata/record.h"\n'},
     ["frame/exports.cpp", "camdata/selection.cpp", "items/queries.cpp"], []),
    ("the record reaching up to the item queries",
     {"camdata/record.cpp": '#include "camdata/record.h"\n#include "items/queries.h"\n'}, [],
     ['camdata/record.cpp:2: #include "items/queries.h" reaches items/, but camdata/ may include only '
      + MAY_CAMDATA]),
    ("the base reaching up to the record",
     {"base/memory.cpp": '#include "base/memory.h"\n#include "camdata/record.h"\n'}, [],
     ['base/memory.cpp:2: #include "camdata/record.h" reaches camdata/, but base/ may include only ' + MAY_BASE]),
    ("the live builder reaching sideways to the item queries",
     {"live/connection.cpp": '#include "items/queries.h"\n'}, [],
     ['live/connection.cpp:1: #include "items/queries.h" reaches items/, but live/ may include only ' + MAY_MIDDLE]),
    ("the properties reaching sideways to the live builder, with blanks after the hash",
     {"props/forms.cpp": '// forms\n#  include "live/connection.h"\n'}, [],
     ['props/forms.cpp:2: #include "live/connection.h" reaches live/, but props/ may include only ' + MAY_MIDDLE]),
    ("a path relative to the file's folder climbing out of it",
     {"camdata/catalogue.cpp": '#include "../items/queries.h"\n'}, [],
     ['camdata/catalogue.cpp:1: #include "../items/queries.h" reaches items/ (items/queries.h), but camdata/ '
      "may include only " + MAY_CAMDATA]),
    ("an angle-bracket include of a library header",
     {"camdata/catalogue.cpp": "#include <frame/exports.h>\n", "frame/exports.h": ""}, [],
     ["camdata/catalogue.cpp:1: #include <frame/exports.h> reaches frame/, but camdata/ may include only "
      + MAY_CAMDATA]),
    ("the library using the C++ layer over its own API",
     {"frame/exports.cpp": '#include "camdb/camdb.hpp"\n'}, [],
     ['frame/exports.cpp:1: #include "camdb/camdb.hpp" reaches include/camdb/ (include/camdb/camdb.hpp), but frame/ '
      "may include only its own files, the C API headers, base/, camdata/, items/, live/, props/"]),
    ("the library using test code",
     {"live/connection.cpp": '#include "tests/support/fake_camera.h"\n'}, [],
     ['live/connection.cpp:1: #include "tests/support/fake_camera.h" reaches outside the library\'s layers, but '
      "live/ may include only " + MAY_MIDDLE]),
    ("a public header using the library's insides",
     {"include/camdb/camdb.hpp": '#include "camdb/camdb.h"\n#include "base/memory.h"\n'}, [],
     ['include/camdb/camdb.hpp:2: #include "base/memory.h" reaches base/, but include/camdb/ may include only '
      "its own files"]),
    ("a quoted include that names no file",
     {"props/forms.cpp": '#include "props/property.h"\n'}, [],
     ['props/forms.cpp:1: #include "props/property.h" names no file of the tree']),
    ("the inspector over serve and the public headers, serve over the public headers",
     {"cli/main.cpp": '#include "camdb/camdb.hpp"\n#include "serve/server.h"\n#include "render.h"\n#include <CLI/CLI.hpp>\n',
      "cli/render.h": '#include "camdb/camdb.hpp"\n',
      "serve/server.h": '#include "camdb/camdb.h"\n#include "camdb/camdb.hpp"\n'}, [], []),
    ("the inspector reaching into the library's property tables",
     {"cli/known.h": '#include "camdb/camdb.hpp"\n#include "props/dispatch.h"\n'}, [],
     ['cli/known.h:2: #include "props/dispatch.h" reaches props/, but cli/ may include only its own files, '
      "include/camdb/, serve/"]),
    ("serve reaching into the record, and back into the inspector",
     {"serve/camera.cpp": '#include "camdata/record.h"\n#include "cli/render.h"\n', "cli/render.h": ""}, [],
     ['serve/camera.cpp:1: #include "camdata/record.h" reaches camdata/, but serve/ may include only its own files, '
      "include/camdb/",
      'serve/camera.cpp:2: #include "cli/render.h" reaches cli/, but serve/ may include only its own files, '
      "include/camdb/"]),
    ("a library source among the inspector's",
     {"cli/tables.cpp": ""}, ["cli/tables.cpp"], ["cli/tables.cpp: a library source outside every layer folder"]),
    ("a library source in a folder the map does not know",
     {"extra/helpers.cpp": '#include "items/queries.h"\n'}, ["extra/helpers.cpp", "base/memory.h"],
     ["extra/helpers.cpp: a library source outside every layer folder"]),
]


def make_tree(root, files):
    for relative, text in {**TREE, **files}.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for name, files, sources, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                problems, checked = check_layers.check(root, [os.path.join(root, s) for s in sources])
                self.assertEqual(problems, expected)
                in_layers = [p for p in {**TREE, **files} if not p.startswith(("tests/", "extra/"))]
                self.assertEqual(checked, len(in_layers))

    def test_exit_status_and_output(self):
        for files, status, first_line in [
            ({}, 0, "files: every include points down the layer map"),
            ({"base/memory.cpp": '#include "props/dispatch.h"\n'}, 1, 'base/memory.cpp:1: #include "props/dispatch.h"'),
        ]:
            with self.subTest(status=status), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                out = io.StringIO()
                with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                    self.assertEqual(check_layers.main(["check_layers.py", root]), status)
                self.assertIn(first_line, out.getvalue().splitlines()[0])


if __name__ == "__main__":
    unittest.main()
