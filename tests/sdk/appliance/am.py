#!/usr/bin/env python3
"""The test appliance's application manager (module 0x10), and its records packed apart from the
SDK's code: system setups (392 bytes, legacy 352 at 0x100000A and below), competitors (208, legacy
200), log items, client sessions and time zones built from Python's zoneinfo transitions.

Commands of the test appliance that start with "am_" come here:

    am_greet       version (default 0x100000B): the greeting 0x100001 to the bound context
    am_setups      setups (list of field dicts), active (id): the list the subscription is answered with
    am_switch      id: flags that setup active and sends the changed setups (0x10000B)
    am_competitors competitors (list of field dicts) or count (generated): the list for 0x100031
    am_batch       id (0x100032 to 0x100034 or 0x10000A to 0x10000C), items
    am_event       id (0x100020 to 0x100028), context (event-data id), items
    am_zones       names: the zones 0x100004 is answered with
    am_blocks      blocks (list of {"name", "data" hex}): kept, and pushed (0x100019) unless push is false
                   (each as the older single block 0x10001C with legacy);
                   a request 0x10001A is answered with the kept block of its MD5, a commit 0x10001B
                   is kept and echoed

As a command, for golden vectors and comparisons:

    am.py pack KIND VERSION JSON        the wire bytes (hex) of a record (KIND systemsetup, competitor,
                                        log, session, country, database, indexstatus)
    am.py batch KIND VERSION JSON       a batch body: u32 count and the records (JSON "generated:N":
                                        N generated competitors)
    am.py zones NAME...                 the body of 0x100004 (hex)
    am.py offsets NAME T...             the UTC offset (µs) at each UTC time T (µs), one a line
    am.py owners JSON NUMBERS           the competitor owning each transponder number (id or -1)
    am.py seeds DIR                     seed inputs of the fuzz target sdk_am_messages
"""
import datetime
import hashlib
import json
import struct
import sys
import zoneinfo

from records import pack_parameters, read_parameters

UNSET = 0xFFFFFFFF
OPEN = 0x7FFFFFFFFFFFFFFF
LEGACY_LAST = 0x100000A
MODULE = 0x10

# name, offset, format or text width, default
SETUP = [("replayerutcstarttime", 0, "<q", OPEN), ("replayerutcbegintime", 8, "<i", -1),
         ("replayerutcendtime", 12, "<i", -1), ("id", 16, "<I", UNSET), ("flags", 20, "<I", 0),
         ("statusflags", 24, "<I", 0), ("syncpulseinput", 28, "<B", 255), ("mode", 29, "<B", 0),
         ("masterconnectionstate", 30, "<B", 0), ("description", 31, 64, "Default"), ("imagehash", 95, 40, ""),
         ("gpsimagehash", 135, 40, ""), ("spareText", 175, 24, ""), ("timezoneid", 199, 64, "Europe/Amsterdam"),
         ("masterhostname", 263, 64, ""), ("masterusername", 327, 32, ""), ("masterpassword", 359, 32, "")]
SETUP_LEGACY = {"description": 31, "imagehash": 95, "spareText": 135, "timezoneid": 159, "masterhostname": 223,
                "masterusername": 287, "masterpassword": 319}
COMPETITOR = [("id", 0, "<I", UNSET), ("maintransponder", 4, "<I", UNSET), ("backuptransponder", 8, "<I", UNSET),
              ("rftransponder", 12, "<I", UNSET), ("flags", 16, "<I", 0), ("number", 20, 8, ""),
              ("firstname", 28, 32, ""), ("lastname", 60, 32, ""), ("competitorclass", 92, 32, ""),
              ("imagehash", 124, 40, ""), ("guid", 164, 40, "")]
COMPETITOR_LEGACY = {"id": 0, "maintransponder": 4, "backuptransponder": 8, "flags": 12, "number": 16,
                     "firstname": 24, "lastname": 56, "competitorclass": 88, "imagehash": 120, "guid": 160}
LOG = [("utctime", 0, "<q", OPEN), ("userfield", 8, "<q", 0), ("id", 16, "<I", UNSET), ("moduleid", 20, "<H", 0),
       ("level", 22, "<B", 5), ("label", 23, 50, ""), ("message", 73, 255, "")]
SESSION = [("utcbegintime", 0, "<q", 0), ("utcendtime", 8, "<q", 0), ("id", 16, "<I", UNSET),
           ("connectionid", 20, "<I", UNSET)] + \
    [(n, 24 + 4 * i, "<I", 100 if n == "level" else 0) for i, n in enumerate(
        ("userid", "korserviceid", "level", "remoteip", "networkrecvtotal", "networksenttotal", "networkavgrtt",
         "flags"))] + [("appname", 56, 32, ""), ("hostname", 88, 32, ""), ("osversion", 120, 32, "")]
COUNTRY = [("numcode", 0, "<I", 0), ("iso", 4, 3, ""), ("name", 7, 80, ""), ("printablename", 87, 80, ""),
           ("iso3", 167, 9, "")]
SIZES = {"systemsetup": 392, "competitor": 208, "log": 328, "session": 152, "country": 176}
TABLES = {"systemsetup": SETUP, "competitor": COMPETITOR, "log": LOG, "session": SESSION, "country": COUNTRY}


def put(block, offset, layout, value):
    if isinstance(layout, int):
        raw = value.encode()[:layout - 1]
        block[offset:offset + layout] = raw + bytes(layout - len(raw))
    else:
        struct.pack_into(layout, block, offset, value)


def pack_block(kind, values, legacy=None):
    table = TABLES[kind]
    block = bytearray(SIZES[kind] if legacy is None else legacy[0])
    for name, offset, layout, default in table:
        if legacy is not None:
            if name not in legacy[1]:
                continue
            offset = legacy[1][name]
        put(block, offset, layout, values.get(name, default))
    return bytes(block)


def pack_extras(values, kind):
    begin = values.get("utcbegintime", 0 if kind == "systemsetup" else OPEN)
    return struct.pack("<Iqq", values.get("databaseid", 0), begin, values.get("utcendtime", OPEN)) + \
        pack_parameters(values.get("userdata", {}))


def pack_record(kind, version, values):
    ident = values.get("numcode" if kind == "country" else "id", UNSET)
    head = struct.pack("<II", UNSET, ident)
    if kind == "systemsetup":
        legacy = (352, dict({n: o for n, o, _, _ in SETUP[:9]}, **SETUP_LEGACY)) if version <= LEGACY_LAST else None
        return head + pack_block(kind, values, legacy) + pack_extras(values, kind) + struct.pack("<I", 0)
    if kind == "competitor":
        legacy = (200, COMPETITOR_LEGACY) if version <= LEGACY_LAST else None
        return head + pack_block(kind, values, legacy) + pack_extras(values, kind)
    if kind == "database":
        block = struct.pack("<I", values["id"]) + bytes.fromhex(values.get("data", "00" * 12))
        return struct.pack("<I", values["id"]) + block
    if kind == "indexstatus":
        return bytes.fromhex(values.get("data", "00" * 264))
    return head + pack_block(kind, values)


def pack_batch(kind, version, items):
    return struct.pack("<I", len(items)) + b"".join(pack_record(kind, version, v) for v in items)


# --- time zones -------------------------------------------------------------------------------------
FIRST, LAST = 0, 0x7FFFFFFF


def offset_at(zone, seconds):
    moment = datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)
    return int(zone.utcoffset(moment).total_seconds())


def transitions(name):
    """(switch time, offset) pairs in seconds: the offset at the start of the range, then every change,
    found by a daily walk and a bisection to the second."""
    zone = zoneinfo.ZoneInfo(name)
    pairs = [(FIRST, offset_at(zone, FIRST))]
    day = 86400
    at = FIRST
    current = pairs[0][1]
    while at + day < LAST:
        nxt = offset_at(zone, at + day)
        if nxt != current:
            low, high = at, at + day
            while high - low > 1:
                mid = (low + high) // 2
                if offset_at(zone, mid) == current:
                    low = mid
                else:
                    high = mid
            pairs.append((high, nxt))
            current = nxt
        at += day
    return pairs


def pack_zone(name):
    raw = name.encode()[:63]
    pairs = transitions(name)
    return raw + bytes(64 - len(raw)) + struct.pack("<I", len(pairs)) + \
        b"".join(struct.pack("<ii", t, o) for t, o in pairs)


def pack_zones(names):
    return struct.pack("<I", len(names)) + b"".join(pack_zone(n) for n in names)


def owners(competitors, numbers):
    """FindTransponderOwner computed from the list: main (flag bit 0), then backup (bit 1), the later
    competitor winning."""
    index = {}
    for c in competitors:
        for field, bit in (("maintransponder", 1), ("backuptransponder", 2)):
            number = c.get(field, UNSET)
            if c.get("flags", 0) & bit and number not in (0, UNSET):
                index[number] = c["id"]
    return [index.get(n, -1) for n in numbers]


def generated(count):
    return [{"id": i + 1, "guid": "guid-%05d" % (i + 1), "number": str(i + 1), "firstname": "First%d" % i,
             "lastname": "Last%d" % i, "maintransponder": 100000 + i, "backuptransponder": 200000 + i,
             "flags": 1 | (2 if i % 3 == 0 else 0)} for i in range(count)]


# --- data blocks -------------------------------------------------------------------------------------
def pack_data_block(block, ident=0xFFFFFFFF):
    """u32 id, i64 time, 40-byte MD5 text, 40-byte name, u32 length and the data."""
    data = block["data"]
    md5 = hashlib.md5(data).hexdigest().encode()
    name = block["name"].encode()[:39]
    return struct.pack("<Iq", ident, block.get("utctime", 0)) + md5 + bytes(40 - len(md5)) + name + \
        bytes(40 - len(name)) + struct.pack("<I", len(data)) + data


def read_data_blocks(body):
    (count,) = struct.unpack_from("<I", body, 0)
    at, blocks = 4, []
    for _ in range(count):
        _, utctime = struct.unpack_from("<Iq", body, at)
        name = take_text(body, at + 52, 40)
        (length,) = struct.unpack_from("<I", body, at + 92)
        blocks.append({"name": name, "utctime": utctime, "data": body[at + 96:at + 96 + length]})
        at += 96 + length
    return blocks


def pack_data_blocks(blocks):
    return struct.pack("<I", len(blocks)) + b"".join(pack_data_block(b) for b in blocks)


# --- the module in the test appliance ---------------------------------------------------------------
class ApplicationManager:
    """Answers the SDK's requests to module 0x10 of the bound context and applies its commits."""

    def __init__(self, appliance):
        self.appliance = appliance
        self.version = 0x100000B
        self.setups = []
        self.competitors = []
        self.zones = ["UTC", "Europe/Amsterdam"]
        self.next_id = 1000
        self.blocks = {}

    def frame(self, message_id, body, context=0, request=0, final=0):
        import quelto_wire as wire
        return wire.header(message_id, len(body), version=self.version, session=self.appliance.session,
                           source_address=self.appliance.bound, context=context, request=request,
                           source_module=MODULE, final=final) + body

    async def send(self, message_id, body, **fields):
        await self.appliance.write(self.frame(message_id, body, **fields))

    def record_version(self):
        return self.version

    async def received(self, fields, body):
        mid = fields["id"]
        if mid == 0x100004:
            await self.send(0x100004, pack_zones(self.zones))
        elif mid == 0x100009:
            await self.send(0x100009, pack_batch("systemsetup", self.version, self.setups))
        elif mid == 0x100007:
            await self.send(0x100007, body[:4])
        elif mid == 0x100031 and body[24:25] == b"\x01":
            await self.send(0x100031, pack_batch("competitor", self.version, self.competitors))
        elif mid in (0x10000A, 0x10000B, 0x10000C, 0x100032, 0x100033, 0x100034):
            await self.commit(mid, fields, body)
        elif mid == 0x10001A:
            (length,) = struct.unpack_from("<I", body, 0)
            found = self.blocks.get(body[4:4 + length].decode())
            await self.send(0x10001A, pack_data_blocks([found] if found else []))
        elif mid == 0x10001B:
            blocks = read_data_blocks(body)
            for b in blocks:
                self.blocks[hashlib.md5(b["data"]).hexdigest()] = b
            await self.send(0x10001B, pack_data_blocks(blocks), request=fields["request"])

    async def commit(self, mid, fields, body):
        """Applies the edits and echoes them with the same id (new objects with the ids given here)."""
        kind = "systemsetup" if mid < 0x100030 else "competitor"
        store = self.setups if kind == "systemsetup" else self.competitors
        items = read_batch(kind, fields["version"], body)
        for item in items:
            if mid in (0x10000A, 0x100032):
                self.next_id += 1
                item["id"] = self.next_id
                store.append(item)
            elif mid in (0x10000B, 0x100033):
                store[:] = [item if s["id"] == item["id"] else s for s in store]
            else:
                store[:] = [s for s in store if s["id"] != item["id"]]
        await self.send(mid, pack_batch(kind, self.version, items), request=fields["request"], final=fields["final"])
        # The other clients of the setups hear of the change too.
        if kind == "systemsetup":
            await self.appliance.to_others(lambda: self.send(mid, pack_batch(kind, self.version, items)))

    async def command(self, command):
        name = command["cmd"]
        if name == "am_greet":
            self.version = command.get("version", 0x100000B)
            await self.send(0x100001, struct.pack("<I", 4) + b"test" + struct.pack("<I", 0))
        elif name == "am_setups":
            self.setups = [dict(s) for s in command["setups"]]
            self.flag(command.get("active"))
        elif name == "am_switch":
            self.flag(command["id"])
            await self.send(0x10000B, pack_batch("systemsetup", self.version, self.setups))
        elif name == "am_competitors":
            self.competitors = command.get("competitors") or generated(command.get("count", 0))
        elif name == "am_batch":
            kind = "systemsetup" if command["id"] < 0x100030 else "competitor"
            await self.send(command["id"], pack_batch(kind, self.version, command["items"]))
        elif name == "am_event":
            kind = "log" if command["id"] < 0x100025 else "session"
            await self.send(command["id"], pack_batch(kind, self.version, command["items"]),
                            context=command.get("context", 0))
        elif name == "am_zones":
            self.zones = command["names"]
        elif name == "am_blocks":
            blocks = [{"name": b["name"], "data": bytes.fromhex(b["data"])} for b in command["blocks"]]
            for b in blocks:
                self.blocks[hashlib.md5(b["data"]).hexdigest()] = b
            if command.get("legacy"):
                # The older single block: 32 bytes passed over, then the counted data.
                for b in blocks:
                    await self.send(0x10001C, bytes(32) + struct.pack("<I", len(b["data"])) + b["data"])
            elif command.get("push", True):
                await self.send(0x100019, pack_data_blocks(blocks))
        else:
            return False
        return True

    def flag(self, active):
        for s in self.setups:
            s["flags"] = (s.get("flags", 0) & ~1) | (1 if s["id"] == active else 0)


def take_text(data, offset, width):
    return data[offset:offset + width].split(b"\0", 1)[0].decode(errors="replace")


def read_batch(kind, version, body):
    """The items of a commit: their block fields (current or legacy layout) and extras."""
    (count,) = struct.unpack_from("<I", body, 0)
    at = 4
    items = []
    table = TABLES[kind]
    if kind == "systemsetup":
        legacy = dict({n: o for n, o, _, _ in SETUP[:9]}, **SETUP_LEGACY) if version <= LEGACY_LAST else None
        size = 352 if legacy else 392
    else:
        legacy = COMPETITOR_LEGACY if version <= LEGACY_LAST else None
        size = 200 if legacy else 208
    for _ in range(count):
        _, ident = struct.unpack_from("<II", body, at)
        at += 8
        block = body[at:at + size]
        at += size
        item = {}
        for name, offset, layout, _ in table:
            if legacy is not None:
                if name not in legacy:
                    continue
                offset = legacy[name]
            item[name] = take_text(block, offset, layout) if isinstance(layout, int) else \
                struct.unpack_from(layout, block, offset)[0]
        item["id"] = ident
        item["databaseid"], item["utcbegintime"], item["utcendtime"] = struct.unpack_from("<Iqq", body, at)
        at += 20
        texts, at = read_parameters(body, at)
        item["userdata"] = texts
        if kind == "systemsetup":
            (trail,) = struct.unpack_from("<I", body, at)
            at += 4 + trail
        items.append(item)
    return items


FUZZ_IDS = [0x100001, 0x100002, 0x100003, 0x100004, 0x100007, 0x100009, 0x10000A, 0x10000B, 0x10000C, 0x100018,
            0x100019, 0x10001A, 0x10001B, 0x10001C, 0x100020, 0x100021, 0x100022, 0x100023, 0x100024, 0x100025,
            0x100026, 0x100027, 0x100028, 0x100031, 0x100032, 0x100033, 0x100034, 0x100100, 0x100101]


def fuzz_message(mid, body, version=0x100000B, context=0, greet=False):
    flags = (1 if version > LEGACY_LAST else 0) | (context << 1) | (8 if greet else 0)
    return struct.pack("<BBH", FUZZ_IDS.index(mid), flags, len(body)) + body


def seeds(folder):
    import os
    os.makedirs(folder, exist_ok=True)
    competitors = [{"id": 1, "guid": "a", "maintransponder": 5, "flags": 1},
                   {"id": 2, "guid": "b", "maintransponder": 5, "backuptransponder": 6, "flags": 3}]
    setups = [{"id": 3, "flags": 1}, {"id": 4, "description": "x"}]
    for version in (0x100000A, 0x100000B):
        v = "%x" % version
        cases = {
            "competitors_" + v: fuzz_message(0x100031, pack_batch("competitor", version, competitors), version,
                                             greet=True) +
            fuzz_message(0x100033, pack_batch("competitor", version, [dict(competitors[0], guid="c")]), version) +
            fuzz_message(0x100034, pack_batch("competitor", version, competitors[1:]), version),
            "setups_" + v: fuzz_message(0x100009, pack_batch("systemsetup", version, setups), version, greet=True) +
            fuzz_message(0x10000B, pack_batch("systemsetup", version, [dict(setups[1], flags=1)]), version) +
            fuzz_message(0x100018, pack_batch("systemsetup", version, setups), version) +
            fuzz_message(0x100007, struct.pack("<I", 4), version),
            "events_" + v: fuzz_message(0x100020, pack_batch("log", version, [{"id": 1}, {"id": 2}]), version, 1,
                                        greet=True) +
            fuzz_message(0x100027, pack_batch("session", version, [{"id": 9}]), version, 2) +
            fuzz_message(0x100025, pack_batch("session", version, [{"id": 9}]), version, 2),
        }
        for name, data in cases.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    with open(os.path.join(folder, "zones"), "wb") as f:
        f.write(fuzz_message(0x100004, pack_zones(["UTC", "Europe/Amsterdam"]), greet=True) +
                fuzz_message(0x100101, bytes(264)) +
                fuzz_message(0x100100, pack_batch("database", 0x100000B, [{"id": 1}])[:4] +
                             pack_record("database", 0x100000B, {"id": 1})))


def main(argv):
    command = argv[1]
    if command == "pack":
        print(pack_record(argv[2], int(argv[3], 0), json.loads(argv[4])).hex())
    elif command == "batch":
        items = generated(int(argv[4][10:])) if argv[4].startswith("generated:") else json.loads(argv[4])
        print(pack_batch(argv[2], int(argv[3], 0), items).hex())
    elif command == "zones":
        print(pack_zones(argv[2:]).hex())
    elif command == "offsets":
        zone = zoneinfo.ZoneInfo(argv[2])
        for t in argv[3:]:
            moment = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc) + \
                datetime.timedelta(microseconds=int(t))
            print(int(zone.utcoffset(moment) / datetime.timedelta(microseconds=1)))
    elif command == "seeds":
        seeds(argv[2])
    elif command == "owners":
        print(json.dumps(owners(json.loads(argv[2]), json.loads(argv[3]))))


if __name__ == "__main__":
    main(sys.argv)
