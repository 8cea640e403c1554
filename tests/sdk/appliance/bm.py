#!/usr/bin/env python3
"""The test appliance's beacon manager (module 0x29), and its records packed apart from the SDK's
code: download configurations (48 bytes), triggers (56), statuses (72) and beacon logs (64) with
their readings.

Commands of the test appliance that start with "bm_" come here:

    bm_start     0x290001 to the bound context (its connection id in header word 36)
    bm_configs   configs (list of field dicts): what a configuration request of their setup is answered with
    bm_stream    kind ("status" or "trigger"), items: kept; answered by a subscription within its window
                 (createdtime or utctime in [begin, end) unless both are open), pushed as additions
                 (0x29000B, 0x29000F) to every subscribed context when push is true
    bm_logs      logs (list of field dicts with "triggerid" and "readings"): what a log request of a
                 trigger is answered with (0x290012); pushed as an update (0x290013) to every context
                 subscribed to triggers when update is true
    bm_batch     id, kind, items, context: one batch as it is given
    bm_setup     id: the setup the next 0x290004 is answered with (otherwise the one asked for)

Configuration commits (0x290007 to 0x290009) are applied (ids given for -1) and echoed with the
request id and final bit; 0x290013 (cancel) and 0x290014 (manual download) only appear in the frame
lines.

As a command, for golden vectors:

    bm.py pack KIND JSON     the wire bytes (hex) of a record (KIND config, trigger, status, log); a log's
                             "readings" is a list of [utcoffset, rssi], those with rssi 0 left out
    bm.py batch KIND JSON    a batch body (hex): u32 count and the records of the JSON list
    bm.py seeds DIR          seed inputs of the fuzz target sdk_bm_messages
"""
import json
import struct
import sys

UNSET = 0xFFFFFFFF
MODULE = 0x29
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


def read_configs(body):
    (count,) = struct.unpack_from("<I", body, 0)
    items = []
    for i in range(count):
        at = 4 + i * 56
        block = body[at + 8:at + 56]
        items.append({name: struct.unpack_from(layout, block, offset)[0] for name, offset, layout, _ in CONFIG})
    return items


def in_window(item, field, begin, end):
    if begin == OPEN and end == OPEN:
        return True
    value = item.get(field, OPEN)
    return (begin == OPEN or value >= begin) and (end == OPEN or value < end)


# --- the module in the test appliance ---------------------------------------------------------------
class BeaconManager:
    """Answers the SDK's requests to module 0x29 of the bound context and applies its commits."""

    VERSION = 0x1000006
    STREAMS = {0x29000A: ("status", "createdtime"), 0x29000E: ("trigger", "utctime")}

    def __init__(self, appliance):
        self.appliance = appliance
        self.configs = []
        self.streams = {"status": [], "trigger": []}
        self.subscribed = {}  # request id -> {context: (setup, begin, end)}
        self.logs = []
        self.setup = None
        self.next_id = 500

    def frame(self, message_id, body, context=0, request=0, final=0):
        import quelto_wire as wire
        return wire.header(message_id, len(body), version=self.VERSION, session=self.appliance.session,
                           source_address=self.appliance.bound, context=context, request=request,
                           source_module=MODULE, final=final) + body

    async def send(self, message_id, body, **fields):
        await self.appliance.write(self.frame(message_id, body, **fields))

    async def received(self, fields, body):
        mid = fields["id"]
        if mid == 0x290004:
            answer = struct.pack("<I", self.setup) if self.setup is not None else body[:4]
            await self.send(0x290004, answer)
        elif mid == 0x290006 and body[24:25] == b"\x01":
            (setup,) = struct.unpack_from("<I", body, 0)
            await self.send(0x290006, pack_batch("config", [c for c in self.configs
                                                            if c.get("systemsetupid", UNSET) == setup]))
        elif mid in (0x290007, 0x290008, 0x290009):
            await self.commit(mid, fields, body)
        elif mid in self.STREAMS:
            kind, field = self.STREAMS[mid]
            setup, begin, end = struct.unpack_from("<Iqq", body, 0)
            subscribers = self.subscribed.setdefault(mid, {})
            if body[24:25] != b"\x01":
                subscribers.pop(fields["context"], None)
                return
            subscribers[fields["context"]] = (setup, begin, end)
            items = [i for i in self.streams[kind]
                     if i.get("systemsetupid", UNSET) == setup and in_window(i, field, begin, end)]
            await self.send(mid, pack_batch(kind, items), context=fields["context"])
        elif mid == 0x290012:
            _, trigger = struct.unpack_from("<II", body, 0)
            await self.send(0x290012, pack_batch("log", [g for g in self.logs if g.get("triggerid") == trigger]),
                            context=fields["context"])

    async def commit(self, mid, fields, body):
        items = read_configs(body)
        for item in items:
            if mid == 0x290007:
                if item["id"] == UNSET:
                    self.next_id += 1
                    item["id"] = self.next_id
                self.configs.append(item)
            elif mid == 0x290008:
                self.configs[:] = [item if c["id"] == item["id"] else c for c in self.configs]
            else:
                self.configs[:] = [c for c in self.configs if c["id"] != item["id"]]
        await self.send(mid, pack_batch("config", items), request=fields["request"], final=fields["final"])

    async def command(self, command):
        name = command["cmd"]
        if name == "bm_start":
            await self.send(0x290001, b"")
        elif name == "bm_configs":
            self.configs = [dict(c) for c in command["configs"]]
        elif name == "bm_stream":
            kind = command["kind"]
            items = [dict(i) for i in command["items"]]
            self.streams[kind].extend(items)
            if command.get("push"):
                mid = 0x29000A if kind == "status" else 0x29000E
                for context, (setup, _, _) in self.subscribed.get(mid, {}).items():
                    await self.send(mid + 1, pack_batch(kind, [i for i in items
                                                              if i.get("systemsetupid", UNSET) == setup]),
                                    context=context)
        elif name == "bm_logs":
            self.logs.extend(dict(g) for g in command["logs"])
            if command.get("update"):
                for context in self.subscribed.get(0x29000E, {}):
                    await self.send(0x290013, pack_batch("log", command["logs"]), context=context)
        elif name == "bm_batch":
            await self.send(command["id"], pack_batch(command["kind"], command["items"]),
                            context=command.get("context", 0))
        elif name == "bm_setup":
            self.setup = command["id"]
        else:
            return False
        return True


FUZZ_IDS = [0x290001, 0x290002, 0x290003, 0x290004, 0x290005, 0x290006, 0x290007, 0x290008, 0x290009, 0x29000A,
            0x29000B, 0x29000C, 0x29000D, 0x29000E, 0x29000F, 0x290010, 0x290011, 0x290012, 0x290013, 0x290014]


def fuzz_message(mid, body, context=0, start=False, request_logs=False):
    flags = context | (4 if start else 0) | (8 if request_logs else 0)
    return struct.pack("<BBH", FUZZ_IDS.index(mid), flags, len(body)) + body


def seeds(folder):
    import os
    os.makedirs(folder, exist_ok=True)
    configs = [{"id": 5, "systemsetupid": 3}, {"id": 6, "systemsetupid": 3}, {"id": 7, "systemsetupid": 4}]
    two = [{"id": 1, "systemsetupid": 3}, {"id": 2, "systemsetupid": 3}]
    logs = [{"id": 3, "systemsetupid": 3, "triggerid": 12, "readings": [[1, 5], [2, 6]]},
            {"id": 1, "systemsetupid": 3, "triggerid": 12}]
    cases = {
        "configs": fuzz_message(0x290006, pack_batch("config", configs), start=True) +
        fuzz_message(0x290008, pack_batch("config", configs[:1])) +
        fuzz_message(0x290009, pack_batch("config", configs[1:2])) +
        fuzz_message(0x290004, struct.pack("<I", 4)),
        "streams": fuzz_message(0x29000A, pack_batch("status", two), 1, start=True) +
        fuzz_message(0x29000C, pack_batch("status", two[:1]), 1) +
        fuzz_message(0x29000D, pack_batch("status", two[1:]), 1) +
        fuzz_message(0x29000E, pack_batch("trigger", two), 2) +
        fuzz_message(0x290011, pack_batch("trigger", two), 2),
        "logs": fuzz_message(0x290012, pack_batch("log", logs), 1, start=True, request_logs=True) +
        fuzz_message(0x290013, pack_batch("log", logs[:1]), 1) +
        fuzz_message(0x290012, pack_batch("log", logs[1:]), 3),
    }
    for name, data in cases.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) == 4 and argv[1] == "pack":
        print(pack_record(argv[2], json.loads(argv[3])).hex())
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        seeds(argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "batch":
        print(pack_batch(argv[2], json.loads(argv[3])).hex())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
