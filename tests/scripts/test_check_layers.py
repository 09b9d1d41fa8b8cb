"""scripts/check-layers on small trees: it passes a tree that keeps the
layers, and names the file and line of an include that breaks them."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers")

# A tree that keeps the layers: each file includes only downwards.
CLEAN = {
    "base/Errors.h": "",
    "gfx/Color.h": '#include "base/Errors.h"\n',
    "platform/Platform.h": '#include "gfx/Color.h"\n',
    "platform/posix/FileLock.h": '#include "base/Errors.h"\n',
    "platform/posix/AtomicFile.cpp": '#include "platform/posix/FileLock.h"\n',
    "platform/x11/X11Platform.cpp": '#include "platform/posix/FileLock.h"\n',
    "controls/FlatButton.cpp": '#include "gfx/Color.h"\n#include <QWidget>\n',
    "options/OptionsWindow.h": '#include "controls/FlatButton.h"\n\n#include "settings/IniFile.h"\n',
    "settings/IniFile.h": '#include "platform/posix/AtomicFile.h"\n',
    "view/ViewerWindow.cpp": '#include "view/ViewerWindow.h"\n#include "settings/IniFile.h"\n',
    "app/AppWindows.cpp": '#include "view/ViewerWindow.h"\n#include "options/OptionsWindow.h"\n',
    "tests/view/test_viewer.cpp": '#include "app/AppWindows.h"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        code, out = run(CLEAN)
        self.assertEqual(code, 0, out)

    def test_each_broken_rule_fails_naming_file_and_line(self):
        cases = [
            ("an upward include", "gfx/Color.cpp", '#include "gfx/Color.h"\n#include "controls/FlatButton.h"\n',
             "gfx/Color.cpp:2:"),
            ("a sibling window folder", "save/SaveWindow.cpp", '#include "view/ViewerWindow.h"\n',
             "save/SaveWindow.cpp:1:"),
            ("another folder's window", "view/EditPanel.cpp", '\n\n#include "options/OptionsWindow.h"\n',
             "view/EditPanel.cpp:3:"),
            ("a file in a subfolder", "platform/x11/X11.cpp", '#include "app/AppWindows.h"\n',
             "platform/x11/X11.cpp:1:"),
            ("a POSIX helper using a desktop's code", "platform/posix/FileLock.cpp",
             '#include "platform/posix/FileLock.h"\n#include "platform/Platform.h"\n',
             "platform/posix/FileLock.cpp:2:"),
            ("a POSIX helper drawing", "platform/posix/UserFolders.cpp", '#include "gfx/Color.h"\n',
             "platform/posix/UserFolders.cpp:1:"),
        ]
        for name, rel, text, where in cases:
            with self.subTest(name):
                code, out = run({**CLEAN, rel: text})
                self.assertEqual(code, 1, out)
                self.assertIn(where, out)
                self.assertEqual(len(out.strip().splitlines()), 1, out)

    def test_the_project_keeps_its_layers(self):
        done = subprocess.run([sys.executable, SCRIPT, ROOT], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main()
