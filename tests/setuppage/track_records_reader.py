#!/usr/bin/env python3
"""An independent reader of track records files: the RECORD children of the first TRACKRECORDS
element, printed one a line as "<class>|<comment>|<laptime>|<date>" (attributes missing read empty)."""
import sys
import xml.etree.ElementTree as ElementTree


def main():
    root = ElementTree.parse(sys.argv[1]).getroot()
    if root.tag != "TRACKRECORDS":
        root = root.find(".//TRACKRECORDS")
    for record in root.findall("RECORD"):
        print("|".join(record.get(name, "") for name in ("class", "comment", "laptime", "date")))


if __name__ == "__main__":
    main()
