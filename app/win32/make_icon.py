#!/usr/bin/env python3
"""Writes the program's icon: an amber sign on a post over graphite, the skin's colours,
at 16, 32 and 48 pixels, as an .ico file of 32-bit pictures (usage: make_icon.py OUT)."""
import struct
import sys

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


def main():
    sizes = (16, 32, 48)
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


main()
