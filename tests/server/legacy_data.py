"""Writes list files of older data versions, field by field from their record layouts.

    legacy_data.py tracks VERSION UNIT FILE [CUT]
    legacy_data.py competitor VERSION STATUS FILE [CUT]
    legacy_data.py events VERSION ID PARENT TRACK STATUS FILE [CUT]

The first writes FILE as a "Tracks.data" of VERSION (hexadecimal) holding one track whose unit
text is UNIT; the second writes one competitor record of VERSION with the stored status STATUS
(decimal); the third writes FILE as an "Events.data" of VERSION holding one event of the ids
given (hexadecimal) which, from 0x02000000 on, holds one competitor of the stored status. With CUT the file ends CUT bytes early. Texts are stored in code page 1252 below
version 5.0.0, as those versions stored them, and in UTF-8 from it on.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "golden"))
from golden_bytes import f64, i64, u8, u16, u32  # noqa: E402


# Versions from 5.0.0 on store UTF-8; main sets the encoding of the version written.
ENCODING = ["cp1252"]


def ansi(s):
    b = s.encode(ENCODING[0])
    return u32(len(b)) + b


def ansi_texts(items):
    return u32(len(items)) + b"".join(ansi(s) for s in items)


# --- Tracks, 0x02000000 to 0x0301FFFF -----------------------------------------------------------

def old_timeline(version, old_index, flags, name, kind, order, distance):
    skipped = u32(0) if version >= 0x03000000 else u8(0)
    return u8(old_index) + u8(flags) + ansi(name) + skipped + u8(kind) + u8(order) + f64(distance)


def old_section(version, unique_id, name, entry, exit_, order):
    # Sections before 0x03020000 name their timelines by u8 index.
    assert version < 0x03020000
    return u8(unique_id) + u8(1) + ansi(name) + ansi("") + f64(120.5) + u8(entry) + u8(exit_) + u8(order)


def track_record(ident, klass, lap_time):
    return u32(ident) + u8(0) + ansi(klass) + i64(lap_time) + i64(1234) + ansi("")


def old_track(version, unit):
    if version < 0x02000000:
        return b""
    head = (u32(4) + u32(0) + u8(0) + ansi("Circuit de l'été") + ansi("Zolder") + f64(4.0) + f64(0.5) +
            u32(1000) + u32(5000) + u16(0) + u16(0) + u8(3) + u32(0) + ansi_texts([unit, "Belgique"]))
    timelines = [old_timeline(version, 0, 0x02, "Ligne", 1, 0, 0.0),
                 old_timeline(version, 5, 0x0A, "Pits", 3, 1, 0.3)]
    sections = [old_section(version, 1, "Tour", 0, 0, 0),
                old_section(version, 2, "Pit lane", 5, 9, 1)]
    records = [track_record(7, "Série", 81234567)]
    return (head + u32(len(timelines)) + b"".join(timelines) + u32(len(sections)) + b"".join(sections) +
            u32(len(records)) + b"".join(records))


# --- Competitors below 0x050D0000 ----------------------------------------------------------------

def pairs(items):
    return u32(len(items)) + b"".join(u32(t) + ansi(d) for t, d in items)


def values(items):
    return u32(len(items)) + b"".join(u32(v) for v in items)


def competitor(version, status):
    if version < 0x02000000:
        # Old number 17; the texts are number, first name, last name, class, then additional.
        return (u32(0x0102) + u8(1) + u32(0) * 4 + u8(0) + u16(0) + ansi("x") + u32(0) * 2 + u32(17) +
                values([1234, 0, 5678]) + ansi_texts(["17", "Jérôme", "Gate$", "Pro", "a1"]))
    if version < 0x02020000:
        points = f64(12.5) if version >= 0x02010188 else u32(12) + u32(0)
        driver = (u16(0x0002) + ansi("DR") + ansi("skipped") + values([9, 9]) + ansi_texts(["f1", "f2"]) +
                  ansi("Jérôme") + ansi("Gate$") + points)
        return (u16(0x0001) + ansi("Rég") + ansi("c") + values([1234, 0, 5678]) + ansi_texts(["a1"]) + u8(0) +
                ansi("17") + ansi("Pro") + u16(3) + u8(status) + u32(1) + driver)
    head = u32(0x0102) + ansi("Rég") + ansi("c")
    if version >= 0x03020293:
        head += values([1234, 0, 5678]) + ansi_texts(["Driver A"])
    else:
        head += pairs([(1234, "Driver A"), (0, ""), (5678, "")])
    head += ansi_texts(["a1"])
    wide = version < 0x04000000
    body = u8(0) + ansi("17") + ansi("Pro") + u16(3)
    if version > 0x0302028B:
        body += ansi("g")
    body += u8(status) + ansi("DR") + ansi("Jérôme") + ansi("Gate$") + f64(12.5)
    if version >= 0x05080000:
        body += u8(1)
    body += i64(100) + (u32(2) if wide else u16(2)) + i64(50) + f64(1.5)
    if version >= 0x030101C9:
        body += u32(4) if wide else u16(4)
    if version >= 0x030101C5:
        body += i64(30000)
    if 0x04000000 <= version <= 0x04020000:
        body += u16(0) + i64(0)
    elif version >= 0x03020292 and version < 0x04000000:
        body += u32(0) + i64(0) * 3 + u32(0) + u32(0)
    elif 0x0302028F <= version <= 0x03020291:
        body += u32(0) + i64(0) * 3 + u32(0)
    elif 0x0301021B <= version <= 0x0302028E:
        body += u32(0) + i64(0) + (i64(0) if version > 0x0302028C else b"")
    return head + body


# --- Events below 0x03030000 -------------------------------------------------------------------

def old_event(version, ident, parent, track, status):
    name = ansi("Grand Prix d'été") + ansi("GP")
    if version < 0x02000000:
        record = u32(ident) + u32(0) + u8(0) + name + u32(1000) + u32(0) + u32(track)
        if version > 0x0104FFFF:
            record += u32(parent)
        return record + ansi_texts(["v1"])
    record = u32(ident) + u32(0) + u8(0) + u32(track) + u32(parent) + name
    if version >= 0x03000000:
        record += ansi("Saison")
    record += u32(1000)
    if version >= 0x03000000:
        record += u32(2000)
    record += u32(0) + ansi_texts(["v1"])
    return record + u32(1) + competitor(version, status)


def main(argv):
    if len(argv) in (8, 9) and argv[1] == "events":
        version = int(argv[2], 16)
        ENCODING[0] = "cp1252"
        data = u32(version) + u32(1) + old_event(version, int(argv[3], 16), int(argv[4], 16), int(argv[5], 16),
                                                 int(argv[6]))
        if len(argv) == 9:
            data = data[:len(data) - int(argv[8])]
        with open(argv[7], "wb") as out:
            out.write(data)
        return 0
    if len(argv) in (5, 6) and argv[1] in ("tracks", "competitor"):
        version = int(argv[2], 16)
        ENCODING[0] = "utf-8" if version >= 0x05000000 else "cp1252"
        if argv[1] == "tracks":
            data = u32(version) + u32(1) + old_track(version, argv[3])
        else:
            data = competitor(version, int(argv[3]))
        if len(argv) == 6:
            data = data[:len(data) - int(argv[5])]
        with open(argv[4], "wb") as out:
            out.write(data)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
