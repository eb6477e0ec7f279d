#!/usr/bin/env python3
"""Draws the status item's icon: three stacked cards, black on transparent.

The menu bar tints template images itself, so only the alpha channel carries
the drawing. Writes a 36 x 36 PNG (18 x 18 points at 2x) with the standard
library only. Usage: make-status-icon.py [output path]
"""

import struct
import sys
import zlib

SIZE = 36
SAMPLES = 4  # per axis, for smooth edges


def rounded_rect(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies inside the rounded rectangle."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def coverage(x, y):
    """1 where ink is, 0 elsewhere, for a point in icon coordinates (top left origin)."""
    # The front card, filled except for two text lines cut out of it.
    if rounded_rect(x, y, 4, 14, 32, 32, 3):
        for line_top, line_right in ((18.5, 26), (23.5, 20)):
            if rounded_rect(x, y, 8.5, line_top, line_right, line_top + 2.4, 1.2):
                return 0
        return 1
    # The cards behind it show only their top edges, narrower the further back.
    for left, top, right in ((7, 9.5, 29), (10, 5, 26)):
        if rounded_rect(x, y, left, top, right, top + 2.6, 1.3):
            return 1
    return 0


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    hits += coverage(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            alpha = round(255 * hits / SAMPLES ** 2)
            row += bytes((0, 0, 0, alpha))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "Resources/icon.png"
    with open(target, "wb") as out:
        out.write(png(render()))


if __name__ == "__main__":
    main()
