#!/usr/bin/env python3
"""Reads and writes the data feed's settings and status blocks, field by field
from the record tables of the feed's message protocol, independently of the
C++ code.

  feed_blocks.py decode KIND FILE          prints key=value, one field a line
  feed_blocks.py build KIND FILE key=value ...   writes a block (missing: 0 / "")

KIND: stream, strevon, multiloop-in (546, 578), multiloop (545, 577), rates
(547), status. Texts print as hex:<bytes>; an argument text may be given as
hex:<bytes>. Addresses print dotted. decode exits 2 when the block does not
end exactly after its last field.
"""
import socket
import struct
import sys

STREAM = [("Enable", "u32"), ("ComPort", "u32"), ("Baudrate", "u32"), ("Parity", "u8"),
          ("Databits", "u8"), ("Stopbits", "u8"), ("TCPIPPort", "u32"), ("VersionInfo", "str")]
STREVON = STREAM + [("CorEnable", "u32"), ("EnableSP", "u32"), ("EnableSR", "u32"),
                    ("NumberOfLines", "u32")]
RATES = [(letter + "RepeatRate", "u32") for letter in "HFVEARTCSI"]
ML_OPTIONS = [("StartOfRecord", "str"), ("RecordSeparator", "str"), ("UseDefRecordSeparator", "u32"),
              ("UseMilliseconds", "u32"), ("SendEvents", "u32"), ("SendDriverID", "u32")]
ML_DEFAULTS = [("DefaultVersionInfo", "str"), ("DefaultStartOfRecord", "str"),
               ("DefaultRecordSeparator", "str")]
KINDS = {
    "stream": STREAM,
    "strevon": STREVON,
    "multiloop-in": STREAM + ML_OPTIONS + RATES,
    "multiloop": STREAM + ML_OPTIONS + ML_DEFAULTS + RATES,
    "rates": RATES,
}
SERIAL_STATUS = [("SerialPort", "u32"), ("SerialQueued", "u32"), ("SerialWritten", "u32"),
                 ("SerialRate", "u32")]
CLIENT_STATUS = [("Name", "str"), ("Reserved", "u32"), ("Address", "addr"), ("Handle", "u32"),
                 ("Queued", "u32"), ("Sent", "u32"), ("Rate", "u32")]


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("block ends early at byte %d" % self.at)
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def field(self, kind):
        if kind == "u8":
            return str(self.take(1)[0])
        if kind == "u32":
            return str(struct.unpack("<I", self.take(4))[0])
        if kind == "addr":
            return socket.inet_ntoa(self.take(4))
        if kind == "str":
            length = struct.unpack("<I", self.take(4))[0]
            return "hex:" + self.take(length).hex()
        raise ValueError(kind)


def decode(kind, data):
    reader = Reader(data)
    lines = []
    if kind == "status":
        for name, ftype in SERIAL_STATUS:
            lines.append("%s=%s" % (name, reader.field(ftype)))
        count = int(reader.field("u32"))
        lines.append("ClientCount=%d" % count)
        for i in range(count):
            for name, ftype in CLIENT_STATUS:
                lines.append("Client%d.%s=%s" % (i, name, reader.field(ftype)))
    else:
        for name, ftype in KINDS[kind]:
            lines.append("%s=%s" % (name, reader.field(ftype)))
    if reader.at != len(data):
        raise ValueError("%d bytes after the last field" % (len(data) - reader.at))
    return lines


def text_bytes(value):
    if value.startswith("hex:"):
        return bytes.fromhex(value[4:])
    return value.encode("utf-8")


def build(kind, values):
    out = bytearray()
    for name, ftype in KINDS[kind]:
        value = values.pop(name, None)
        if ftype == "u8":
            out += struct.pack("<B", int(value or 0))
        elif ftype == "u32":
            out += struct.pack("<I", int(value or 0))
        else:
            data = text_bytes(value or "")
            out += struct.pack("<I", len(data)) + data
    if values:
        raise ValueError("unknown fields: " + ", ".join(sorted(values)))
    return bytes(out)


def main(argv):
    command, kind, path = argv[1], argv[2], argv[3]
    try:
        if command == "decode":
            with open(path, "rb") as f:
                print("\n".join(decode(kind, f.read())))
        elif command == "build":
            values = dict(arg.split("=", 1) for arg in argv[4:])
            with open(path, "wb") as f:
                f.write(build(kind, values))
            print("built")
        else:
            raise ValueError("unknown command " + command)
    except ValueError as error:
        print("error=%s" % error)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
