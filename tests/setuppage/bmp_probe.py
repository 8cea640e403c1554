#!/usr/bin/env python3
"""Reads a BMP file by its header alone and prints "<magic> <width> <height> <bits> <r>,<g>,<b>"
for the pixel at x, y (counted from the top left): an independent reader of the track pictures."""
import struct
import sys


def main():
    path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    magic = data[0:2].decode("latin-1")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    row = (abs(height) - 1 - y) if height > 0 else y
    at = offset + row * stride + x * step
    b, g, r = data[at], data[at + 1], data[at + 2]
    print("%s %d %d %d %d,%d,%d" % (magic, width, abs(height), bits, r, g, b))


if __name__ == "__main__":
    main()
