#!/usr/bin/env python3
"""The reference tool pmt.py on whole templates of every record kind: a template written at a
version reads back to the same records and writes again to the same bytes; the fields a version
does not hold are left out; a template cut at any byte is refused; an object of an unknown type
code on a screen ends that screen's list."""
import copy
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pmt  # noqa: E402


def font(face="Arial", height=-13):
    return {"CharSet": 0, "ClipPrecision": 0, "Escapement": 0, "FaceName": face, "Height": height, "Italic": 0,
            "Orientation": 0, "OutPrecision": 0, "PitchAndFamily": 0, "Quality": 2, "StrikeOut": 0,
            "Underline": 0, "Weight": 400, "Width": 0}


def base(kind, x):
    return {"type": pmt.TYPES[kind], "kind": kind, "x": x, "y": 30, "width": 200, "height": 50, "flag": 1,
            "owner": 0}


def fields(table, value):
    rec = {}
    for name, kind, _ in table:
        rec[name] = font() if kind == "font" else ("t-" + name if kind == "short_string" else value)
    return rec


def objects():
    text = base("text", 110)
    text.update({name: ("Finish" if field == "short_string" else 3) for name, field in pmt.TEXT_FIELDS})
    text["aspect_bits"] = 0x7FC00001
    text["font"] = font("Liberation Sans")
    table = base("table", 120)
    table.update(fields(pmt.TABLE_FIELDS, 5))
    table.update(fields(pmt.TABLE_TAIL, 6))
    table["pictureFile"] = "back.bmp"
    table["reserved33"] = 0
    table["titleFont"] = font("Times New Roman", -20)
    column = fields(pmt.COLUMN_HEAD, 1)
    column.update(fields(pmt.COLUMN_TAIL, 2))
    column["key"] = "lgHeader_Pos"
    table["columns"] = [column, dict(column, caption="Name", key="lgHeader_Name")]
    table["continuations"] = [[400, 30], [700, 30]]
    picture = base("picture", 130)
    picture.update(fields(pmt.PICTURE_FIELDS, 0))
    picture["data"] = "89504e470d0a1a0a"
    line = base("line", 140)
    line.update(fields(pmt.LINE_FIELDS, 4))
    grid = base("grid", 150)
    grid.update(fields(pmt.GRID_FIELDS, 7))
    grid["pairs"] = [[1, 2]]
    lapchart = base("lapchart", 160)
    lapchart.update(fields(pmt.LAPCHART_FIELDS, -1))
    return [text, table, picture, line, grid, lapchart]


def template(version):
    t = {"version": version, "header": "Header.pmt", "footer": "", "pageWidth": 210, "pageHeight": 297,
         "landscape": 0, "paper": 9, "source": [-1, -1, -1], "source4": 0, "objects": objects(),
         "screens": [{"id": 2, "name": "Screen 2", "colour": 0xFF8000, "showSeconds": 5, "extra": 0, "enabled": 1,
                      "style1": 1, "style2": 1, "secondColour": 0, "objects": objects()[:2]}]}
    return t


def held(t):
    """What the file of t's version holds: the fields of later versions left out."""
    v = t["version"]
    t = copy.deepcopy(t)
    if v < 18:
        del t["header"], t["footer"]
    if v < 12:
        del t["landscape"]
    if v < 17:
        del t["paper"]
    if v < 9:
        del t["source"]
    if v < 10:
        del t["source4"]
    if v < 11:
        del t["objects"]
    lists = [t["screens"][0]["objects"]] + ([t["objects"]] if "objects" in t else [])
    for screen in t["screens"]:
        for name, _, present in pmt.SCREEN_MIDDLE:
            if not present(v):
                del screen[name]
    for objs in lists:
        for o in objs:
            if not pmt.has_owner_link(v):
                del o["owner"]
            for table in (pmt.TABLE_FIELDS, pmt.TABLE_TAIL, pmt.PICTURE_FIELDS, pmt.GRID_FIELDS,
                          pmt.LAPCHART_FIELDS, pmt.LINE_FIELDS):
                for name, _, present in table:
                    if name in o and not present(v) and o["kind"] != "text":
                        del o[name]
            if o["kind"] == "table":
                for c in o["columns"]:
                    if v < 7:
                        del c["displayAs"]
                    if v < 14:
                        del c["key"]
                        c["legacyIndex"] = 3
                if v < 15:
                    del o["continuations"]
            if o["kind"] == "grid" and v <= 15:
                del o["pairs"]
    return t


def check(condition, what):
    if not condition:
        print("FAILED: " + what)
        sys.exit(1)


def main():
    for version in (2, 3, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22):
        t = held(template(version))
        data = pmt.write_template(t)
        r = pmt.Reader(data)
        back = pmt.read_template(r)
        check(r.pos == len(data), "version %d leaves %d bytes" % (version, len(data) - r.pos))
        check(back == t, "version %d reads back other records" % version)
        check(pmt.write_template(back) == data, "version %d writes other bytes" % version)
        if version == 22:
            # Every cut of the stream is refused, never read as a shorter template.
            for cut in range(len(data)):
                try:
                    pmt.read_template(pmt.Reader(data[:cut]))
                    check(False, "a template cut at %d was read" % cut)
                except pmt.Truncated:
                    pass
    # A long short string, and a face name cut to 31 UTF-16 units.
    w = pmt.Writer()
    w.short_string("x" * 255)
    check(bytes(w.data[:4]) == b"\xff\xff\x00\x00", "the long form of 255 bytes")
    w = pmt.Writer()
    pmt.write_font(w, font("F" * 40))
    check(pmt.read_font(pmt.Reader(bytes(w.data)))["FaceName"] == "F" * 31, "a face name cut to 31")
    # An unknown type code among a screen's objects ends that screen.
    t = held(template(22))
    stray = copy.deepcopy(t["screens"][0]["objects"][0])
    stray["type"] = 5
    t["screens"][0]["objects"][1] = stray
    data = pmt.write_template(t)
    back = pmt.read_template(pmt.Reader(data))
    check(len(back["screens"][0]["objects"]) == 1, "an unknown type code ends the screen")
    print("ok")


if __name__ == "__main__":
    main()
