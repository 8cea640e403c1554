#!/usr/bin/env python3
"""Reads and writes the records of the print template stream (".pmt"), written from the record
tables of the templates, independently of the C++ readers: the primitives (little-endian
integers, floats as their four bytes, short strings, the font record), the draw objects' base
record and the text object's record.

A record is a dict; floats travel as their 32-bit pattern ("aspect_bits") so that every bit,
NaN payloads included, survives JSON. Commands:

  pmt.py dump <kind> <version> <file>           the record in file as JSON on stdout
  pmt.py make <kind> <version> <json> <file>    writes the JSON record into file
  pmt.py roundtrip <kind> <version> <file>      reads and writes again; exit 1 when the bytes differ
  pmt.py strings <file>                         the short strings of file, one JSON list

kind: "base" (the base record alone) or "text". The type code is part of the record, as the
writer stores it (the list reader consumes it before the object reads the rest).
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


def read_record(kind, version, r):
    rec = read_base(r, version)
    if kind == "text":
        for name, field in TEXT_FIELDS:
            rec[name] = getattr(r, field)()
        rec["font"] = read_font(r)
    return rec


def write_record(kind, version, rec):
    w = Writer()
    write_base(w, rec, version)
    if kind == "text":
        for name, field in TEXT_FIELDS:
            getattr(w, field)(rec[name])
        write_font(w, rec["font"])
    return bytes(w.data)


def main(argv):
    command = argv[1]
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
        again = write_record(kind, version, read_record(kind, version, r))
        return 0 if again == data[:r.pos] and r.pos == len(data) else 1
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
