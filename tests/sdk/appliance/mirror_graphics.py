#!/usr/bin/env python3
"""The test appliance's mirror manager (module 0x2B, protocol 0x1000008) and graphics manager
(module 0x2A, protocol 0x1000004), both speaking to the bound context, with their records packed
apart from the SDK's code: the mirror settings (u8 on, three counted texts), the mirror status (u8
state, a counted text) and the chart image (i64 time, u32 request id, u16 width, u16 height, u8
type, 7 reserved bytes, u32 length, the bytes), whose bytes are a real PNG written here.

Commands of the test appliance that start with "mm_" or "gm_" come here:

    mm_start, mm_stop, mm_restart    0x2B0001, 0x2B0002, 0x2B0003 (word 36: the bound context)
    mm_hold      on: subscription requests (0x2B0004) are kept unanswered until mm_answer
    mm_answer    answers the oldest kept request (with its own setup id, or id when given)
    mm_settings  id (0x2B0005 or 0x2B0007), on, texts (three), request
    mm_status    id (0x2B0009 or 0x2B000B), state, text, request
    gm_start, gm_stop, gm_restart    0x2A0001, 0x2A0002, 0x2A0003
    gm_chart     id (0x2A0004 or 0x2A0006), request, time, width, height, type, reserved (hex, 7 bytes),
                 and the bytes: png {"width", "height"} (a PNG of that size), data (hex) or none;
                 length (announced instead of the bytes' length)
    gm_send, mm_send   id, body (hex): any message of the module

Every 0x2B0004 is reported as an "mm_subscribe" event with its setup id.

As a command:

    mirror_graphics.py goldens         JSON: the wire bytes of sample settings, status and chart image
    mirror_graphics.py png W H FILE    writes the PNG the gm_chart command sends for that size
    mirror_graphics.py decode FILE     decodes a PNG (chunk CRCs, header, deflated rows): JSON with its
                                       size and whether every pixel is the gradient png() draws
"""
import json
import struct
import sys
import zlib

import quelto_wire as wire

MM_MODULE = 0x2B
MM_VERSION = 0x1000008
GM_MODULE = 0x2A
GM_VERSION = 0x1000004


def text(value):
    raw = value.encode()
    return struct.pack("<I", len(raw)) + raw


def pack_settings(on, texts):
    return struct.pack("<B", 1 if on else 0) + b"".join(text(t) for t in texts)


def pack_status(state, value):
    return struct.pack("<B", state) + text(value)


def png(width, height):
    """A truecolour PNG of the size: a diagonal gradient, so that every row differs."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF))
                                     for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def decode(data):
    """Size and pixels check of a PNG as png() writes it; a broken file raises ValueError."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, chunks = 8, {}
    while at < len(data):
        (length,) = struct.unpack_from(">I", data, at)
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack_from(">I", data, at + 8 + length)
        if len(body) != length or crc != zlib.crc32(kind + body) & 0xFFFFFFFF:
            raise ValueError("chunk %r is broken" % kind)
        chunks[kind] = chunks.get(kind, b"") + body
        at += 12 + length
    width, height, depth, colour = struct.unpack_from(">IIBB", chunks[b"IHDR"], 0)
    if (depth, colour) != (8, 2):
        raise ValueError("not 8-bit truecolour")
    rows = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 3 * width
    if len(rows) != stride * height or b"IEND" not in chunks:
        raise ValueError("the rows do not fill the image")
    gradient = all(rows[y * stride] == 0 and rows[y * stride + 1:(y + 1) * stride] == b"".join(
        bytes(((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF)) for x in range(width)) for y in range(height))
    return {"width": width, "height": height, "gradient": gradient}


def pack_chart(time=0, request=0, width=0, height=0, kind=0, reserved=bytes(7), data=b"", length=None):
    block = struct.pack("<qIHHB", time, request, width, height, kind) + reserved
    return block + struct.pack("<I", len(data) if length is None else length) + data


def goldens():
    reserved = bytes(range(0xA1, 0xA8))
    return {"settings": {"on": True, "texts": ["mirror-1", "", "rsync://backup"],
                         "wire": pack_settings(True, ["mirror-1", "", "rsync://backup"]).hex()},
            "status": {"state": 4, "text": "in step", "wire": pack_status(4, "in step").hex()},
            "chart": {"time": 1700000000123456, "request": 0x1234, "width": 640, "height": 480, "type": 2,
                      "reserved": reserved.hex(), "data": "0102030405",
                      "wire": pack_chart(1700000000123456, 0x1234, 640, 480, 2, reserved, bytes(range(1, 6))).hex()}}


def seeds():
    """Seeds of the fuzz target sdk_service_messages for these two modules (sm.py writes them):
    each step u8 id - the module's base, u8 flags (0x08 graphics, 0x10 mirror, 0x20 subscribe the
    id byte's setup first), u16 length and the body."""
    def step(message_id, body=b"", flags=0):
        flags |= 0x10 if message_id >> 16 == MM_MODULE else 0x08
        return struct.pack("<BBH", message_id & 0xFF, flags, len(body)) + body

    return {
        "mirror": step(0x2B0001) + step(0x2B0004, struct.pack("<I", 4), 0x20) + step(0x2B0005, pack_settings(
            True, ["a", "b", "c"]), 0x20) + step(0x2B0004, struct.pack("<I", 4)) + step(0x2B0007, pack_settings(
                False, ["", "", ""])) + step(0x2B0009, pack_status(1, "ok")) + step(0x2B000B, pack_status(2, ""))
        + step(0x2B0003) + step(0x2B000B, b"\x01"),
        "chart": step(0x2A0001) + step(0x2A0004, pack_chart(1, 2, 3, 4, 5, bytes(7), png(2, 2)))
        + step(0x2A0006, pack_chart(data=b"")) + step(0x2A0004, pack_chart(length=9)) + step(0x2A0003)
        + step(0x2A0005),
    }


class MirrorGraphics:
    """Greets and resets the two modules and answers the mirror manager's subscription requests."""

    def __init__(self, appliance, emit):
        self.appliance = appliance
        self.emit = emit
        self.hold = False
        self.held = []

    async def send(self, module, message_id, body, request=0):
        version = MM_VERSION if module == MM_MODULE else GM_VERSION
        head = wire.header(message_id, len(body), version=version, session=self.appliance.session,
                           source_address=self.appliance.bound, request=request, source_module=module)
        await self.appliance.write(head + body)

    async def received(self, fields, body):
        if fields["destination_module"] == MM_MODULE and fields["id"] == 0x2B0004:
            (setup,) = struct.unpack_from("<I", body, 0)
            self.emit(event="mm_subscribe", setup=setup)
            if self.hold:
                self.held.append(setup)
            else:
                await self.send(MM_MODULE, 0x2B0004, struct.pack("<I", setup), request=fields["request"])

    async def command(self, command):
        name = command["cmd"]
        presence = {"start": 1, "stop": 2, "restart": 3}
        if name[3:] in presence:
            module = MM_MODULE if name.startswith("mm_") else GM_MODULE
            await self.send(module, module << 16 | presence[name[3:]], b"")
        elif name == "mm_hold":
            self.hold = command.get("on", True)
        elif name == "mm_answer":
            setup = self.held.pop(0)
            await self.send(MM_MODULE, 0x2B0004, struct.pack("<I", command.get("id", setup)))
        elif name == "mm_settings":
            await self.send(MM_MODULE, command.get("id", 0x2B0005),
                            pack_settings(command.get("on", False), command.get("texts", ["", "", ""])),
                            request=command.get("request", 0))
        elif name == "mm_status":
            await self.send(MM_MODULE, command.get("id", 0x2B0009),
                            pack_status(command.get("state", 0), command.get("text", "")),
                            request=command.get("request", 0))
        elif name == "gm_chart":
            data = bytes.fromhex(command.get("data", ""))
            if "png" in command:
                data = png(command["png"]["width"], command["png"]["height"])
            body = pack_chart(command.get("time", 0), command.get("request", 0), command.get("width", 0),
                              command.get("height", 0), command.get("type", 0),
                              bytes.fromhex(command.get("reserved", "00" * 7)), data, command.get("length"))
            await self.send(GM_MODULE, command.get("id", 0x2A0004), body, request=command.get("request", 0))
        elif name in ("mm_send", "gm_send"):
            await self.send(MM_MODULE if name == "mm_send" else GM_MODULE, command["id"],
                            bytes.fromhex(command.get("body", "")))
        else:
            return False
        return True


def main(argv):
    if len(argv) == 2 and argv[1] == "goldens":
        print(json.dumps(goldens()))
        return 0
    if len(argv) == 5 and argv[1] == "png":
        with open(argv[4], "wb") as out:
            out.write(png(int(argv[2]), int(argv[3])))
        return 0
    if len(argv) == 3 and argv[1] == "decode":
        with open(argv[2], "rb") as source:
            print(json.dumps(decode(source.read())))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
