#!/usr/bin/env python3
"""Packs a folder with tools/pack.py and installs it with the real worker under Wine.

usage: pack_roundtrip.py BIN_DIR   (run inside tools/wine-test, which sets up Wine)
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import pack  # noqa: E402  the packer's own walk gives the archive's entry order


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    bin_dir = sys.argv[1]
    wine = os.environ.get("WINE", "/usr/lib/wine/wine64")
    work = tempfile.mkdtemp(prefix="kzpack_")
    try:
        rng = random.Random(7)
        product = os.path.join(work, "product")
        files = {
            "game.exe": bytes(rng.randrange(256) for _ in range(70000)),
            os.path.join("data", "levels", "1.map"): b"level one" * 1000,
            os.path.join("data", "empty.bin"): b"",
            "Readme.txt": "Grüße\r\n".encode("cp1252"),
        }
        for name, data in files.items():
            path = os.path.join(product, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

        archive = os.path.join(work, "data.kzc")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "pack.py"), product, archive], check=True,
                       stdout=subprocess.DEVNULL)
        destination = os.path.join(work, "dest")
        info = os.path.join(work, "setup.txt")
        with open(info, "wb") as f:
            f.write(("DestinationPath %s\\\r\nCompressedResourceFilename %s\r\nIgnoreProgramGroupCreation 1\r\n"
                     % (windows_path(destination), windows_path(archive))).encode("cp1252"))
        record = os.path.join(work, "record.txt")
        subprocess.run([wine, os.path.join(bin_dir, "frontend.exe"), "--quiet", "--timeout", "30000",
                        "--out", windows_path(record), windows_path(info)],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=60)

        with open(record, "rb") as f:
            lines = f.read().decode("cp1252").splitlines()
        failures = []
        if "X 0" not in lines or "T PROGRESS 100" not in lines:
            failures.append("run did not end normally: %r" % lines[-3:])
        if any(line.startswith("T ERROR") for line in lines):
            failures.append("worker reported %r" % [l for l in lines if l.startswith("T ERROR")])
        for name, data in files.items():
            path = os.path.join(destination, name)
            if not os.path.exists(path):
                failures.append("%s missing" % name)
                continue
            with open(path, "rb") as f:
                if f.read() != data:
                    failures.append("%s differs" % name)
        names = [name for name, _ in pack.collect(product)]
        with open(os.path.join(destination, "deinst.log"), "rb") as f:
            expected = b"PN \r\nCN \r\n" + b"".join(b"NC " + n.encode("cp1252") + b"\r\n" for n in names)
            # Folder reference lines (SD) follow the file lines.
            if not f.read().startswith(expected):
                failures.append("deinst.log differs")
        if os.path.exists(archive):
            failures.append("archive still there")
        for failure in failures:
            print("FAILED:", failure)
        print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
