"""tests/wayland/bed/private: the command runs with a /tmp of its own, in
which the command's folder, the checkout and the folders named in
BILDFANG_BED_KEEP stay in sight wherever they lie (a build made with
`cmake -B /tmp/build`), and nothing else of the old /tmp does."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PRIVATE = os.path.join(ROOT, "tests", "wayland", "bed", "private")


def can_unshare():
    return shutil.which("unshare") and subprocess.run(
        ["unshare", "--user", "--map-root-user", "--mount", "true"],
        capture_output=True).returncode == 0


@unittest.skipUnless(can_unshare(), "no user namespaces here")
class PrivateBed(unittest.TestCase):
    def test_the_programs_and_kept_folders_stay_in_sight_below_tmp(self):
        with tempfile.TemporaryDirectory(dir="/tmp") as program_dir, \
                tempfile.TemporaryDirectory(dir="/tmp") as build, \
                tempfile.NamedTemporaryFile(dir="/tmp") as stranger:
            helpers = os.path.join(build, "tests", "wayland")
            os.makedirs(helpers)
            with open(os.path.join(helpers, "helper"), "w") as f:
                f.write("x")
            probe = os.path.join(program_dir, "probe")
            with open(probe, "w") as f:
                f.write("#!/bin/sh\nfor p in \"$@\"; do [ -e \"$p\" ] && echo \"seen $p\" "
                        "|| echo \"gone $p\"; done\nid -u\n")
            os.chmod(probe, 0o755)
            env = dict(os.environ, BILDFANG_BED_KEEP=build + ":/no/such/folder")
            done = subprocess.run(
                [PRIVATE, probe, os.path.join(helpers, "helper"), stranger.name,
                 os.path.join(ROOT, "tests")],
                capture_output=True, text=True, env=env, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            lines = done.stdout.split("\n")
            self.assertEqual(lines[:3], [
                "seen " + os.path.join(helpers, "helper"),
                "gone " + stranger.name,
                "seen " + os.path.join(ROOT, "tests")])
            self.assertEqual(lines[3], "1000")  # an ordinary user id


if __name__ == "__main__":
    unittest.main()
