#!/usr/bin/env python3
"""Checks the data manager's files in a data folder, from the record tables of the data files.

    check_data_folder.py <folder> [--dump]      check every file; --dump prints what they hold
    check_data_folder.py --write-sample <db>    store sample values in an object store

<folder> is the shared data folder (holding "Data/") or the data folder itself. Lines printed:
"ok <file>", "note <file>: <what>", "FAIL <file>: <why>" and with --dump one line per record.
The exit code is 1 when anything failed.

Written apart from the program on purpose: it knows the layouts only from the tables.
"""

import os
import shutil
import re
import sqlite3
import struct
import sys
import tempfile

CURRENT = 0x050D0000
LOWEST_FIELDS = 0x02020000
PADDING = 4096
OWNER_BITS = {"event": 0x80000000, "run": 0x40000000, "merge": 0x20000000}
NEXT_ID = re.compile(r"nextid(Tracks|Events|Runs|Merges|Championships|Notifications)\.data")
# Names a failed or interrupted write may leave: a list file kept unread, a temporary file.
KEPT = re.compile(r"\.unread-\d+$")
TEMPORARY = re.compile(r"\.data\.[A-Za-z0-9]{6}$")


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise Damaged("runs past the end at byte %d (needs %d more)" % (self.at, n))
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def i16(self):
        return struct.unpack("<h", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def f64(self):
        return struct.unpack("<d", self.take(8))[0]

    def text(self):
        raw = self.take(self.u32())
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            raise Damaged("text at byte %d is not UTF-8" % (self.at - len(raw)))

    def texts(self):
        return [self.text() for _ in range(self.u32())]

    def rest(self):
        return len(self.data) - self.at


class Writer:
    def __init__(self):
        self.parts = []

    def u8(self, v):
        self.parts.append(struct.pack("<B", v))

    def u16(self, v):
        self.parts.append(struct.pack("<H", v & 0xFFFF))

    def u32(self, v):
        self.parts.append(struct.pack("<I", v))

    def i64(self, v):
        self.parts.append(struct.pack("<q", v))

    def f64(self, v):
        self.parts.append(struct.pack("<d", v))

    def text(self, s):
        raw = s.encode("utf-8")
        self.u32(len(raw))
        self.parts.append(raw)

    def texts(self, items):
        self.u32(len(items))
        for s in items:
            self.text(s)

    def bytes(self):
        return b"".join(self.parts)


# --- Field list files ("FieldInfo.data", its older name "Fields.data", the backup copy) -------

def read_field(r, version):
    r.u32()  # reserved
    field = {"caption": r.text(), "key": "", "n1": 50}
    if version > 0x00FFFFFF:
        field["key"] = r.text()
        field["n1"] = r.u32()
    field["n2"] = r.u8()
    field["n3"] = r.u8()
    field["n4"] = r.u32()
    field["n5"] = r.u8() if version > 0x03000192 else 0
    field["choices"] = r.texts()
    return field


def check_field_file(path, dump):
    data = open(path, "rb").read()
    if not data:
        return "ok", "empty"
    r = Reader(data)
    version = r.u32()
    if version > CURRENT:
        return "FAIL", "version 0x%08X is newer than 0x%08X" % (version, CURRENT)
    if version < LOWEST_FIELDS:
        return "FAIL", "version 0x%08X is older than any field file" % version
    fields = [read_field(r, version) for _ in range(r.u32())]
    if r.rest():
        return "FAIL", "%d bytes after the last field" % r.rest()
    for i, f in enumerate(fields):
        dump.append("%s field %d caption=%s key=%s numbers=%d,%d,%d,%d,%d choices=%s" % (
            os.path.basename(path), i, f["caption"], f["key"], f["n1"], f["n2"], f["n3"], f["n4"], f["n5"],
            "|".join(f["choices"])))
    return "ok", "%d fields, version 0x%08X" % (len(fields), version)


# --- List files ("Tracks.data", "Events.data", "Merges.data", the translations, championships,
# notifications and settings, their backup copies) ---------------------------------------------

def read_parameters(r):
    texts = [(r.text(), r.text()) for _ in range(r.u32())]
    blocks = [(r.text(), r.take(r.u32())) for _ in range(r.u32())]
    return {"texts": dict(texts), "blocks": len(blocks)}


TRACK_HEAD = [
    ("id", "u32"), ("reserved", "u32"), ("flags", "u8"), ("name", "text"), ("venue", "text"), ("length", "f64"),
    ("remotestartlength", "f64"), ("photocellseparation", "u32"), ("photocelltimeout", "u32"),
    ("reserved2", "u16"), ("reserved3", "u16"), ("decimals", "u8"), ("units", "text"), ("picture", "text"),
    ("layout", "text"), ("intermediatepositions", "u32"), ("values", "texts"),
]
TIMELINE = [("id", "u32"), ("flags", "u8"), ("name", "text"), ("shortname", "text"), ("order", "u8"),
            ("distancefromsf", "f64"), ("xpos", "f64"), ("ypos", "f64")]
SECTION = [("uniqueid", "u8"), ("flags", "u8"), ("name", "text"), ("shortname", "text"), ("length", "f64"),
           ("entrytimelineid", "u32"), ("exittimelineid", "u32"), ("order", "u8"), ("stoptimeout", "i64")]
TRACK_RECORD = [("id", "u32"), ("flags", "u8"), ("class", "text"), ("laptime", "i64"), ("date", "i64"),
                ("comment", "text")]
EVENT = [
    ("id", "u32"), ("reserved", "u32"), ("flags", "u8"), ("trackid", "u32"), ("parentid", "u32"), ("name", "text"),
    ("shortname", "text"), ("description", "text"), ("startdate", "u32"), ("enddate", "u32"),
    ("reserved2", "u32"), ("values", "texts"),
]
MERGE_HEAD = [("id", "u32"), ("reserved", "u32"), ("flags", "u8"), ("eventid", "u32"), ("name", "text"),
              ("kind", "u8"), ("runids", "u32s")]


def read_track(r):
    track = read_fields(r, TRACK_HEAD)
    track["timelines"] = [read_fields(r, TIMELINE) for _ in range(r.u32())]
    track["sections"] = [read_fields(r, SECTION) for _ in range(r.u32())]
    track["records"] = [read_fields(r, TRACK_RECORD) for _ in range(r.u32())]
    sorted_ids(track["timelines"], "id", "timelines")
    sorted_ids(track["sections"], "uniqueid", "sections")
    sorted_ids(track["records"], "id", "track records")
    return track


def read_merge(r):
    merge = read_fields(r, MERGE_HEAD)
    merge["parameters"] = read_parameters(r)
    return merge


def read_event(r):
    return read_fields(r, EVENT)


RUN_HEAD = [
    ("id", "u32"), ("flags", "u32"), ("eventid", "u32"), ("name", "text"), ("datetime", "u32"),
    ("racedistance", "u16"), ("racetime", "i64"), ("finishmethod", "u8"), ("minimumlaptime", "i64"), ("type", "u8"),
    ("shortname", "text"), ("qualificationtype", "u8"), ("qualificationvalue", "f64"), ("spare", "u8"),
    ("resultstatus", "u32"), ("uploaded", "u8"), ("values", "texts"),
]
RANGE = [("first", "u32"), ("last", "u32"), ("opened", "u32"), ("reserved", "u32"), ("reserved2", "u32")]
OPEN = 0xFFFFFFFF


def read_run(r):
    run = read_fields(r, RUN_HEAD)
    run["parameters"] = read_parameters(r)
    run["ranges"] = [read_fields(r, RANGE) for _ in range(r.u32())]
    run["ignoredtimelines"] = [r.u32() for _ in range(r.u32())]
    run["reserved"] = sum(part["reserved"] + part["reserved2"] for part in run["ranges"])
    return run


def check_ranges(runs, passings):
    """Each range of a run lies within the passing file and follows the one before; only the last
    range of a started run is open."""
    for run in runs:
        previous_last = None
        for index, part in enumerate(run["ranges"]):
            first, last = part["first"], part["last"]
            where = "run 0x%08X range %d" % (run["id"], index)
            if first == OPEN:
                continue
            if first > passings:
                return "%s begins at %d beyond the %d passings" % (where, first, passings)
            if last == OPEN:
                if index != len(run["ranges"]) - 1 or not run["flags"] & 2:
                    return "%s is open but the run is not running in it" % where
                continue
            if last >= passings or last + 1 < first:
                return "%s is %d to %d with %d passings" % (where, first, last, passings)
            if previous_last is not None and first <= previous_last:
                return "%s begins at %d inside the range before" % (where, first)
            previous_last = last
    return None


TXTRANSLATION = [("id", "u32"), ("text", "text")]
CHAMPIONSHIP = [("id", "u32"), ("reserved", "u8"), ("definition", "text"), ("name", "text"), ("third", "text")]
NOTIFICATION = [("id", "u32"), ("flags", "u8"), ("datetime", "u32"), ("text", "text")]

LISTS = {"Tracks.data": ("track", read_track, 0), "Events.data": ("event", read_event, 0x80000000),
         "Runs.data": ("run", read_run, 0x40000000), "Merges.data": ("merge", read_merge, 0x20000000),
         "TxTranslations.data": ("tx translation", lambda r: read_fields(r, TXTRANSLATION), 0),
         "Championships.data": ("championship", lambda r: read_fields(r, CHAMPIONSHIP), 0),
         "Notifications.data": ("notification", lambda r: read_fields(r, NOTIFICATION), 0)}


def open_current(path):
    """A reader after the version of a file of the current version; else the verdict."""
    data = open(path, "rb").read()
    if not data:
        return None, ("ok", "empty")
    r = Reader(data)
    version = r.u32()
    if version != CURRENT:
        return None, ("note", "version 0x%08X not checked" % version)
    return r, None


def check_settings_file(path, dump):
    r, verdict = open_current(path)
    if verdict:
        return verdict
    version = CURRENT
    parameters = read_parameters(r)
    if r.rest():
        return "FAIL", "%d bytes after the settings" % r.rest()
    for key, value in sorted(parameters["texts"].items()):
        dump.append("Settings.data setting %s=%s" % (key, value))
    return "ok", "%d settings, %d blocks, version 0x%08X" % (len(parameters["texts"]), parameters["blocks"], version)


def check_list_file(path, dump):
    name = os.path.basename(path)
    kind, reader, owner_bit = LISTS[name]
    r, verdict = open_current(path)
    if verdict:
        return verdict
    version = CURRENT
    records = [reader(r) for _ in range(r.u32())]
    if r.rest():
        return "FAIL", "%d bytes after the last %s" % (r.rest(), kind)
    sorted_ids(records, "id", kind + "s")
    if name == "Runs.data":
        passing_file = os.path.join(os.path.dirname(path), "Passings.data")
        passings = (os.path.getsize(passing_file) - 4) // 60 if os.path.exists(passing_file) else 0
        wrong = check_ranges(records, passings)
        if wrong:
            return "FAIL", wrong
    for record in records:
        if owner_bit and not record["id"] & owner_bit:
            return "FAIL", "%s id 0x%08X without its owner bit" % (kind, record["id"])
        if record.get("reserved", 0) != 0 or record.get("reserved2", 0) != 0 or record.get("reserved3", 0) != 0:
            return "FAIL", "%s 0x%08X: a reserved field is not 0" % (kind, record["id"])
        if record.get("flags", 0) & 1:
            return "FAIL", "%s 0x%08X is flagged deleted" % (kind, record["id"])
        flat = {k: v for k, v in record.items() if k not in ("timelines", "sections", "records", "ranges")}
        dump.append("%s %s %s" % (name, kind, show(flat)))
        for part in ("timelines", "sections", "records", "ranges"):
            for child in record.get(part, []):
                dump.append("%s %s 0x%08X %s %s" % (name, kind, record["id"], part[:-1], show(child)))
    return "ok", "%d %ss, version 0x%08X" % (len(records), kind, version)


# --- The passing file ("Passings.data": u32 version, 60-byte records, the index is the id) -----

PASSING_VERSION = 0x04020002
PASSING = [
    ("id", "u32"), ("bits", "u8"), ("decoderpassingid", "u32"), ("decoderid", "u32"), ("timelineid", "u32"),
    ("transponder", "u32"), ("rtctime", "i64"), ("utctime", "i64"), ("offsettime", "i64"),
    ("utcoffsetseconds", "i32"), ("unkeyed", "u32"), ("hits", "u16"), ("strength", "u16"),
    ("passingbits", "u8"), ("noise", "u8"), ("driver", "u8"),
]


def check_passing_file(path, dump):
    data = open(path, "rb").read()
    if len(data) < 4:
        return "FAIL", "%d bytes: no version" % len(data)
    r = Reader(data)
    version = r.u32()
    if version != PASSING_VERSION:
        return "note", "version 0x%08X not checked" % version
    count, partial = divmod(len(data) - 4, 60)
    for index in range(count):
        record = read_fields(r, PASSING)
        if record["id"] != index:
            return "FAIL", "record %d holds id %d" % (index, record["id"])
        if index < 50:
            dump.append("Passings.data passing %s" % show(record))
    if partial:
        return "note", "%d passings, a partial record of %d bytes after them" % (count, partial)
    return "ok", "%d passings" % count


# --- Object store values ----------------------------------------------------------------------

COMPETITOR = [
    ("id", "u32"), ("registration", "text"), ("comment", "text"), ("transponders", "u32s"),
    ("drivers", "texts"), ("additional", "texts"), ("flags", "u8"), ("number", "text"), ("class", "text"),
    ("startposition", "u16"), ("gridcomment", "text"), ("status", "u8"), ("driverregistration", "text"),
    ("firstname", "text"), ("lastname", "text"), ("points", "f64"), ("selectedmaintransponderindex", "u8"),
    ("unkeyed", "text"), ("correctiontotaltime", "i64"), ("correctionlaps", "u16"),
    ("correctionbestlaptime", "i64"), ("correctionpoints", "f64"), ("correctionposition", "u16"),
    ("minimumlaptime", "i64"),
]
ANNOUNCEMENT = [("id", "u32"), ("timestamp", "i64"), ("flags", "u8"), ("text", "text")]
MERGE_CELL = [
    ("runid", "u32"), ("competitorid", "u32"), ("position", "u16"), ("bestlaptime", "i64"),
    ("bestlapnumber", "u16"), ("bestlapspeed", "f64"), ("secondbestlaptime", "i64"),
    ("secondbestlapnumber", "u16"), ("secondbestlapspeed", "f64"), ("laps", "u16"), ("totaltime", "i64"),
    ("points", "f64"), ("extra", "i64"), ("text", "text"),
]
MERGE_ROW_HEAD = [("rowid", "u32"), ("position", "u16"), ("rowbyte", "u8"), ("gaptoleader", "i64"),
                  ("gaptoprevious", "i64")]
MERGE_ROW_TAIL = [
    ("registration", "text"), ("driverregistration", "text"), ("number", "text"), ("firstname", "text"),
    ("lastname", "text"), ("class", "text"), ("points", "f64"), ("comment", "text"), ("status", "u8"),
    ("transponders", "u32s"), ("drivers", "texts"), ("additional", "texts"),
]


def read_fields(r, table):
    record = {}
    for name, kind in table:
        if kind == "u32s":
            record[name] = [r.u32() for _ in range(r.u32())]
        elif kind == "texts":
            record[name] = r.texts()
        else:
            record[name] = getattr(r, kind)()
    return record


def write_fields(w, table, record):
    for name, kind in table:
        value = record[name]
        if kind == "u32s":
            w.u32(len(value))
            for v in value:
                w.u32(v)
        elif kind == "texts":
            w.texts(value)
        else:
            getattr(w, kind)(value)


def read_merge_row(r):
    row = read_fields(r, MERGE_ROW_HEAD)
    row["total"] = read_fields(r, MERGE_CELL)
    row["cells"] = [read_fields(r, MERGE_CELL) for _ in range(r.u32())]
    row.update(read_fields(r, MERGE_ROW_TAIL))
    return row


def write_merge_row(w, row):
    write_fields(w, MERGE_ROW_HEAD, row)
    write_fields(w, MERGE_CELL, row["total"])
    w.u32(len(row["cells"]))
    for cell in row["cells"]:
        write_fields(w, MERGE_CELL, cell)
    write_fields(w, MERGE_ROW_TAIL, row)


def show(record):
    parts = []
    for name, value in record.items():
        if isinstance(value, float):
            value = repr(value)
        elif isinstance(value, list) and value and isinstance(value[0], dict):
            value = "[" + ";".join(show(v) for v in value) + "]"
        elif isinstance(value, list):
            value = "[" + ",".join(str(v) for v in value) + "]"
        elif isinstance(value, dict):
            value = "{" + show(value) + "}"
        parts.append("%s=%s" % (name, value))
    return " ".join(parts)


def sorted_ids(records, key, what):
    ids = [rec[key] for rec in records]
    if ids != sorted(ids) or len(set(ids)) != len(ids):
        raise Damaged("%s not in ascending, distinct id order: %s" % (what, ids))


def read_value(kind, blob):
    r = Reader(blob)
    value = {"version": r.u32()}
    if value["version"] != CURRENT:
        return value, None
    if kind in ("event", "run"):
        value["competitors"] = [read_fields(r, COMPETITOR) for _ in range(r.u32())]
        sorted_ids(value["competitors"], "id", "competitors")
    if kind == "merge":
        value["rows"] = [read_merge_row(r) for _ in range(r.u32())]
        sorted_ids(value["rows"], "rowid", "merge rows")
    if kind in ("run", "merge"):
        value["announcements"] = [read_fields(r, ANNOUNCEMENT) for _ in range(r.u32())]
        sorted_ids(value["announcements"], "id", "announcements")
    padding = blob[r.at:]
    if padding.strip(b"\0"):
        raise Damaged("non-zero bytes in the padding after byte %d" % r.at)
    return value, r.at


def check_store(path, dump):
    if os.path.getsize(path) == 0:
        return [("FAIL", "the store is an empty file")]
    # A store whose writer was killed may hold a hot journal or a WAL that only a writer may
    # recover: the check reads a copy of it, so the folder under test is never changed.
    scratch = tempfile.mkdtemp(prefix="ravelo-check-")
    copy = os.path.join(scratch, os.path.basename(path))
    for suffix in ("", "-journal", "-wal"):
        if os.path.exists(path + suffix):
            shutil.copyfile(path + suffix, copy + suffix)
    db = sqlite3.connect(copy)
    results = []
    try:
        check = db.execute("PRAGMA integrity_check").fetchall()
        if check != [("ok",)]:
            return [("FAIL", "integrity_check: %s" % check)]
        columns = [(c[1], c[2].upper(), c[5]) for c in db.execute("PRAGMA table_info(file)")]
        if columns != [("key", "TEXT", 1), ("value", "BLOB", 0)]:
            return [("FAIL", "table file has the columns %s" % columns)]
        rows = db.execute("SELECT key, typeof(value), CAST(value AS BLOB) FROM file ORDER BY key").fetchall()
    finally:
        db.close()
        shutil.rmtree(scratch, ignore_errors=True)
    results.append(("ok", "integrity ok, %d values" % len(rows)))
    for key, storage, blob in rows:
        # A list's next id: u32 version, u32 next id, padded as every value.
        if NEXT_ID.fullmatch(key):
            if storage != "blob" or len(blob or b"") == 0 or len(blob) % PADDING:
                results.append(("FAIL", "key %s: %s value of %d bytes, not whole 4096s"
                                % (key, storage, len(blob or b""))))
                continue
            version, next_id = struct.unpack_from("<II", blob)
            if version > CURRENT:
                results.append(("FAIL", "key %s: version 0x%08X is newer than 0x%08X" % (key, version, CURRENT)))
                continue
            dump.append("%s next=0x%08X" % (key, next_id))
            continue
        m = re.fullmatch(r"(event|run|merge)([0-9A-F]+)(-unread-\d+)?", key)
        if not m:
            results.append(("FAIL", "key %r is none of event%%X, run%%X, merge%%X" % key))
            continue
        kind, hexid, kept = m.group(1), m.group(2), m.group(3)
        ident = int(hexid, 16)
        if hexid != "%X" % ident or not ident & OWNER_BITS[kind]:
            results.append(("FAIL", "key %s: id without its owner bit or with leading zeros" % key))
            continue
        if storage != "blob" or len(blob) == 0 or len(blob) % PADDING:
            results.append(("FAIL", "key %s: %s value of %d bytes, not whole 4096s" % (key, storage, len(blob or b""))))
            continue
        if kept:
            results.append(("note", "key %s: a value kept unread" % key))
            continue
        try:
            value, used = read_value(kind, blob)
        except Damaged as why:
            results.append(("FAIL", "key %s: %s" % (key, why)))
            continue
        if used is None:
            results.append(("note", "key %s: version 0x%08X not checked" % (key, value["version"])))
            continue
        dump.append("%s version=0x%08X bytes=%d stored=%d" % (key, value["version"], used, len(blob)))
        for part in ("competitors", "rows", "announcements"):
            for record in value.get(part, []):
                dump.append("%s %s %s" % (key, part[:-1], show(record)))
    return results


# --- The folder --------------------------------------------------------------------------------

def check_folder(folder, want_dump):
    data = os.path.join(folder, "Data") if os.path.isdir(os.path.join(folder, "Data")) else folder
    failed = False
    dump = []
    places = [data, os.path.join(data, "Backup")]
    for place in places:
        if not os.path.isdir(place):
            continue
        for name in sorted(os.listdir(place)):
            path = os.path.join(place, name)
            shown = os.path.relpath(path, data)
            if os.path.isdir(path) and not KEPT.search(name):
                continue
            results = []
            if KEPT.search(name):
                results = [("note", "kept unread")]
            elif TEMPORARY.search(name):
                results = [("FAIL", "a temporary file of an interrupted write")]
            elif name in ("FieldInfo.data", "Fields.data", "FieldsInfo.data"):
                try:
                    results = [check_field_file(path, dump)]
                except Damaged as why:
                    results = [("FAIL", str(why))]
            elif name == "Passings.data":
                results = [check_passing_file(path, dump)]
            elif name in LISTS:
                try:
                    results = [check_list_file(path, dump)]
                except Damaged as why:
                    results = [("FAIL", str(why))]
            elif name == "Settings.data":
                try:
                    results = [check_settings_file(path, dump)]
                except Damaged as why:
                    results = [("FAIL", str(why))]
            elif name == "Objects.data" and place == data:
                results = check_store(path, dump)
            elif name == "Objects.data-journal":
                results = [("note", "a rollback journal: the last write did not end")]
            else:
                continue
            for verdict, text in results:
                print("%s %s: %s" % (verdict, shown, text) if verdict != "ok" or text else "ok " + shown)
                failed = failed or verdict == "FAIL"
    if want_dump:
        for line in dump:
            print(line)
    return 1 if failed else 0


# --- Sample values for the program to read ---------------------------------------------------

def sample_competitor(ident, number):
    return {
        "id": ident, "registration": "R%d" % ident, "comment": "Kommentar \u00e4", "transponders": [0, 4000 + ident],
        "drivers": ["Driver %d" % ident], "additional": ["nat", "sponsor"], "flags": 1, "number": number,
        "class": "Open", "startposition": 0xFFFF, "gridcomment": "row 2", "status": 2,
        "driverregistration": "D%d" % ident, "firstname": "J\u00f6rg", "lastname": "Str\u00f6m", "points": 3.5,
        "selectedmaintransponderindex": 0, "unkeyed": "JST", "correctiontotaltime": -2000000,
        "correctionlaps": 1, "correctionbestlaptime": 0, "correctionpoints": 0.25, "correctionposition": 0,
        "minimumlaptime": 45000000,
    }


def sample_cell(run_id):
    return {
        "runid": run_id, "competitorid": 7, "position": 1, "bestlaptime": 61000000, "bestlapnumber": 3,
        "bestlapspeed": 123.5, "secondbestlaptime": 0x7FFFFFFFFFFFFFFF, "secondbestlapnumber": 0xFFFF,
        "secondbestlapspeed": 0.0, "laps": 12, "totaltime": 740000000, "points": 25.0, "extra": 0,
        "text": "",
    }


def padded(w):
    raw = w.bytes()
    return raw + b"\0" * (PADDING - len(raw) % PADDING)


def write_sample(path):
    values = {}
    w = Writer()
    w.u32(CURRENT)
    w.u32(2)
    write_fields(w, COMPETITOR, sample_competitor(1, "11"))
    write_fields(w, COMPETITOR, sample_competitor(3, "33"))
    values["event80000021"] = padded(w)

    w = Writer()
    w.u32(CURRENT)
    w.u32(1)
    write_fields(w, COMPETITOR, sample_competitor(5, "55"))
    w.u32(2)
    write_fields(w, ANNOUNCEMENT, {"id": 0, "timestamp": 1700000000000000, "flags": 0, "text": "Gr\u00fcn"})
    write_fields(w, ANNOUNCEMENT, {"id": 4, "timestamp": 1700000060000000, "flags": 1, "text": "Last lap"})
    values["run40000022"] = padded(w)

    row = sample_competitor(0, "77")
    row.update({"rowid": 2, "position": 1, "rowbyte": 1, "gaptoleader": 0, "gaptoprevious": 0,
                "total": sample_cell(0xFFFFFFFF), "cells": [sample_cell(0x40000022)], "status": 4})
    w = Writer()
    w.u32(CURRENT)
    w.u32(1)
    write_merge_row(w, row)
    w.u32(1)
    write_fields(w, ANNOUNCEMENT, {"id": 9, "timestamp": 5, "flags": 0, "text": "Podium"})
    values["merge20000023"] = padded(w)

    db = sqlite3.connect(path)
    with db:
        db.execute("CREATE TABLE IF NOT EXISTS file (key TEXT PRIMARY KEY, value BLOB)")
        for key, blob in values.items():
            db.execute("INSERT OR REPLACE INTO file(key, value) VALUES(?, ?)", (key, blob))
    db.close()
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--write-sample":
        return write_sample(argv[2])
    if len(argv) in (2, 3) and (len(argv) == 2 or argv[2] == "--dump"):
        return check_folder(argv[1], len(argv) == 3)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
