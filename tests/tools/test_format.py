#!/usr/bin/env python3
"""tools/format --check names the files that would change and fails on them only; without
--check it formats them so that the check passes."""
import os
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FORMAT = os.path.join(ROOT, "tools", "format")

GOOD = "int Twice(int x)\n{\n    if (x > 0) {\n        return 2 * x;\n    }\n    return 0;\n}\n"
BAD = "int Twice(int x) {\n  if (x>0)\n  {\n    return 2*x; }\n  return 0;\n}\n"


def run(*args):
    return subprocess.run([FORMAT] + list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


class FormatTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.good = os.path.join(self.dir.name, "good.cpp")
        self.bad = os.path.join(self.dir.name, "bad.cpp")
        for path, text in ((self.good, GOOD), (self.bad, BAD)):
            with open(path, "w") as f:
                f.write(text)

    def tearDown(self):
        self.dir.cleanup()

    def test_check_names_only_the_file_that_would_change(self):
        result = run("--check", self.good, self.bad)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("bad.cpp would change", result.stdout)
        self.assertNotIn("good.cpp", result.stdout)
        self.assertEqual(run("--check", self.good).returncode, 0)

    def test_format_then_check_passes_and_gives_the_house_style(self):
        self.assertEqual(run(self.bad).returncode, 0)
        self.assertEqual(run("--check", self.bad).returncode, 0)
        with open(self.bad) as f:
            self.assertEqual(f.read(), GOOD)


if __name__ == "__main__":
    unittest.main()
