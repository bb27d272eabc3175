#!/usr/bin/env python3
"""Draws the uninstaller's header bitmap (240x80, 8 bits per pixel) and its icon
(32x32, 16 colours): an open carton on a dusk gradient with an arrow lifting out of it.
Writes resources/uninstall/header.bmp and resources/uninstall/app.ico."""
import math
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "uninstall")


def carton(x, y, cx, cy, s):
    """Colour of the carton-and-arrow motif at (x, y) around the centre (cx, cy), scale s,
    or None for background."""
    u = (x - cx) / s
    v = (y - cy) / s
    # arrow: shaft and head pointing up and to the right, leaving the box
    ax, ay = u - 0.25, v + 0.1
    rx = (ax - ay) / math.sqrt(2)
    ry = (ay + ax) / math.sqrt(2)
    if -0.12 < ry < 0.12 and -0.55 < rx < 0.05:
        return (250, 196, 60)
    if 0.05 <= rx < 0.4 and abs(ry) < (0.4 - rx) * 0.9:
        return (250, 196, 60)
    # box body
    if -0.7 < u < 0.5 and 0.05 < v < 0.85:
        shade = 150 + int(60 * (v - 0.05))
        return (shade, int(shade * 0.72), int(shade * 0.42))
    # open flaps
    if -0.7 < u < -0.1 and -0.15 < v <= 0.05 and v > -0.15 + (u + 0.7) * 0.05:
        return (214, 160, 96)
    if -0.1 <= u < 0.5 and -0.2 < v <= 0.05:
        return (190, 138, 80)
    return None


def header_pixel(x, y):
    t = x / 239.0
    base = (int(18 + 30 * t), int(40 + 60 * t), int(92 + 70 * t))
    glow = max(0.0, 1.0 - math.hypot(x - 190, (y - 40) * 1.6) / 70.0)
    base = tuple(min(255, int(c + 80 * glow)) for c in base)
    motif = carton(x, y, 190, 38, 34.0)
    return motif if motif else base


def quantise(rgb, step):
    return tuple(min(255, (c // step) * step + step // 2) for c in rgb)


def palette_for(colours):
    """The distinct colours of the picture, coarser until they fit 256 entries."""
    for step in (1, 2, 4, 6, 8, 12, 16):
        pal = sorted({quantise(c, step) for c in colours})
        if len(pal) <= 256:
            return pal + [(0, 0, 0)] * (256 - len(pal))
    raise SystemExit("too many colours")


def nearest(pal, rgb):
    return min(range(len(pal)), key=lambda i: sum((a - b) ** 2 for a, b in zip(pal[i], rgb)))


def write_header(path):
    width, height = 240, 80
    pal = palette_for([header_pixel(x, y) for y in range(height) for x in range(width)])
    cache = {}
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            rgb = header_pixel(x, y)
            if rgb not in cache:
                cache[rgb] = nearest(pal, rgb)
            row.append(cache[rgb])
        rows.append(bytes(row))  # 240 is a multiple of 4: no padding
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in pal)
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as out:
        out.write(head + info + colours + pixels)


ICON_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def write_icon(path):
    size = 32
    xor_rows, and_rows = [], []
    for y in range(size - 1, -1, -1):
        nibbles, mask_bits = [], []
        for x in range(size):
            rgb = carton(x + 0.5, y + 0.5, 17, 15, 17.0)
            if rgb is None:
                nibbles.append(0)
                mask_bits.append(1)
            else:
                nibbles.append(nearest(ICON_PALETTE, rgb))
                mask_bits.append(0)
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        and_rows.append(bytes(int("".join(str(b) for b in mask_bits[i:i + 8]), 2) for i in range(0, size, 8)))
    xor = b"".join(xor_rows)
    mask = b"".join(and_rows)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in ICON_PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + colours + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_header(os.path.join(OUT, "header.bmp"))
    write_icon(os.path.join(OUT, "app.ico"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
