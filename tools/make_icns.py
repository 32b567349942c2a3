#!/usr/bin/env python3
"""Draws the Halvix application icon and writes it as an .icns file (one 128x128 PNG entry, 'ic07')."""
import struct
import sys
import zlib

SIZE = 128


def pixel(x, y):
    # Rounded square with a vertical blue gradient and a white "H".
    r = 28
    cx = min(max(x, r), SIZE - 1 - r)
    cy = min(max(y, r), SIZE - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    t = y / (SIZE - 1)
    base = (int(40 + 30 * t), int(110 - 40 * t), int(230 - 60 * t), 255)
    in_stem = (34 <= x < 50 or 78 <= x < 94) and 30 <= y < 98
    in_bar = 50 <= x < 78 and 56 <= y < 72
    return (245, 248, 255, 255) if in_stem or in_bar else base


def png_bytes():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    png = png_bytes()
    entry = b"ic07" + struct.pack(">I", 8 + len(png)) + png
    data = b"icns" + struct.pack(">I", 8 + len(entry)) + entry
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
