#!/usr/bin/env python3
"""Writes the benchmark's two products as folders of files, the same bytes on every run.

  large: about 200 MB in 2,000 files below 40 subfolders (sizes spread from 4 KB to 2 MB)
  small: 20,000 files of 256 bytes to 4 KB below 100 subfolders

Contents mix stretches that deflate cannot shrink (like packed textures and sound),
low-entropy stretches (like meshes and tables) and runs (like padding), so the archive
packs to roughly 60 percent, as game data tends to.

usage: make-bench-data.py OUTPUT_FOLDER [large|small ...]
"""

import os
import random
import sys

# Ten symbols of skewed frequencies: translated random bytes carry about three bits each.
WEIGHTS = [64, 48, 32, 32, 24, 16, 16, 12, 8, 4]
SKEWED = b"".join(bytes([0x30 + k]) * count for k, count in enumerate(WEIGHTS))


def content(rng, size):
    parts = []
    left = size
    while left > 0:
        n = min(left, rng.randint(512, 32768))
        kind = rng.random()
        if kind < 0.38:
            parts.append(rng.randbytes(n))
        elif kind < 0.88:
            parts.append(rng.randbytes(n).translate(SKEWED))
        else:
            parts.append(bytes([rng.randrange(256)]) * n)
        left -= n
    return b"".join(parts)


def sizes_large(rng):
    total = 200 * 1000 * 1000
    raw = [rng.lognormvariate(0, 1.2) for _ in range(2000)]
    scale = total / sum(raw)
    return [max(4096, min(2 * 1024 * 1024, int(r * scale))) for r in raw]


def sizes_small(rng):
    return [rng.randint(256, 4096) for _ in range(20000)]


PRODUCTS = {
    "large": (sizes_large, 40, 1),
    "small": (sizes_small, 100, 2),
}


def write_product(root, name):
    sizes_of, folders, seed = PRODUCTS[name]
    rng = random.Random(seed)
    target = os.path.join(root, name)
    total = 0
    sizes = sizes_of(rng)
    for i, size in enumerate(sizes):
        folder = os.path.join(target, "data%02d" % (i % folders))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "file%05d.bin" % i), "wb") as f:
            f.write(content(rng, size))
        total += size
    print(f"{name}: {len(sizes)} files, {total} bytes in {target}")


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[0]
    for name in argv[1:] or list(PRODUCTS):
        if name not in PRODUCTS:
            print(f"make-bench-data.py: unknown product {name}", file=sys.stderr)
            return 2
        write_product(root, name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
