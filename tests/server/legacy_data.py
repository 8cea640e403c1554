"""Writes list files of older data versions, field by field from their record layouts.

    legacy_data.py tracks VERSION UNIT FILE [CUT]

writes FILE as a "Tracks.data" of VERSION (hexadecimal) holding one track whose unit text is
UNIT; with CUT the file ends CUT bytes early. Texts are stored in code page 1252, as the
versions before 5.0.0 stored them.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "golden"))
from golden_bytes import f64, i64, u8, u16, u32  # noqa: E402


def ansi(s):
    b = s.encode("cp1252")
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


def main(argv):
    if len(argv) in (5, 6) and argv[1] == "tracks":
        version = int(argv[2], 16)
        data = u32(version) + u32(1) + old_track(version, argv[3])
        if len(argv) == 6:
            data = data[:len(data) - int(argv[5])]
        with open(argv[4], "wb") as out:
            out.write(data)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
