#!/usr/bin/env python3
"""Reads competitor export records (the payload of message 312) one after another from a file
and prints each as one line: the transponder, then the eighteen texts, separated by "|".

A record is a little-endian u32 transponder followed by eighteen texts, each a u32 byte count
and that many bytes: number, first name, last name, class, car registration, driver
registration, second and third transponder, points, additional texts 0 to 7, label.

Exit code 1 with a message on stderr when the file ends inside a record.
"""

import struct
import sys

TEXTS = ("number", "firstName", "lastName", "className", "carRegistration", "driverRegistration",
         "transponder2", "transponder3", "points") + tuple("additional%d" % i for i in range(8)) + ("label",)


def read_records(data):
    records = []
    at = 0
    while at < len(data):
        if at + 4 > len(data):
            raise ValueError("a transponder cut short at byte %d" % at)
        (transponder,) = struct.unpack_from("<I", data, at)
        at += 4
        record = {"transponder": transponder}
        for name in TEXTS:
            if at + 4 > len(data):
                raise ValueError("the length of %s cut short at byte %d" % (name, at))
            (length,) = struct.unpack_from("<I", data, at)
            at += 4
            if at + length > len(data):
                raise ValueError("%s of %d bytes cut short at byte %d" % (name, length, at))
            record[name] = data[at:at + length].decode("utf-8")
            at += length
        records.append(record)
    return records


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        records = read_records(data)
    except ValueError as error:
        print(error, file=sys.stderr)
        return 1
    for record in records:
        print("|".join([str(record["transponder"])] + [record[name] for name in TEXTS]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
