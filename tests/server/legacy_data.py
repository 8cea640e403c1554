"""Writes list files of older data versions, field by field from their record layouts.

    legacy_data.py tracks VERSION UNIT FILE [CUT]
    legacy_data.py competitor VERSION STATUS FILE [CUT]
    legacy_data.py events VERSION ID PARENT TRACK STATUS FILE [CUT]
    legacy_data.py database VERSION FILE [CUT]
    legacy_data.py runs VERSION ID EVENT DISTANCE RACETIME TYPE FILE [CUT]
    legacy_data.py merges VERSION EVENT FILE [CUT]
    legacy_data.py row VERSION STATUS FILE [CUT]
    legacy_data.py event VERSION SPORT FILE
    legacy_data.py value KEY VERSION STATUS DATABASE
    legacy_data.py seeds FOLDER

The first writes FILE as a "Tracks.data" of VERSION (hexadecimal) holding one track whose unit
text is UNIT; the second writes one competitor record of VERSION with the stored status STATUS
(decimal); the third writes FILE as an "Events.data" of VERSION holding one event of the ids
given (hexadecimal) which, from 0x02000000 on, holds one competitor of the stored status. The
fourth writes an "EventSetup.dat" of VERSION (below 0x02020000) holding no event and then its
competitor database of two competitors. The fifth writes a "Runs.data" of VERSION holding one run
with the ids, the race distance and the race time (in the stored units) given (hexadecimal), and
the "type" parameter TYPE ("-" for none; "type:percentage" adds a percentage), which up to
0x0302FFFF holds one announcement and one competitor, and in 2.x two penalties of that
competitor. The sixth writes a "Merges.data" of VERSION holding merge 2 of event EVENT (hexadecimal) with
one row; the last
writes one merge-row record of VERSION with the stored status STATUS. "event" writes an
"Events.data" of VERSION (from 0x03030000 on) holding event 5 in the current record layout with
the sport value SPORT; "value" stores under KEY of the object store DATABASE an event's value of
VERSION holding one competitor of the stored status STATUS. "seeds" writes into FOLDER the seed
corpus of the fuzz target of the older readers: per file a reader byte (0 run, 1 merge, 2 merge
row, 3 event, 4 competitor, 5 track), the u32 version and one record of every layout. With CUT
the file ends CUT bytes early. Texts are stored in code page 1252 below
version 5.0.0, as those versions stored them, and in UTF-8 from it on.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "golden"))
from golden_bytes import f64, i64, u8, u16, u32  # noqa: E402


# Versions from 5.0.0 on store UTF-8; main sets the encoding of the version written. The older
# versions store the ANSI code page of the PC that wrote them: LEGACY_CODE_PAGE names it (a
# Python codec, cp1252 when unset), and LEGACY_NAME replaces the names of tracks and events.
OLDER_ENCODING = os.environ.get("LEGACY_CODE_PAGE", "cp1252")
ENCODING = [OLDER_ENCODING]


def named(default):
    return os.environ.get("LEGACY_NAME", default)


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
    head = (u32(4) + u32(0) + u8(0) + ansi(named("Circuit de l'été")) + ansi("Zolder") + f64(4.0) + f64(0.5) +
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
    name = ansi(named("Grand Prix d'été")) + ansi("GP")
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


# --- The competitor database of "EventSetup.dat" below 0x02020000 -----------------------------

def old_database(version):
    if version < 0x02000000:
        entries = [u32(17) + u8(1) + u32(0) + u32(1234) + u32(0) + ansi_texts(["17", "Jérôme", "Gate$", "Pro", "a1"]),
                   u32(18) + u8(0) + u32(0) + u32(0) + u32(0) + ansi_texts(["18", "Zoé"])]
        return u32(len(entries)) + b"".join(entries)
    number = f64(12.5) if version > 0x02010190 else u32(12)
    persons = [ansi("P1") + u32(0) + ansi("Jérôme") + ansi("Dupré") + number + values([1]) + ansi_texts(["p1"]),
               ansi("P2") + u32(0) + ansi("Zoé") + ansi("Gate$") + number + values([]) + ansi_texts([])]
    competitors = [ansi("Rég") + u32(0) + u8(1) + ansi("17") + ansi("Pro") + values([1234, 0]) + ansi_texts(["a1"]) +
                   ansi_texts(["nobody", "P1"]),
                   ansi("R2") + u32(0) + u8(1) + ansi("18") + ansi("Am") + values([]) + ansi_texts([]) +
                   ansi_texts(["P2"])]
    return u32(len(persons)) + b"".join(persons) + u32(len(competitors)) + b"".join(competitors)


# --- Runs below 0x050D0000 -------------------------------------------------------------------

def announcements(version):
    if version > 0x0302028C:
        return u32(1) + u32(0) + i64(100000000) + u8(0) + ansi("Drapeau à damier")
    return u32(1) + u32(0) + u32(100) + u8(0) + ansi("Drapeau à damier")


def run_parameters(version, kind, current):
    pairs = []
    if kind != "-":
        name, _, percentage = kind.partition(":")
        pairs.append(("type", name))
        if percentage:
            # Up to 3.2 the percentage is the bytes of a double, stored as an integer.
            pairs.append(("percentage", str(struct.unpack("<q", struct.pack("<d", float(percentage)))[0])))
    pairs += [("topx", "3"), ("meteo", "Ensoleillé")]
    body = u32(len(pairs)) + b"".join(ansi(k) + ansi(v) for k, v in pairs)
    return body + u32(0) if current else body


def ranges(version):
    # One unused range (no passings yet): begin and end 0xFFFFFFFF.
    unused = u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(1000)
    if version < 0x02000000:
        return u32(1) + unused + u32(0)
    return u32(1) + unused + u32(0) + u32(0)


def run_children(version):
    return announcements(version) + u32(1) + competitor(version, 1)


def old_run(version, ident, event, distance, race_time, kind):
    name = ansi("Course d'été")
    texts = ansi_texts(["Sec"])
    if version < 0x02000000:
        record = u32(ident) + u32(0) + u8(0) + u32(event) + name + u32(1000) + u16(distance) + u32(race_time) + u32(300)
        if version < 0x01050000:
            record += u8(1) + u8(1) + u8(2) + u8(4) + u8(0) + ansi("Préambule")
        else:
            record += u8(0) + ansi("x") + u8(2) + u8(3) + ansi("Préambule") + u32(0x13)
        return record + texts + ranges(version) + run_children(version)
    if version < 0x03000000:
        record = b""
        if version < 0x02010000:
            record = (u32(ident) + u32(0) + u16(4) + u32(event) + name + u32(1000) + u16(distance) + u32(race_time) +
                      u32(300) + u8(2) + ansi("Préambule") + u8(2) + u32(6) + u32(0))
        elif version < 0x02020000:
            record = (u32(ident) + u32(0) + u16(4) + u32(event) + name + u32(1000) + u16(distance) + i64(race_time) +
                      i64(30000) + u8(2) + ansi("Préambule") + u8(2) + i64(6) + u32(0))
        wide = version >= 0x02010000
        penalties = [u32(0) + u32(0x0102 if version >= 0x02020000 else 0x00010002) + u32(0) + u8(0) +
                     (i64(500000) if wide else u32(5000)) + ansi("Pénalité"),
                     u32(0) + u32(0x0102 if version >= 0x02020000 else 0x00010002) + u32(0) + u8(1) +
                     (i64(3) if wide else u32(3)) + ansi("")]
        return (record + texts + ranges(version) + u32(len(penalties)) + b"".join(penalties) +
                announcements(version) + u32(1) + competitor(version, 1))
    flags = u32(4) if version >= 0x05090000 else u16(4)
    record = u32(ident) + (u32(0) if version < 0x05080000 else b"") + flags + u32(event) + name + u32(1000)
    if version >= 0x0302028C:
        record += u8(4)
    record += u16(distance) + i64(race_time) + i64(30000) + u8(2) + ansi("Préambule")
    if version >= 0x04020000:
        record += u8(2) + f64(1.5) + u8(7)
    if 0x04020000 <= version < 0x05080000:
        record += u32(0)
    elif 0x03020291 <= version < 0x04020000:
        record += u32(0) + u8(0) + u8(0) + u32(0)
    elif 0x0302028C <= version <= 0x03020290:
        record += u32(0) + u8(0) + u32(0) + u32(0)
    elif version <= 0x0302028B:
        record += u32(0) + u32(0)
    record += texts + run_parameters(version, kind, version >= 0x03030000) + ranges(version)
    if version <= 0x0302FFFF:
        record += run_children(version)
    return record


# --- Merges below 0x03030000 and merge rows below 0x04020003 --------------------------------

def old_cell(version, run_id, long_form, text):
    if version > 0x0302026A:
        cell = (u32(run_id) + u32(7) + u16(1) + i64(61000000) + u16(3) + f64(88.5) + i64(62000000) + u16(4) +
                f64(87.5) + u16(10) + i64(610000000) + f64(20.0) + i64(0) + ansi(text if not long_form else ""))
    else:
        cell = (u32(run_id) + u16(1) + i64(61000000) + u32(0x10003) + f64(88.5) + i64(62000000) + u32(0x10004) +
                f64(87.5) + u32(0x1000A) + i64(610000000) + f64(20.0))
    if long_form:
        cell += b"".join(ansi("s") for _ in range(6)) + i64(9) + ansi(text) + values([1]) + ansi_texts(["t"])
    return cell


def old_row(version, status):
    head = u32(3) + u16(1) + u8(1)
    if version >= 0x030101CB:
        head += i64(100) + i64(200)
    head += old_cell(version, 0xFFFFFFFF, version <= 0x030101C5, "Total")
    competitor_part = (ansi("Rég") + ansi("DR") + ansi("17") + ansi("Jérôme") + ansi("Dupré") + ansi("Pro") +
                       f64(12.5) + ansi("c"))
    if version >= 0x04020002:
        competitor_part += u8(status)
    competitor_part += values([1234, 0]) + ansi_texts(["a1"])
    if version >= 0x0302026C:
        return head + u32(1) + old_cell(version, 0x40000001, False, "Été") + competitor_part
    return head + competitor_part + u32(1) + old_cell(version, 0x40000001, True, "Été")


def old_merge(version, event):
    params = [("PointsScheme", "Barème")]
    body = u32(len(params)) + b"".join(ansi(k) + ansi(v) for k, v in params)
    if version > 0x03020293:
        body += u32(0)
    record = u32(2) + u32(0) + u8(0) + u32(event) + ansi("Fusion d'été") + u8(1) + values([1, 2]) + body
    record += u32(1) + old_row(version, 1)
    if version > 0x03000192:
        record += announcements(version)
    return record


# --- Event records in the current layout and stored values ----------------------------------

def current_event(version, sport):
    return (u32(5) + u32(0) + u8(0) + u32(4) + u32(0xFFFFFFFF) + ansi("Grand Prix d'été") + ansi("GP") +
            ansi("Saison") + u32(1000) + u32(2000) + u32(0) + ansi_texts(["v1", "", "", sport]))


def store_value(path, key, version, status):
    import sqlite3
    raw = u32(version) + u32(1) + competitor(version, status)
    blob = raw + b"\0" * (4096 - len(raw) % 4096)
    db = sqlite3.connect(path)
    with db:
        db.execute("CREATE TABLE IF NOT EXISTS file (key TEXT PRIMARY KEY, value BLOB)")
        db.execute("INSERT OR REPLACE INTO file(key, value) VALUES(?, ?)", (key, blob))
    db.close()
    return 0


# --- Seeds of the fuzz target of the older readers --------------------------------------------

SEED_VERSIONS = {
    "run": [0x01040000, 0x01050000, 0x02000000, 0x02010000, 0x02020000, 0x03000000, 0x0302028C, 0x03020291,
            0x03030000, 0x04020000, 0x05080000, 0x05090000],
    "merge": [0x03000000, 0x03020294, 0x0302FFFF],
    "row": [0x030101C5, 0x030101CA, 0x030101CB, 0x0302026A, 0x0302026C, 0x03030000, 0x04020002],
    "event": [0x01040000, 0x01050000, 0x02000005, 0x02050000, 0x03000000],
    "competitor": [0x01050000, 0x02000000, 0x02010188, 0x03000000, 0x030101C6, 0x03010200, 0x0302028C,
                   0x0302028D, 0x03020290, 0x03020292, 0x03030000, 0x04020000, 0x04FFFFFF, 0x05010000,
                   0x05080000, 0x050C0000],
    "track": [0x02050000, 0x03010000],
}


def seed_record(kind, version):
    if kind == "run":
        return old_run(version, 7, 5, 0xA, 0x7530, "bestlaptime:2.5" if version < 0x03030000 else "-")
    if kind == "merge":
        return old_merge(version, 5)
    if kind == "row":
        return old_row(version, 1)
    if kind == "event":
        return old_event(version, 5, 0xFFFFFFFF, 4, 1)
    if kind == "competitor":
        return competitor(version, 1)
    return old_track(version, "Miles")


def write_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for reader, kind in enumerate(SEED_VERSIONS):
        for version in SEED_VERSIONS[kind]:
            ENCODING[0] = "utf-8" if version >= 0x05000000 else OLDER_ENCODING
            with open(os.path.join(folder, "%s_%08X" % (kind, version)), "wb") as out:
                out.write(u8(reader) + u32(version) + seed_record(kind, version))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "seeds":
        return write_seeds(argv[2])
    if len(argv) in (8, 9) and argv[1] == "events":
        version = int(argv[2], 16)
        ENCODING[0] = OLDER_ENCODING
        data = u32(version) + u32(1) + old_event(version, int(argv[3], 16), int(argv[4], 16), int(argv[5], 16),
                                                 int(argv[6]))
        if len(argv) == 9:
            data = data[:len(data) - int(argv[8])]
        with open(argv[7], "wb") as out:
            out.write(data)
        return 0
    if len(argv) == 5 and argv[1] == "event":
        version = int(argv[2], 16)
        ENCODING[0] = "utf-8" if version >= 0x05000000 else OLDER_ENCODING
        return write(u32(version) + u32(1) + current_event(version, argv[3]), argv[4], None)
    if len(argv) == 6 and argv[1] == "value":
        version = int(argv[3], 16)
        ENCODING[0] = "utf-8" if version >= 0x05000000 else OLDER_ENCODING
        return store_value(argv[5], argv[2], version, int(argv[4]))
    if len(argv) in (4, 5) and argv[1] == "database":
        version = int(argv[2], 16)
        return write(u32(version) + u32(0) + old_database(version), argv[3], argv[4] if len(argv) == 5 else None)
    if len(argv) in (5, 6) and argv[1] == "merges":
        version = int(argv[2], 16)
        data = u32(version) + u32(1) + old_merge(version, int(argv[3], 16))
        return write(data, argv[4], argv[5] if len(argv) == 6 else None)
    if len(argv) in (9, 10) and argv[1] == "runs":
        version = int(argv[2], 16)
        ENCODING[0] = "utf-8" if version >= 0x05000000 else OLDER_ENCODING
        data = u32(version) + u32(1) + old_run(version, int(argv[3], 16), int(argv[4], 16), int(argv[5], 16),
                                               int(argv[6], 16), argv[7])
        return write(data, argv[8], argv[9] if len(argv) == 10 else None)
    if len(argv) in (5, 6) and argv[1] == "row":
        version = int(argv[2], 16)
        return write(old_row(version, int(argv[3])), argv[4], argv[5] if len(argv) == 6 else None)
    if len(argv) in (5, 6) and argv[1] in ("tracks", "competitor"):
        version = int(argv[2], 16)
        ENCODING[0] = "utf-8" if version >= 0x05000000 else OLDER_ENCODING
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


def write(data, path, cut):
    if cut is not None:
        data = data[:len(data) - int(cut)]
    with open(path, "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
