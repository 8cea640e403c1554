#!/usr/bin/env python3
"""Reads every .xml file of a folder over and over while another process rewrites them, and
reports any file that is missing or does not parse.

Commands on standard input, one a line: "count" answers "count <files read>"; "stop" answers
"done reads=<n> bad=<n> <first bad file and reason>" and ends. "ready" is printed after the
first pass over the folder."""

import os
import select
import sys
import xml.etree.ElementTree as ET


def main():
    folder = sys.argv[1]
    names = sorted(n for n in os.listdir(folder) if n.endswith(".xml"))
    reads = 0
    bad = []
    first = True
    while True:
        for name in names:
            try:
                with open(os.path.join(folder, name), "rb") as f:
                    ET.fromstring(f.read())
            except (OSError, ET.ParseError) as e:
                bad.append(f"{name}: {e}")
            reads += 1
        if first:
            print("ready", len(names), flush=True)
            first = False
        readable, _, _ = select.select([sys.stdin], [], [], 0)
        if not readable:
            continue
        line = sys.stdin.readline().strip()
        if line == "count":
            print("count", reads, flush=True)
        elif line in ("stop", ""):
            print("done", f"reads={reads}", f"bad={len(bad)}", bad[0] if bad else "", flush=True)
            return


if __name__ == "__main__":
    main()
