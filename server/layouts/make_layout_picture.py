#!/usr/bin/env python3
"""Writes the default layout's picture: a grey oval on grass with a white start/finish line at the
bottom, where the layout's start/finish marker sits (48 %, 82 %). Plain zlib, so the build needs
nothing but Python.

usage: make_layout_picture.py <png path>"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 525, 300
GRASS, ASPHALT, LINE = (96, 160, 80), (110, 110, 110), (255, 255, 255)


def pixel(x, y):
    cx, cy = WIDTH / 2, HEIGHT / 2
    outer = ((x - cx) / 230) ** 2 + ((y - cy) / 125) ** 2
    inner = ((x - cx) / 170) ** 2 + ((y - cy) / 75) ** 2
    if outer > 1 or inner < 1:
        return GRASS
    return LINE if abs(x - cx) < 3 and y > cy else ASPHALT


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\0" + bytes(c for x in range(WIDTH) for c in pixel(x, y)) for y in range(HEIGHT))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
