#!/usr/bin/env python3
"""The import check against small programs built here: one linked against zlib1.dll must fail
it, the same program with zlib linked in must pass, also when carried as a resource."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-imports.py")
TRIPLES = {"i686": "i686-w64-mingw32", "x86_64": "x86_64-w64-mingw32"}

PROGRAM = b'#include <zlib.h>\nint main(void) { return zlibVersion()[0] == 0; }\n'
HOST = b"int main(void) { return 0; }\n"


def run(cmd):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def check(*args):
    return run([sys.executable, CHECK] + list(args))


class CheckImports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="kz-check-imports-")
        cls.built = {}
        for arch, triple in TRIPLES.items():
            d = os.path.join(cls.tmp.name, arch)
            os.makedirs(d)
            src, host_src = os.path.join(d, "zprobe.c"), os.path.join(d, "host.c")
            write(src, PROGRAM)
            write(host_src, HOST)
            gcc = triple + "-gcc-posix"
            exe = {"dll": os.path.join(d, "zdll.exe"), "static": os.path.join(d, "zstatic.exe")}
            # Without -static the linker takes zlib's import library, as the worker once did.
            cls.build([gcc, "-o", exe["dll"], src, "-lz"])
            cls.build([gcc, "-static", "-o", exe["static"], src, "-lz"])
            for kind in ("dll", "static"):
                rc, res, host = (os.path.join(d, "host_%s.%s" % (kind, e)) for e in ("rc", "res", "exe"))
                write(rc, b'272 TEMPLATE "%s"\n' % exe[kind].encode())
                cls.build([triple + "-windres", "-O", "coff", "-o", res, rc])
                cls.build([gcc, "-static", "-o", host, host_src, res])
                exe["host_" + kind] = host
            cls.built[arch] = exe

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @staticmethod
    def build(cmd):
        r = run(cmd)
        if r.returncode != 0:
            raise RuntimeError("%s failed:\n%s" % (" ".join(cmd), r.stdout))

    def test_zlib_dll_fails_and_static_zlib_passes(self):
        for arch, exe in self.built.items():
            for kind, code in (("dll", 1), ("static", 0), ("host_dll", 1), ("host_static", 0)):
                with self.subTest(arch=arch, program=kind):
                    r = check(exe[kind])
                    self.assertEqual(r.returncode, code, r.stdout)
                    self.assertEqual("zlib1.dll" in r.stdout, code == 1, r.stdout)
        # The carried program is named as such, not its host.
        r = check(self.built["i686"]["host_dll"])
        self.assertIn("[resource TEMPLATE/272] imports zlib1.dll", r.stdout)

    def test_reader_agrees_with_objdump(self):
        for arch, exe in self.built.items():
            for kind in ("dll", "static"):
                with self.subTest(arch=arch, program=kind):
                    dump = run([TRIPLES[arch] + "-objdump", "-p", exe[kind]]).stdout
                    expected = [l.split(":", 1)[1].strip() for l in dump.splitlines() if "DLL Name:" in l]
                    listed = check("--list", exe[kind]).stdout.splitlines()[0]
                    self.assertEqual(listed.split(": ", 1)[1].split(", "), expected)

    def test_unreadable_file_is_an_error(self):
        not_pe = os.path.join(self.tmp.name, "not_pe.exe")
        write(not_pe, b"MZ" + b"\0" * 100)
        for path in (not_pe, os.path.join(self.tmp.name, "missing.exe")):
            with self.subTest(path=path):
                self.assertEqual(check(path).returncode, 2)


if __name__ == "__main__":
    unittest.main()
