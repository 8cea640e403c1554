#!/usr/bin/env python3
"""Reads and writes the print template stream (".pmt"), written from the record tables of the
templates, independently of the C++ readers: the primitives (little-endian integers, floats as
their four bytes, short strings, the font record), the workspace header, the screens, the draw
objects' base record and the records of the text, table (with its columns), picture, line,
starting grid and lap chart, each with its version conditions.

A record is a dict; floats travel as their 32-bit pattern ("..._bits") so that every bit, NaN
payloads included, survives JSON, and byte blocks as hexadecimal text. Commands:

  pmt.py dump <kind> <version> <file>           the record in file as JSON on stdout
  pmt.py make <kind> <version> <json> <file>    writes the JSON record into file
  pmt.py roundtrip <kind> <version> <file>      reads and writes again; exit 1 when the bytes differ
  pmt.py strings <file>                         the short strings of file, one JSON list
  pmt.py golden <version> <file> [<width> <height> [<screens>]]
                                                a template of that version with text and table
                                                objects, linked names and screens with own objects
  pmt.py set <file> <out> <path>=<json>|del:<path> ...
                                                the template of file with fields changed (paths
                                                like "objects/0/rowsPerPage"), at its version
  pmt.py upgrade <file> <out> <width> <height> <paper>
                                                the template of file as the console saves it again
                                                (version 22) on a page of that size and paper

kind: "base" (the base record alone), "text", "table", "picture", "line", "grid", "lapchart",
"object" (a type code and the record of its kind) or "template" (a whole file, whose own version
field decides; the version argument is then ignored). For one object the type code is part of
the record, as the writer stores it (the list reader consumes it before the object reads the
rest). A stream that ends inside a record is refused (exit 2, "truncated").
"""
import json
import struct
import sys

SHORT_MAX = 0xFFFFFF


class Truncated(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Truncated("needs %d bytes at %d of %d" % (n, self.pos, len(self.data)))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f32_bits(self):
        return struct.unpack("<I", self.take(4))[0]

    def short_string(self):
        n = self.u8()
        if n == 0xFF:
            low, mid, high = self.take(3)
            n = low | (mid << 8) | (high << 16)
        return self.take(n).decode("utf-8", errors="surrogateescape")


class Writer:
    def __init__(self):
        self.data = bytearray()

    def u8(self, v):
        self.data += struct.pack("<B", v)

    def u32(self, v):
        self.data += struct.pack("<I", v & 0xFFFFFFFF)

    def i32(self, v):
        self.data += struct.pack("<i", v)

    def f32_bits(self, bits):
        self.data += struct.pack("<I", bits)

    def short_string(self, text):
        raw = text.encode("utf-8", errors="surrogateescape")
        if len(raw) > SHORT_MAX:
            raise ValueError("a short string holds at most 16,777,215 bytes")
        if len(raw) < 255:
            self.u8(len(raw))
        else:
            self.u32((len(raw) << 8) | 0xFF)
        self.data += raw


# The font record: the LOGFONT fields in the alphabetical order of their names.
FONT_FIELDS = [
    ("CharSet", "u8"), ("ClipPrecision", "u8"), ("Escapement", "i32"), ("FaceName", "short_string"),
    ("Height", "i32"), ("Italic", "u8"), ("Orientation", "i32"), ("OutPrecision", "u8"),
    ("PitchAndFamily", "u8"), ("Quality", "u8"), ("StrikeOut", "u8"), ("Underline", "u8"),
    ("Weight", "i32"), ("Width", "i32"),
]


def read_font(r):
    font = {name: getattr(r, kind)() for name, kind in FONT_FIELDS}
    # The face name of a LOGFONT holds 31 UTF-16 units.
    units = font["FaceName"].encode("utf-16-le", errors="surrogatepass")
    font["FaceName"] = units[:62].decode("utf-16-le", errors="surrogatepass")
    return font


def write_font(w, font):
    for name, kind in FONT_FIELDS:
        getattr(w, kind)(font[name])


def has_owner_link(version):
    return 3 <= version < 1000


def read_base(r, version):
    rec = {"type": r.u32(), "x": r.i32(), "y": r.i32(), "width": r.i32(), "height": r.i32(), "flag": r.i32()}
    if has_owner_link(version):
        rec["owner"] = r.u32()
    return rec


def write_base(w, rec, version):
    # The owner link is written as held: the writers of every version store it, and a record
    # without one (as versions 2 and from 1000 on are read) leaves it out.
    w.u32(rec["type"])
    for key in ("x", "y", "width", "height", "flag"):
        w.i32(rec[key])
    if "owner" in rec:
        w.u32(rec["owner"])


# The text object's record after the base record.
TEXT_FIELDS = [
    ("text", "short_string"), ("naturalWidth", "i32"), ("textHeight", "i32"), ("textColour", "u32"),
    ("backColour", "u32"), ("gradientEndColour", "u32"), ("stretch", "i32"), ("dragOutline", "i32"),
    ("outlineColour", "u32"), ("outlineSize", "i32"), ("boxBorderColour", "u32"), ("boxBorderSize", "i32"),
    ("transparent", "i32"), ("dataCode", "i32"), ("hAlign", "i32"), ("vAlign", "i32"), ("keepAspect", "i32"),
    ("fontWidth", "i32"), ("aspect_bits", "f32_bits"), ("gradient", "i32"), ("gradientVertical", "i32"),
]


# Fields as (name, encoding, condition on the version); "font" is a font record.
def always(v):
    return True


def since(n):
    return lambda v: v >= n


TABLE_FIELDS = [
    ("headerHeight", "i32", always), ("columnCount", "i32", always), ("selectedColumn", "i32", always),
    ("drawWhileDragging", "u32", always), ("rowsPerPage", "i32", always), ("headerSeparators", "u32", always),
    ("reserved7", "u32", always), ("reserved8", "u32", always), ("rowHeight", "i32", always),
    ("totalWidth", "i32", always), ("headerLineWidth", "i32", always), ("borderWidth", "i32", always),
    ("hLineWidth", "i32", always), ("vLineWidth", "i32", always), ("titleHeight", "i32", always),
    ("pictureFile", "short_string", always), ("textShadow", "u32", always), ("verticalHeaders", "u32", always),
    ("title", "short_string", always), ("titleColour", "u32", always), ("shadowColour", "u32", always),
    ("lineColour", "u32", always), ("reserved23", "u32", always), ("reserved24", "u32", always),
    ("runId", "i32", always), ("reserved26", "u32", always), ("sectionId", "i32", always),
    ("competitorId", "i32", always), ("lapNumber", "i32", always), ("viewName", "short_string", since(13)),
    ("sortColumn", "i32", since(16)), ("underlineWidth", "i32", since(20)),
]
TABLE_TAIL = [
    ("reserved39", "u32", always), ("followActiveRun", "u32", always), ("startPosition", "i32", always),
    ("reversedOrder", "u32", always), ("markSpecialFields", "u32", always), ("extraColour", "u32", since(5)),
    ("reservedWord", "u32", since(8)), ("sortMode", "i32", since(19)), ("autoCreatePages", "u32", since(22)),
]
COLUMN_HEAD = [("caption", "short_string", always), ("displayAs", "short_string", since(7)),
               ("headerAlign", "i32", always), ("headerVAlign", "i32", always)]
COLUMN_TAIL = [
    ("width", "i32", always), ("headerTextColour", "u32", always), ("dataTextColour", "u32", always),
    ("headerBackColour", "u32", always), ("dataBackColour", "u32", always), ("dataAlign", "i32", always),
    ("dataVAlign", "i32", always), ("reserved13", "u32", always), ("headerFont", "font", always),
    ("dataFont", "font", always),
]
LINE_FIELDS = [("thickness", "i32", always), ("colour", "u32", always)]
PICTURE_FIELDS = [("fileName", "short_string", always), ("naturalSize", "i32", always),
                  ("keepAspect", "i32", always), ("reserved", "i32", always)]
GRID_FIELDS = [
    ("reserved1", "u32", always), ("text1", "short_string", always), ("additionalInfo", "short_string", always),
    ("poleLeft", "i32", always), ("reserved5", "u32", always), ("reserved6", "u32", always),
    ("rowsPerPage", "i32", always), ("reserved40", "i32", always), ("reserved9", "u32", always),
    ("reserved10", "u32", always), ("poleTop", "i32", always), ("setBack", "i32", always),
    ("newRowDistance", "i32", always), ("perPage", "i32", always), ("showRowNumbers", "i32", always),
    ("compact", "i32", always), ("runId", "i32", always),
]
LAPCHART_FIELDS = [("reserved1", "i32", always), ("reserved2", "i32", always), ("runId", "i32", always)]
SCREEN_HEAD = [("id", "i32", always), ("name", "short_string", always), ("colour", "u32", always),
               ("showSeconds", "i32", always)]
SCREEN_MIDDLE = [("extra", "i32", always), ("enabled", "i32", since(1)), ("style1", "i32", since(2)),
                 ("style2", "i32", since(2)), ("secondColour", "u32", since(2))]

KINDS = {0: "text", 1: "table", 2: "picture", 3: "line", 6: "lapchart", 9: "grid"}
TYPES = {name: code for code, name in KINDS.items()}


def read_fields(r, fields, version, rec):
    for name, kind, present in fields:
        if present(version):
            rec[name] = read_font(r) if kind == "font" else getattr(r, kind)()


def write_fields(w, fields, version, rec):
    for name, kind, present in fields:
        if present(version):
            if kind == "font":
                write_font(w, rec[name])
            else:
                getattr(w, kind)(rec[name])


def read_table(r, version, rec):
    read_fields(r, TABLE_FIELDS, version, rec)
    if rec["pictureFile"]:
        rec["reserved33"] = r.u32()
    rec["titleFont"] = read_font(r)
    columns = []
    for _ in range(r.u32()):
        column = {}
        read_fields(r, COLUMN_HEAD, version, column)
        if version >= 14:
            column["key"] = r.short_string()
        else:
            column["legacyIndex"] = r.i32()
        read_fields(r, COLUMN_TAIL, version, column)
        columns.append(column)
    rec["columns"] = columns
    if version >= 15:
        rec["continuations"] = [[r.i32(), r.i32()] for _ in range(r.u32())]
    read_fields(r, TABLE_TAIL, version, rec)


def write_table(w, version, rec):
    write_fields(w, TABLE_FIELDS, version, rec)
    if rec["pictureFile"]:
        w.u32(rec.get("reserved33", 0))
    write_font(w, rec["titleFont"])
    w.u32(len(rec["columns"]))
    for column in rec["columns"]:
        write_fields(w, COLUMN_HEAD, version, column)
        if version >= 14:
            w.short_string(column["key"])
        else:
            w.i32(column["legacyIndex"])
        write_fields(w, COLUMN_TAIL, version, column)
    if version >= 15:
        w.u32(len(rec["continuations"]))
        for x, y in rec["continuations"]:
            w.i32(x)
            w.i32(y)
    write_fields(w, TABLE_TAIL, version, rec)


def read_kind(kind, version, r, rec):
    if kind == "text":
        for name, field in TEXT_FIELDS:
            rec[name] = getattr(r, field)()
        rec["font"] = read_font(r)
    elif kind == "table":
        read_table(r, version, rec)
    elif kind == "picture":
        read_fields(r, PICTURE_FIELDS, version, rec)
        rec["data"] = r.take(r.u32()).hex()
    elif kind == "line":
        read_fields(r, LINE_FIELDS, version, rec)
    elif kind == "grid":
        read_fields(r, GRID_FIELDS, version, rec)
        if version > 15:
            rec["pairs"] = [[r.u32(), r.u32()] for _ in range(r.u32())]
    elif kind == "lapchart":
        read_fields(r, LAPCHART_FIELDS, version, rec)
    elif kind != "base":
        raise ValueError("no record kind %r" % kind)


def write_kind(kind, version, w, rec):
    if kind == "text":
        for name, field in TEXT_FIELDS:
            getattr(w, field)(rec[name])
        write_font(w, rec["font"])
    elif kind == "table":
        write_table(w, version, rec)
    elif kind == "picture":
        write_fields(w, PICTURE_FIELDS, version, rec)
        data = bytes.fromhex(rec["data"])
        w.u32(len(data))
        w.data += data
    elif kind == "line":
        write_fields(w, LINE_FIELDS, version, rec)
    elif kind == "grid":
        write_fields(w, GRID_FIELDS, version, rec)
        if version > 15:
            w.u32(len(rec["pairs"]))
            for a, b in rec["pairs"]:
                w.u32(a)
                w.u32(b)
    elif kind == "lapchart":
        write_fields(w, LAPCHART_FIELDS, version, rec)
    elif kind != "base":
        raise ValueError("no record kind %r" % kind)


def read_object(r, version):
    """A type code (-1 counts as 0) and the record of its kind; None for a code outside the list."""
    start = r.pos
    code = r.i32()
    kind = KINDS.get(0 if code == -1 else code)
    if kind is None:
        return None
    r.pos = start
    rec = read_base(r, version)
    rec["type"] = code & 0xFFFFFFFF
    rec["kind"] = kind
    read_kind(kind, version, r, rec)
    return rec


def write_object(w, rec, version):
    write_base(w, rec, version)
    write_kind(rec["kind"], version, w, rec)


def read_screen(r, version):
    screen = {}
    read_fields(r, SCREEN_HEAD, version, screen)
    count = r.u32()
    read_fields(r, SCREEN_MIDDLE, version, screen)
    screen["objects"] = []
    for _ in range(count):
        obj = read_object(r, version)
        if obj is None:
            break  # a type code outside the list ends this screen
        screen["objects"].append(obj)
    return screen


def write_screen(w, screen, version):
    write_fields(w, SCREEN_HEAD, version, screen)
    w.u32(len(screen["objects"]))
    write_fields(w, SCREEN_MIDDLE, version, screen)
    for obj in screen["objects"]:
        write_object(w, obj, version)


def read_template(r):
    t = {"version": r.u32()}
    v = t["version"]
    if v >= 18:
        t["header"] = r.short_string()
        t["footer"] = r.short_string()
    t["pageWidth"] = r.u32()
    t["pageHeight"] = r.u32()
    if v >= 12:
        t["landscape"] = r.u32()
    if v >= 17:
        t["paper"] = struct.unpack("<H", r.take(2))[0]
    if v >= 9:
        t["source"] = [r.i32(), r.i32(), r.i32()]
    if v >= 10:
        t["source4"] = r.i32()
    if v >= 11:
        t["objects"] = []
        for _ in range(r.u32()):
            obj = read_object(r, v)
            if obj is None:
                raise ValueError("an object of an unknown type code")
            t["objects"].append(obj)
    t["screens"] = [read_screen(r, v) for _ in range(r.u32())]
    return t


def write_template(t):
    w = Writer()
    v = t["version"]
    w.u32(v)
    if v >= 18:
        w.short_string(t["header"])
        w.short_string(t["footer"])
    w.u32(t["pageWidth"])
    w.u32(t["pageHeight"])
    if v >= 12:
        w.u32(t["landscape"])
    if v >= 17:
        w.data += struct.pack("<H", t["paper"])
    if v >= 9:
        for value in t["source"]:
            w.i32(value)
    if v >= 10:
        w.i32(t["source4"])
    if v >= 11:
        w.u32(len(t["objects"]))
        for obj in t["objects"]:
            write_object(w, obj, v)
    w.u32(len(t["screens"]))
    for screen in t["screens"]:
        write_screen(w, screen, v)
    return bytes(w.data)


def read_record(kind, version, r):
    if kind == "template":
        return read_template(r)
    if kind == "object":
        return read_object(r, version)
    rec = read_base(r, version)
    read_kind(kind, version, r, rec)
    return rec


def write_record(kind, version, rec):
    if kind == "template":
        return write_template(rec)
    w = Writer()
    if kind == "object":
        write_object(w, rec, version)
    else:
        write_base(w, rec, version)
        write_kind(kind, version, w, rec)
    return bytes(w.data)


TABLE_DEFAULTS = {"viewName": "", "sortColumn": -1, "underlineWidth": 0, "extraColour": 0xFFFF,
                  "reservedWord": 0, "sortMode": -1, "autoCreatePages": 1, "continuations": []}


def upgrade_object(obj, version, in_list):
    """The object as the console writes it at version 22 after reading it at version."""
    obj = dict(obj)
    obj["owner"] = 0 if in_list else obj.get("owner", 0)
    if obj["type"] == 0xFFFFFFFF:
        obj["type"] = 0
    if obj["width"] < 0:
        obj["width"] = 10
    if obj["height"] < 0:
        obj["height"] = 10
    if obj["kind"] == "table":
        for key, value in TABLE_DEFAULTS.items():
            obj.setdefault(key, value)
        if version < 15:
            obj["continuations"] = []
        # The loader forgets the stored run; reserved words are written as 0.
        obj["runId"] = -1
        obj["extraColour"] = 0xFFFF
        for key in ("reserved7", "reserved8", "reserved23", "reserved24", "reserved26", "reserved39"):
            obj[key] = 0
        if obj["pictureFile"]:
            obj["reserved33"] = 0
        columns = []
        for column in obj["columns"]:
            column = dict(column)
            column.setdefault("displayAs", "")
            column.setdefault("key", "")
            column.pop("legacyIndex", None)
            column["reserved13"] = 0
            columns.append(column)
        obj["columns"] = columns
    return obj


def upgrade_template(t, width, height, paper):
    v = t["version"]
    out = {"version": 22, "header": t.get("header", ""), "footer": t.get("footer", ""), "pageWidth": width,
           "pageHeight": height, "landscape": t.get("landscape", 0), "paper": paper,
           "source": t.get("source", [-1, -1, -1]), "source4": t.get("source4", 0)}
    out["objects"] = [upgrade_object(o, v, True) for o in t.get("objects", [])]
    screens = []
    for screen in t["screens"]:
        screen = dict(screen)
        screen.setdefault("enabled", 1)
        screen.setdefault("style1", 1)
        screen.setdefault("style2", 1)
        screen.setdefault("secondColour", 0)
        screen["objects"] = [upgrade_object(o, v, False) for o in screen["objects"]]
        if screen["objects"]:
            screens.append(screen)
    out["screens"] = screens
    return out


def golden_font(face, height, weight, italic=0):
    return {"CharSet": 0, "ClipPrecision": 0, "Escapement": 0, "FaceName": face, "Height": height,
            "Italic": italic, "Orientation": 0, "OutPrecision": 0, "PitchAndFamily": 0, "Quality": 0,
            "StrikeOut": 0, "Underline": 0, "Weight": weight, "Width": 0}


def golden_text(version, x, y, text, owner=0):
    rec = {"kind": "text", "type": 0, "x": x, "y": y, "width": 300, "height": 40, "flag": 1, "text": text,
           "naturalWidth": 10, "textHeight": 10, "textColour": 0, "backColour": 0xFFFFFF,
           "gradientEndColour": 0x808080, "stretch": 0, "dragOutline": 0, "outlineColour": 0, "outlineSize": 0,
           "boxBorderColour": 0, "boxBorderSize": 0, "transparent": 1, "dataCode": -1, "hAlign": 0, "vAlign": 4,
           "keepAspect": 0, "fontWidth": 40, "aspect_bits": 0, "gradient": 0, "gradientVertical": 1,
           "font": golden_font("Arial", -13, 400)}
    if has_owner_link(version):
        rec["owner"] = owner
    return rec


def golden_column(version, caption, key, index, width):
    column = {"caption": caption, "headerAlign": 0, "headerVAlign": 4, "width": width, "headerTextColour": 0,
              "dataTextColour": 0, "headerBackColour": 0xAFAFAF, "dataBackColour": 0xFFFFFF, "dataAlign": 0,
              "dataVAlign": 4, "reserved13": 0, "headerFont": golden_font("Arial", -7, 700),
              "dataFont": golden_font("Arial", -7, 400)}
    if version >= 7:
        column["displayAs"] = caption
    if version >= 14:
        column["key"] = key
    else:
        column["legacyIndex"] = index
    return column


def golden_table(version, x, y, continuations=(), owner=0):
    columns = [golden_column(version, "Pos", "lgHeader_Pos", 0, 60),
               golden_column(version, "No", "lgHeader_No", 1, 60),
               golden_column(version, "Name", "lgHeader_Name", 2, 200)]
    rec = {"kind": "table", "type": 1, "x": x, "y": y, "width": 320, "height": 300, "flag": 1,
           "headerHeight": 20, "columnCount": 3, "selectedColumn": -1, "drawWhileDragging": 1, "rowsPerPage": 12,
           "headerSeparators": 1, "reserved7": 0, "reserved8": 0, "rowHeight": 20, "totalWidth": 320,
           "headerLineWidth": 1, "borderWidth": 1, "hLineWidth": 1, "vLineWidth": 1, "titleHeight": 30,
           "pictureFile": "", "textShadow": 0, "verticalHeaders": 0, "title": "Results", "titleColour": 0,
           "shadowColour": 0, "lineColour": 0, "reserved23": 0, "reserved24": 0, "runId": -1, "reserved26": 0,
           "sectionId": -1, "competitorId": -1, "lapNumber": -1, "viewName": "lgView_Results", "sortColumn": -1,
           "underlineWidth": 1, "titleFont": golden_font("Arial", -14, 700, 1), "columns": columns,
           "continuations": [list(c) for c in continuations], "reserved39": 0, "followActiveRun": 0,
           "startPosition": 0, "reversedOrder": 0, "markSpecialFields": 1, "extraColour": 0xFFFF,
           "reservedWord": 7, "sortMode": -1, "autoCreatePages": 1}
    if has_owner_link(version):
        rec["owner"] = owner
    return rec


def golden_template(version, width=210, height=297, screens=2):
    t = {"version": version, "header": "\\Print\\A4\\Header.pmt", "footer": "\\Print\\A4\\Footer.pmt",
         "pageWidth": width, "pageHeight": height, "landscape": 0, "paper": 9, "source": [-1, 5, -1], "source4": 3}
    t["objects"] = [golden_table(version, 120, 200, [(480, 200)] if version >= 15 else []),
                    golden_text(version, 120, 100, "Race results")]
    t["screens"] = [{"id": n, "name": "Screen %d" % n, "colour": 0xFF8000, "showSeconds": 0, "extra": 0,
                     "enabled": 1, "style1": 1, "style2": 1, "secondColour": 0,
                     "objects": [golden_text(version, 150, 900, "Own text %d" % n, n)] +
                     ([golden_table(version, 400, 600, (), n)] if n == 1 else [])}
                    for n in range(screens, 0, -1)]
    return t


def main(argv):
    command = argv[1]
    if command == "golden":
        extra = [int(a) for a in argv[4:]]
        with open(argv[3], "wb") as f:
            f.write(write_template(golden_template(int(argv[2]), *extra)))
        return 0
    if command == "diff":
        # The differences of two whole templates, field by field.
        a, b = (read_template(Reader(open(name, "rb").read())) for name in argv[2:4])

        def walk(x, y, path):
            if type(x) is not type(y) or not isinstance(x, (dict, list)):
                if x != y:
                    print("%s: %r != %r" % (path, x, y))
                return
            keys = sorted(set(x) | set(y)) if isinstance(x, dict) else range(max(len(x), len(y)))
            for k in keys:
                try:
                    walk(x[k], y[k], "%s/%s" % (path, k))
                except (KeyError, IndexError):
                    print("%s/%s: only in one" % (path, k))
        walk(a, b, "")
        return 0
    if command == "set":
        t = read_template(Reader(open(argv[2], "rb").read()))
        for change in argv[4:]:
            remove = change.startswith("del:")
            path, _, value = change[4:].partition("=") if remove else change.partition("=")
            keys = [int(k) if k.isdigit() else k for k in path.split("/")]
            target = t
            for k in keys[:-1]:
                target = target[k]
            if remove:
                del target[keys[-1]]
            else:
                target[keys[-1]] = json.loads(value)
        with open(argv[3], "wb") as f:
            f.write(write_template(t))
        return 0
    if command == "upgrade":
        t = read_template(Reader(open(argv[2], "rb").read()))
        with open(argv[3], "wb") as f:
            f.write(write_template(upgrade_template(t, int(argv[4]), int(argv[5]), int(argv[6]))))
        return 0
    if command == "strings":
        r = Reader(open(argv[2], "rb").read())
        texts = []
        while r.pos < len(r.data):
            texts.append(r.short_string())
        print(json.dumps(texts))
        return 0
    kind, version = argv[2], int(argv[3])
    if command == "dump":
        data = open(argv[4], "rb").read()
        r = Reader(data)
        try:
            rec = read_record(kind, version, r)
        except Truncated as e:
            print("truncated: %s" % e, file=sys.stderr)
            return 2
        rec["_rest"] = len(data) - r.pos
        print(json.dumps(rec, ensure_ascii=True))
        return 0
    if command == "make":
        rec = json.loads(argv[4])
        with open(argv[5], "wb") as f:
            f.write(write_record(kind, version, rec))
        return 0
    if command == "roundtrip":
        data = open(argv[4], "rb").read()
        r = Reader(data)
        try:
            again = write_record(kind, version, read_record(kind, version, r))
        except Truncated as e:
            print("truncated: %s" % e, file=sys.stderr)
            return 2
        return 0 if again == data[:r.pos] and r.pos == len(data) else 1
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
