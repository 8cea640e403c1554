#!/usr/bin/env python3
"""What the diagnostics windows show of a run that holds every passing of a data folder, worked
out from "Passings.data" with the record table of tests/server/check_data_folder.py.

    diagnostics_reference.py <checker> <folder>

Lines printed:
  "sequence <id> <id> ...": the passings of the out-of-sequence rows over all passings (each
  earlier than the one before it by more than 50 ms, listed with that one), in pairs;
  "analysis <transponder>:<timeline>=<strength> ...": per transponder passing's transponder and
  timeline the strength of its latest passing, by transponder and timeline.
"""

import importlib.util
import os
import sys

KIND_MASK = 0x1C
SKIP = 50000


def main():
    found = importlib.util.spec_from_file_location("checker", sys.argv[1])
    checker = importlib.util.module_from_spec(found)
    found.loader.exec_module(checker)
    folder = sys.argv[2]
    path = os.path.join(folder, "Data", "Passings.data")
    data = open(path, "rb").read()
    reader = checker.Reader(data)
    reader.u32()
    passings = [checker.read_fields(reader, checker.PASSING) for _ in range((len(data) - 4) // 60)]

    rows = []
    previous = None
    for p in passings:
        if previous is not None and p["rtctime"] < previous["rtctime"]:
            if previous["rtctime"] - p["rtctime"] > SKIP:
                rows += [previous["id"], p["id"]]
        previous = p
    print("sequence" + "".join(" %d" % i for i in rows))

    cells = {}
    for p in passings:
        if p["bits"] & KIND_MASK:
            continue
        number = p["transponder"]
        if number != 0xFFFFFFFF:
            number &= 0x1FFFFFFF
        cells[(number, p["timelineid"])] = p["strength"]
    print("analysis" + "".join(" %d:%d=%d" % (t, l, s) for (t, l), s in sorted(cells.items())))


if __name__ == "__main__":
    main()
