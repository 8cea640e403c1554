#!/usr/bin/env python3
"""Simulator track files (".ttt"): writer from a readable JSON description, reader, and a dump of
the laid-out track (sections, loops, points with positions, widths and speeds) that the C++ reader
must reproduce.

    ttt.py write DESCRIPTION.json OUT.ttt [--version N]
    ttt.py dump FILE.ttt

The dump lays the track out with scale 0.2, origin (0, 0) and rotation 0. A file that ends early
or whose counts exceed its size is refused (exit status 2, "refused" on stdout)."""

import json
import math
import struct
import sys

SECTION = struct.Struct("<iBdiidd")  # 37 bytes
LOOP = struct.Struct("<iiiiiiddii")  # 48 bytes
SPECIAL_NAMES = ("sf", "pit_sf", "pit_in", "pit_out")
SPECIAL_KINDS = (2, 3, 4, 5)
PIT_HALF_WIDTH = 8.0


class Refused(Exception):
    pass


# --- writing ---------------------------------------------------------------------------------


def section_bytes(index, s):
    # "turn_degrees" is the heading change of the whole section; "turn" the change per step in radians.
    turn = s["turn_degrees"] * math.pi / 180.0 / s["steps"] if "turn_degrees" in s else s.get("turn", 0.0)
    return SECTION.pack(index, s["steps"], float(turn), s.get("left_ramp", 0), s.get("right_ramp", 0),
                        float(s.get("left_target", 0.0)), float(s.get("right_target", 0.0)))


def loop_bytes(l, kind):
    return LOOP.pack(l.get("id", l.get("number", -1)), l.get("number", -1), l.get("point", -1), l.get("kind", kind),
                     l.get("side", 0), l.get("second", -1), 0.0, 0.0, l.get("marker", 1 if kind in (0, 2) else 3),
                     l.get("enabled", 1))


def write_track(desc, version):
    out = bytearray()
    out += struct.pack("<i", version)
    for part in ("main", "pit"):
        sections = desc.get(part, [])
        out += struct.pack("<i", len(sections))
        for i, s in enumerate(sections):
            out += section_bytes(i, s)
    for part, kind in (("main_loops", 0), ("pit_loops", 1)):
        loops = desc.get(part, [])
        out += struct.pack("<i", len(loops))
        for l in loops:
            out += loop_bytes(l, kind)
    for name, kind in zip(SPECIAL_NAMES, SPECIAL_KINDS):
        out += loop_bytes(desc.get(name, {"number": -1, "id": -1}), kind)
    width = desc.get("start_width", [20, 20])
    out += struct.pack("<iiiddiiii", desc.get("start_point", 0), desc.get("pit_exit", 0), desc.get("pit_entry", 0),
                       float(width[0]), float(width[1]), desc.get("pit_branch", 0), 0, desc.get("pit_side", 1), 0)
    out += struct.pack("<" + "i" * 5, *([0] * 5))  # the rest of the six reserved values
    out += struct.pack("<iiii", 0, 0, 0, 0)
    out += struct.pack("<ii", desc.get("gradient", 0), 0)
    return bytes(out)


# --- reading ---------------------------------------------------------------------------------


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        s = struct.Struct(fmt)
        if self.pos + s.size > len(self.data):
            raise Refused("ends early")
        values = s.unpack_from(self.data, self.pos)
        self.pos += s.size
        return values

    def count(self, record_size):
        (n,) = self.take("<i")
        if n < 0 or n * record_size > len(self.data) - self.pos:
            raise Refused("count beyond the file")
        return n


def read_track(data):
    r = Reader(data)
    t = {}
    (t["version"],) = r.take("<i")
    for part in ("main", "pit"):
        t[part] = []
        for _ in range(r.count(SECTION.size)):
            index, steps, turn, lr, rr, lt, rt = r.take(SECTION.format)
            t[part].append(dict(index=index, steps=steps, turn=turn, left_ramp=lr, right_ramp=rr, left_target=lt,
                                right_target=rt, left_inc=0.0, right_inc=0.0))
    t["loops"] = []
    for part in ("main_loops", "pit_loops"):
        n = r.count(LOOP.size)
        t[part + "_count"] = n
        for _ in range(n):
            loop = loop_record(r.take(LOOP.format))
            if loop["number"] == -1:
                loop["number"] = loop["id"]
            if loop["number"] != -1:
                t["loops"].append(loop)
    t["special"] = [loop_record(r.take(LOOP.format)) for _ in SPECIAL_NAMES]
    t["special"][1]["kind"] = 3
    (t["start_index"], t["pit_exit_file"], t["pit_entry_file"], lw, rw, t["pit_branch"], _, t["pit_side"]) = \
        r.take("<iiiddiii")
    t["start_width"] = (int(lw), int(rw))
    r.take("<" + "i" * 6)
    r.take("<iiii")
    (t["gradient"], _) = r.take("<ii")
    return t


def loop_record(v):
    return dict(id=v[0], number=v[1], point=v[2], kind=v[3], side=v[4], second=v[5], marker=v[8], enabled=v[9])


# --- layout ----------------------------------------------------------------------------------


def apply_ramps(sections, a, b):
    for s in sections:
        if s["left_ramp"] > 0:
            s["left_inc"] = (s["left_target"] - a) / s["left_ramp"]
            a = int(s["left_target"])
        if s["right_ramp"] > 0:
            s["right_inc"] = (s["right_target"] - b) / s["right_ramp"]
            b = int(s["right_target"])


class Pen:
    def __init__(self, x, y, h, left, right):
        self.x, self.y, self.h, self.left, self.right = x, y, h, left, right
        self.left_inc = self.right_inc = 0.0
        self.left_rem = self.right_rem = 0


def lay_section(pen, s, scale, points):
    left_rem = s["left_ramp"] if s["left_ramp"] > 0 else pen.left_rem
    right_rem = s["right_ramp"] if s["right_ramp"] > 0 else pen.right_rem
    left_inc = pen.left_inc + s["left_inc"]
    right_inc = pen.right_inc + s["right_inc"]
    for _ in range(s["steps"]):
        pen.h += s["turn"]
        pen.x += math.cos(pen.h) * 10 * scale
        pen.y += math.sin(pen.h) * 10 * scale
        points.append(dict(x=pen.x, y=pen.y, heading=pen.h, turn=s["turn"], left=int(pen.left),
                           right=int(pen.right), speed=0))
        pen.left += left_inc
        pen.right += right_inc
        left_rem -= 1
        right_rem -= 1
        if left_rem == 0:
            left_inc = 0.0
        if right_rem == 0:
            right_inc = 0.0
    pen.left_inc, pen.right_inc, pen.left_rem, pen.right_rem = left_inc, right_inc, left_rem, right_rem


def lay_out(t, scale=0.2):
    apply_ramps(t["main"], *t["start_width"])
    apply_ramps(t["pit"], int(PIT_HALF_WIDTH), int(PIT_HALF_WIDTH))
    pen = Pen(0.0, 0.0, 0.0, float(t["start_width"][0]), float(t["start_width"][1]))
    main, pit = [], []
    pit_start = (0.0, 0.0, 0.0)
    t["pit_entry"] = t["pit_entry_file"]
    for s in t["main"]:
        if s["index"] == t["pit_branch"]:
            t["pit_entry"] = len(main)
            if t["pit_side"] != 0:
                g = (pen.right - PIT_HALF_WIDTH) * scale
                pit_start = (pen.x - math.sin(pen.h) * g, pen.y + math.cos(pen.h) * g, pen.h)
            else:
                g = (pen.left - PIT_HALF_WIDTH) * scale
                pit_start = (pen.x + math.sin(pen.h) * g, pen.y - math.cos(pen.h) * g, pen.h)
        lay_section(pen, s, scale, main)
    pen = Pen(pit_start[0], pit_start[1], pit_start[2], PIT_HALF_WIDTH, PIT_HALF_WIDTH)
    for s in t["pit"]:
        lay_section(pen, s, scale, pit)
    t["main_points"], t["pit_points"] = main, pit


def degrees(turn, floor):
    d = abs(turn) * 360 / (2 * math.pi)
    return 0.0 if d < floor else d


def speeds(t):
    main, pit = t["main_points"], t["pit_points"]
    v = 0.0
    for _ in range(2):
        for i in range(len(main)):
            j = (i + int(v / 30) + 10) % len(main)
            w = 165 / (degrees(main[j]["turn"], 1.5) / 3 + 1)
            v = v - (v - w) / 40 if w > v else v - (v - w) / 7
            main[i]["speed"] = int(v)
    if pit:
        entry = t["pit_entry"]
        v = 220.0 - (main[entry]["speed"] if 0 <= entry < len(main) else 0)
        for i in range(len(pit)):
            j = min(i + int(v / 30) + 10, len(pit) - 1)
            w = 55 / (degrees(pit[j]["turn"], 2.0) / 3 + 1)
            v = v - (v - w) / 20 if w > v else v - (v - w) / 7
            pit[i]["speed"] = int(v)


def pit_exit(t):
    main, pit = t["main_points"], t["pit_points"]
    if not pit:
        return t["pit_exit_file"]
    best, found = 999.0, -1
    last = pit[-1]
    for i, p in enumerate(main):
        d = abs(p["x"] - last["x"]) + abs(p["y"] - last["y"])
        if d < best:
            best, found = d, i
    return found


def load(data):
    t = read_track(data)
    lay_out(t)
    start = t["start_index"]
    t["start"] = start if 0 < start < len(t["main_points"]) else (0 if t["main_points"] else -1)
    speeds(t)
    t["pit_exit"] = pit_exit(t)
    t["pit_box_base"] = len(t["pit_points"]) - 10
    return t


def g(v):
    return "%.9g" % v


def dump(t):
    lines = ["version %d" % t["version"],
             "start %d entry %d exit %d boxbase %d side %d branch %d width %d %d gradient %d counts %d %d" %
             (t["start"], t["pit_entry"], t["pit_exit"], t["pit_box_base"], t["pit_side"], t["pit_branch"],
              t["start_width"][0], t["start_width"][1], t["gradient"], t["main_loops_count"],
              t["pit_loops_count"])]
    for part in ("main", "pit"):
        for s in t[part]:
            lines.append("%s section %d steps %d turn %s ramps %d %d targets %s %s inc %s %s" %
                         (part, s["index"], s["steps"], g(s["turn"]), s["left_ramp"], s["right_ramp"],
                          g(s["left_target"]), g(s["right_target"]), g(s["left_inc"]), g(s["right_inc"])))
    for name, loops in (("loop", t["loops"]), ("special", t["special"])):
        for l in loops:
            points = t["main_points"] if l["kind"] in (0, 2) else t["pit_points"]
            placed = 0 <= l["point"] < len(points)
            lines.append("%s id %d number %d point %d kind %d side %d second %d marker %d enabled %d placed %d" %
                         (name, l["id"], l["number"], l["point"], l["kind"], l["side"], l["second"], l["marker"],
                          l["enabled"], 1 if placed else 0))
    for part in ("main_points", "pit_points"):
        for i, p in enumerate(t[part]):
            lines.append("%s %d %s %s %s %d %d %d" % (part.split("_")[0], i, g(p["x"]), g(p["y"]), g(p["heading"]),
                                                      p["left"], p["right"], p["speed"]))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) >= 4 and argv[1] == "write":
        version = int(argv[argv.index("--version") + 1]) if "--version" in argv else 4
        with open(argv[2]) as f:
            desc = json.load(f)
        with open(argv[3], "wb") as f:
            f.write(write_track(desc, version))
        return 0
    if len(argv) == 3 and argv[1] == "dump":
        with open(argv[2], "rb") as f:
            data = f.read()
        try:
            sys.stdout.write(dump(load(data)))
        except Refused:
            print("refused")
            return 2
        return 0
    sys.stderr.write(__doc__)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
