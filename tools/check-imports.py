#!/usr/bin/env python3
"""Reads the import tables of Windows programs and fails when one needs a DLL that a plain
Windows machine does not have. Programs carried inside a program's resources are read too.
Wine ships DLLs of its own (zlib1.dll among them), so only the files themselves tell.

usage: check-imports.py --build-root ROOT     the deliverables of ROOT/i686 and ROOT/x86_64
       check-imports.py FILE...               any programs
       add --list to print every image's imports
exit code: 0 all fine, 1 a DLL outside the system set or a deliverable not in shape, 2 unreadable
"""
import os
import struct
import sys

# The Windows system set: every DLL that any Windows version the deliverables support has.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
    "ole32.dll", "oleaut32.dll", "version.dll", "comctl32.dll", "comdlg32.dll", "ddraw.dll",
    "winmm.dll", "msvcrt.dll",
}

# Per target folder: the deliverables, and those that carry an uninstaller of the same build.
DELIVERABLES = ("Stagehand.exe", "uninstall.exe")
CARRIES_UNINSTALLER = ("Stagehand.exe",)
TARGETS = ("i686", "x86_64")
RELEASE_TARGET = "i686"

DIR_IMPORT, DIR_RESOURCE, DIR_DELAY_IMPORT = 1, 2, 13


class PeError(Exception):
    pass


class PeImage:
    """The parts of a PE file the check needs: sections, data directories, symbol table."""

    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        machine, nsections, _, self.symbol_table, self.symbol_count, optsize, _ = \
            struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        magic = self.u16(opt)
        if magic not in (0x10B, 0x20B):
            raise PeError("unknown optional header 0x%x" % magic)
        self.is64 = magic == 0x20B
        ndirs_at = opt + (108 if self.is64 else 92)
        ndirs = self.u32(ndirs_at)
        self.dirs = [struct.unpack_from("<II", data, ndirs_at + 4 + 8 * i) for i in range(min(ndirs, 16))]
        self.sections = []
        sect = opt + optsize
        for i in range(nsections):
            vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, sect + 40 * i + 8)
            self.sections.append((va, max(vsize, rawsize), rawptr, rawsize))

    def u16(self, off):
        return self._unpack("<H", off)

    def u32(self, off):
        return self._unpack("<I", off)

    def _unpack(self, fmt, off):
        if off < 0 or off + struct.calcsize(fmt) > len(self.data):
            raise PeError("read past the end at 0x%x" % off)
        return struct.unpack_from(fmt, self.data, off)[0]

    def offset(self, rva):
        for va, size, rawptr, rawsize in self.sections:
            if va <= rva < va + size and rva - va < rawsize:
                return rawptr + rva - va
        raise PeError("address 0x%x outside every section" % rva)

    def cstring(self, rva):
        off = self.offset(rva)
        end = self.data.find(b"\0", off)
        if end < 0:
            raise PeError("unterminated name")
        return self.data[off:end].decode("latin-1")

    def directory(self, index):
        return self.dirs[index] if index < len(self.dirs) else (0, 0)

    def stripped(self):
        return self.symbol_table == 0 and self.symbol_count == 0

    def imports(self):
        """DLL names of the import and the delay-import tables, in table order."""
        names = []
        for index, entry_size, name_at in ((DIR_IMPORT, 20, 12), (DIR_DELAY_IMPORT, 32, 4)):
            rva, size = self.directory(index)
            if rva == 0 or size == 0:
                continue
            off = self.offset(rva)
            while True:
                entry = self.data[off:off + entry_size]
                if len(entry) < entry_size or entry == b"\0" * entry_size:
                    break
                names.append(self.cstring(struct.unpack_from("<I", entry, name_at)[0]))
                off += entry_size
        return names

    def embedded_images(self):
        """(resource path, bytes) of every resource that is itself a PE image."""
        rva, size = self.directory(DIR_RESOURCE)
        if rva == 0 or size == 0:
            return []
        base = self.offset(rva)
        found = []

        def label(name_field):
            if name_field & 0x80000000:
                at = base + (name_field & 0x7FFFFFFF)
                length = self.u16(at)
                return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return str(name_field)

        def walk(table, path, depth):
            if depth > 3:
                raise PeError("resource tree too deep")
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                name_field, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                here = path + [label(name_field)]
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, here, depth + 1)
                    continue
                data_rva, data_size = struct.unpack_from("<II", self.data, base + target)
                start = self.offset(data_rva)
                blob = self.data[start:start + data_size]
                if blob[:2] == b"MZ":
                    try:
                        PeImage(blob)
                    except PeError:
                        continue
                    found.append(("/".join(here[:2]), blob))

        walk(0, [], 0)
        return found


def foreign_imports(image):
    return [name for name in image.imports() if name.lower() not in SYSTEM_DLLS]


def check_image(label, image, listing, depth=0):
    """Checks one image and the images inside it; returns (problems, embedded images)."""
    problems = []
    dlls = image.imports()
    if listing:
        print("%s%s: %s" % ("  " * depth, label, ", ".join(dlls) or "(no imports)"))
    for name in foreign_imports(image):
        problems.append("%s imports %s, which is not a Windows system DLL" % (label, name))
    embedded = []
    for where, blob in image.embedded_images():
        inner = PeImage(blob)
        inner_label = "%s[resource %s]" % (label, where)
        embedded.append((inner_label, blob, inner))
        more, deeper = check_image(inner_label, inner, listing, depth + 1)
        problems += more
        embedded += deeper
    return problems, embedded


def read_image(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        return PeImage(data)
    except PeError as e:
        raise PeError("%s: %s" % (path, e))


def check_files(paths, listing):
    problems = []
    for path in paths:
        found, _ = check_image(path, read_image(path), listing)
        problems += found
    return problems


def check_build_root(root, listing):
    """The deliverables of both targets; the release target's also have to be stripped, and
    the uninstaller a program carries has to be the uninstall.exe of the same build."""
    problems = []
    for target in TARGETS:
        bindir = os.path.join(root, target, "bin")
        for name in DELIVERABLES:
            path = os.path.join(bindir, name)
            image = read_image(path)
            found, embedded = check_image(path, image, listing)
            problems += found
            images = [(path, image)] + [(lbl, img) for lbl, _, img in embedded]
            if target == RELEASE_TARGET:
                problems += ["%s carries symbols" % lbl for lbl, img in images if not img.stripped()]
            if name in CARRIES_UNINSTALLER:
                with open(os.path.join(bindir, "uninstall.exe"), "rb") as f:
                    uninstaller = f.read()
                if not any(blob == uninstaller for _, blob, _ in embedded):
                    problems.append("%s does not carry %s byte for byte"
                                    % (path, os.path.join(bindir, "uninstall.exe")))
    return problems


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv if a != "--list"]
    try:
        if args[:1] == ["--build-root"] and len(args) == 2:
            problems = check_build_root(args[1], listing)
        elif args and not args[0].startswith("--"):
            problems = check_files(args, listing)
        else:
            print(__doc__.strip(), file=sys.stderr)
            return 2
    except (OSError, PeError, struct.error) as e:
        print("check-imports: %s" % e, file=sys.stderr)
        return 2
    for p in problems:
        print("check-imports: " + p, file=sys.stderr)
    if not problems:
        print("check-imports: every image imports only Windows system DLLs")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
