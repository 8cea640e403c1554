#!/usr/bin/env python3
"""Reads a points scheme file on its own terms and prints one line per fact.

The file: root POINTS (name, assigntype), then POS elements (pos, points) for positions 1, 2, ...
in order, then OTHER holding DNF, DNS, DQ, NOT_CLASSIFIED (method, points), attributes in that
order. Exits 1 with a message for anything else, so the writer's order is checked too.
"""
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print(message)
    sys.exit(1)


def attributes(element, names):
    if list(element.attrib) != names:
        fail("%s has attributes %s, not %s" % (element.tag, list(element.attrib), names))
    return [element.attrib[n] for n in names]


def main(path):
    data = open(path, "rb").read()
    if data.startswith(b"\xef\xbb\xbf") or data.startswith(b"<?xml"):
        fail("mark or declaration in front")
    if b"\0" in data:
        fail("zero byte in the file")
    root = ET.fromstring(data.decode("utf-8"))
    if root.tag != "POINTS":
        fail("root is " + root.tag)
    name, assign = attributes(root, ["name", "assigntype"])
    print("name", name)
    print("assigntype", int(assign))
    children = list(root)
    if not children or children[-1].tag != "OTHER":
        fail("OTHER is not the last child")
    for index, pos in enumerate(children[:-1]):
        if pos.tag != "POS":
            fail("unexpected " + pos.tag)
        number, points = attributes(pos, ["pos", "points"])
        if int(number) != index + 1:
            fail("position %s in place %d" % (number, index + 1))
        print("pos", number, points)
    keys = [e.tag for e in children[-1]]
    if keys != ["DNF", "DNS", "DQ", "NOT_CLASSIFIED"]:
        fail("status keys " + str(keys))
    for element in children[-1]:
        method, points = attributes(element, ["method", "points"])
        print("other", element.tag, int(method), points)


if __name__ == "__main__":
    main(sys.argv[1])
