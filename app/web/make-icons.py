#!/usr/bin/env python3
"""Paints the page's home-screen icons (the pitch's green, its centre circle and a ball) as PNG
files of the sizes given, so that no picture is kept in the tree: make-icons.py DIR 192 512."""
import math
import struct
import sys
import zlib


def paint(size):
    rows = []
    centre = (size - 1) / 2.0
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            dx, dy = x - centre, y - centre
            r = math.hypot(dx, dy) / size
            colour = (11, 61, 30)  # the page's dark green (a maskable icon's safe zone is 80 %)
            if r < 0.40:
                stripe = int((y / size) * 8) % 2
                colour = (38, 128, 58) if stripe else (46, 142, 66)
            if 0.27 < r < 0.29:
                colour = (244, 241, 222)  # the centre circle's line
            if r < 0.16:
                colour = (250, 250, 250)  # the ball
                angle = math.atan2(dy, dx)
                if r < 0.055 or (0.11 < r < 0.16 and int((angle + math.pi) / (math.pi / 2.5)) % 2):
                    colour = (30, 30, 30)  # its panels
            row += bytes(colour)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    for size in sys.argv[2:]:
        with open(f"{folder}/icon-{size}.png", "wb") as out:
            out.write(paint(int(size)))


main()
