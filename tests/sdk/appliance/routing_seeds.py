#!/usr/bin/env python3
"""Seed inputs of the fuzz target sdk_context_routing: frames of the appliance's modules to the
connection's two handles (and to the connection itself and to no context), packed by the test
appliance's own packers.

    routing_seeds.py DIR

A frame of the target: u8 op (context in bits 0-1, then forced close, module stop, commit,
rollback, new binding), u8 module index, u8 version index, u16 low half of the id, u16 length,
body.
"""
import os
import struct
import sys

import am
import hm

MODULES = [2, 3, 0x10, 0x11, 0x13, 0x29, 0x2A, 0x2B, 0x25]
VERSIONS = [0x1000042, 0x1000043, 0x1000044, 0x1000045, 0x1000046, 0x100000A, 0x100000B, 0x1000008, 0x1000006,
            0x1000001, 0x1000002, 0x1000003]


def frame(context, module, version, message_id, body=b"", op=0):
    return struct.pack("<BBBHH", (op & ~3) | context, MODULES.index(module), VERSIONS.index(version),
                       message_id & 0xFFFF, len(body)) + body


def starts(context):
    return (frame(context, 0x10, 0x100000B, 0x100001, struct.pack("<I", 4) + b"test" + struct.pack("<I", 0)) +
            frame(context, 0x10, 0x100000B, 0x100009,
                  am.pack_batch("systemsetup", 0x100000B, [{"id": 3}, {"id": 4, "flags": 1}])) +
            frame(context, 3, 0x1000045, 0x30001) + frame(context, 0x13, 0x1000008, 0x130001) +
            frame(context, 0x29, 0x1000006, 0x290001))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    loops = hm.batch_body("loop", 0x1000045, [{"id": 7, "systemsetupid": 4}, {"id": 8, "systemsetupid": 4}])
    cases = {
        "starts": starts(1) + starts(2),
        "loops": starts(1) + frame(1, 3, 0x1000045, 0x30026, loops) + frame(1, 3, 0x1000045, 0x30027, loops, op=16) +
        frame(1, 3, 0x1000045, 0x30029, loops, op=32),
        "versions": frame(1, 3, 0x1000046, 0x30001) + frame(2, 3, 0x1000042, 0x30001) +
        frame(3, 3, 0x1000045, 0x30001) + frame(1, 0x10, 0x100000A, 0x100001, op=64),
        "resets": starts(1) + frame(1, 0x10, 0x100000B, 0x100031, am.pack_batch(
            "competitor", 0x100000B, [{"id": 1, "guid": "g"}]), op=4) + frame(2, 3, 0x1000045, 0x30001, op=8),
        "connection": frame(0, 0x11, 0x1000001, 0x110001) + frame(0, 0x11, 0x1000002, 0x110005, bytes(8)),
    }
    for name, data in cases.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
