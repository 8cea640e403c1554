#!/usr/bin/env python3
"""The appliance's operating-system manager (module 2) for the SDK's tests: its records packed from
the table below, apart from the SDK's code, and the module as the test appliance plays it.

    os_manager.py goldens     JSON: per record class its type text, block size, the block after
                              construction, a sample block and the sample's written form; per list
                              kind a batch of two items (records.py os gives the same)
    os_manager.py seeds DIR   the seeds of the fuzz target sdk_os_messages into DIR

The test appliance hands it every frame addressed to module 2 (answering subscriptions with the
records it holds) and the command "os" with "do":

    greet       text, word, flag: 0x20001 (the context id is the connection id of word 36)
    send        id, body (hex), or record (a class of BLOCKS) with seed and key, request, version
    list        kind (firmware, backup, core-dump), op (0 full, 1 added, 2 changed, 3 deleted),
                items [{"id", "seed", "texts"}], request
    directory   entries [[key, seed]], request
    service     id (0x20005 or 0x20006), name, type, domain, host, address, port, txt [[k, v]]
    hold        record (class) with seed: what the answer to its subscription carries
    version     the protocol version of what it sends (0x1000001 unless set)

It does not answer 0x20035 (the source change): the frame log holds it.
"""
import json
import struct
import sys

OPEN = 0x7FFFFFFFFFFFFFFF
MODULE = 2

# class: (type text, block bytes, defaults {offset: bytes}, key offset or None)
BLOCKS = {
    "COSDirectoryUsage": ("osdirectoryusage", 272, {}, 0),
    "OSArbitration": ("ttobject", 16, {}, None),
    "COSInfo": ("ttobject", 136, {}, None),
    "COSOpenVPNStatus": ("openvpnstate", 80, {0: struct.pack("<q", OPEN), 8: struct.pack("<i", -1),
                                              16: b"unknown"}, None),
    "OSHardware": ("ttobject", 8, {}, None),
    "COSCoreDump": ("ttobject", 112, {0: struct.pack("<q", OPEN)}, 8),
    "COSBackup": ("ttobject", 120, {0: struct.pack("<q", OPEN)}, 8),
    "COSFirmware": ("ttobject", 56, {0: struct.pack("<q", OPEN)}, 8),
    "COSBackupStatus": ("ttobject", 272, {}, None),
    "COSFirmwareStatus": ("ttobject", 272, {0: struct.pack("<q", OPEN)}, None),
    "COSLeapSecondsInfo": ("osleapseconds", 16, {}, None),
    "COSTimeSync": ("ttobject", 8, {}, None),
    "COSTimeSyncInfo": ("ostimesyncinfo", 80, {68: b"\xff" * 8}, None),
    "COSGPSInfo": ("osgpsinfo", 64, {}, None),
    "COSNTPInfo": ("osntpinfo", 40, {}, None),
    "COSApplianceStatus": ("ttobject", 264, {}, None),
    # the network, host and VPN records
    "COSNetwork": ("ttobject", 152, {20: struct.pack("<I", 1)}, None),
    "COSHostInfo": ("ttobject", 40, {0: struct.pack("<q", OPEN)}, None),
    "COSOpenVPN": ("ttobject", 8, {}, None),
}

# The ids whose body is one record, and the class they carry.
RECORD_IDS = {
    0x20030: "COSHostInfo", 0x20031: "COSHostInfo", 0x20032: "COSNetwork", 0x20033: "COSNetwork",
    0x20034: "COSTimeSync", 0x20035: "COSTimeSync", 0x20036: "COSOpenVPN", 0x20037: "COSOpenVPN",
    0x20038: "COSOpenVPNStatus", 0x20050: "COSInfo", 0x20051: "COSTimeSyncInfo", 0x20052: "COSGPSInfo",
    0x20053: "COSNTPInfo", 0x20054: "COSLeapSecondsInfo", 0x20064: "COSApplianceStatus",
    0x20065: "COSFirmwareStatus", 0x20066: "COSBackupStatus", 0x20067: "COSOpenVPN", 0x20068: "COSOpenVPN",
    0x20069: "COSOpenVPNStatus", 0x2006A: "OSArbitration", 0x2006B: "OSArbitration", 0x2006D: "OSHardware",
}

# kind: (class, full-list id, whether it has a changed batch)
LISTS = {"firmware": ("COSFirmware", 0x2002A, True), "backup": ("COSBackup", 0x20055, True),
         "core-dump": ("COSCoreDump", 0x2005C, False)}


def default_block(name, key=0):
    _, size, defaults, key_at = BLOCKS[name]
    block = bytearray(size)
    for offset, value in defaults.items():
        block[offset:offset + len(value)] = value
    if key_at is not None:
        struct.pack_into("<I", block, key_at, key)
    return block


def sample_block(name, seed, key=0):
    """Every byte set from the seed, the key in its place."""
    _, size, _, key_at = BLOCKS[name]
    block = bytearray((seed * 31 + i * 7 + 1) & 0xFF for i in range(size))
    if key_at is not None:
        struct.pack_into("<I", block, key_at, key)
    return bytes(block)


def text(value):
    raw = value.encode() if isinstance(value, str) else value
    return struct.pack("<I", len(raw)) + raw


def written(name, block, texts=(), version=0x1000001):
    """The binary form the SDK writes."""
    key_at = BLOCKS[name][3]
    if name == "COSDirectoryUsage":
        return block[0:4] + block
    if name == "OSHardware" and version <= 0x1000000:
        return block[0:1] + bytes(7)
    if key_at is not None:
        head = struct.pack("<I", 0xFFFFFFFF) + block[key_at:key_at + 4]
        return head + block + b"".join(text(t) for t in texts)
    return block


def list_item(name, item):
    """One batch item: setup id -1, the id, the block (and a firmware's two texts)."""
    block = sample_block(name, item.get("seed", 1), item["id"])
    texts = item.get("texts", ["", ""]) if name == "COSFirmware" else []
    return struct.pack("<II", 0xFFFFFFFF, item["id"]) + block + b"".join(text(t) for t in texts)


def list_body(kind, items):
    name = LISTS[kind][0]
    return struct.pack("<I", len(items)) + b"".join(list_item(name, i) for i in items)


def directory_body(entries):
    body = struct.pack("<I", len(entries))
    for key, seed in entries:
        body += struct.pack("<I", key) + sample_block("COSDirectoryUsage", seed, key)
    return body


def service_body(s):
    body = struct.pack("<II", s.get("low", 0), s.get("high", 0))
    for field in ("name", "type", "domain", "host"):
        body += text(s.get(field, ""))
    body += struct.pack("<I", s.get("address", 0x0100007F)) + struct.pack("<H", s.get("port", 0))
    txt = s.get("txt", [])
    body += struct.pack("<I", len(txt)) + b"".join(text(k) + text(v) for k, v in txt)
    return body


def goldens():
    records = []
    for name, (type_text, size, _, key_at) in BLOCKS.items():
        key = 0x1234 if key_at is not None else 0
        sample = sample_block(name, 3, key)
        texts = ["v4.1", "notes"] if name == "COSFirmware" else []
        entry = {"class": name, "type": type_text, "size": size, "key": key,
                 "default": default_block(name, key).hex(), "sample": sample.hex(),
                 "texts": texts, "written": written(name, sample, texts).hex()}
        if name == "OSHardware":
            entry["written_legacy"] = written(name, sample, version=0x1000000).hex()
        records.append(entry)
    lists = []
    for kind, (name, base, _) in LISTS.items():
        items = [{"id": 7, "seed": 1, "texts": ["a", ""]}, {"id": 9, "seed": 2, "texts": ["", "bcd"]}]
        lists.append({"kind": kind, "class": name, "id": base, "body": list_body(kind, items).hex(),
                      "items": [{"id": i["id"], "block": sample_block(name, i["seed"], i["id"]).hex(),
                                 "texts": i["texts"] if name == "COSFirmware" else []} for i in items]})
    return {"records": records, "lists": lists}


class OSManager:
    """Module 2 in the test appliance: frame() builds a frame from module 2 to the context."""

    def __init__(self, frame, write):
        self.frame = frame
        self.write = write
        self.context = 1
        self.version = 0x1000001
        self.held = {}
        self.lists = {kind: [] for kind in LISTS}

    def out(self, message_id, body, request=0, version=None):
        return self.frame(message_id, body, version=self.version if version is None else version,
                          source_address=self.context, source_module=MODULE, request=request)

    async def received(self, fields, body):
        message_id = fields["id"]
        self.context = fields.get("source_address") or self.context
        for kind, (_, base, _) in LISTS.items():
            if message_id == base:
                await self.write(self.out(base, list_body(kind, self.lists[kind])))
                return
        if message_id == 0x20035:
            return
        name = RECORD_IDS.get(message_id)
        if name is not None:
            await self.write(self.out(message_id, self.held.get(name, bytes(default_block(name)))))

    async def command(self, c):
        do = c["do"]
        request = c.get("request", 0)
        if do == "greet":
            body = text(c.get("text", "os-manager")) + struct.pack("<IB", c.get("word", 1), c.get("flag", 0))
            await self.write(self.out(0x20001, body))
        elif do == "send":
            if "record" in c:
                body = sample_block(c["record"], c.get("seed", 1), c.get("key", 0))
            else:
                body = bytes.fromhex(c.get("body", ""))
            await self.write(self.out(c["id"], body, request, c.get("version")))
        elif do == "list":
            kind = c["kind"]
            items = c.get("items", [])
            if c.get("op", 0) == 0:
                self.lists[kind] = items
            await self.write(self.out(LISTS[kind][1] + c.get("op", 0), list_body(kind, items), request))
        elif do == "directory":
            await self.write(self.out(0x2006C, directory_body(c.get("entries", [])), request))
        elif do == "service":
            await self.write(self.out(c.get("id", 0x20005), service_body(c), request))
        elif do == "hold":
            self.held[c["record"]] = sample_block(c["record"], c.get("seed", 1), c.get("key", 0))
        elif do == "version":
            self.version = c["version"]


def seed(message_id, body, flags=1):
    return struct.pack("<BBH", message_id - 0x20000, flags, len(body)) + body


def seeds(folder):
    import os
    items = [{"id": 7, "seed": 1, "texts": ["a", "b"]}, {"id": 9, "seed": 2}]
    singles = b"".join(seed(i, sample_block(name, 1)) for i, name in sorted(RECORD_IDS.items()))
    greeting = seed(0x20001, text("os") + struct.pack("<IB", 1, 0))
    files = {
        "records": greeting + singles,
        "records_1000000": b"".join(seed(i, sample_block(name, 2), 0) for i, name in sorted(RECORD_IDS.items())),
        "lists": b"".join(seed(base + op, list_body(kind, items if op < 2 else items[:1]))
                          for kind, (_, base, changed) in LISTS.items() for op in (0, 1, 2, 3) if op != 2 or changed),
        "reloads": b"".join(seed(base, list_body(kind, items), 5) + seed(base, list_body(kind, items[1:]))
                            for kind, (_, base, _) in LISTS.items()) + seed(0x20066, bytes(272), 2),
        "directory": seed(0x2006C, directory_body([(1, 1), (2, 2), (1, 3)])),
        "services": seed(0x20005, service_body({"name": "Timer (0012)", "port": 80, "txt": [["a", "1"]]})) +
        seed(0x20006, service_body({"name": "x"})) + seed(0x20008, bytes(16)) + seed(0x20007, b"") +
        seed(0x20009, b"") + seed(0x20002, b""),
    }
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "goldens":
        print(json.dumps(goldens()))
    elif len(sys.argv) > 2 and sys.argv[1] == "seeds":
        seeds(sys.argv[2])
    else:
        sys.exit(__doc__)
