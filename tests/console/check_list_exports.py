#!/usr/bin/env python3
"""Reads a list export back with Python's own readers and compares it with what the test expects.

    check_list_exports.py csv FILE EXPECTED.json   rows of cells (group lines are one-cell rows)
    check_list_exports.py xml FILE EXPECTED.json   {"names": [...], "rows": [[...], ...]}

Prints "ok", or what differs, and exits 0 or 1.
"""
import csv
import json
import sys
import xml.etree.ElementTree as ElementTree


def check_csv(path, expected):
    raw = open(path, "rb").read()
    if not raw.startswith(b"\xef\xbb\xbf"):
        return "no byte-order mark"
    if not raw.endswith(b"\r\n"):
        return "the last record does not end with CR LF"
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, strict=True))
    return compare(rows, expected)


def check_xml(path, expected):
    root = ElementTree.parse(path).getroot()
    if root.tag != "table":
        return "root %r" % root.tag
    rows = [row.attrib for row in root]
    names = [list(r.keys()) for r in rows]
    if any(n != expected["names"] for n in names):
        return "names %r, expected %r" % (names[:1], expected["names"])
    return compare([list(r.values()) for r in rows], expected["rows"])


def compare(rows, expected):
    if len(rows) != len(expected):
        return "%d rows, expected %d" % (len(rows), len(expected))
    for i, (got, want) in enumerate(zip(rows, expected)):
        if got != want:
            return "row %d: %r, expected %r" % (i, got, want)
    return "ok"


def main():
    mode, path, expected_path = sys.argv[1:4]
    expected = json.load(open(expected_path, encoding="utf-8"))
    verdict = check_csv(path, expected) if mode == "csv" else check_xml(path, expected)
    print(verdict)
    return 0 if verdict == "ok" else 1


if __name__ == "__main__":
    sys.exit(main())
