#!/usr/bin/env python3
"""The beacon manager's records (module 0x29) packed apart from the SDK's code: download
configurations (48 bytes), triggers (56), statuses (72) and beacon logs (64) with their readings.

As a command, for golden vectors:

    bm.py pack KIND JSON     the wire bytes (hex) of a record (KIND config, trigger, status, log); a log's
                             "readings" is a list of [utcoffset, rssi], those with rssi 0 left out
    bm.py batch KIND JSON    a batch body (hex): u32 count and the records of the JSON list
"""
import json
import struct
import sys

UNSET = 0xFFFFFFFF
OPEN = 0x7FFFFFFFFFFFFFFF

# name, offset, format, default
CONFIG = [("id", 0, "<I", UNSET), ("systemsetupid", 4, "<I", UNSET), ("loopid", 8, "<I", UNSET),
          ("ioterminalid", 12, "<I", UNSET), ("type", 16, "<I", 255), ("transponderid", 20, "<I", UNSET),
          ("transpondershortid", 24, "<I", UNSET), ("resolution", 28, "<I", UNSET), ("timeout", 32, "<I", UNSET),
          ("offset", 36, "<I", UNSET), ("duration", 40, "<I", UNSET), ("input", 44, "<B", 255)]
TRIGGER = [("utctime", 0, "<q", OPEN), ("timeofday", 8, "<q", OPEN), ("id", 16, "<I", UNSET),
           ("sourceid", 20, "<I", UNSET), ("systemsetupid", 24, "<I", UNSET), ("loopid", 28, "<I", UNSET),
           ("ioterminalid", 32, "<I", UNSET), ("transponderid", 36, "<I", UNSET),
           ("transpondershortid", 40, "<I", UNSET), ("type", 44, "<I", 255), ("input", 48, "<B", 255)]
STATUS = [("createdtime", 0, "<q", OPEN), ("queuedtime", 8, "<q", OPEN), ("senttime", 16, "<q", OPEN),
          ("acknowledgedtime", 24, "<q", OPEN), ("id", 32, "<I", UNSET), ("transponderid", 36, "<I", UNSET),
          ("transpondershortid", 40, "<I", UNSET), ("systemsetupid", 44, "<I", UNSET), ("loopid", 48, "<I", UNSET),
          ("spare", 52, "<I", 0), ("triggerid", 56, "<I", UNSET), ("status", 60, "<B", 0),
          ("requestnr", 61, "<B", 255), ("beaconcount", 62, "<B", 255), ("beaconindex", 63, "<B", 255),
          ("packetcount", 64, "<B", 255), ("packetindex", 65, "<B", 255)]
LOG = [("utcbegintime", 0, "<q", OPEN), ("utcendtime", 8, "<q", OPEN), ("begintimeofday", 16, "<q", OPEN),
       ("endtimeofday", 24, "<q", OPEN), ("id", 32, "<I", UNSET), ("beaconid", 36, "<I", 0),
       ("systemsetupid", 40, "<I", UNSET), ("triggerid", 44, "<I", UNSET), ("transponderid", 48, "<I", UNSET),
       ("transpondershortid", 52, "<I", UNSET), ("resolution", 56, "<I", 0)]
KINDS = {"config": (CONFIG, 48), "trigger": (TRIGGER, 56), "status": (STATUS, 72), "log": (LOG, 64)}


def pack_block(kind, values):
    table, size = KINDS[kind]
    block = bytearray(size)
    for name, offset, layout, default in table:
        struct.pack_into(layout, block, offset, values.get(name, default))
    return bytes(block)


def pack_record(kind, values):
    """The key words, the block; a log puts its trigger id between them and adds its readings."""
    block = pack_block(kind, values)
    setup, ident = values.get("systemsetupid", UNSET), values.get("id", UNSET)
    if kind != "log":
        return struct.pack("<II", setup, ident) + block
    readings = [(offset, rssi) for offset, rssi in values.get("readings", []) if rssi != 0]
    out = struct.pack("<III", setup, values.get("triggerid", UNSET), ident) + block + struct.pack("<I", len(readings))
    return out + b"".join(struct.pack("<IB3x", offset, rssi) for offset, rssi in readings)


def pack_batch(kind, items):
    return struct.pack("<I", len(items)) + b"".join(pack_record(kind, item) for item in items)


def main(argv):
    if len(argv) == 4 and argv[1] == "pack":
        print(pack_record(argv[2], json.loads(argv[3])).hex())
        return 0
    if len(argv) == 4 and argv[1] == "batch":
        print(pack_batch(argv[2], json.loads(argv[3])).hex())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
