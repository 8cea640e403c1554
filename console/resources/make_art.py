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
    # The column chooser's check boxes: an empty box and a box with a green tick, 16 x 16 each, on
    # magenta (the mask colour).
    def boxes(x, y):
        i, lx = x // 16, x % 16
        if lx in (2, 13) and 2 <= y <= 13 or y in (2, 13) and 2 <= lx <= 13:
            return (90, 90, 90, 255)
        if 3 <= lx <= 12 and 3 <= y <= 12:
            tick = i == 1 and (abs(y - (13 - lx)) <= 1 if lx >= 6 else abs(y - (lx + 3)) <= 1) and 4 <= lx <= 11
            return (20, 160, 40, 255) if tick else (255, 255, 255, 255)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp15008.png"), 32, 16, boxes)
    # Icons: the preset console (101) and the launch pad (249).
    write_png(os.path.join(art, "ico101.png"), 32, 32, disc((23, 145, 217), 32))
    write_png(os.path.join(art, "ico249.png"), 32, 32, disc((80, 80, 80), 32))

    page_art(art)
    widget_art(art)
    chart_art(art)
    print_art(art)
    monitor_art(art)
    decoder_art(art)
    timing_art(art)
    camera_art(art)
    registration_dialog_art(art)
    registration_art(art)
    setup_art(art)
    diagnostics_art(art)
    monitor_page_art(art)
    simulator_art(art)
    copy_competitors_art(art)
    distribution_art(art)
    page_button_art(art)


def page_button_art(art):
    """The faces of the page buttons while their page is current (153 x 21, the current page's red
    of 17000, with the page's emblem at the right end; the caption is drawn over it in white): the
    setup page (13675: a pencil), the timing page (14659: a stopwatch), the championship page
    (10121: a yellow flag) and the replay page (12017: a ring)."""
    def stopwatch(u, v):
        if ring(0.5, 0.55, 0.25, 0.4)(u, v) or (0.45 <= u <= 0.55 and 0.05 <= v <= 0.18):
            return (245, 245, 245)
        if 0.47 <= u <= 0.53 and 0.3 <= v <= 0.58:
            return (245, 245, 245)
        return None

    def replay(u, v):
        return (245, 245, 245) if ring(0.5, 0.5, 0.22, 0.38)(u, v) else None
    for pid, emblem in ((13675, pencil_shape), (14659, stopwatch), (10121, flag_of((224, 166, 31))),
                        (12017, replay)):
        write_png(os.path.join(art, "png%d.png" % pid), 153, 21, page_face(emblem))


DECODER_PICTURE_IDS = [16508, 16509, 16510, 16511, 16512, 16513, 16514, 16515, 16516, 16517,
                       16518, 16520, 16521, 16522, 16524, 16523, 16525, 16526, 16527, 16528,
                       16529, 16532, 16531, 16530, 16533, 16602, 16604, 16608, 16616, 16606,
                       16507, 16626, 16623, 16619, 16629, 16540, 16607, 16609, 16611, 16655,
                       16617, 16658]


def decoder_box(body, led, size=48):
    """A decoder housing: a rounded box in body colour with a lighter top, an LED and two sockets."""
    def pixel(x, y):
        if not (4 <= x < size - 4 and 10 <= y < size - 6):
            return (0, 0, 0, 0)
        if (x in (4, size - 5) or y in (10, size - 7)):
            return (40, 40, 40, 255)
        if 30 <= y < 36 and (10 <= x < 16 or 20 <= x < 26):
            return (30, 30, 30, 255)
        if 15 <= y < 19 and size - 14 <= x < size - 10:
            return led + (255,)
        shade = 1.15 if y < 18 else 1.0
        return tuple(min(255, int(c * shade)) for c in body) + (255,)
    return pixel


def mark(kind, size=48):
    """An overlay mark in the lower right quarter: cross, check, dot or exclamation."""
    colours = {"cross": (222, 50, 50), "check": (84, 177, 39), "dot": (224, 166, 31),
               "exclaim": (255, 200, 15), "blue": (29, 79, 116)}
    colour = colours[kind]

    def pixel(x, y):
        cx, cy, r = size - 12, size - 12, 10
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if d > r:
            return (0, 0, 0, 0)
        lx, ly = x - cx, y - cy
        white = False
        if kind == "cross":
            white = abs(abs(lx) - abs(ly)) < 1.6 and abs(lx) < 6
        elif kind == "check":
            white = (abs(ly - lx * -1 + 2) < 1.6 and -1 <= lx <= 5) or (abs(ly - lx - 0) < 1.6 and -5 <= lx <= 0)
        elif kind == "exclaim":
            white = abs(lx) < 1.6 and (-6 <= ly <= 2 or 4 <= ly <= 6)
        if d > r - 1.5:
            return (60, 60, 60, 255)
        return (255, 255, 255, 255) if white else colour + (255,)
    return pixel


def decoder_art(art):
    """The 42 decoder pictures of the decoder widgets, by their table index."""
    grey = (170, 170, 170)
    pictures = {
        0: decoder_box((120, 120, 130), (84, 177, 39)),      # track-side box
        1: decoder_box((23, 110, 190), (84, 177, 39)),       # single-loop decoder, active
        2: decoder_box(grey, (130, 130, 130)),
        3: decoder_box((20, 140, 120), (84, 177, 39)),       # extended-loop decoder
        4: decoder_box(grey, (130, 130, 130)),
        5: decoder_box((40, 60, 150), (84, 177, 39)),        # any other decoder
        6: decoder_box(grey, (130, 130, 130)),
        7: mark("cross"), 8: mark("check"), 9: mark("dot"), 10: mark("exclaim"),
        25: decoder_box((150, 70, 30), (84, 177, 39)),       # type 23
        27: mark("blue"),
        29: decoder_box((90, 40, 120), (84, 177, 39)),       # type 240
        37: decoder_box((170, 120, 20), (84, 177, 39)),      # type 38
        38: decoder_box(grey, (130, 130, 130)),
    }
    small = {16: (84, 177, 39), 17: (222, 50, 50), 18: (224, 166, 31),
             30: (84, 177, 39), 31: (224, 166, 31), 32: (222, 50, 50), 33: (160, 160, 160)}
    for n, colour in small.items():
        pictures[n] = disc(colour, 16)
    # The loop mark under a marker: a black bar with two white dashes.
    pictures[20] = lambda x, y: ((255, 255, 255, 255) if 6 <= y < 10 and x % 5 < 2 else (30, 30, 30, 255)) \
        if 4 <= y < 12 else (0, 0, 0, 0)
    sizes = {n: 16 for n in list(small) + [20]}
    for n, pid in enumerate(DECODER_PICTURE_IDS):
        pixel = pictures.get(n, decoder_box((60 + n * 4, 90, 140), (84, 177, 39)))
        size = sizes.get(n, 48)
        write_png(os.path.join(art, "png%d.png" % pid), size, size, pixel)
    # The decoder list's image strips (16 x 16 from 16502, 24 x 24 from 16500) on magenta, the
    # mask colour: 3 a connected decoder, 4 a lost one, 7 GPS locked, 9 GPS not available.
    strip_colours = {3: (23, 110, 190), 4: (170, 170, 170), 7: (84, 177, 39), 9: (222, 50, 50)}
    for pid, size in ((16502, 16), (16500, 24)):
        def strip(x, y, size=size):
            colour = strip_colours.get(x // size)
            lx = x % size
            if colour and 2 <= lx < size - 2 and 3 <= y < size - 3:
                return colour + (255,)
            return (255, 0, 255, 255)
        write_png(os.path.join(art, "bmp%d.png" % pid), 10 * size, size, strip)
    # The passing list's signal quality (16 x 16 strip on magenta): image 5 - quality, three bars
    # of which 3, 2, 1 or none are lit (green, green, amber, red).
    quality_colours = {2: (84, 177, 39), 3: (84, 177, 39), 4: (224, 166, 31), 5: (222, 50, 50)}

    def quality(x, y):
        image, lx = x // 16, x % 16
        colour = quality_colours.get(image)
        bar = (lx - 2) // 4
        if colour is None or not 0 <= bar < 3 or (lx - 2) % 4 == 3 or y < 12 - bar * 4 or y >= 14:
            return (255, 0, 255, 255)
        return colour + (255,) if bar < 5 - image else (180, 180, 180, 255)
    write_png(os.path.join(art, "bmp16534.png"), 6 * 16, 16, quality)
    # The passing check's header: a decoder box with a lit loop light.
    write_png(os.path.join(art, "png16625.png"), 48, 48, decoder_box((40, 120, 200), (255, 231, 15)))
    # The checked-timeline mark: a green tick on transparent.
    write_png(os.path.join(art, "png16650.png"), 16, 16,
              lambda x, y: (84, 177, 39, 255) if (x < 7 and abs(y - (x + 6)) <= 1 and x >= 2)
              or (x >= 6 and abs(y - (18 - x)) <= 1 and x < 15) else (0, 0, 0, 0))


def page_art(art):
    """The page framework's header: buttons, banner, logo, watermarks, notification badges."""
    # Page buttons (153 x 21): the normal dark red and the current page's brighter one.
    write_png(os.path.join(art, "png17001.png"), 153, 21,
              lambda x, y: (150 - y * 2, 14, 10, 255))
    write_png(os.path.join(art, "png17000.png"), 153, 21,
              lambda x, y: (230 - y * 2, 60, 30, 255))
    # The left banner: a blue wedge on transparent; the right logo: a ring with a bar.
    write_png(os.path.join(art, "png17021.png"), 360, 60,
              lambda x, y: (23, 145, 217, 255) if 6 <= y < 54 and x < 20 + (54 - y) * 6 else (0, 0, 0, 0))
    write_png(os.path.join(art, "png17012.png"), 96, 40,
              lambda x, y: (40, 40, 40, 255) if (10 <= y < 30 and (x < 30 or 40 <= x < 90)) else (0, 0, 0, 0))
    write_png(os.path.join(art, "png17003.png"), 96, 40,
              lambda x, y: (120, 120, 120, 255) if 10 <= y < 30 else (0, 0, 0, 0))
    write_png(os.path.join(art, "png17011.png"), 64, 120, lambda x, y: (245, 245, 250, 255))
    # Watermarks: diagonal pale stripes, orange for alpha (17026), blue for beta (17013).
    write_png(os.path.join(art, "png17026.png"), 120, 60,
              lambda x, y: (255, 200, 150, 255) if (x + y) % 40 < 6 else (0, 0, 0, 0))
    write_png(os.path.join(art, "png17013.png"), 120, 60,
              lambda x, y: (170, 200, 255, 255) if (x + y) % 40 < 6 else (0, 0, 0, 0))
    # The feedback button: a speech box.
    write_png(os.path.join(art, "png17028.png"), 20, 20,
              lambda x, y: (60, 140, 60, 255) if 3 <= y < 14 and 2 <= x < 18 or (14 <= y < 18 and 4 <= x < 8)
              else (0, 0, 0, 0))
    # Notification badges: a bell disc with n white ticks (0 to 10), and 17040 with a cross.
    for n in range(11):
        def badge(x, y, n=n):
            d = ((x - 9.5) ** 2 + (y - 9.5) ** 2) ** 0.5
            if d > 9.5:
                return (0, 0, 0, 0)
            if 6 <= y < 13 and 1 <= x < 19 and x % 2 == 1 and (x - 1) // 2 < n:
                return (255, 255, 255, 255)
            return (200, 30, 30, 255) if n else (150, 150, 150, 255)
        write_png(os.path.join(art, "png%d.png" % (17030 + n)), 20, 20, badge)
    write_png(os.path.join(art, "png17040.png"), 20, 20,
              lambda x, y: (0, 0, 0, 0) if ((x - 9.5) ** 2 + (y - 9.5) ** 2) > 90 else
              (255, 255, 255, 255) if (8 <= x < 12 or 8 <= y < 12) and 3 <= x < 17 and 3 <= y < 17 else
              (120, 0, 160, 255))
    # The online dialogs' header pictures: a globe (updates, 249) and a speech box (feedback, 280).
    def globe(x, y):
        d = ((x - 23.5) ** 2 + (y - 23.5) ** 2) ** 0.5
        if d > 23.5:
            return (0, 0, 0, 0)
        if d > 21 or abs(x - 23.5) < 1 or abs(y - 23.5) < 1 or abs(d - 12) < 1:
            return (20, 90, 160, 255)
        return (120, 190, 240, 255)
    write_png(os.path.join(art, "png249.png"), 48, 48, globe)
    # The upload wizard's header (16144): the globe with a green arrow up; the account settings'
    # (16143): the globe with a golden key.
    def globe_with(mark):
        def pixel(x, y):
            found = mark(x, y)
            return found if found is not None else globe(x, y)
        return pixel

    def arrow_up(x, y):
        if 26 <= y <= 46 and 34 <= x <= 40:
            return (40, 150, 60, 255)
        if 18 <= y < 30 and abs(x - 37) <= (y - 18) * 0.9:
            return (40, 150, 60, 255)
        return None

    def key(x, y):
        d = ((x - 34) ** 2 + (y - 34) ** 2) ** 0.5
        if d <= 7:
            return (20, 20, 20, 0) if d <= 3 else (220, 170, 30, 255)
        if 32 <= y <= 36 and 14 <= x <= 28:
            return (220, 170, 30, 255)
        if 36 < y <= 41 and (16 <= x <= 18 or 21 <= x <= 23):
            return (220, 170, 30, 255)
        return None
    write_png(os.path.join(art, "png16144.png"), 48, 48, globe_with(arrow_up))
    write_png(os.path.join(art, "png16143.png"), 48, 48, globe_with(key))
    write_png(os.path.join(art, "png280.png"), 48, 48,
              lambda x, y: (60, 140, 60, 255) if 6 <= y < 32 and 4 <= x < 44 or (32 <= y < 42 and 10 <= x < 18)
              else (0, 0, 0, 0))
    # The three moods of the feedback form: a face smiling (283), level (284) and sad (285).
    for pid, colour, bend in ((283, (60, 170, 60), 1), (284, (210, 170, 30), 0), (285, (200, 60, 50), -1)):
        def face(x, y, colour=colour, bend=bend):
            d = ((x - 19.5) ** 2 + (y - 19.5) ** 2) ** 0.5
            if d > 19.5:
                return (0, 0, 0, 0)
            eye = ((x - 13) ** 2 + (y - 14) ** 2) <= 5 or ((x - 26) ** 2 + (y - 14) ** 2) <= 5
            mouth_y = 27 + bend * (1 - ((x - 19.5) / 8.0) ** 2) * 4
            mouth = 11 <= x <= 28 and abs(y - mouth_y) < 1.5
            return (30, 30, 30, 255) if eye or mouth else colour + (255,)
        write_png(os.path.join(art, "png%d.png" % pid), 40, 40, face)
    # The task bar's bottom picture.
    write_png(os.path.join(art, "png17100.png"), 120, 40,
              lambda x, y: (200, 215, 235, 255) if y > 40 - (x // 4) else (0, 0, 0, 0))


def list_glyph(i, x, y):
    """One 16 x 16 picture of the result lists' strip 18042, magenta around it."""
    none = (255, 0, 255, 255)
    ink = (40, 40, 40, 255)
    if i == 1:  # modify: a pencil from bottom left to top right
        d = x + y - 15
        if abs(d) <= 1 and 2 <= x <= 13:
            return (230, 170, 30, 255) if x > 4 else ink
        return none
    if i == 2:  # delete: a red cross
        return (200, 30, 30, 255) if 2 <= x <= 13 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1) else none
    if i == 3:  # print: a printer with its sheet
        if 4 <= x <= 11 and 1 <= y <= 5:
            return (255, 255, 255, 255) if 5 <= x <= 10 and y >= 2 else ink
        if 1 <= x <= 14 and 6 <= y <= 12:
            return (110, 110, 110, 255) if 2 <= x <= 13 and y <= 11 else ink
        return none
    if i == 5:  # a deleted flag: the flag with a red bar through it
        if abs(x - y) <= 1 and 1 <= x <= 14:
            return (200, 30, 30, 255)
        if x == 3 and 2 <= y <= 14:
            return ink
        if 4 <= x <= 12 and 2 <= y <= 8:
            return (40, 160, 60, 255)
        return none
    if i == 8:  # corrections and penalties: a yellow warning triangle
        if y >= 2 and y <= 13 and abs(x - 7.5) <= (y - 1) / 2.0:
            return ink if (x in (7, 8) and 5 <= y <= 9) or (x in (7, 8) and y == 11) else (240, 200, 30, 255)
        return none
    if i == 9:  # export: a green arrow to the right
        if 2 <= x <= 9 and 6 <= y <= 9:
            return (40, 150, 60, 255)
        if 9 <= x <= 14 and abs(y - 7.5) <= 14 - x:
            return (40, 150, 60, 255)
        return none
    if i == 10:  # columns: three bars under a header line
        if 1 <= x <= 14 and 2 <= y <= 3:
            return (30, 90, 200, 255)
        if x in (2, 3, 7, 8, 12, 13) and 5 <= y <= 13:
            return (90, 120, 170, 255)
        return none
    if i == 14:  # a corrected value: an orange disc with a white tick
        d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
        if d > 7:
            return none
        if (y == 12 - abs(x - 6) and 3 <= x <= 12 and (x <= 6 or y <= 10)) or (x >= 6 and y == 18 - x):
            return (255, 255, 255, 255)
        return (230, 120, 20, 255)
    if i == 19:  # a status set: a red dot
        return (200, 40, 40, 255) if ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 < 5 else none
    if i == 23:  # font: a blue letter A over its base line
        if y == 14 and 1 <= x <= 14:
            return ink
        if 2 <= y <= 12 and (abs(x - 7.5 - (y - 2) * 0.45) < 1 or abs(x - 7.5 + (y - 2) * 0.45) < 1 or
                             (y == 9 and 5 <= x <= 10)):
            return (30, 90, 200, 255)
        return none
    # Picture 0 is a row without a marker; pictures no entry uses: a small grey square.
    if i == 0:
        return none
    return (150, 150, 150, 255) if 6 <= x <= 9 and 6 <= y <= 9 else none


def widget_art(art):
    """The result-manager widgets: the 33 status pictures and the lap progress bar's track."""
    def clock(colour, face, table):
        def pixel(x, y):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            if table and x >= 20 and y >= 20:
                return (255, 255, 255, 255) if (x - 20) % 4 and (y - 20) % 4 else (40, 40, 40, 255)
            if d > 15:
                return (0, 0, 0, 0)
            if d > 12:
                return colour + (255,)
            if (abs(x - 15.5) < 1.5 and 5 <= y <= 16) or (abs(y - 15.5) < 1.5 and 15 <= x <= 24):
                return (20, 20, 20, 255)
            return {"white": (255, 255, 255, 255), "yellow": (250, 220, 40, 255), "filled": colour + (255,)}[face]
        return pixel
    colours = {"practice": (130, 60, 160), "qualifying": (30, 90, 200), "race": (70, 70, 70)}
    # Index order of the clocks: white, yellow, filled face per type, without and with the table.
    ids = {("practice", "white"): (18013, 18027), ("practice", "yellow"): (18015, 18029),
           ("practice", "filled"): (18014, 18028), ("qualifying", "white"): (18016, 18030),
           ("qualifying", "yellow"): (18009, 18032), ("qualifying", "filled"): (18017, 18031),
           ("race", "white"): (18010, 18033), ("race", "yellow"): (18012, 18035),
           ("race", "filled"): (18011, 18034)}
    for (kind, face), (plain, table) in ids.items():
        write_png(os.path.join(art, "png%d.png" % plain), 32, 32, clock(colours[kind], face, False))
        write_png(os.path.join(art, "png%d.png" % table), 32, 32, clock(colours[kind], face, True))
    for pid, colour in {18020: (40, 140, 60), 18019: (60, 110, 170), 18021: (200, 200, 200),
                        18018: (170, 170, 170), 18022: (220, 180, 60)}.items():
        write_png(os.path.join(art, "png%d.png" % pid), 32, 32, disc(colour, 32))
    write_png(os.path.join(art, "png18023.png"), 53, 15, lambda x, y: (23, 145, 217, 255))
    for pid, colour in {18024: (255, 255, 255), 18025: (250, 220, 40), 18026: (60, 60, 60)}.items():
        write_png(os.path.join(art, "png%d.png" % pid), 32, 32,
                  lambda x, y, c=colour: (0, 0, 0, 255) if x in (4, 27) or y in (4, 27) else
                  (c + (255,) if 4 < x < 27 and 4 < y < 27 and (x + y) % 9 else (0, 0, 0, 0)))
    for pid, colour in {18038: (23, 145, 217), 18036: (220, 150, 20), 18037: (120, 120, 120),
                        18039: (40, 160, 60), 18040: (23, 145, 217), 18041: (120, 120, 120)}.items():
        write_png(os.path.join(art, "png%d.png" % pid), 48, 48, disc(colour, 48))
    # The monitor tab: the screen-saver mode (a dark disc) and the monitor picture (a screen on
    # its foot, 48 x 48).
    write_png(os.path.join(art, "png18050.png"), 32, 32, disc((40, 50, 110), 32))
    write_png(os.path.join(art, "png18128.png"), 48, 48,
              lambda x, y: (30, 30, 30, 255) if (3 <= x <= 44 and 6 <= y <= 33 and not (6 <= x <= 41 and 9 <= y <= 30))
              or (21 <= x <= 26 and 34 <= y <= 39) or (13 <= x <= 34 and 40 <= y <= 42) else
              ((23, 145, 217, 255) if 6 <= x <= 41 and 9 <= y <= 30 else (0, 0, 0, 0)))
    # The pickers' strips of 16 x 16 images on magenta: five calendars for the events (18008),
    # 36 folders, clocks and merge symbols for the runs (10096).
    def strip16(colours, ring=None):
        def pixel(x, y):
            i, lx = x // 16, x % 16
            d = ((lx - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            if ring is not None and 6 <= d < 7:
                return ring + (255,)
            return colours(i) + (255,) if d < 7 else (255, 0, 255, 255)
        return pixel
    write_png(os.path.join(art, "bmp18008.png"), 5 * 16, 16,
              strip16(lambda i: [(60, 120, 200), (40, 160, 60), (220, 150, 20), (200, 40, 40), (220, 180, 60)][i]))
    def run_colour(i):
        if 4 <= i <= 12 or 27 <= i <= 35:
            family = ((i - 4) if i < 27 else (i - 27)) // 3
            face = ((i - 4) if i < 27 else (i - 27)) % 3
            base = [(130, 60, 160), (30, 90, 200), (70, 70, 70)][family]
            return [(255, 255, 255), (250, 220, 40), base][face]
        if 19 <= i <= 26:
            # The eight class colours of the class groups, as in the result lists.
            return [(222, 50, 50), (84, 177, 39), (23, 145, 217), (230, 160, 20), (130, 60, 160), (40, 40, 40),
                    (150, 150, 150), (0, 150, 150)][i - 19]
        return (220, 180, 60) if i == 2 else (120, 120, 120)
    # A dark ring keeps the white faces visible on a white list.
    write_png(os.path.join(art, "bmp10096.png"), 36 * 16, 16, strip16(run_colour, (70, 70, 70)))
    # The replay page's two run trees show the runs as every run tree does.
    write_png(os.path.join(art, "bmp12021.png"), 36 * 16, 16, strip16(run_colour, (70, 70, 70)))
    # The result lists' 16 x 16 strips on magenta: 18042 for the report lists and the lists' menus
    # (1 modify, 2 delete, 3 print, 5 deleted flag, 8 penalties, 9 export, 10 columns,
    # 14 correction, 19 status set), 10095 for the run result list (0 no marker, 1-13 marker
    # colours, 14 correction).
    write_png(os.path.join(art, "bmp18042.png"), 24 * 16, 16, lambda x, y: list_glyph(x // 16, x % 16, y))
    markers = [(200, 40, 40), (40, 160, 60), (30, 90, 200), (220, 180, 60), (130, 60, 160), (230, 120, 20),
               (20, 160, 170), (220, 90, 160), (120, 80, 40), (90, 90, 90), (160, 200, 40), (40, 40, 120),
               (250, 250, 250)]

    def marker_pixel(x, y):
        i, lx = x // 16, x % 16
        if i == 14:
            return list_glyph(14, lx, y)
        if 1 <= i <= 13 and 3 <= lx <= 12 and 3 <= y <= 12:
            edge = lx in (3, 12) or y in (3, 12)
            return (30, 30, 30, 255) if edge else markers[i - 1] + (255,)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp10095.png"), 20 * 16, 16, marker_pixel)
    # The lap progress bar's track: 1000 x 30, a dark band with a tick every tenth.
    write_png(os.path.join(art, "bmp14517.png"), 1000, 30,
              lambda x, y: (200, 200, 200, 255) if x % 100 == 0 else (40, 60 + y * 2, 90 + y * 3, 255))


def chart_art(art):
    """The charts: the lap chart's 16 x 16 icons (14527), its cell tiles (14520: 12 tiles of 40 x 18,
    each in the fill colour that picks it) and the result-marker icons (14522), all on magenta."""
    def icons(colours):
        def pixel(x, y):
            i, lx = x // 16, x % 16
            if colours[i] is None:
                return (255, 0, 255, 255)
            d = ((lx - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            return colours[i] + (255,) if d < 6 else (255, 0, 255, 255)
        return pixel
    # 0 none, 1 manual passing (hand blue), 2 photocell (orange), 3, 4, 5 low battery, 6 low signal.
    # 7-14 unused; 15 a corrected finish (the finish photos' list): the correction glyph.
    lap_icons = [None, (40, 90, 200), (230, 150, 20), (120, 120, 120), (90, 160, 90), (200, 40, 40), (150, 40, 160)]
    lap_icons += [None] * 9
    plain = icons(lap_icons)

    def lap_pixel(x, y):
        if x // 16 == 15:
            glyph = list_glyph(14, x % 16, y)
            return glyph if glyph[3] != 0 else (255, 0, 255, 255)
        return plain(x, y)
    write_png(os.path.join(art, "bmp14527.png"), 16 * len(lap_icons), 16, lap_pixel)
    # Marker icons by result marker value: 0 none, then coloured dots.
    markers = [None, (40, 160, 60), (200, 40, 40), (60, 60, 60), (220, 180, 40), (40, 120, 200), (150, 150, 150),
               (230, 120, 20)]
    write_png(os.path.join(art, "bmp14522.png"), 16 * len(markers), 16, icons(markers))
    # Tile i in the colour (COLORREF 0xBBGGRR) that selects it, darker towards the bottom.
    fills = [0xE6E6E6, 0xD99117, 0xFE6FF, 0x3C3CDE, 0xFE7FF, 0xC52780, 0x1FA6E0, 0x3232DE, 0x27B154, 0xC7E2,
             0x000000, 0x808080]

    def tile(x, y):
        c = fills[x // 40]
        r, g, b = c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF
        shade = 1.0 - 0.25 * (y / 18.0)
        return (int(r * shade), int(g * shade), int(b * shade), 255)
    write_png(os.path.join(art, "bmp14520.png"), 40 * len(fills), 18, tile)


def print_art(art):
    """The print designer: the 16 x 16 pictures of the object controls and the hatch strips."""
    def cross(background, ink):
        def pixel(x, y):
            if x in (0, 15) or y in (0, 15):
                return (90, 90, 90, 255)
            if 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1):
                return ink
            return background
        return pixel
    # Delete (17708) and pressed (17706).
    write_png(os.path.join(art, "bmp17708.png"), 16, 16, cross((235, 235, 235, 255), (200, 30, 30, 255)))
    write_png(os.path.join(art, "bmp17706.png"), 16, 16, cross((170, 170, 170, 255), (120, 10, 10, 255)))

    def palette(background):
        def pixel(x, y):
            if x in (0, 15) or y in (0, 15):
                return (90, 90, 90, 255)
            if 2 <= y <= 8:
                return [(220, 40, 40, 255), (40, 170, 60, 255), (40, 80, 220, 255)][min((x - 1) // 5, 2)]
            if 10 <= y <= 12 and 4 <= x <= 11 and abs(x - 7.5) <= 12 - y + 1:
                return (20, 20, 20, 255)
            return background
        return pixel
    # The colour list (17728) and pressed (17730).
    write_png(os.path.join(art, "bmp17728.png"), 16, 16, palette((235, 235, 235, 255)))
    write_png(os.path.join(art, "bmp17730.png"), 16, 16, palette((170, 170, 170, 255)))

    # A table's column controls: a framed face with a glyph, pressed darker.
    def glyph_face(background, inside):
        def pixel(x, y):
            if x in (0, 15) or y in (0, 15):
                return (90, 90, 90, 255)
            return (20, 20, 20, 255) if inside(x, y) else background
        return pixel

    glyphs = {
        # Insert a column (17716, pressed 17715): a plus.
        (17716, 17715): lambda x, y: (6 <= x <= 9 and 3 <= y <= 12) or (3 <= x <= 12 and 6 <= y <= 9),
        # Move left (17719, 17718) and right (17722, 17721): an arrow head.
        (17719, 17718): lambda x, y: 4 <= x <= 11 and abs(y - 7.5) <= x - 3.5,
        (17722, 17721): lambda x, y: 4 <= x <= 11 and abs(y - 7.5) <= 11.5 - x,
        # Column properties (17726, 17724): three lines of a list.
        (17726, 17724): lambda x, y: 3 <= x <= 12 and y in (4, 5, 8, 9, 12),
        # The font list (17732, 17731): a letter A.
        (17732, 17731): lambda x, y: 3 <= y <= 12 and (abs(x - 7.5 - (y - 3) / 2.2) < 1.1
                                                       or abs(x - 7.5 + (y - 3) / 2.2) < 1.1
                                                       or (y == 9 and 5 <= x <= 10)),
        # The view-column list (17712, 17710): a down arrow.
        (17712, 17710): lambda x, y: 5 <= y <= 10 and abs(x - 7.5) <= 10.5 - y,
    }
    for (normal, pressed), inside in glyphs.items():
        write_png(os.path.join(art, "bmp%d.png" % normal), 16, 16, glyph_face((235, 235, 235, 255), inside))
        write_png(os.path.join(art, "bmp%d.png" % pressed), 16, 16, glyph_face((170, 170, 170, 255), inside))
    # The selection frame's hatch strips: 64 x 4 (17750) and 4 x 64 (17751), diagonal black on white.
    write_png(os.path.join(art, "bmp17750.png"), 64, 4,
              lambda x, y: (0, 0, 0, 255) if (x + y) % 4 < 2 else (255, 255, 255, 255))
    write_png(os.path.join(art, "bmp17751.png"), 4, 64,
              lambda x, y: (0, 0, 0, 255) if (x + y) % 4 < 2 else (255, 255, 255, 255))


def monitor_art(art):
    """The result monitor: status pictures of result cells (48 x 48 and 16 x 16 per status code),
    the six flag pictures (48 x 48) and the design icons of the controls (32 x 32)."""
    clear = (0, 0, 0, 0)

    def scaled(shape, size):
        # shape(u, v) on a unit square -> colour or None.
        def pixel(x, y):
            colour = shape((x + 0.5) / size, (y + 0.5) / size)
            return clear if colour is None else colour
        return pixel

    def round_disc(colour):
        return lambda u, v: colour if (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.2 else None

    def cross(u, v):
        return (210, 30, 30, 255) if 0.15 <= u <= 0.85 and (abs(u - v) < 0.12 or abs(u - (1 - v)) < 0.12) else None

    def arrow(colour, up):
        def shape(u, v):
            w = v if up else 1 - v
            if 0.1 <= w < 0.5 and abs(u - 0.5) <= (w - 0.1) * 1.0:
                return colour
            if 0.5 <= w <= 0.9 and abs(u - 0.5) <= 0.15:
                return colour
            return None
        return shape

    def chequered(u, v):
        if u < 0.1 or u > 0.9 or v < 0.15 or v > 0.75:
            return (90, 60, 30, 255) if u < 0.14 and v > 0.1 else None
        return (0, 0, 0, 255) if (int(u * 8) + int(v * 8)) % 2 else (255, 255, 255, 255)

    def letter_p(ink, square):
        def shape(u, v):
            if not (0.08 <= u <= 0.92 and 0.08 <= v <= 0.92):
                return None
            stem = 0.3 <= u <= 0.42 and 0.2 <= v <= 0.8
            bowl = 0.42 <= u <= 0.7 and 0.2 <= v <= 0.55 and not (0.42 <= u <= 0.58 and 0.3 <= v <= 0.45)
            return ink if stem or bowl else square
        return shape

    def spanner(u, v):
        on_handle = abs((u - v)) < 0.1 and 0.25 <= u <= 0.85
        head = (u - 0.25) ** 2 + (v - 0.25) ** 2 <= 0.03 and not (u < 0.25 and v < 0.25)
        return (150, 150, 160, 255) if on_handle or head else None

    statuses = {1: round_disc((30, 180, 60, 255)), 2: round_disc((30, 200, 210, 255)), 3: cross,
                4: arrow((30, 170, 60, 255), True), 5: arrow((210, 30, 30, 255), False), 6: chequered,
                7: letter_p((255, 255, 255, 255), (30, 190, 210, 255)), 9: chequered,
                11: letter_p((220, 20, 20, 255), (30, 190, 210, 255)),
                12: letter_p((255, 255, 255, 255), (10, 10, 10, 255)), 13: spanner}
    for code, shape in statuses.items():
        write_png(os.path.join(art, "png%d.png" % (22000 + code)), 48, 48, scaled(shape, 48))
        write_png(os.path.join(art, "png%d.png" % (22100 + code)), 16, 16, scaled(shape, 16))

    def flag(colour):
        def shape(u, v):
            if 0.1 <= u <= 0.16 and 0.08 <= v <= 0.95:
                return (90, 60, 30, 255)
            return colour if 0.16 < u <= 0.9 and 0.1 <= v <= 0.6 else None
        return shape

    def stop(u, v):
        d = max(abs(u - 0.5), abs(v - 0.5), (abs(u - 0.5) + abs(v - 0.5)) / 1.3)
        if d > 0.46:
            return None
        # The word STOP in a 3 x 5 pixel font, each letter 4 cells wide with its gap.
        glyphs = {"S": ["111", "100", "111", "001", "111"], "T": ["111", "010", "010", "010", "010"],
                  "O": ["111", "101", "101", "101", "111"], "P": ["111", "101", "111", "100", "100"]}
        cx = int((u - 0.14) / 0.045)
        cy = int((v - 0.38) / 0.05)
        if 0 <= cy < 5 and 0 <= cx < 16 and cx % 4 != 3 and u >= 0.14:
            if glyphs["STOP"[cx // 4]][cy][cx % 4] == "1":
                return (255, 255, 255, 255)
        return (200, 20, 20, 255)
    flags = [flag((140, 40, 170, 255)), flag((30, 170, 60, 255)), flag((240, 210, 20, 255)),
             flag((210, 30, 30, 255)), chequered, stop]
    for n, shape in enumerate(flags):
        write_png(os.path.join(art, "png%d.png" % (22200 + n)), 48, 48, scaled(shape, 48))

    def icon(colour, kind):
        def shape(u, v):
            if u < 0.06 or u > 0.94 or v < 0.06 or v > 0.94:
                return (70, 70, 70, 255)
            if kind == "table":
                return (70, 70, 70, 255) if int(v * 32) % 6 == 0 or int(u * 32) % 11 == 0 else colour
            if kind == "label":
                return (40, 40, 40, 255) if 0.4 <= v <= 0.6 and 0.15 <= u <= 0.85 else colour
            if kind == "web":
                return (40, 40, 40, 255) if abs((u - 0.5) ** 2 + (v - 0.5) ** 2 - 0.1) < 0.02 else colour
            if kind == "picture":
                return (40, 130, 40, 255) if v > 0.9 - u * 0.6 else colour
            return (200, 40, 40, 255) if abs(v - 0.5) < 0.08 else colour
        return shape
    icons = {22301: ((230, 240, 250, 255), "table"), 22302: ((250, 245, 225, 255), "label"),
             22303: ((225, 240, 250, 255), "web"), 22304: ((210, 230, 250, 255), "picture"),
             22305: ((240, 240, 240, 255), "line")}
    for pid, (colour, kind) in icons.items():
        write_png(os.path.join(art, "png%d.png" % pid), 32, 32, scaled(icon(colour, kind), 32))

    # The new-control dialog's strip (19530): table, picture, label, line, web, practice and
    # weather data, 32 x 32 each on magenta; the designer's header pictures (19515, 19516, 19517).
    def practice(u, v):
        if u < 0.06 or u > 0.94 or v < 0.06 or v > 0.94:
            return (70, 70, 70, 255)
        if 0.3 <= v <= 0.7:
            return (30, 60, 200, 255) if 0.55 <= u <= 0.72 else (40, 160, 40, 255) if u > 0.74 else (200, 200, 200, 255)
        return (250, 240, 200, 255)

    def weather(u, v):
        d = ((u - 0.4) ** 2 + (v - 0.4) ** 2) ** 0.5
        if d < 0.22:
            return (250, 200, 30, 255)
        if v > 0.55 and 0.2 < u < 0.9:
            return (200, 210, 230, 255)
        return (255, 0, 255, 255)
    kinds = [icon(icons[22301][0], "table"), icon(icons[22304][0], "picture"), icon(icons[22302][0], "label"),
             icon(icons[22305][0], "line"), icon(icons[22303][0], "web"), practice, weather]

    def kind_strip(x, y):
        return kinds[x // 32]((x % 32 + 0.5) / 32, (y + 0.5) / 32)
    write_png(os.path.join(art, "bmp19530.png"), 32 * len(kinds), 32, kind_strip)

    def header(colour):
        def pixel(x, y):
            if 6 <= x < 42 and 10 <= y < 38:
                return (70, 70, 70, 255) if x in (6, 41) or y in (10, 37) else colour
            return (255, 255, 255, 0)
        return pixel
    write_png(os.path.join(art, "png19515.png"), 48, 48, header((120, 170, 230, 255)))
    write_png(os.path.join(art, "png19517.png"), 48, 48, header((60, 140, 80, 255)))

    # The font header: a dark "A" over the same panel.
    def font_header(x, y):
        if 10 <= y < 38 and 6 <= x < 42:
            u, v = (x - 24 + 0.5) / 14.0, (y - 12 + 0.5) / 24.0
            stem = 0 <= v <= 1 and abs(abs(u) - v * 0.9) < 0.16
            bar = 0.58 <= v <= 0.68 and abs(u) < 0.5
            return (40, 40, 40, 255) if stem or bar else header((235, 225, 190, 255))(x, y)
        return (255, 255, 255, 0)
    write_png(os.path.join(art, "png19516.png"), 48, 48, font_header)

    # The theme editor's header (19508: swatches on the panel), the sequence editor's buttons
    # (24 x 24) and its window icon (19655).
    def theme_header(x, y):
        if 10 <= y < 38 and 6 <= x < 42:
            if 16 <= y < 32 and 10 <= x < 38 and (x - 10) % 10 < 7:
                return [(200, 40, 40, 255), (40, 160, 60, 255), (40, 90, 200, 255)][(x - 10) // 10]
            return header((245, 245, 245, 255))(x, y)
        return (255, 255, 255, 0)
    write_png(os.path.join(art, "png19508.png"), 48, 48, theme_header)

    def button(colour, glyph):
        def pixel(x, y):
            u, v = (x + 0.5) / 24, (y + 0.5) / 24
            mark = glyph(u, v)
            if mark:
                return mark if isinstance(mark, tuple) else colour
            return (0, 0, 0, 0)
        return pixel
    dark = (60, 60, 60, 255)

    def page(u, v):
        return 0.22 <= u <= 0.78 and 0.12 <= v <= 0.88 and (u < 0.28 or u > 0.72 or v < 0.18 or v > 0.82 or
                                                              (0.3 < v < 0.75 and int(v * 24) % 4 == 0))

    def folder(u, v):
        return (0.1 <= u <= 0.9 and 0.35 <= v <= 0.82) or (0.1 <= u <= 0.45 and 0.25 <= v <= 0.35)

    def disk(u, v):
        if not (0.15 <= u <= 0.85 and 0.15 <= v <= 0.85):
            return False
        return (255, 255, 255, 255) if 0.3 <= u <= 0.7 and 0.2 <= v <= 0.45 else True

    def disk_as(u, v):
        return (200, 60, 30, 255) if abs(u - v) < 0.08 and u > 0.55 else disk(u * 1.15, v * 1.15)

    def gear(u, v):
        d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
        return 0.16 < d < 0.3 or (d < 0.42 and (int((u + v) * 12) % 3 == 0) and d > 0.28)

    def palette(u, v):
        d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
        if d > 0.4:
            return False
        for cu, cv, c in ((0.35, 0.35, (220, 40, 40, 255)), (0.6, 0.3, (40, 170, 60, 255)),
                          (0.68, 0.55, (40, 90, 210, 255))):
            if ((u - cu) ** 2 + (v - cv) ** 2) ** 0.5 < 0.08:
                return c
        return (230, 200, 140, 255)

    def picture(u, v):
        if not (0.12 <= u <= 0.88 and 0.2 <= v <= 0.8):
            return False
        return (40, 140, 50, 255) if v > 0.8 - u * 0.45 else (150, 200, 240, 255)

    def line(u, v):
        return 0.12 <= u <= 0.88 and 0.44 <= v <= 0.56

    def table(u, v):
        return 0.12 <= u <= 0.88 and 0.2 <= v <= 0.8 and (int(v * 24) % 4 == 0 or int(u * 24) % 7 == 0 or
                                                          u > 0.86 or v > 0.78)

    def label(u, v):
        return (0.15 <= u <= 0.85 and 0.2 <= v <= 0.3) or (0.45 <= u <= 0.55 and 0.2 <= v <= 0.8)

    def web(u, v):
        d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
        return d < 0.38 and (abs(d - 0.36) < 0.04 or abs(u - 0.5) < 0.03 or abs(v - 0.5) < 0.03)

    def weather(u, v):
        if ((u - 0.4) ** 2 + (v - 0.4) ** 2) ** 0.5 < 0.2:
            return (250, 190, 30, 255)
        return (180, 190, 210, 255) if 0.55 < v < 0.8 and 0.2 < u < 0.85 else False
    buttons = {19643: ((250, 250, 250, 255), page), 19644: ((230, 180, 60, 255), folder),
               19648: ((40, 90, 170, 255), disk), 19647: ((40, 90, 170, 255), disk_as),
               19650: (dark, gear), 19640: (dark, palette), 19642: (dark, picture), 19641: ((200, 40, 40, 255), line),
               19651: (dark, table), 19652: (dark, label), 19653: ((40, 90, 170, 255), web), 19654: (dark, weather)}
    # Play full screen (19646) and its exit (19638) are the announcer's full-screen pictures too:
    # monitor_page_art draws them.
    for pid, (colour, glyph) in buttons.items():
        outline = glyph if glyph is not page else (lambda u, v: page(u, v) and ((60, 60, 60, 255)))
        write_png(os.path.join(art, "png%d.png" % pid), 24, 24, button(colour, outline))
    write_png(os.path.join(art, "ico19655.png"), 32, 32, scaled(lambda u, v: table(u, v) and (40, 90, 170, 255) or
                                                                (None if not (0.05 < u < 0.95 and 0.1 < v < 0.9)
                                                                 else (235, 240, 250, 255)), 32))


def timing_art(art):
    """The timing page: its large picture (14660: 48 x 48; its page button's face is written with the
    other pages'), the task bar's
    icons (14524: 49 of 16 x 16 on magenta) and header picture (14563), the flag buttons' pictures
    (24 x 24), the result list's further markers, pencil and class pictures (10088) and the menu
    strip (14523: 20 cells of 16 x 16 on magenta)."""
    magenta = (255, 0, 255, 255)

    def stopwatch(size, ring, face):
        c = (size - 1) / 2.0

        def pixel(x, y):
            d = ((x - c) ** 2 + (y - c - 2) ** 2) ** 0.5
            if abs(x - c) < size / 12 and y < size / 6:
                return ring
            if d > c - 2:
                return (0, 0, 0, 0)
            if d > c - 6:
                return ring
            if abs(x - c) < 1.5 and c * 0.35 < y < c + 2:
                return (20, 20, 20, 255)
            return face
        return pixel
    write_png(os.path.join(art, "png14660.png"), 48, 48, stopwatch(48, (200, 60, 30, 255), (250, 250, 250, 255)))

    def strip(colour_of, shape):
        def pixel(x, y):
            i, lx = x // 16, x % 16
            colour = colour_of(i)
            if colour is None or not shape(i, lx, y):
                return magenta
            return colour + (255,)
        return pixel

    def task_colour(i):
        return [(40, 110, 190), (60, 150, 60), (200, 90, 30), (130, 60, 160), (180, 40, 60), (30, 130, 170)][i % 6]

    def task_shape(i, x, y):
        kind = i % 3
        if kind == 0:
            return 2 <= x <= 13 and 2 <= y <= 13 and (x in (2, 13) or y in (2, 13) or y == 6)
        if kind == 1:
            return ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 < 6
        return 3 <= x <= 12 and 3 <= y <= 12 and abs(x - 7.5) <= (y - 2) * 0.6
    write_png(os.path.join(art, "bmp14524.png"), 49 * 16, 16, strip(task_colour, task_shape))
    # The task bar's foot: a chequered strip fading into the white bar.
    write_png(os.path.join(art, "png14563.png"), 200, 40,
              lambda x, y: (0, 0, 0, 0) if y < 20 else
              ((30, 30, 30, 90 + y * 3) if (x // 8 + y // 8) % 2 else (255, 255, 255, 0)))

    def flag_picture(colour, pattern):
        def pixel(x, y):
            if x in (3, 4) and 2 <= y <= 21:
                return (90, 60, 30, 255)
            if 5 <= x <= 21 and 3 <= y <= 14:
                if pattern == "chequered":
                    return (0, 0, 0, 255) if ((x - 5) // 3 + (y - 3) // 3) % 2 else (255, 255, 255, 255)
                if pattern == "stripe" and abs((x - 5) - (y - 3)) <= 1:
                    return (20, 20, 20, 255)
                if pattern == "stop":
                    return (0, 0, 0, 255) if 9 <= y <= 10 or not (6 <= x <= 20 and 4 <= y <= 13) else (255, 255, 255, 255)
                if x in (5, 21) or y in (3, 14):
                    return (60, 60, 60, 255)
                return colour
            return (0, 0, 0, 0)
        return pixel
    # The stop-run question's picture: a red disc with a white bar.
    def stop_picture(x, y):
        d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
        if d >= 15:
            return (0, 0, 0, 0)
        if 13 <= y <= 18 and 7 <= x <= 24:
            return (255, 255, 255, 255)
        return (200, 30, 30, 255)
    write_png(os.path.join(art, "png14562.png"), 32, 32, stop_picture)

    flags = {14679: ((150, 70, 190, 255), ""), 14681: ((30, 170, 60, 255), ""), 14684: ((240, 210, 20, 255), ""),
             14688: ((240, 210, 20, 255), "stripe"), 14689: ((210, 30, 30, 255), ""),
             14695: ((255, 255, 255, 255), ""), 14691: (None, "chequered"), 14692: (None, "stop")}
    for pid, (colour, pattern) in flags.items():
        write_png(os.path.join(art, "png%d.png" % pid), 24, 24, flag_picture(colour, pattern))

    # The flag time dialog's header pictures (32 x 32): the flag pictures drawn larger.
    header_flags = {14554: ((30, 170, 60, 255), ""), 14570: ((240, 210, 20, 255), ""),
                    14569: ((240, 210, 20, 255), "stripe"), 14561: ((210, 30, 30, 255), ""),
                    14567: ((255, 255, 255, 255), ""), 14549: (None, "chequered")}
    for pid, (colour, pattern) in header_flags.items():
        small = flag_picture(colour, pattern)
        write_png(os.path.join(art, "png%d.png" % pid), 32, 32, lambda x, y, s=small: s(x * 3 // 4, y * 3 // 4))

    # The track-record question's picture: a gold cup on a black foot.
    def cup_picture(x, y):
        if 6 <= x <= 25 and 3 <= y <= 14 and abs(x - 15.5) <= 10 - (y - 3) * 0.35:
            return (230, 180, 30, 255)
        if (x in (3, 4, 27, 28) and 5 <= y <= 10) or (y == 4 and (3 <= x <= 6 or 25 <= x <= 28)):
            return (200, 150, 20, 255)
        if 14 <= x <= 17 and 15 <= y <= 21:
            return (200, 150, 20, 255)
        if 9 <= x <= 22 and 22 <= y <= 27:
            return (40, 40, 40, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png14559.png"), 32, 32, cup_picture)

    # The auto-finish window's picture: a chequered flag on a grey pole.
    def chequered_picture(x, y):
        if 3 <= x <= 5 and 2 <= y <= 29:
            return (110, 110, 110, 255)
        if 6 <= x <= 29 and 3 <= y <= 20:
            dark = ((x - 6) // 4 + (y - 3) // 4) % 2 == 0
            return (20, 20, 20, 255) if dark else (250, 250, 250, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png14551.png"), 32, 32, chequered_picture)

    # The assign-passing window's pictures: a photocell's beam across the line, and a stopwatch
    # for a manual passing.
    def photocell_picture(x, y):
        if 2 <= x <= 7 and 10 <= y <= 21:
            return (60, 60, 60, 255)
        if 24 <= x <= 29 and 10 <= y <= 21:
            return (60, 60, 60, 255)
        if 8 <= x <= 23 and 15 <= y <= 16:
            return (220, 30, 30, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png14663.png"), 32, 32, photocell_picture)

    def stopwatch_picture(x, y):
        d = ((x - 15.5) ** 2 + (y - 17.5) ** 2) ** 0.5
        if 13 <= x <= 18 and 1 <= y <= 4:
            return (60, 60, 60, 255)
        if 12 <= d < 14:
            return (60, 60, 60, 255)
        if d < 12:
            if 15 <= x <= 16 and 8 <= y <= 17:
                return (210, 30, 30, 255)
            return (250, 250, 250, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png14557.png"), 32, 32, stopwatch_picture)

    # The line-up list's track-position pictures (16 x 16 each, magenta transparent): a red arrow
    # down (behind the line-up place), a green arrow up (ahead of it), a grey bar (on it).
    def track_positions(x, y):
        i, x = x // 16, x % 16
        if i == 0 and 3 <= y <= 12 and abs(x - 7.5) <= (12 - y) * 0.5 + 0.5:
            return (200, 40, 40, 255)
        if i == 1 and 3 <= y <= 12 and abs(x - 7.5) <= (y - 3) * 0.5 + 0.5:
            return (40, 160, 60, 255)
        if i == 2 and 3 <= x <= 12 and 6 <= y <= 9:
            return (120, 120, 120, 255)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp14526.png"), 48, 16, track_positions)

    # After the eight markers of 14522: six more markers, the correction pencil (picture 14), then
    # eight class pictures.
    more = [(90, 200, 200), (200, 90, 200), (120, 80, 40), (250, 140, 160), (100, 100, 220), (180, 220, 60)]
    classes = [(222, 50, 50), (84, 177, 39), (23, 145, 217), (230, 160, 20), (130, 60, 160), (40, 40, 40),
               (150, 150, 150), (0, 150, 150)]

    def result_colour(i):
        if i < 6:
            return more[i]
        if i == 6:
            return (60, 60, 60)
        return classes[i - 7]

    def result_shape(i, x, y):
        if i < 6:
            return ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 < 5
        if i == 6:
            return abs(x - (15 - y)) <= 1 and 2 <= x <= 13
        return 3 <= x <= 12 and 4 <= y <= 11
    write_png(os.path.join(art, "bmp10088.png"), 15 * 16, 16, strip(result_colour, result_shape))

    # Menu strip cells: 0 new, 1 edit, 2 delete, 5 cross, 6 unlinked person, 8 pencil, 10 table,
    # 13 magnifier, 19 check mark; the others stay empty.
    def menu_colour(i):
        return {0: (40, 150, 60), 1: (40, 110, 190), 2: (200, 40, 40), 5: (200, 40, 40), 6: (120, 90, 60),
                8: (60, 60, 60), 10: (80, 80, 80), 13: (30, 120, 170), 19: (40, 150, 60)}.get(i)

    def menu_shape(i, x, y):
        if i == 0:
            return (6 <= x <= 9 and 2 <= y <= 13) or (2 <= x <= 13 and 6 <= y <= 9)
        if i in (2, 5):
            return 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1)
        if i in (1, 8):
            return abs(x - (15 - y)) <= 1 and 2 <= x <= 13
        if i == 6:
            return ((x - 7.5) ** 2 + (y - 5) ** 2) ** 0.5 < 3 or (4 <= x <= 11 and 9 <= y <= 13)
        if i == 10:
            return 2 <= x <= 13 and 3 <= y <= 12 and (x in (2, 7, 13) or y in (3, 7, 12))
        if i == 13:
            d = ((x - 6) ** 2 + (y - 6) ** 2) ** 0.5
            return 3 <= d <= 4.5 or (x >= 9 and y >= 9 and abs(x - y) <= 1)
        return (x + 2 == 2 * (y - 5) and 2 <= x <= 6) or (x - 6 == 2 * (10 - y) and 6 <= x <= 13)
    write_png(os.path.join(art, "bmp14523.png"), 20 * 16, 16, strip(menu_colour, menu_shape))


def camera_art(art):
    """The finish camera's windows: the photo window's six buttons, its icon, the camera-server box's
    two states, the viewer's logo and its side panel's background."""
    clear = (0, 0, 0, 0)

    def scaled(shape, width, height=None):
        height = height or width

        def pixel(x, y):
            colour = shape((x + 0.5) / width, (y + 0.5) / height)
            return clear if colour is None else colour
        return pixel

    # The buttons sit on the photo window's black row: light ink.
    ink = (225, 225, 232, 255)
    blue = (23, 145, 217, 255)

    def magnifier(sign):
        """A lens with a handle; sign '+', '-', '=' (actual size) or '#' (a frame)."""
        sign_colour = (255, 255, 255, 255)

        def shape(u, v):
            d = ((u - 0.42) ** 2 + (v - 0.42) ** 2) ** 0.5
            if 0.26 <= d <= 0.34:
                return ink
            if u > 0.6 and v > 0.6 and abs(u - v) < 0.09 and u < 0.95:
                return ink
            if d < 0.26:
                bar_h = abs(v - 0.42) < 0.05 and abs(u - 0.42) < 0.16
                bar_v = abs(u - 0.42) < 0.05 and abs(v - 0.42) < 0.16
                if sign == "+" and (bar_h or bar_v):
                    return sign_colour
                if sign == "-" and bar_h:
                    return sign_colour
                if sign == "=" and abs(u - 0.42) < 0.16 and (abs(v - 0.35) < 0.04 or abs(v - 0.49) < 0.04):
                    return sign_colour
                if sign == "#" and max(abs(u - 0.42), abs(v - 0.42)) < 0.15 and \
                        max(abs(u - 0.42), abs(v - 0.42)) > 0.1:
                    return sign_colour
                return (60, 70, 90, 255)
            return None
        return shape

    def fit(u, v):
        """Four arrows into the corners around a frame."""
        if 0.3 <= u <= 0.7 and 0.3 <= v <= 0.7 and (min(u, v) < 0.36 or max(u, v) > 0.64):
            return ink
        for cu, cv in ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9)):
            du, dv = abs(u - cu), abs(v - cv)
            if du + dv < 0.2 and (du < 0.06 or dv < 0.06):
                return blue
        return None

    def printer(u, v):
        body = (150, 150, 160, 255)
        if 0.25 <= u <= 0.75 and 0.08 <= v <= 0.4:
            return (255, 255, 255, 255) if 0.28 <= u <= 0.72 and v >= 0.11 else body
        if 0.08 <= u <= 0.92 and 0.4 <= v <= 0.75:
            return (200, 60, 40, 255) if 0.78 <= u <= 0.85 and 0.47 <= v <= 0.53 else body
        if 0.25 <= u <= 0.75 and 0.75 <= v <= 0.92:
            return (255, 255, 255, 255) if 0.28 <= u <= 0.72 and v <= 0.89 else body
        return None

    def disk(u, v):
        if not (0.1 <= u <= 0.9 and 0.1 <= v <= 0.9):
            return None
        if 0.3 <= u <= 0.68 and 0.1 <= v <= 0.38:
            return (200, 200, 210, 255) if not (0.55 <= u <= 0.62 and 0.15 <= v <= 0.32) else ink
        if 0.22 <= u <= 0.78 and 0.52 <= v <= 0.9:
            return (255, 255, 255, 255)
        return blue

    def camera(body, lens):
        def shape(u, v):
            if 0.3 <= u <= 0.5 and 0.18 <= v <= 0.3:
                return body
            if 0.06 <= u <= 0.94 and 0.28 <= v <= 0.82:
                d = ((u - 0.5) ** 2 + (v - 0.55) ** 2) ** 0.5
                if d < 0.12:
                    return lens
                if d < 0.19:
                    return (20, 20, 24, 255)
                return body
            return None
        return shape

    def with_mark(shape, kind):
        """kind 'ok' a green tick, 'off' a red cross, in the lower right."""
        def combined(u, v):
            if u > 0.55 and v > 0.55:
                x, y = (u - 0.55) / 0.45, (v - 0.55) / 0.45
                if kind == "off" and (abs(x - y) < 0.16 or abs(x - (1 - y)) < 0.16):
                    return (210, 30, 30, 255)
                if kind == "ok" and ((x < 0.45 and abs(y - (0.55 + x)) < 0.16) or
                                     (x >= 0.4 and abs(y - (1.25 - x)) < 0.16)):
                    return (60, 160, 60, 255)
            return shape(u, v)
        return combined

    buttons = {19119: magnifier("="), 19120: magnifier("+"), 19121: magnifier("-"), 19122: magnifier("#"),
               19123: fit, 19124: printer, 19125: disk}
    for pid, shape in buttons.items():
        write_png(os.path.join(art, "png%d.png" % pid), 24, 24, scaled(shape, 24))
    lit = camera((50, 60, 80, 255), (120, 200, 255, 255))
    write_png(os.path.join(art, "ico19032.png"), 32, 32, scaled(lit, 32))
    write_png(os.path.join(art, "png19116.png"), 32, 32, scaled(with_mark(lit, "ok"), 32))
    write_png(os.path.join(art, "png19118.png"), 32, 32,
              scaled(with_mark(camera((140, 140, 145, 255), (200, 200, 200, 255)), "off"), 32))

    # The logo at the scale bars' right end (110 x 22): a blue plate with a chequered flag and a
    # white finish line.
    def logo(x, y):
        if x < 2 or x > 107 or y < 1 or y > 20:
            return clear
        if 6 <= x < 24 and 5 <= y < 17:
            return (255, 255, 255, 255) if ((x - 6) // 3 + (y - 5) // 3) % 2 == 0 else (20, 20, 24, 255)
        if 30 <= x < 104 and 10 <= y < 12:
            return (255, 255, 255, 255)
        if 30 <= x < 104 and (y == 6 or y == 15) and x % 6 < 3:
            return (180, 220, 245, 255)
        return blue
    write_png(os.path.join(art, "png19058.png"), 110, 22, logo)

    # The side panel's background, stretched: dark blue at the top into a deeper navy, with a fine
    # lighter line every 17 pixels behind the text lines.
    def panel(x, y):
        t = y / 400.0
        base = (int(36 - 16 * t), int(56 - 24 * t), int(86 - 30 * t), 255)
        if (y - 24) % 17 == 0:
            return (base[0] + 10, base[1] + 12, base[2] + 16, 255)
        return base
    write_png(os.path.join(art, "png19006.png"), 280, 400, panel)


def registration_dialog_art(art):
    """The registration dialogs: the competitor editor's header (11167, a helmet; 11173 with a green
    plus for a new competitor), the penalty dialogs' header (11174, a stopwatch with a red mark), the
    group wizard's header (11171), the merge wizard's (16141), the run dialog's (11177, 11178 for a new
    run), the run types' (11124), the penalty editor's arrows between its columns (11164, 16 x 16) and the menu icons of the penalty
    and translation lists (11122: add, modify, delete, 16 x 16 on magenta), the class dialog's
    headers (11172 new, 11166 changed)."""
    def helmet(x, y):
        d = ((x - 15.5) ** 2 + (y - 17) ** 2) ** 0.5
        if 18 <= y <= 22 and 13 <= x <= 29:
            return (30, 40, 60, 255)
        if d < 13 and y <= 27:
            return (40, 110, 190, 255) if d < 11.5 else (20, 60, 120, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11167.png"), 32, 32, helmet)

    def with_plus(shape):
        """The picture with a green plus in its lower right corner, for the headers of new items."""
        def pixel(x, y):
            if 20 <= x <= 31 and 20 <= y <= 31:
                if (24 <= x <= 27 and 21 <= y <= 30) or (21 <= x <= 30 and 24 <= y <= 27):
                    return (40, 160, 60, 255)
                return (0, 0, 0, 0)
            return shape(x, y)
        return pixel
    write_png(os.path.join(art, "png11173.png"), 32, 32, with_plus(helmet))

    def penalty_watch(x, y):
        d = ((x - 14.5) ** 2 + (y - 17.5) ** 2) ** 0.5
        if 12 <= x <= 17 and 1 <= y <= 4:
            return (60, 60, 60, 255)
        if 22 <= x <= 31 and 22 <= y <= 31:
            return (200, 30, 30, 255) if 25 <= y <= 28 else (0, 0, 0, 0)
        if 11 <= d < 13:
            return (60, 60, 60, 255)
        if d < 11:
            if 14 <= x <= 15 and 9 <= y <= 17:
                return (20, 20, 20, 255)
            if 15 <= y <= 16 and 14 <= x <= 20:
                return (20, 20, 20, 255)
            return (250, 245, 220, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11174.png"), 32, 32, penalty_watch)

    # The group wizard's header: three run cards in a stack.
    def group_cards(x, y):
        for i, colour in enumerate([(84, 177, 39), (23, 145, 217), (230, 160, 20)]):
            left, top = 2 + i * 6, 2 + i * 6
            if left <= x < left + 18 and top <= y < top + 18 and (i == 2 or not (left + 6 <= x and top + 6 <= y)):
                edge = x in (left, left + 17) or y in (top, top + 17)
                return (40, 40, 40, 255) if edge else colour + (255,)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11171.png"), 32, 32, group_cards)

    # The merge wizard's header (16141): two result columns flowing into one.
    def merge_columns(x, y):
        for left, colour in ((3, (23, 145, 217)), (11, (230, 160, 20))):
            if left <= x < left + 6 and 3 <= y < 14:
                return colour + (255,)
        if 7 <= x < 19 and 14 <= y < 17:
            return (90, 90, 90, 255)
        if 20 <= x < 28 and 10 <= y < 29:
            return (84, 177, 39, 255) if x not in (20, 27) and y not in (10, 28) else (40, 40, 40, 255)
        if 16 <= x < 20 and 17 <= y < 21:
            return (90, 90, 90, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png16141.png"), 32, 32, merge_columns)

    # The run dialog's header: a chequered flag (11177), with a green plus for a new run (11178).
    def run_flag(x, y):
        if 3 <= x <= 4 and 2 <= y <= 29:
            return (90, 90, 90, 255)
        if 5 <= x <= 26 and 3 <= y <= 18:
            return (20, 20, 20, 255) if ((x - 5) // 4 + (y - 3) // 4) % 2 == 0 else (250, 250, 250, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11177.png"), 32, 32, run_flag)

    write_png(os.path.join(art, "png11178.png"), 32, 32, with_plus(run_flag))

    # The run-type pictures of the type lists (11124): practice, qualifying, race flags, 16 x 16 on magenta.
    def run_types(x, y):
        i, x = x // 16, x % 16
        colour = [(130, 60, 160), (30, 90, 200), (70, 70, 70)][i]
        if x == 3 and 2 <= y <= 13:
            return (90, 90, 90, 255)
        if 4 <= x <= 13 and 2 <= y <= 8:
            if i == 2:
                return (20, 20, 20, 255) if ((x - 4) // 2 + (y - 2) // 2) % 2 == 0 else (250, 250, 250, 255)
            return colour + (255,)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp11124.png"), 48, 16, run_types)

    def arrow(x, y):
        if 2 <= x <= 9 and 7 <= y <= 8:
            return (90, 90, 90, 255)
        if 9 <= x <= 14 and abs(y - 7.5) <= 14 - x:
            return (90, 90, 90, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11164.png"), 16, 16, arrow)

    def menu_icons(x, y):
        return add_edit_delete(x // 16, x % 16, y) or (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp11122.png"), 48, 16, menu_icons)

    # The class dialog's header: a class tag, with a green plus for a new class (11172) and a
    # pencil for a changed one (11166).
    def class_tag(x, y):
        if not (4 <= y <= 23 and 2 <= x <= 27):
            return (0, 0, 0, 0)
        if x < 10 and abs(y - 13.5) > (x - 2) * 10 / 8:
            return (0, 0, 0, 0)
        if ((x - 8.5) ** 2 + (y - 13.5) ** 2) ** 0.5 < 2:
            return (0, 0, 0, 0)
        edge = y in (4, 23) or x == 27 or (x < 10 and abs(y - 13.5) > (x - 3) * 10 / 8)
        if edge:
            return (150, 80, 10, 255)
        if 13 <= x <= 24 and y in (10, 13, 16):
            return (150, 80, 10, 255)
        return (240, 170, 40, 255)

    write_png(os.path.join(art, "png11172.png"), 32, 32, with_plus(class_tag))

    def modified_class_tag(x, y):
        if 18 <= x <= 31 and 18 <= y <= 31:
            d = x - (49 - y)
            if abs(d) <= 1 and x >= 20:
                return (40, 110, 190, 255) if x < 29 else (60, 60, 60, 255)
            if abs(d) <= 1:
                return (250, 220, 160, 255)
            return (0, 0, 0, 0)
        return class_tag(x, y)
    write_png(os.path.join(art, "png11166.png"), 32, 32, modified_class_tag)

    # The translation list's header (11162): a club transponder, a dark box with a short number
    # plate, 32 x 32; its task icons (11123: new, edit, delete, print, import, export, 16 x 16 on
    # magenta).
    def transponder_box(x, y):
        if 4 <= x <= 27 and 8 <= y <= 25:
            if 8 <= x <= 23 and 12 <= y <= 21:
                digit = (10 <= x <= 11 or 19 <= x <= 20) and 14 <= y <= 19
                return (169, 14, 10, 255) if digit else (250, 250, 250, 255)
            return (40, 40, 50, 255)
        if 14 <= x <= 17 and 2 <= y <= 7:
            return (90, 90, 90, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11162.png"), 32, 32, transponder_box)

    def task_icons(x, y):
        i, x = x // 16, x % 16
        if i < 3:
            return menu_icons(i * 16 + x, y)
        if i == 3 and 2 <= x <= 13 and 5 <= y <= 11:
            return (250, 250, 250, 255) if 4 <= x <= 11 and y <= 6 else (90, 90, 90, 255)
        arrow_down = i == 4 and ((7 <= x <= 8 and 2 <= y <= 10) or (10 <= y <= 13 and abs(x - 7.5) <= 13 - y))
        arrow_up = i == 5 and ((7 <= x <= 8 and 5 <= y <= 13) or (2 <= y <= 5 and abs(x - 7.5) <= y - 2))
        if arrow_down or arrow_up:
            return (40, 110, 190, 255)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp11123.png"), 96, 16, task_icons)

    # The announcement dialogs: the menu icons (11120, as 11122), the list's header (11161, a
    # loudspeaker), the editor's for an existing announcement (11157) and for a new one (11159, with
    # a green plus), 32 x 32.
    write_png(os.path.join(art, "bmp11120.png"), 48, 16, menu_icons)

    def speaker(x, y):
        if 5 <= x <= 10 and 12 <= y <= 19:
            return (60, 60, 70, 255)
        if 11 <= x <= 20 and abs(y - 15.5) <= (x - 11) * 0.9 + 4:
            return (230, 160, 20, 255)
        d = ((x - 18) ** 2 + (y - 15.5) ** 2) ** 0.5
        if x >= 23 and (8.5 <= d <= 9.5 or 12.5 <= d <= 13.5):
            return (40, 110, 190, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png11161.png"), 32, 32, speaker)
    write_png(os.path.join(art, "png11157.png"), 32, 32, speaker)

    def new_speaker(x, y):
        if 20 <= x <= 31 and 20 <= y <= 31:
            if (24 <= x <= 27 and 21 <= y <= 30) or (21 <= x <= 30 and 24 <= y <= 27):
                return (40, 160, 60, 255)
            return (0, 0, 0, 0)
        return speaker(x, y)
    write_png(os.path.join(art, "png11159.png"), 32, 32, new_speaker)


def add_edit_delete(i, x, y):
    """Cell i of the add (a green plus), edit (a pencil) and delete (a red cross) pictures at x, y
    of 16 x 16; None where the cell is empty."""
    if i == 0 and ((6 <= x <= 9 and 2 <= y <= 13) or (2 <= x <= 13 and 6 <= y <= 9)):
        return (40, 150, 60, 255)
    if i == 1 and abs(x - (15 - y)) <= 1 and 2 <= x <= 13:
        return (40, 110, 190, 255) if x > 4 else (60, 60, 60, 255)
    if i == 2 and 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1):
        return (200, 40, 40, 255)
    return None

def setup_art(art):
    """The track editors' header picture (13678): an oval track with its finish line, 48 x 48; the
    track wizard's (13554) and the event wizard's (13552, 13553) headers; the timeline pictures
    (13677) and the task pictures (14661)."""
    def pixel(x, y):
        u, v = (x - 23.5) / 20.0, (y - 23.5) / 12.0
        d = (u * u + v * v) ** 0.5
        if 0.72 <= d <= 1.0:
            if 22 <= x <= 25 and y > 30:
                return (250, 250, 250, 255) if (x + y) % 2 else (20, 20, 20, 255)
            return (90, 90, 100, 255)
        if d < 0.72:
            return (80, 160, 80, 255)
        return (255, 255, 255, 0)
    write_png(os.path.join(art, "png13678.png"), 48, 48, pixel)

    # The track wizard's header (13554): the oval under a blue sky, 48 x 48.
    def wizard(x, y):
        colour = pixel(x, y)
        return colour if colour[3] else (120, 170, 230, 255)
    write_png(os.path.join(art, "png13554.png"), 48, 48, wizard)

    # The wizard's timeline pictures (13677), magenta transparent: a lap counter's chequered flag,
    # then a pit timeline's "P" sign.
    def timeline_pictures(x, y):
        i, x = x // 16, x % 16
        if i == 0 and 3 <= x <= 12 and 3 <= y <= 10:
            return (20, 20, 20, 255) if ((x - 3) // 2 + (y - 3) // 2) % 2 else (250, 250, 250, 255)
        if i == 0 and x == 3 and y <= 14:
            return (90, 60, 30, 255)
        if i == 1 and 2 <= x <= 13 and 2 <= y <= 13:
            stem = 5 <= x <= 6 and 4 <= y <= 11
            bowl = 7 <= x <= 10 and (y in (4, 8) or (x == 10 and 4 <= y <= 8))
            return (255, 255, 255, 255) if stem or bowl else (30, 90, 200, 255)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp13677.png"), 32, 16, timeline_pictures)

    # The event wizard's headers, 48 x 48: a calendar page with the oval on it for a new event
    # (13553), the same page with a pencil across it for an edit (13552).
    def calendar(x, y):
        if 6 <= x <= 41 and 8 <= y <= 41:
            if y <= 15:
                if (x in (14, 15, 32, 33)) and y <= 11:
                    return (250, 250, 250, 255)
                return (200, 40, 40, 255)
            if x in (6, 41) or y == 41:
                return (90, 90, 100, 255)
            u, v = (x - 23.5) / 13.0, (y - 28.5) / 8.0
            d = (u * u + v * v) ** 0.5
            if 0.65 <= d <= 1.0:
                return (90, 90, 100, 255)
            return (250, 250, 250, 255)
        if (x in (14, 15, 32, 33)) and 4 <= y <= 10:
            return (60, 60, 60, 255)
        return (255, 255, 255, 0)
    write_png(os.path.join(art, "png13553.png"), 48, 48, calendar)

    def edited_calendar(x, y):
        # A pencil from the lower right towards the middle: yellow body, dark tip.
        along, across = (x + y) / 2.0, (x - y) / 2.0
        if abs(across) <= 2.5 and 22 <= along <= 44:
            if along < 26:
                return (40, 40, 40, 255)
            if along > 41:
                return (220, 120, 140, 255)
            return (240, 190, 40, 255) if abs(across) < 1.8 else (150, 110, 20, 255)
        return calendar(x, y)
    write_png(os.path.join(art, "png13552.png"), 48, 48, edited_calendar)

    # The track editors' task pictures (14661), 16 x 16 on magenta: 0 add, 1 edit, 2 delete, 3 a
    # page (settings, print), 4 import, 5 save or export, 6 open.
    def task_pictures(x, y):
        i, x = x // 16, x % 16
        if i < 3:
            return add_edit_delete(i, x, y) or (255, 0, 255, 255)
        if i == 3 and 3 <= x <= 12 and 1 <= y <= 14:
            if x in (3, 12) or y in (1, 14):
                return (70, 70, 80, 255)
            return (90, 120, 170, 255) if y % 3 == 1 and 5 <= x <= 10 else (255, 255, 255, 255)
        if i == 4 or i == 5:
            # A tray with an arrow into it (import) or out of it (export, save).
            if 2 <= x <= 13 and 11 <= y <= 13 and (x in (2, 13) or y == 13):
                return (70, 70, 80, 255)
            shaft = (1, 5) if i == 4 else (6, 10)
            if 7 <= x <= 8 and shaft[0] <= y <= shaft[1]:
                return (40, 110, 190, 255)
            # The head: four rows narrowing towards the tip, down into the tray or up out of it.
            row = y - 6 if i == 4 else 5 - y
            if 0 <= row <= 3 and abs(x - 7.5) <= 4 - row:
                return (40, 110, 190, 255)
            return (255, 0, 255, 255)
        if i == 6 and 1 <= x <= 14 and 3 <= y <= 13:
            if y <= 4 and x >= 7:
                return (255, 0, 255, 255)
            edge = x in (1, 14) or y in (3, 13) or (y == 5 and x >= 7)
            return (150, 110, 20, 255) if edge else (240, 190, 60, 255)
        return (255, 0, 255, 255)
    write_png(os.path.join(art, "bmp14661.png"), 7 * 16, 16, task_pictures)

    # The system messages' level icons (14531), 16 x 16 on magenta: 0 information (a blue "i"
    # disc), 1 warning (an amber disc), 2 error (a red disc with a white bar).
    levels = [(40, 110, 200), (224, 166, 31), (222, 50, 50)]

    def level_icons(x, y):
        i, x = x // 16, x % 16
        if ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 >= 6.5:
            return (255, 0, 255, 255)
        if i == 0 and x in (7, 8) and (y in (4, 5) or 7 <= y <= 11):
            return (255, 255, 255, 255)
        if i == 2 and 4 <= x <= 11 and y in (7, 8):
            return (255, 255, 255, 255)
        return levels[i] + (255,)
    write_png(os.path.join(art, "bmp14531.png"), 3 * 16, 16, level_icons)


def results_task_pixel(i, x, y):
    """The results page's cells of strip 10091: 20 assign points (a medal), 21 starting grid, 22
    announcements (a speech bubble), 23 penalties (a yellow card), 24 copy to run (two sheets), 25
    new merge (two lines joining), 26 modify merge (a pencil), 27 clear merge (a cross), 28
    calculate (a sum sign), 51 track chart (an eye), 52 start live (play), 53 stop live (stop), 54
    clear points (a struck medal), 55 points schemes (a list), 56 make official (a ticked seal)."""
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    if i in (20, 54):
        if i == 54 and abs(x - y) <= 1 and 1 <= x <= 14:
            return (200, 40, 40, 255)
        if d <= 6:
            return (170, 120, 20, 255) if d > 4.8 else (240, 190, 50, 255)
    if i == 21 and 1 <= x <= 14 and 1 <= y <= 14 and (x % 5 == 1 or y % 5 == 1):
        return (60, 60, 60, 255)
    if i == 22 and ((2 <= x <= 13 and 2 <= y <= 10) or (4 <= x <= 6 and 10 < y <= 13 and x - 4 <= 13 - y)):
        edge = x in (2, 13) or y in (2, 10)
        return (40, 110, 190, 255) if edge or y > 10 else (220, 235, 250, 255)
    if i == 23 and 4 <= x <= 11 and 2 <= y <= 13:
        return (150, 120, 0, 255) if x in (4, 11) or y in (2, 13) else (250, 215, 30, 255)
    if i == 24:
        for left, top, colour in ((1, 1, (120, 150, 200)), (6, 5, (70, 150, 90))):
            if left <= x <= left + 8 and top <= y <= top + 10:
                return (40, 40, 40, 255) if x in (left, left + 8) or y in (top, top + 10) else colour + (255,)
    if i == 25 and ((abs(x - y * 0.5 - 1) <= 0.8 and y <= 8) or (abs(x - (14 - y * 0.5)) <= 0.8 and y <= 8)
                    or (7 <= x <= 8 and 8 <= y <= 14)):
        return (40, 150, 60, 255)
    if i == 26 and abs(x - (15 - y)) <= 1 and 2 <= x <= 13:
        return (40, 110, 190, 255) if x > 4 else (60, 60, 60, 255)
    if i == 27 and 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1):
        return (200, 40, 40, 255)
    if i == 28 and 3 <= x <= 12 and 2 <= y <= 13 and (y in (2, 13) or abs(x - 3 - (y - 2 if y <= 7 else 13 - y)) <= 0.8):
        return (50, 50, 50, 255)
    if i == 51 and abs(y - 7.5) <= 4.5 * (1 - ((x - 7.5) / 7) ** 2) ** 0.5 if abs(x - 7.5) <= 7 else False:
        return (20, 20, 20, 255) if d <= 2 else (40, 110, 190, 255) if d <= 3.5 else (240, 240, 240, 255)
    if i == 52 and 4 <= x <= 12 and abs(y - 7.5) <= (12 - x) * 0.8:
        return (30, 170, 70, 255)
    if i == 53 and 3 <= x <= 12 and 3 <= y <= 12:
        return (200, 40, 40, 255)
    if i == 55 and 2 <= x <= 13 and y in (3, 4, 7, 8, 11, 12):
        return (40, 110, 190, 255) if x <= 3 else (90, 90, 90, 255)
    if i == 56:
        if 0.15 * 16 <= x and tick_shape((255, 255, 255))((x + 0.5) / 16, (y + 0.5) / 16) is not None and d <= 6:
            return (255, 255, 255, 255)
        if d <= 6.5:
            return (30, 140, 60, 255)
    return None


def championship_pixel(i, x, y):
    """The championship page's cells of strip 10091: 12 a season (calendar), 29 publish (globe),
    31 to 33 new, edit and delete a championship, 34 to 36 the same for an event result, 37 display
    options, 39 a championship (cup), 40 export; None elsewhere."""
    r = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    if i == 12 and 2 <= x <= 13 and 3 <= y <= 13:
        return (200, 50, 40, 255) if y <= 5 else ((90, 90, 90, 255) if x in (2, 13) or y == 13 else (250, 250, 250, 255))
    if i == 29 and r < 6:
        return (40, 110, 190, 255) if r > 5 or x in (7, 8) or y in (7, 8) or abs(r - 3) < 0.6 else (200, 225, 250, 255)
    if i in (31, 34) and ((6 <= x <= 9 and 2 <= y <= 13) or (2 <= x <= 13 and 6 <= y <= 9)):
        return (200, 150, 20, 255) if i == 31 else (60, 150, 60, 255)
    if i in (32, 35) and abs(x - (15 - y)) <= 1 and 2 <= x <= 13:
        return (200, 150, 20, 255) if i == 32 else (40, 110, 190, 255)
    if i in (33, 36) and 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1):
        return (222, 50, 50, 255)
    if i == 37 and abs(y - 7.5) < 4 - abs(x - 7.5) / 2.2:
        return (40, 40, 40, 255) if r < 2 else (40, 110, 190, 255)
    if i == 39 and ((3 <= x <= 12 and 2 <= y <= 7 and abs(x - 7.5) <= 5.5 - (y - 2) * 0.6)
                    or (7 <= x <= 8 and 8 <= y <= 11) or (4 <= x <= 11 and 12 <= y <= 13)):
        return (220, 170, 30, 255)
    if i == 40:
        box = 2 <= x <= 13 and 9 <= y <= 13 and (x in (2, 13) or y == 13)
        arrow = (7 <= x <= 8 and 2 <= y <= 10) or (abs(x - 7.5) <= y - 1 and 2 <= y <= 6)
        if box or arrow:
            return (200, 120, 30, 255)
    return None



def registration_art(art):
    """The registration lists' menu strip (10087: 13 cells of 16 x 16 on magenta: 0 new, 1 edit,
    2 delete, 10 columns, 12 reset transponders), the competitor database window's task icons
    (10091: 58 cells: 4 schedule, 7 database, 8 export, 9 import, 10 new group, 11 copy groups,
    12 group, 13 new run, 14 switch view, 15 print, 16 new class, 17 new competitor, 19 export, 49 import runs,
    50 export runs, 57 search; the registration page's tasks too; the championship page's cells where these leave room), its banner picture (10127, 48 x 48) and its window icon (10197, 32 x 32): a stack
    of competitor cards; the run schedule's header (10143) and the task bars' foot (10132)."""
    magenta = (255, 0, 255, 255)

    def menu_pixel(x, y):
        i, x = x // 16, x % 16
        if i == 0 and ((6 <= x <= 9 and 2 <= y <= 13) or (2 <= x <= 13 and 6 <= y <= 9)):
            return (40, 150, 60, 255)
        if i == 1 and abs(x - (15 - y)) <= 1 and 2 <= x <= 13:
            return (40, 110, 190, 255)
        if i == 2 and 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1):
            return (200, 40, 40, 255)
        if i == 10 and 2 <= x <= 13 and 3 <= y <= 12 and (x in (2, 7, 13) or y in (3, 7, 12)):
            return (80, 80, 80, 255)
        if i == 12 and ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 < 5.5:
            return (230, 160, 20, 255) if ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 > 2.5 else (60, 60, 60, 255)
        return magenta
    write_png(os.path.join(art, "bmp10087.png"), 13 * 16, 16, menu_pixel)

    def task_pixel(x, y):
        i, x = x // 16, x % 16
        # The registration page's and the run schedule's exports and imports (19, 49, 50) look like
        # the database window's (8, 9).
        i = {19: 8, 49: 9, 50: 8, 30: 8}.get(i, i)
        if i in (8, 9):
            # An arrow out of (export) or into (import) a box.
            box = 2 <= x <= 13 and 9 <= y <= 13 and (x in (2, 13) or y == 13)
            arrow = (7 <= x <= 8 and 2 <= y <= 10) or (abs(x - 7.5) <= (6 - y if i == 9 else y - 1) and 2 <= y <= 6)
            if box or arrow:
                return (40, 110, 190, 255) if i == 8 else (60, 150, 60, 255)
        plus = 10 <= x <= 15 and 10 <= y <= 15
        if i in (10, 13) and plus:
            return (40, 150, 60, 255) if x in (12, 13) or y in (12, 13) else magenta
        if i == 4:
            # The schedule: a clock.
            d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            if d <= 7:
                hand = (x in (7, 8) and 3 <= y <= 8) or (y in (7, 8) and 7 <= x <= 11)
                return (40, 110, 190, 255) if d > 5.8 else (20, 20, 20, 255) if hand else (250, 250, 250, 255)
        if i == 7 and 3 <= x <= 12 and 1 <= y <= 14:
            # The database: a cylinder of three discs.
            return (40, 110, 190, 255) if (y - 1) % 5 in (0, 4) or x in (3, 12) else (150, 190, 230, 255)
        if i in (10, 11):
            # A group: two stacked cards (copied: a second stack beside).
            for left, top in ((1, 1), (4, 4)) if i == 10 else ((1, 1), (6, 6)):
                if left <= x <= left + 8 and top <= y <= top + 8 and not (left == 1 and x >= 4 and y >= 4):
                    edge = x in (left, left + 8) or y in (top, top + 8)
                    return (40, 40, 40, 255) if edge else (84, 177, 39, 255)
        if i == 13 and 2 <= x <= 3 and 1 <= y <= 14:
            return (90, 90, 90, 255)
        if i == 13 and 4 <= x <= 11 and 1 <= y <= 7:
            # A run: a chequered flag.
            return (20, 20, 20, 255) if ((x - 4) // 2 + (y - 1) // 2) % 2 == 0 else (250, 250, 250, 255)
        if i == 57:
            # Search: a magnifier.
            d = ((x - 6) ** 2 + (y - 6) ** 2) ** 0.5
            if 3 <= d <= 4.6 or (x >= 9 and y >= 9 and abs(x - y) <= 1 and x <= 14):
                return (30, 120, 170, 255)
        if i == 14 and 2 <= x <= 13 and 2 <= y <= 13 and (x in (2, 7, 8, 13) or y in (2, 13)):
            return (80, 80, 80, 255)
        if i == 15 and ((3 <= x <= 12 and 6 <= y <= 11) or (5 <= x <= 10 and 2 <= y <= 13 and y not in (6, 7))):
            return (90, 90, 90, 255) if 6 <= y <= 11 else (240, 240, 240, 255)
        if i == 16 and 3 <= x <= 12 and 4 <= y <= 11:
            return (222, 50, 50, 255)
        if i == 17 and (((x - 7.5) ** 2 + (y - 5) ** 2) ** 0.5 < 3 or (4 <= x <= 11 and 9 <= y <= 13)):
            return (40, 110, 190, 255)
        if i == 12 and 1 <= x <= 14 and 4 <= y <= 13:
            # A group: a folder.
            if y == 4 and x > 6:
                return magenta
            return (160, 110, 20, 255) if x in (1, 14) or y in (4, 13) else (240, 190, 60, 255)
        return results_task_pixel(i, x, y) or championship_pixel(i, x, y) or magenta
    write_png(os.path.join(art, "bmp10091.png"), 58 * 16, 16, task_pixel)

    def cards(size):
        def pixel(x, y):
            x, y = x * 48 // size, y * 48 // size
            for k, colour in enumerate(((23, 145, 217), (84, 177, 39), (222, 50, 50))):
                left, top = 6 + 6 * k, 6 + 8 * k
                if left <= x <= left + 28 and top <= y <= top + 18:
                    edge = x in (left, left + 28) or y in (top, top + 18)
                    return (40, 40, 40, 255) if edge else colour + (255,)
            return (0, 0, 0, 0)
        return pixel
    write_png(os.path.join(art, "png10127.png"), 48, 48, cards(48))
    write_png(os.path.join(art, "ico10197.png"), 32, 32, cards(32))
    # The page's pictures: the header's large one (10136) and its button while the page is shown
    # (10137, the framework's bright button).
    write_png(os.path.join(art, "png10136.png"), 48, 48, cards(48))
    write_png(os.path.join(art, "png10137.png"), 153, 21, lambda x, y: (230 - y * 2, 60, 30, 255))

    # The run schedule's header (10143): a calendar page with a clock over its lower right corner.
    def schedule(x, y):
        d = ((x - 33.5) ** 2 + (y - 33.5) ** 2) ** 0.5
        if d < 13:
            if d >= 11:
                return (40, 110, 190, 255)
            hand = (33 <= x <= 34 and 25 <= y <= 34) or (33 <= y <= 34 and 33 <= x <= 40)
            return (20, 20, 20, 255) if hand else (250, 250, 250, 255)
        if 4 <= x <= 35 and 6 <= y <= 37:
            if y <= 13:
                return (200, 40, 40, 255)
            if x in (4, 35) or y == 37:
                return (90, 90, 100, 255)
            cell = (x - 7) % 7 < 4 and (y - 17) % 6 < 3 and x <= 32 and y <= 34
            return (170, 180, 200, 255) if cell else (250, 250, 250, 255)
        if x in (11, 12, 27, 28) and 3 <= y <= 8:
            return (60, 60, 60, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(art, "png10143.png"), 48, 48, schedule)

    # The registration task bars' foot (10132): a chequered flag waving out of a band that fades
    # into the white bar.
    def foot(x, y):
        if y < 16:
            return (0, 0, 0, 0)
        wave = 4 * (1 - ((x - 104) / 44.0) ** 2) if x >= 104 else 0
        if 104 <= x <= 146 and 18 - wave <= y <= 34 - wave:
            row, column = int(y + wave - 18) // 4, (x - 104) // 6
            return (20, 20, 20, 255) if (row + column) % 2 else (250, 250, 250, 255)
        if x == 102:
            return (90, 90, 90, 255)
        return (23, 145, 217, min(255, (y - 16) * 6))
    write_png(os.path.join(art, "png10132.png"), 160, 40, foot)


MAGENTA = (255, 0, 255, 255)
CLEAR = (0, 0, 0, 0)


def on_unit(shape, size, outside=CLEAR):
    """shape(u, v) on the unit square -> (r, g, b) or None, sampled at size x size pixels."""
    def pixel(x, y):
        colour = shape((x + 0.5) / size, (y + 0.5) / size)
        return outside if colour is None else colour + (255,)
    return pixel


def cell_strip(shapes, count, size=16):
    """An image strip of count cells of size x size on magenta (the mask colour); shapes maps a
    cell's index to its shape, the other cells stay empty."""
    cells = {i: on_unit(shape, size, MAGENTA) for i, shape in shapes.items()}

    def pixel(x, y):
        cell = cells.get(x // size)
        return cell(x % size, y) if cell is not None else MAGENTA
    return pixel, count * size, size


def write_strip(art, name, shapes, count):
    pixel, width, height = cell_strip(shapes, count)
    write_png(os.path.join(art, name), width, height, pixel)


def ring(cu, cv, inner, outer):
    return lambda u, v: inner <= ((u - cu) ** 2 + (v - cv) ** 2) ** 0.5 <= outer


def plus_shape(colour):
    return lambda u, v: colour if (0.4 <= u <= 0.6 and 0.15 <= v <= 0.85) or (0.15 <= u <= 0.85 and 0.4 <= v <= 0.6) else None


def cross_shape(colour):
    return lambda u, v: colour if 0.2 <= u <= 0.8 and (abs(u - v) < 0.1 or abs(u - (1 - v)) < 0.1) else None


def tick_shape(colour):
    def shape(u, v):
        if 0.15 <= u <= 0.4 and abs(v - (0.5 + (u - 0.15))) < 0.1:
            return colour
        if 0.4 <= u <= 0.85 and abs(v - (0.75 - (u - 0.4) * 1.2)) < 0.1:
            return colour
        return None
    return shape


def pencil_shape(u, v):
    if abs(u - (1 - v)) < 0.12 and 0.2 <= u <= 0.8:
        return (40, 110, 190) if u > 0.3 else (60, 60, 60)
    return None


def sheet_shape(mark):
    """A sheet of paper with a mark over its lower right."""
    def shape(u, v):
        found = mark(u, v)
        if found is not None:
            return found
        if 0.15 <= u <= 0.7 and 0.1 <= v <= 0.9:
            edge = u < 0.21 or u > 0.64 or v < 0.16 or v > 0.84
            return (90, 90, 90) if edge else (250, 250, 250)
        return None
    return shape


def export_mark(u, v):
    # An arrow out to the right.
    if 0.55 <= v <= 0.7 and 0.45 <= u <= 0.75:
        return (40, 150, 60)
    if 0.75 <= u <= 0.95 and abs(v - 0.625) <= (0.95 - u) * 1.2:
        return (40, 150, 60)
    return None


def magnifier_mark(u, v):
    if ring(0.55, 0.5, 0.14, 0.24)(u, v):
        return (40, 110, 190)
    if 0.7 <= u <= 0.95 and abs((u - 0.7) - (v - 0.65)) < 0.08 and v <= 0.95:
        return (60, 60, 60)
    return None


def swap_mark(u, v):
    # Two arrows against each other: the out-of-sequence pair.
    if 0.45 <= u <= 0.95 and abs(v - 0.45) < 0.06 or 0.8 <= u <= 0.95 and abs(v - 0.45) <= (0.95 - u) * 1.5 + 0.06:
        return (222, 50, 50)
    if 0.45 <= u <= 0.95 and abs(v - 0.75) < 0.06 or 0.45 <= u <= 0.6 and abs(v - 0.75) <= (u - 0.45) * 1.5 + 0.06:
        return (224, 166, 31)
    return None


def flag_of(colour):
    def shape(u, v):
        if 0.2 <= u <= 0.27 and 0.1 <= v <= 0.9:
            return (90, 60, 30)
        if 0.27 < u <= 0.85 and 0.12 <= v <= 0.5:
            return colour
        return None
    return shape


def hand_shape(u, v):
    # A manual passing: a pointing hand, a disc with a finger.
    if ((u - 0.45) ** 2 + (v - 0.62) ** 2) ** 0.5 < 0.22 or (0.42 <= u <= 0.56 and 0.15 <= v <= 0.5):
        return (230, 170, 110)
    return None


def eye_shape(u, v):
    # A photocell: a beam into an eye.
    if ((u - 0.6) ** 2 + (v - 0.5) ** 2) ** 0.5 < 0.12:
        return (20, 20, 20)
    if ((u - 0.6) ** 2 / 0.09 + (v - 0.5) ** 2 / 0.04) <= 1:
        return (240, 240, 240)
    if 0.05 <= u <= 0.35 and abs(v - 0.5) < 0.05:
        return (222, 50, 50)
    return None


def sum_shape(u, v):
    # A calculated passing: a sigma.
    if 0.25 <= u <= 0.75 and (abs(v - 0.2) < 0.06 or abs(v - 0.8) < 0.06):
        return (130, 60, 160)
    if 0.25 <= u <= 0.55 and (abs(v - (0.2 + (u - 0.25))) < 0.07 or abs(v - (0.8 - (u - 0.25))) < 0.07):
        return (130, 60, 160)
    return None


def warning_shape(u, v):
    # An invalid passing: a yellow triangle with a mark.
    if 0.1 <= v <= 0.9 and abs(u - 0.5) <= (v - 0.1) * 0.55:
        if 0.45 <= u <= 0.55 and (0.35 <= v <= 0.65 or 0.72 <= v <= 0.8):
            return (30, 30, 30)
        return (255, 231, 15)
    return None


def page_face(emblem):
    """A page's small picture: the face of its page button while the page is current (the current
    page's red of 17000, 153 x 21) with the page's emblem at its right end, clear of the caption."""
    mark = on_unit(emblem, 17)

    def pixel(x, y):
        if 133 <= x < 150 and 2 <= y < 19:
            found = mark(x - 133, y - 2)
            if found[3]:
                return found
        return (230 - y * 2, 60, 30, 255)
    return pixel


def diagnostics_art(art):
    """The diagnostics console: its page pictures (10555 large, 10553 the page button's face: a
    magnifier over a lap chart), the page's task and range-menu strip (10552: 0 add, 1 edit, 2 delete range, 7 export,
    8 analyse transponders, 9 check the sequence), the passing list's row images (10554: 1 manual,
    2 photocell, 4 deleted, 5 calculated, 17 invalid), the passing menu's strip (10556: 5 delete,
    15 invalidate, 18 validate, 19 undelete), the headers of the competitor dialog (10646) and the
    out-of-sequence window (10649) and the analysis window's icon (10650)."""
    def page(u, v):
        found = magnifier_mark(u * 0.9 + 0.1, v * 0.9 + 0.05) if u > 0.2 else None
        if found is not None:
            return found
        if 0.08 <= u <= 0.72 and 0.12 <= v <= 0.88:
            if u < 0.12 or v > 0.84:
                return (60, 60, 60)
            bar = int((u - 0.12) / 0.12)
            if 0.16 + bar * 0.12 <= u <= 0.24 + bar * 0.12 and v >= 0.84 - (0.15 + 0.12 * ((bar * 7) % 5)):
                return [(23, 145, 217), (84, 177, 39), (224, 166, 31), (222, 50, 50), (130, 60, 160)][bar % 5]
            return (245, 245, 245)
        return None
    write_png(os.path.join(art, "png10555.png"), 48, 48, on_unit(page, 48))
    write_png(os.path.join(art, "png10553.png"), 153, 21, page_face(page))

    write_strip(art, "bmp10552.png", {0: plus_shape((40, 150, 60)), 1: pencil_shape, 2: cross_shape((200, 40, 40)),
                                      7: sheet_shape(export_mark), 8: sheet_shape(magnifier_mark),
                                      9: sheet_shape(swap_mark)}, 10)
    write_strip(art, "bmp10554.png", {1: hand_shape, 2: eye_shape, 4: cross_shape((200, 40, 40)), 5: sum_shape,
                                      17: warning_shape}, 18)
    write_strip(art, "bmp10556.png", {5: cross_shape((200, 40, 40)), 15: warning_shape,
                                      18: tick_shape((40, 150, 60)), 19: tick_shape((40, 110, 190))}, 20)

    def helmet(u, v):
        if ((u - 0.5) ** 2 + (v - 0.55) ** 2) ** 0.5 < 0.38 and v < 0.75:
            if 0.45 <= v <= 0.6 and u > 0.45:
                return (40, 40, 40)
            return (23, 145, 217)
        if 0.15 <= u <= 0.85 and 0.75 <= v <= 0.82:
            return (60, 60, 60)
        return None
    write_png(os.path.join(art, "png10646.png"), 32, 32, on_unit(helmet, 32))
    write_png(os.path.join(art, "png10649.png"), 32, 32, on_unit(sheet_shape(swap_mark), 32))
    write_png(os.path.join(art, "ico10650.png"), 32, 32, on_unit(sheet_shape(magnifier_mark), 32))


def monitor_page_art(art):
    """The result-monitor console: its page pictures (18126 large, 18125 the page button's face: a
    screen on its foot showing a result table) and the pictures of its play and stop buttons (20 x 20:
    18061 a green triangle, the one colour a test finds the button by, 18062 a red square), and the
    announcer page's full-screen pictures."""
    def screen(u, v):
        if 0.06 <= u <= 0.94 and 0.12 <= v <= 0.7:
            if u < 0.1 or u > 0.9 or v < 0.16 or v > 0.66:
                return (40, 40, 40)
            row = int((v - 0.16) / 0.1)
            if 0.16 + row * 0.1 + 0.02 <= v <= 0.16 + row * 0.1 + 0.07 and 0.16 <= u <= 0.84:
                return (255, 255, 255) if u > 0.3 else (224, 166, 31)
            return (23, 145, 217)
        if (0.44 <= u <= 0.56 and 0.7 < v <= 0.8) or (0.26 <= u <= 0.74 and 0.8 < v <= 0.86):
            return (40, 40, 40)
        return None
    write_png(os.path.join(art, "png18126.png"), 48, 48, on_unit(screen, 48))
    write_png(os.path.join(art, "png18125.png"), 153, 21, page_face(screen))
    write_png(os.path.join(art, "png18061.png"), 20, 20,
              on_unit(lambda u, v: (30, 180, 70) if 0.25 <= u <= 0.8 and abs(v - 0.5) <= (0.8 - u) * 0.7 else None,
                      20))
    # The announcer page's full-screen button (19646: an orange frame, the one colour a test finds
    # the button by; 19638, shown while full screen: the frame crossed out).
    def frame(crossed):
        def shape(u, v):
            edge = (0.15 <= u <= 0.85 and 0.2 <= v <= 0.8) and not (0.27 <= u <= 0.73 and 0.32 <= v <= 0.68)
            if crossed and abs(u - v) < 0.06 and 0.1 <= u <= 0.9:
                return (200, 40, 40)
            return (230, 120, 20) if edge else None
        return shape
    # The announcer page's pictures (11515 large, 11517 the page button's face): the dark list of
    # an announcer screen, its rows in yellow.
    def announcer(u, v):
        found = screen(u, v)
        if found == (23, 145, 217):
            return (20, 20, 20)
        if found == (255, 255, 255):
            return (255, 231, 15)
        return found
    write_png(os.path.join(art, "png11515.png"), 48, 48, on_unit(announcer, 48))
    write_png(os.path.join(art, "png11517.png"), 153, 21, page_face(announcer))
    write_png(os.path.join(art, "png19646.png"), 20, 20, on_unit(frame(False), 20))
    write_png(os.path.join(art, "png19638.png"), 20, 20, on_unit(frame(True), 20))
    write_png(os.path.join(art, "png18062.png"), 20, 20,
              on_unit(lambda u, v: (200, 40, 40) if 0.25 <= u <= 0.75 and 0.25 <= v <= 0.75 else None, 20))
    # The announcer list's menu strip (11523: 10 columns, 23 font, as in the result lists' strip)
    # and its row images (14731: one clear 32 x 32 picture on magenta, which gives the rows
    # their height).
    write_png(os.path.join(art, "bmp11523.png"), 24 * 16, 16, lambda x, y: list_glyph(x // 16, x % 16, y))
    write_png(os.path.join(art, "bmp14731.png"), 32, 32, lambda x, y: (255, 0, 255, 255))
    # The replay list's menu picture (12022): fast forward, two green triangles on magenta.
    write_png(os.path.join(art, "bmp12022.png"), 16, 16,
              lambda x, y: (40, 150, 60, 255) if any(0 <= x - left <= 6 - abs(y - 7.5) for left in (1, 8)) and
              2 <= y <= 13 else (255, 0, 255, 255))


def simulator_art(art):
    """The track simulator: its page pictures (15015 large, 15017 the page button's face: a car on
    its track), the
    toolbar buttons' pictures (20 x 20: 15002 faster, 15003 slower, 15004 reset, 15005 start,
    15006 settings, 15007 pause, 15051 competitor speeds, 15044 competitor timelines) and the
    option dialogs' header pictures (40 x 40: 15012 settings, 15054 speeds, 15064 timelines)."""
    def triangles(count, right, colour):
        def shape(u, v):
            for k in range(count):
                left = 0.15 + k * 0.35
                w = (u - left) if right else (left + 0.35 - u)
                if 0 <= w <= 0.4 and abs(v - 0.5) <= 0.35 - w * 0.85:
                    return colour
            return None
        return shape

    def reset(u, v):
        if ring(0.5, 0.5, 0.24, 0.36)(u, v) and not (u > 0.5 and v < 0.5):
            return (40, 110, 190)
        if 0.5 <= u <= 0.8 and 0.05 <= v <= 0.35 and (u - 0.5) <= (0.35 - v) * 1.0:
            return (40, 110, 190)
        return None

    def start(u, v):
        # The one colour of the toolbar that a test finds the button by.
        if 0.25 <= u <= 0.8 and abs(v - 0.5) <= (0.8 - u) * 0.7:
            return (30, 180, 70)
        return None

    def gear(u, v):
        import math
        d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
        a = math.atan2(v - 0.5, u - 0.5)
        tooth = math.cos(a * 8) > 0.3
        if d < 0.12:
            return None
        if d < 0.3 or (d < 0.42 and tooth):
            return (110, 110, 120)
        return None

    def pause(u, v):
        if 0.2 <= v <= 0.8 and (0.25 <= u <= 0.42 or 0.58 <= u <= 0.75):
            return (224, 166, 31)
        return None

    def gauge(u, v):
        import math
        d = ((u - 0.5) ** 2 + (v - 0.65) ** 2) ** 0.5
        if v <= 0.7 and 0.3 <= d <= 0.42:
            return (222, 50, 50) if u > 0.7 else (84, 177, 39) if u < 0.3 else (255, 231, 15)
        # The needle towards the upper right.
        t = (u - 0.5) / 0.25 if u >= 0.5 else -1
        if 0 <= t <= 1 and abs(v - (0.65 - t * 0.3)) < 0.06:
            return (40, 40, 40)
        if d < 0.07:
            return (40, 40, 40)
        return None

    def loops(u, v):
        if abs(v - 0.5) < 0.1 and 0.05 <= u <= 0.95:
            return (60, 60, 60)
        for left, colour in ((0.2, (0, 200, 0)), (0.45, (0, 200, 200)), (0.7, (230, 200, 0))):
            if left <= u <= left + 0.1 and 0.15 <= v <= 0.85:
                return colour
        return None

    def car_on_track(u, v):
        d = ((u - 0.5) ** 2 / 0.18 + (v - 0.5) ** 2 / 0.1)
        if 0.85 <= d <= 1.25 and ((u - 0.2) ** 2 + (v - 0.3) ** 2) ** 0.5 > 0.12:
            return (60, 60, 60)
        if ((u - 0.2) ** 2 + (v - 0.3) ** 2) ** 0.5 <= 0.1:
            return (222, 50, 50)
        if 0.48 <= u <= 0.52 and 0.7 <= v <= 0.95:
            return (255, 255, 255) if int(v * 20) % 2 else (30, 30, 30)
        return None

    write_png(os.path.join(art, "png15015.png"), 48, 48, on_unit(car_on_track, 48))
    write_png(os.path.join(art, "png15017.png"), 153, 21, page_face(car_on_track))
    buttons = {15002: triangles(2, True, (40, 110, 190)), 15003: triangles(2, False, (40, 110, 190)),
               15004: reset, 15005: start, 15006: gear, 15007: pause, 15051: gauge, 15044: loops}
    for pid, shape in buttons.items():
        write_png(os.path.join(art, "png%d.png" % pid), 20, 20, on_unit(shape, 20))
    for pid, shape in {15012: gear, 15054: gauge, 15064: loops}.items():
        write_png(os.path.join(art, "png%d.png" % pid), 40, 40, on_unit(shape, 40))


def copy_competitors_art(art):
    """The results console's art. The copy competitors dialog: the list's marks (10092: 0 an empty box, 1 a ticked box), its
    tasks' icons (10093: 0 an arrow, 1 a tick: the helper used last) and its header picture
    (10129, 52 x 45: two competitor cards, the second one copied from the first)."""
    def box(ticked):
        tick = tick_shape((30, 150, 60))

        def shape(u, v):
            if ticked and tick(u, v) is not None:
                return (30, 150, 60)
            if 0.12 <= u <= 0.88 and 0.12 <= v <= 0.88:
                edge = u < 0.2 or u > 0.8 or v < 0.2 or v > 0.8
                return (90, 90, 90) if edge else (255, 255, 255)
            return None
        return shape

    def arrow(u, v):
        if 0.2 <= u <= 0.55 and 0.42 <= v <= 0.58:
            return (40, 110, 190)
        if 0.55 <= u <= 0.85 and abs(v - 0.5) <= (0.85 - u) * 1.1:
            return (40, 110, 190)
        return None

    write_strip(art, "bmp10092.png", {0: box(False), 1: box(True)}, 2)
    write_strip(art, "bmp10093.png", {0: arrow, 1: tick_shape((30, 150, 60))}, 2)

    def card(x0, y0, colour):
        def inside(x, y):
            return x0 <= x < x0 + 30 and y0 <= y < y0 + 22
        return inside, colour

    cards = [card(4, 4, (120, 150, 200)), card(18, 19, (70, 150, 90))]

    def header(x, y):
        for inside, colour in reversed(cards):
            if inside(x, y):
                edge = not inside(x - 1, y) or not inside(x + 1, y) or not inside(x, y - 1) or not inside(x, y + 1)
                if edge:
                    return (60, 60, 60, 255)
                return colour + (255,)
        return CLEAR
    write_png(os.path.join(art, "png10129.png"), 52, 45, header)
    # The results page's pictures: the large one (10139, a podium) and its button while the page
    # is shown (10140, the framework's bright button).
    def podium(x, y):
        for left, top, colour in ((4, 22, (192, 192, 200)), (17, 12, (230, 180, 40)), (30, 28, (190, 120, 60))):
            if left <= x < left + 14 and top <= y < 44:
                return (60, 60, 60, 255) if x in (left, left + 13) or y == top else colour + (255,)
        return CLEAR
    write_png(os.path.join(art, "png10139.png"), 48, 48, podium)
    write_png(os.path.join(art, "png10140.png"), 153, 21, lambda x, y: (230 - y * 2, 60, 30, 255))


def distribution_art(art):
    """The distribution page: its page pictures (18529 large, 18528 the page button's face: a
    transmitter mast), the outputs' pictures (60 x 60: 11176 scoreboard, 11443 multiloop, 11440
    XML export, 18638 live feed, 18598 app feed), the on and off lights (18592, 18593), the task
    strip (18530: 4 settings, 13 upload, 14 account, 15 to 18 scoreboard settings, refresh, hold,
    reset, 19 and 20 multiloop settings and repeat rates), the task bar's picture (18523), the
    repeat-rate dialog's header (11448) and line pictures (18535 to 18552), and the feed dialogs'
    icons (11444, 11451)."""
    def mast(u, v):
        if abs(u - 0.5) <= 0.05 + (v - 0.35) * 0.25 and 0.35 <= v <= 0.92:
            return (60, 60, 60)
        if ring(0.5, 0.3, 0.12, 0.17)(u, v) or ring(0.5, 0.3, 0.26, 0.31)(u, v):
            if v < 0.42:
                return (23, 145, 217)
        if ((u - 0.5) ** 2 + (v - 0.3) ** 2) ** 0.5 < 0.07:
            return (222, 50, 50)
        return None
    write_png(os.path.join(art, "png18529.png"), 48, 48, on_unit(mast, 48))
    write_png(os.path.join(art, "png18528.png"), 153, 21, page_face(mast))

    def board(u, v):
        if 0.08 <= u <= 0.92 and 0.2 <= v <= 0.72:
            if 0.14 <= u <= 0.86 and 0.26 <= v <= 0.66:
                return (250, 200, 40) if int(u * 20) % 3 and int(v * 20) % 3 else (30, 30, 30)
            return (40, 40, 40)
        if 0.45 <= u <= 0.55 and 0.72 < v <= 0.92:
            return (60, 60, 60)
        return None

    def loops(u, v):
        for k, colour in enumerate(((23, 145, 217), (84, 177, 39), (224, 166, 31))):
            if ring(0.3 + 0.2 * k, 0.5, 0.12, 0.18)(u, v):
                return colour
        return None

    def xml(u, v):
        found = sheet_shape(export_mark)(u, v)
        if found is None and 0.1 <= u <= 0.45 and abs(v - 0.5) < 0.25 and abs(v - 0.5) <= (0.45 - u) * 1.2:
            return (130, 60, 160)
        return found

    def globe(u, v):
        d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
        if d > 0.42:
            return None
        if d > 0.38 or abs(u - 0.5) < 0.02 or abs(v - 0.5) < 0.02 or abs(d - 0.22) < 0.02:
            return (20, 90, 160)
        return (120, 190, 240)

    def phone(u, v):
        if 0.3 <= u <= 0.7 and 0.1 <= v <= 0.9:
            if 0.34 <= u <= 0.66 and 0.16 <= v <= 0.78:
                return (120, 190, 240)
            return (40, 40, 40)
        return None

    for pid, shape in ((11176, board), (11443, loops), (11440, xml), (18638, globe), (18598, phone)):
        write_png(os.path.join(art, "png%d.png" % pid), 60, 60, on_unit(shape, 60))

    def light(colour):
        def shape(u, v):
            d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
            if d > 0.45:
                return None
            return (255, 255, 255) if ((u - 0.38) ** 2 + (v - 0.36) ** 2) ** 0.5 < 0.1 else colour
        return shape
    write_png(os.path.join(art, "png18592.png"), 40, 40, on_unit(light((60, 170, 60)), 40))
    write_png(os.path.join(art, "png18593.png"), 40, 40, on_unit(light((170, 170, 170)), 40))

    def refresh(u, v):
        if ring(0.5, 0.5, 0.22, 0.34)(u, v) and not (u > 0.5 and v < 0.45):
            return (40, 110, 190)
        if 0.5 <= u <= 0.85 and 0.1 <= v <= 0.45 and (u - 0.5) <= (0.45 - v):
            return (40, 110, 190)
        return None

    def pause(u, v):
        return (200, 40, 40) if 0.2 <= v <= 0.8 and (0.25 <= u <= 0.42 or 0.58 <= u <= 0.75) else None

    write_strip(art, "bmp18530.png", {4: pencil_shape, 13: sheet_shape(export_mark), 14: pencil_shape,
                                      15: board, 16: refresh, 17: pause, 18: cross_shape((200, 40, 40)),
                                      19: loops, 20: tick_shape((40, 150, 60))}, 21)
    write_png(os.path.join(art, "png18523.png"), 120, 40,
              lambda x, y: (200, 215, 235, 255) if y > 40 - (x // 4) else (0, 0, 0, 0))
    write_png(os.path.join(art, "png11448.png"), 40, 40, on_unit(loops, 40))
    for n, pid in enumerate((18540, 18537, 18544, 18548, 18542, 18539, 18536, 18546, 18550, 18535, 18552)):
        colour = [(23, 145, 217), (84, 177, 39), (224, 166, 31), (222, 50, 50), (130, 60, 160)][n % 5]
        write_png(os.path.join(art, "png%d.png" % pid), 14, 14, on_unit(light(colour), 14))
    write_png(os.path.join(art, "ico11444.png"), 32, 32, on_unit(board, 32))
    write_png(os.path.join(art, "ico11451.png"), 32, 32, on_unit(phone, 32))


if __name__ == "__main__":
    main()


