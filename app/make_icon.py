#!/usr/bin/env python3
"""Draws the program's icon, an amber sign on a post over graphite (the skin's colours), for
both systems from one drawing:
  make_icon.py ico OUT.ico        Windows: 16, 32 and 48 pixels of 32-bit pictures in one file
  make_icon.py png SIZE OUT.png   Linux: one size, for the desktop's icon theme"""
import struct
import sys
import zlib

GRAPHITE = (0x2b, 0x2d, 0x30)
AMBER = (0xf0, 0xa0, 0x30)
DARK = (0x1a, 0x1b, 0x1d)


def pixel(x, y, n):
    """The colour (r, g, b, a) at (x, y) of an n-pixel icon, y counted from the top."""
    u, v = x / n, y / n
    if 0.12 <= u < 0.88 and 0.10 <= v < 0.58:  # the sign
        edge = u < 0.17 or u >= 0.83 or v < 0.15 or v >= 0.53
        if not edge and 0.25 <= u < 0.75 and any(abs(v - row) < 0.025 + 0.5 / n for row in (0.26, 0.36, 0.46)):
            return DARK + (255,)  # lines of writing
        return AMBER + (255,)
    if 0.44 <= u < 0.56 and 0.58 <= v < 0.92:  # the post
        return AMBER + (255,)
    if 0.04 <= u < 0.96 and 0.04 <= v < 0.96:  # the ground
        return GRAPHITE + (255,)
    return (0, 0, 0, 0)


def image(n):
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):  # bottom-up
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for r, g, b, a in (pixel(x, y, n) for x in range(n))))
    mask_row = ((n + 31) // 32) * 4
    return header + b"".join(rows) + bytes(mask_row * n)


def ico():
    sizes = (16, 32, 48)
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def png(n):
    """An n-pixel RGBA PNG of the drawing."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, n)) for x in range(n)) for y in range(n))
    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "ico":
        data, out = ico(), sys.argv[2]
    elif len(sys.argv) == 4 and sys.argv[1] == "png" and sys.argv[2].isdigit():
        data, out = png(int(sys.argv[2])), sys.argv[3]
    else:
        sys.exit(__doc__)
    with open(out, "wb") as f:
        f.write(data)


main()
