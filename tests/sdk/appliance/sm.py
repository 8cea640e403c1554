#!/usr/bin/env python3
"""The test appliance's service manager (module 0x11), which speaks to the connection itself (header
word 36 is 0), and its records packed apart from the SDK's code: services (408-byte block and user
data), service devices (40), service users (112), appliance users (1360 and the tail), subscriptions
(64 and the tail) and countries (176).

Commands of the test appliance that start with "sm_" come here:

    sm_start     the greeting 0x110001
    sm_restart   0x110003
    sm_list      kind, items (list of field dicts): what a list request of the kind is answered with
    sm_batch     kind, change (1 added, 2 changed, 3 deleted), items: one batch pushed as given
    sm_user      user (field dict), services (list of service-user dicts), request: 0x110005
    sm_blocks    blocks (list of {"name", "data" hex}): pushed as read-only data blocks (0x110007)
    sm_send      id, body (hex): any message of the module

List requests (the base ids) are answered with the kind's full list under the request's id; commits
(base + 1 to + 3) are echoed as they came, with their request id and final bit.

As a command, for golden vectors:

    sm.py pack KIND JSON     the wire bytes (hex) of one record with its key words
    sm.py seeds DIR          seed inputs of the fuzz target sdk_service_messages
"""
import json
import struct
import sys

import mirror_graphics

UNSET = 0xFFFFFFFF
OPEN = 0x7FFFFFFFFFFFFFFF
MODULE = 0x11
VERSION = 0x1000000


def put_text(block, offset, width, value):
    raw = value.encode()[:width - 1]
    block[offset:offset + len(raw)] = raw


def pack_params(texts):
    out = struct.pack("<I", len(texts))
    for key, value in texts.items():
        out += struct.pack("<I", len(key)) + key.encode() + struct.pack("<I", len(value)) + value.encode()
    return out + struct.pack("<I", 0)


# name: (offset, format or text width, default)
SERVICE = {"id": (0, "<I", UNSET), "connectionip": (4, "<I", 0x0100007F), "controllerid": (8, "<I", UNSET),
           "countryid": (12, "<I", 528), "latitude": (16, "<i", 0), "longitude": (20, "<i", 0),
           "dataplan": (24, "<I", 5120), "flags": (28, "<I", 0), "connectionport": (36, "<H", 30709),
           "name": (38, 32, "localhost"), "description": (70, 254, "This n6-server"), "customerid": (324, 16, ""),
           "imagehash": (340, 40, "")}
DEVICE = {"utcbegintime": (0, "<q", 0), "utcendtime": (8, "<q", OPEN), "deviceid": (16, "<q", 0),
          "id": (24, "<I", UNSET), "korserviceid": (28, "<I", 0), "flags": (32, "<I", 0)}
SERVICEUSER = {"utcbegintime": (0, "<q", 0), "utcendtime": (8, "<q", OPEN), "id": (16, "<I", UNSET),
               "userid": (20, "<I", 0), "korserviceid": (24, "<I", 0), "flags": (28, "<I", 0),
               "level": (32, "<H", 0), "description": (34, 40, ""), "imagehash": (74, 38, "")}
USER = {"id": (0, "<I", UNSET), "level": (4, "<H", 0), "username": (6, 255, ""), "password": (261, 255, ""),
        "firstname": (516, 255, ""), "lastname": (771, 255, ""), "company": (1026, 255, ""),
        "imagehash": (1296, 40, ""), "nickname": (1336, 24, "")}
SUBSCRIPTION = {"id": (0, "<I", UNSET), "userid": (4, "<I", UNSET), "korserviceid": (8, "<I", UNSET),
                "flags": (12, "<I", 0), "appid": (16, 48, "")}
COUNTRY = {"numcode": (0, "<I", 0), "iso": (4, 3, ""), "name": (7, 80, ""), "printablename": (87, 80, ""),
           "iso3": (167, 9, "")}

# kind: (fields, block size, base id)
KINDS = {"country": (COUNTRY, 176, 0x110004), "user": (USER, 1360, 0x110060), "service": (SERVICE, 408, 0x110064),
         "serviceuser": (SERVICEUSER, 112, 0x110068), "device": (DEVICE, 40, 0x11006C),
         "subscription": (SUBSCRIPTION, 64, 0x110070)}
BASES = {base: kind for kind, (_, _, base) in KINDS.items()}


def pack_block(kind, values):
    fields, size, _ = KINDS[kind]
    block = bytearray(size)
    for name, (offset, layout, default) in fields.items():
        value = values.get(name, default)
        if isinstance(layout, int):
            put_text(block, offset, layout, value)
        else:
            struct.pack_into(layout, block, offset, value)
    return bytes(block)


def pack_record(kind, values):
    """The key words (no setup, the id), the block and what the kind adds."""
    key = values.get("numcode" if kind == "country" else "id", UNSET)
    out = struct.pack("<II", UNSET, key) + pack_block(kind, values)
    if kind == "service":
        out += pack_params(values.get("userdata", {}))
    elif kind == "user":
        out += struct.pack("<qqHII", values.get("utcmodifytime", 0), values.get("lastlogintime", OPEN),
                           values.get("maxconnections", 1), values.get("allowedip", UNSET), values.get("flags", 0))
        out += pack_params(values.get("userdata", {}))
    elif kind == "subscription":
        device = values.get("devicename", "").encode()
        data = bytes.fromhex(values.get("data", ""))
        out += struct.pack("<qqI", values.get("utcbegintime", OPEN), values.get("utcendtime", OPEN), len(device))
        out += device + struct.pack("<I", len(data)) + data
    return out


def pack_batch(kind, items):
    return struct.pack("<I", len(items)) + b"".join(pack_record(kind, item) for item in items)


class ServiceManager:
    """Answers the connection's list requests to module 0x11 and echoes its commits."""

    def __init__(self, appliance):
        self.appliance = appliance
        self.lists = {kind: [] for kind in KINDS}

    def frame(self, message_id, body, request=0, final=0):
        import quelto_wire as wire
        return wire.header(message_id, len(body), version=VERSION, session=self.appliance.session,
                           source_address=0, request=request, source_module=MODULE, final=final) + body

    async def send(self, message_id, body, **fields):
        await self.appliance.write(self.frame(message_id, body, **fields))

    async def received(self, fields, body):
        mid = fields["id"]
        if mid in BASES and body[24:25] == b"\x01":
            kind = BASES[mid]
            await self.send(mid, pack_batch(kind, self.lists[kind]), request=fields["request"])
        elif mid - 1 in BASES or mid - 2 in BASES or mid - 3 in BASES:
            await self.send(mid, body, request=fields["request"], final=fields["final"])

    async def command(self, command):
        name = command["cmd"]
        if name == "sm_start":
            await self.send(0x110001, b"")
        elif name == "sm_restart":
            await self.send(0x110003, b"")
        elif name == "sm_list":
            self.lists[command["kind"]] = [dict(i) for i in command["items"]]
        elif name == "sm_batch":
            kind = command["kind"]
            await self.send(KINDS[kind][2] + command["change"], pack_batch(kind, command["items"]))
        elif name == "sm_user":
            user = command["user"]
            body = pack_record("user", user)
            services = command.get("services", [])
            body += struct.pack("<I", len(services)) + b"".join(pack_record("serviceuser", s) for s in services)
            await self.send(0x110005, body, request=command.get("request", 0))
        elif name == "sm_blocks":
            import am
            blocks = [dict(b, data=bytes.fromhex(b["data"])) for b in command["blocks"]]
            await self.send(0x110007, am.pack_data_blocks(blocks))
        elif name == "sm_send":
            await self.send(command["id"], bytes.fromhex(command.get("body", "")))


def write_seeds(folder):
    """Each seed a sequence of u8 id - 0x110000, u8 flags, u16 length and the body."""
    import os

    def step(message_id, body=b"", flags=0):
        return struct.pack("<BBH", message_id - 0x110000, flags, len(body)) + body

    users = pack_batch("user", [{"id": 1, "username": "a", "userdata": {"k": "v"}}, {"id": 2}])
    seeds = {
        "lists": step(0x110001) + step(0x110060, users) + step(0x110064, pack_batch("service", [{"id": 1}]))
        + step(0x110004, pack_batch("country", [{"numcode": 528, "iso": "NL"}]))
        + step(0x11006C, pack_batch("device", [{"id": 3}])) + step(0x110068, pack_batch("serviceuser", [{"id": 4}]))
        + step(0x110070, pack_batch("subscription", [{"id": 5, "devicename": "d", "data": "0102"}])),
        "batches": step(0x110001) + step(0x110060, users) + step(0x110061, pack_batch("user", [{"id": 2}, {"id": 2}]))
        + step(0x110062, pack_batch("user", [{"id": 1}, {"id": 9}]), 4) + step(0x110063, pack_batch("user", [{"id": 1}]))
        + step(0x110003) + step(0x110001, b"", 2),
        "user": step(0x110005, pack_record("user", {"id": 7}) + struct.pack("<I", 1)
                     + pack_record("serviceuser", {"id": 8})) + step(0x110006) + step(0x110002, b"", 1),
    }
    seeds.update(mirror_graphics.seeds())
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "pack":
        print(pack_record(sys.argv[2], json.loads(sys.argv[3])).hex())
    elif len(sys.argv) == 3 and sys.argv[1] == "seeds":
        write_seeds(sys.argv[2])
    else:
        sys.exit(__doc__)
