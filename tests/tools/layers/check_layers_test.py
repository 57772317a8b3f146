#!/usr/bin/env python3
"""The layering check on small trees: each forbidden include is found and named with its line."""
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

found = importlib.util.spec_from_file_location("check_layers", sys.argv.pop(1))
check_layers = importlib.util.module_from_spec(found)
found.loader.exec_module(check_layers)


def tree(files):
    root = Path(tempfile.mkdtemp(prefix="layers-"))
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return root


# A tree that keeps every rule: each case adds one file to it.
BASE = {
    "platform/core/file.cpp": '#include <unistd.h>\n#include <sqlite3.h>\n#include "platform/core/file.h"\n',
    "platform/core/file.h": "#include <string>\n",
    "foundation/trace/trace.cpp": '#include <cstdint>\n#include "platform/core/file.h"\n',
    "status_window/detail/detail.cpp": '#include "session/library_state.h"\n',
    "session/library_state.h": '#include "foundation/trace/trace.h"\n',
    "monitor_api/vqrmon.h": "#include <stdint.h>\n",
    "monitor_api/start_view.cpp": '#include "status_window/detail/detail.h"\n',
    "tests/a_test.cpp": '#include "sim/printer/state.h"\n#include <gtest/gtest.h>\n',
    "sim/printer/state.cpp": '#include "link/twapi.h"\n#include <unistd.h>\n',
}

CASES = [
    # (file, its text, the words the fault names)
    ("link/tw_api.cpp", "#include <string>\n\n#include <dlfcn.h>\n", ["link/tw_api.cpp:3", "<dlfcn.h>"]),
    ("status/x.cpp", "#include <sqlite3.h>\n", ["status/x.cpp:1", "<sqlite3.h>"]),
    ("status_window/views/v.cpp", "#include <QWidget>\n", ["status_window/views/v.cpp:1", "<QWidget>"]),
    ("link/snmp.cpp", '#include "sim/printer/snmp.h"\n', ["link/snmp.cpp:1", "sim/"]),
    ("platform/ui/a.cpp", '#include "sim/twapi/a.h"\n', ["platform/ui/a.cpp:1", "sim/"]),
    ("tools/vqrstat/main.cpp", '#include "sim/printer/state.h"\n', ["tools/vqrstat/main.cpp:1", "sim/"]),
    ("session/base_info.cpp", '#include "status_window/detail/detail.h"\n', ["session/base_info.cpp:1", "higher layer status_window/"]),
    ("foundation/config/x.cpp", '#include "tests/support/test_env.h"\n', ["foundation/config/x.cpp:1", "no subsystem layer"]),
    ("sim/twapi/x.cpp", '#include "tests/support/test_env.h"\n', ["include each other"]),
]


class Rules(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(check_layers.check(tree(BASE)), [])

    def test_the_public_header_may_be_included_from_below(self):
        files = dict(BASE, **{"foundation/config/defaults.cpp": '#include "monitor_api/vqrmon.h"\n'})
        self.assertEqual(check_layers.check(tree(files)), [])

    def test_each_forbidden_include_is_named_with_its_line(self):
        for name, text, words in CASES:
            with self.subTest(name=name):
                faults = check_layers.check(tree(dict(BASE, **{name: text})))
                self.assertTrue(any(all(word in fault for word in words) for fault in faults), faults)

    def test_a_new_source_folder_needs_a_layer(self):
        faults = check_layers.check(tree(dict(BASE, **{"extras/CMakeLists.txt": "", "extras/a.cpp": ""})))
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("extras/", faults[0])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
