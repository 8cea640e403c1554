#!/usr/bin/env python3
"""The test appliance's track model (module 0x13, protocol 0x1000008): the module's presence
messages to the bound context, the system-setup reply, full loads of the six kinds answering their
data requests, scripted batches, and commits applied and echoed.

Commands of the test appliance that start with "tm_" come here:

    tm_start     0x130001 to the bound context (its connection id in header word 36)
    tm_stop      0x130002;  tm_reset  0x130003
    tm_setup     id: the setup the next 0x130004 is answered with (otherwise the one asked for)
    tm_tables    tables {kind: [items]}: what the full loads serve (kinds and items as records.py's
                 trackbatch takes them; an item's "systemsetupid" defaults to 0)
    tm_track     setup (default 0): the scripted track below as the tables of that setup
    tm_batch     kind, op (0 full list, 1 added, 2 changed, 3 deleted), items, request

Every commit (base + 1 to base + 3 of a kind) is applied (an id of -1 gets the next free one),
echoed under its id with its request id and final bit, and reported as one "tm_commit" event with
the id, the count word and the objects as decoded here.

As a command:

    tm.py track                  the scripted track (JSON, kind -> items)
    tm.py routes [LENGTHS]       routes.py's answer for the scripted track; LENGTHS (JSON
                                 {segment id: length}) changes segment lengths first
"""
import json
import struct
import sys

import quelto_wire as wire
import records

MODULE = 0x13
VERSION = 0x1000008
UNSET = 0xFFFFFFFF

# The kinds' base ids (the data request and full list; + 1 added, + 2 changed, + 3 deleted).
BASES = {"tracksolution": 0x130006, "sequence": 0x13000A, "sequencesegment": 0x13000E, "sector": 0x130012,
         "tracksolutiongroup": 0x130016, "segment": 0x13001A}
KINDS = {base: name for name, base in BASES.items()}


def _part(ident, sequence, segment, order, entry, exit_loop):
    return {"id": ident, "tracksolutionid": 1, "sequenceid": sequence, "segmentid": segment, "order": order,
            "entryloopid": entry, "exitloopid": exit_loop}


# Six loops, a main sequence round them and a pit sequence with short cuts; four sectors, the
# second routed by the first way found (flag bit 3), the last from a loop no segment leaves.
TRACK = {
    "tracksolution": [{"id": 1}],
    "segment": [{"id": 100 + n, "length": length}
                for n, length in enumerate([100, 200, 300, 400, 500, 600, 250, 700], start=1)],
    "sequence": [{"id": 11, "tracksolutionid": 1, "weight": 1}, {"id": 12, "tracksolutionid": 1, "weight": 2}],
    "sequencesegment": [_part(n, 11, 100 + n, n - 1, n, n % 6 + 1) for n in range(1, 7)] + [
        _part(7, 12, 107, 0, 2, 4), _part(8, 12, 108, 1, 4, 6), _part(9, 12, 103, 2, 3, 5),
        _part(10, 12, 106, 3, 5, 1)],
    "sector": [{"id": 21, "tracksolutionid": 1, "order": 1, "entryloopid": 1, "exitloopid": 4},
               {"id": 22, "tracksolutionid": 1, "order": 2, "flags": 8, "entryloopid": 2, "exitloopid": 5},
               {"id": 23, "tracksolutionid": 1, "order": 3, "entryloopid": 4, "exitloopid": 1},
               {"id": 24, "tracksolutionid": 1, "order": 4, "entryloopid": 9, "exitloopid": 1}],
}


def track_routes(lengths=None):
    import routes
    data = json.loads(json.dumps(TRACK))
    for segment in data["segment"]:
        segment["length"] = (lengths or {}).get(str(segment["id"]), segment["length"])
    return routes.Track({kind + "s": items for kind, items in data.items()}).results()


def read_batch(name, body):
    """The objects of a batch body as (values, extras, bitmask); a count past the body raises."""
    kind = records.TRACK_KINDS[name]
    (count,) = struct.unpack_from("<I", body, 0)
    at, items = 4, []
    for _ in range(count):
        values, extras, bitmask, at = records.read_track(kind, body, at)
        items.append((values, extras, bitmask))
    if at != len(body):
        raise ValueError("%d bytes after the last %s" % (len(body) - at, name))
    return items


def as_item(values, extras, bitmask):
    """An object as the tables keep it and records.py's trackbatch packs it."""
    item = dict(values)
    item.update(extras)
    if bitmask is not None:
        item["bitmask"] = bitmask.hex()
    return item


class TrackModel:
    """Answers the SDK's requests to module 0x13 of the bound context and applies its commits."""

    def __init__(self, appliance, emit):
        self.appliance = appliance
        self.emit = emit
        self.tables = {name: [] for name in BASES}
        self.setup = None
        self.next_id = 1000

    async def send(self, message_id, body, request=0, final=0):
        head = wire.header(message_id, len(body), version=VERSION, session=self.appliance.session,
                           source_address=self.appliance.bound, request=request, source_module=MODULE,
                           final=final)
        await self.appliance.write(head + body)

    async def received(self, fields, body):
        mid = fields["id"]
        if mid == 0x130004:
            answer = struct.pack("<I", self.setup) if self.setup is not None else body[:4]
            await self.send(0x130004, answer)
        elif mid in KINDS:
            setup, _begin, _end, _limit, on = struct.unpack_from("<IqqIB", body, 0)
            if on:
                name = KINDS[mid]
                items = [i for i in self.tables[name] if i.get("systemsetupid", 0) == setup]
                await self.send(mid, records.track_batch(name, items), request=fields["request"])
        elif mid - 1 in KINDS or mid - 2 in KINDS or mid - 3 in KINDS:
            await self.commit(mid, fields, body)

    async def commit(self, mid, fields, body):
        base = next(b for b in KINDS if 1 <= mid - b <= 3)
        op, name = mid - base, KINDS[base]
        table = self.tables[name]
        echoed = []
        for values, extras, bitmask in read_batch(name, body):
            item = as_item(values, extras, bitmask)
            if op == 1 and item["id"] == UNSET:
                item["id"] = self.next_id
                self.next_id += 1
            table[:] = [i for i in table if i["id"] != item["id"]]
            if op != 3:
                table.append(item)
            echoed.append(item)
        self.emit(event="tm_commit", id=mid, count=struct.unpack_from("<I", body, 0)[0], items=echoed)
        await self.send(mid, records.track_batch(name, echoed), request=fields["request"], final=fields["final"])

    async def command(self, command):
        name = command["cmd"]
        if name in ("tm_start", "tm_stop", "tm_reset"):
            await self.send({"tm_start": 0x130001, "tm_stop": 0x130002, "tm_reset": 0x130003}[name], b"")
        elif name == "tm_setup":
            self.setup = command["id"]
        elif name == "tm_tables":
            for kind, items in command["tables"].items():
                self.tables[kind] = [dict(i) for i in items]
        elif name == "tm_track":
            setup = command.get("setup", 0)
            for kind, items in TRACK.items():
                self.tables[kind] = [dict(i, systemsetupid=setup) for i in items]
        elif name == "tm_batch":
            await self.send(BASES[command["kind"]] + command.get("op", 0),
                            records.track_batch(command["kind"], command["items"]), request=command.get("request", 0))
        else:
            return False
        return True


def main(argv):
    if len(argv) == 2 and argv[1] == "track":
        print(json.dumps(TRACK))
        return 0
    if len(argv) in (2, 3) and argv[1] == "routes":
        print(json.dumps(track_routes(json.loads(argv[2]) if len(argv) == 3 else None)))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
