#!/usr/bin/env python3
"""Packs a folder into the worker's compressed archive.

Layout written: a u32 little-endian size of the WAD archive, then the WAD archive as one
raw deflate stream. WAD: 23 header bytes (unused by the reader), u32 entry count, per entry
u32 name length, the name (subfolders joined with backslashes), u32 offset from the start
of the archive, u32 size, u32 reserved; then the entries' bytes in directory order.

usage: pack.py SOURCE_FOLDER OUTPUT_FILE [--wad-only] [--list]
"""

import argparse
import os
import struct
import sys
import zlib

HEADER = b"KZ WAD archive\x00".ljust(23, b"\x00")


def collect(folder):
    """Every file below the folder as (archive name, path), in a stable order."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            found.append((rel.replace(os.sep, "\\"), path))
    return found


def build_wad(entries):
    """entries: list of (name bytes, data bytes) -> WAD archive bytes."""
    directory_size = 4 + sum(16 + len(name) for name, _ in entries)
    offset = len(HEADER) + directory_size
    directory = [struct.pack("<I", len(entries))]
    for name, data in entries:
        if offset + len(data) > 0xFFFFFFFF:
            raise ValueError("archive exceeds 4 GiB")
        directory.append(struct.pack("<I", len(name)) + name + struct.pack("<III", offset, len(data), 0))
        offset += len(data)
    return HEADER + b"".join(directory) + b"".join(data for _, data in entries)


def compress(wad):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return struct.pack("<I", len(wad)) + packer.compress(wad) + packer.flush()


def main(argv):
    parser = argparse.ArgumentParser(description="Pack a folder into a compressed WAD archive.")
    parser.add_argument("source", help="folder whose files become the archive's entries")
    parser.add_argument("output", help="archive file to write")
    parser.add_argument("--wad-only", action="store_true", help="write the plain WAD archive, not compressed")
    parser.add_argument("--list", action="store_true", help="print each entry's name and size")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.source):
        print(f"pack.py: {args.source} is not a folder", file=sys.stderr)
        return 2
    entries = []
    for name, path in collect(args.source):
        try:
            encoded = name.encode("cp1252")
        except UnicodeEncodeError:
            print(f"pack.py: {name} has characters outside the ANSI code page", file=sys.stderr)
            return 2
        with open(path, "rb") as f:
            entries.append((encoded, f.read()))
        if args.list:
            print(f"{len(entries[-1][1]):>10}  {name}")

    try:
        wad = build_wad(entries)
    except ValueError as err:
        print(f"pack.py: {err}", file=sys.stderr)
        return 2
    data = wad if args.wad_only else compress(wad)
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"{len(entries)} entries, {len(wad)} bytes archive, {len(data)} bytes written to {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
