#!/usr/bin/env python3
"""The appliance stream's bytes, packed from the record tables: the 48-byte header, typed body
values, deflated bodies and the TEA scramble of the login. Used by the test appliance and, as a
command, by the tests for golden vectors:

    quelto_wire.py header <id> <version> <session> <body hex> [flags] [destination module]  frame hex
    quelto_wire.py deflate <expanded hex>                              compressed body hex (prefix + raw deflate)
    quelto_wire.py tea <key hex 32> <record hex>                       scrambled login body hex
    quelto_wire.py untea <key hex 32> <body hex>                       the body unscrambled
    quelto_wire.py login <key hex> <user> <password> <client> <computer> <os> <version> <kind>
"""
import struct
import sys
import zlib

HEADER = struct.Struct("<IIIIIIIIIIHHHH")
HEADER_LENGTH = 48
STREAM_VERSION = 0x0100000A
DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF


def header(message_id, body_length, version=STREAM_VERSION, session=0, context=0, request=0, connection=0,
           client=0, destination_address=0, source_address=0, destination_module=0, source_module=0, flags=0,
           final=0):
    return HEADER.pack(version, session, body_length, message_id, context, request, connection, client,
                       destination_address, source_address, destination_module, source_module, flags, final)


def frame(message_id, body=b"", **fields):
    return header(message_id, len(body), **fields) + body


def parse_header(data):
    names = ("version", "session", "length", "id", "context", "request", "connection", "client",
             "destination_address", "source_address", "destination_module", "source_module", "flags", "final")
    return dict(zip(names, HEADER.unpack(data[:HEADER_LENGTH])))


def text(value):
    raw = value.encode() if isinstance(value, str) else value
    return struct.pack("<I", len(raw)) + raw


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("body too short")
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def text(self):
        return self.take(self.u32()).decode(errors="replace")

    def left(self):
        return len(self.data) - self.at


def deflate(expanded):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return struct.pack("<I", len(expanded)) + packer.compress(expanded) + packer.flush()


def key_words(key_hex):
    if len(key_hex) != 32:
        raise ValueError("the key is 32 hexadecimal digits")
    return [int(key_hex[i:i + 8], 16) for i in range(0, 32, 8)]


def tea_block(v0, v1, k):
    total = 0
    for _ in range(8):
        total = (total + DELTA) & MASK
        v0 = (v0 + ((((v1 << 4) & MASK) + k[0]) ^ (v1 + total) ^ ((v1 >> 5) + k[1]))) & MASK
        v1 = (v1 + ((((v0 << 4) & MASK) + k[2]) ^ (v0 + total) ^ ((v0 >> 5) + k[3]))) & MASK
    return v0, v1


def untea_block(v0, v1, k):
    total = (DELTA * 8) & MASK
    for _ in range(8):
        v1 = (v1 - ((((v0 << 4) & MASK) + k[2]) ^ (v0 + total) ^ ((v0 >> 5) + k[3]))) & MASK
        v0 = (v0 - ((((v1 << 4) & MASK) + k[0]) ^ (v1 + total) ^ ((v1 >> 5) + k[1]))) & MASK
        total = (total - DELTA) & MASK
    return v0, v1


def scramble(record, key_hex):
    k = key_words(key_hex)
    padded = record + bytes(len(record) // 8 * 8 + 8 - len(record))
    blocks = len(padded) // 8
    out = bytearray(padded)
    for index in range(blocks):
        if 2 * index < blocks:
            v0, v1 = struct.unpack_from("<II", out, 8 * index)
            struct.pack_into("<II", out, 8 * index, *tea_block(v0, v1, k))
    return bytes(out)


def unscramble(body, key_hex):
    k = key_words(key_hex)
    blocks = len(body) // 8
    out = bytearray(body)
    for index in range(blocks):
        if 2 * index < blocks:
            v0, v1 = struct.unpack_from("<II", out, 8 * index)
            struct.pack_into("<II", out, 8 * index, *untea_block(v0, v1, k))
    return bytes(out)


def login_record(user, password, client, computer, os_text, version, kind):
    return (text(user) + text(password) + text(client) + text(computer) + text(os_text) +
            struct.pack("<IIQ", version, kind, 0))


def parse_login(record):
    r = Reader(record)
    return {"user": r.text(), "password": r.text(), "client": r.text(), "computer": r.text(), "os": r.text(),
            "sdk": r.u32(), "kind": r.u32(), "reserved": r.u64()}


def main(argv):
    command = argv[1]
    if command == "header":
        flags = int(argv[6], 0) if len(argv) > 6 else 0
        module = int(argv[7], 0) if len(argv) > 7 else 0
        out = frame(int(argv[2], 0), bytes.fromhex(argv[5]), version=int(argv[3], 0), session=int(argv[4], 0),
                    flags=flags, destination_module=module)
    elif command == "deflate":
        out = deflate(bytes.fromhex(argv[2]))
    elif command == "tea":
        out = scramble(bytes.fromhex(argv[3]), argv[2])
    elif command == "untea":
        out = unscramble(bytes.fromhex(argv[3]), argv[2])
    elif command == "login":
        out = scramble(login_record(argv[3], argv[4], argv[5], argv[6], argv[7], int(argv[8], 0), int(argv[9], 0)),
                       argv[2])
    else:
        raise SystemExit("unknown command " + command)
    print(out.hex())


if __name__ == "__main__":
    main(sys.argv)
