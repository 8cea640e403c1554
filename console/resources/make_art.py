#!/usr/bin/env python3
"""Writes the console's placeholder pictures into art/: one PNG per resource id, in the sizes
the windows lay out for (tiles, headers, the splash shape, the menu image strip, icons).

Run it again after changing a size; the pictures are committed so that a build needs no Python.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def disc(colour, size):
    """A filled circle in colour with a lighter ring, transparent outside."""
    r0, g0, b0 = colour
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if d > c:
            return (0, 0, 0, 0)
        if d > c - 3:
            return (min(255, r0 + 60), min(255, g0 + 60), min(255, b0 + 60), 255)
        shade = 1.0 - 0.4 * (y / size)
        return (int(r0 * shade), int(g0 * shade), int(b0 * shade), 255)

    return pixel


def main():
    art = os.path.join(HERE, "art")
    os.makedirs(art, exist_ok=True)
    # Tile pictures of the presets, the language and password pictures: 48 x 48.
    tiles = {254: (40, 110, 190), 246: (200, 90, 30), 258: (60, 150, 60), 257: (130, 60, 160),
             269: (180, 40, 60), 231: (30, 130, 170), 245: (170, 130, 20)}
    for pid, colour in tiles.items():
        write_png(os.path.join(art, "png%d.png" % pid), 48, 48, disc(colour, 48))
    # The launch pad's header: a brand bar 320 x 60 on white.
    write_png(os.path.join(art, "png247.png"), 320, 60,
              lambda x, y: (23, 145, 217, 255) if 8 <= y < 52 and x < 12 + (52 - y) * 5 else
              (255, 255, 255, 0))
    # The not-connected veil: a translucent grey with diagonal stripes, stretched over the tiles.
    write_png(os.path.join(art, "png251.png"), 64, 64,
              lambda x, y: (120, 120, 120, 110) if (x + y) % 16 < 8 else (200, 200, 200, 90))
    # The splash: a rounded card on white (white is cut away by the window shape).
    def splash(x, y):
        w, h, r = 480, 300, 30
        cx = min(max(x, r), w - 1 - r)
        cy = min(max(y, r), h - 1 - r)
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return (255, 255, 255, 255)
        t = y / h
        return (int(20 + 40 * t), int(60 + 60 * t), int(120 + 80 * t), 255)
    write_png(os.path.join(art, "bmp234.png"), 480, 300, splash)
    write_png(os.path.join(art, "bmp232.png"), 480, 300, splash)
    # The menu's image strip: 22 images of 16 x 15 on magenta (the mask colour).
    def strip(x, y):
        i = x // 16
        lx = x % 16
        if 2 <= lx <= 13 and 2 <= y <= 12:
            return ((i * 53) % 200 + 40, (i * 97) % 200 + 40, (i * 31) % 200 + 40, 255)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp220.png"), 22 * 16, 15, strip)
    # Icons: the preset console (101) and the launch pad (249).
    write_png(os.path.join(art, "ico101.png"), 32, 32, disc((23, 145, 217), 32))
    write_png(os.path.join(art, "ico249.png"), 32, 32, disc((80, 80, 80), 32))


if __name__ == "__main__":
    main()
