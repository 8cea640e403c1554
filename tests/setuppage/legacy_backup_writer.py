#!/usr/bin/env python3
"""Writes backup files of the older program versions, good and damaged ones.

usage: legacy_backup_writer.py CASE OUTPUT
The packed file list: u32 version, u32 body length, u32 count, then the body as a block holding
one gzip stream; the body holds per entry a name (text) and the content (block). The compressed
file list is one gzip stream of u32 (unused), u32 count and per entry a name, for ".ykm" a second
name, and the content. All integers u32 little-endian; texts and blocks a u32 length first.
"""
import gzip
import struct
import sys
import zlib

VERSION = 0x050F0001  # the program's own
PACKED_GOOD = [
    ("Points\\points.dat", b"points-bytes"),
    ("Tracks\\oval.trk", b"track-bytes"),
    ("Documents\\results.prn", b"print-bytes"),
    ("Data\\RestoreBackup\\Objects.data", b"objects-bytes"),
    ("Config\\site.cfg", b"config-bytes"),
    ("Other\\ignored.txt", b"never-selected"),
    ("Points\\missing\\lost.dat", b"folder-missing"),
]
STAGED_GOOD = [("Objects.data", b"objects-bytes"), ("Settings.data", b"settings-bytes" * 3)]


def u32(value):
    return struct.pack("<I", value)


def text(value):
    raw = value.encode("utf-8") if isinstance(value, str) else value
    return u32(len(raw)) + raw


def packed_body(entries):
    return b"".join(text(name) + text(content) for name, content in entries)


def packed(entries, version=VERSION, body=None, count=None, body_length=None):
    body = packed_body(entries) if body is None else body
    block = gzip.compress(body)
    return (u32(version) + u32(len(body) if body_length is None else body_length) +
            u32(len(entries) if count is None else count) + text(block))


def packed_bomb(size):
    """A packed list whose one entry of zeros states and unpacks to size bytes (gzip in chunks)."""
    header = text("Points\\big.dat") + u32(size)
    stream = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = stream.compress(header)
    chunk = b"\0" * (1 << 20)
    for _ in range(size >> 20):
        block += stream.compress(chunk)
    block += stream.flush()
    return u32(VERSION) + u32(len(header) + size) + u32(1) + text(block)


def compressed(entries, second_names=False, count=None, body=None):
    if body is None:
        body = u32(0) + u32(len(entries) if count is None else count)
        for name, content in entries:
            body += text(name) + (text("SECOND_" + name) if second_names else b"") + text(content)
    return gzip.compress(body)


def cases():
    good_body = packed_body(PACKED_GOOD)
    staged_body = compressed(STAGED_GOOD)
    return {
        "packed_good": packed(PACKED_GOOD),
        "packed_older": packed(PACKED_GOOD, version=0x05000000),
        "backup_good": staged_body,
        "ykm_good": compressed(STAGED_GOOD, second_names=True),
        # damaged packed lists
        "packed_newer": packed(PACKED_GOOD, version=VERSION + 1),
        "packed_truncated": packed(PACKED_GOOD)[:-7],
        "packed_count_past_end": packed(PACKED_GOOD, count=len(PACKED_GOOD) + 1),
        "packed_count_below_entries": packed(PACKED_GOOD, count=len(PACKED_GOOD) - 1),
        "packed_huge_count": packed(PACKED_GOOD, count=0xFFFFFFFF),
        "packed_length_past_end": packed(PACKED_GOOD, body=packed_body(PACKED_GOOD[:-1]) + text("Points\\late.dat") +
                                         u32(0x7FFFFFFF) + b"short"),
        "packed_body_longer_than_stated": packed(PACKED_GOOD, body_length=len(good_body) - 1),
        "packed_body_shorter_than_stated": packed(PACKED_GOOD, body_length=len(good_body) + 100),
        "packed_bomb": packed_bomb(64 << 20),
        "packed_not_gzip": u32(VERSION) + u32(8) + u32(0) + text(b"plain bytes, no gzip"),
        "packed_dotdot": packed(PACKED_GOOD + [("Points\\..\\..\\x\\points\\y", b"escape")]),
        "packed_dotdot_slash": packed(PACKED_GOOD + [("Points/../../outside", b"escape")]),
        "packed_absolute": packed(PACKED_GOOD + [("/tmp/points/abs", b"escape")]),
        "packed_backslash_absolute": packed(PACKED_GOOD + [("\\points\\abs", b"escape")]),
        "packed_drive_letter": packed(PACKED_GOOD + [("C:\\Points\\drive", b"escape")]),
        # damaged compressed lists
        "backup_truncated": staged_body[:len(staged_body) // 2],
        "backup_count_past_end": compressed(STAGED_GOOD, count=3),
        "backup_length_past_end": gzip.compress(u32(0) + u32(1) + text("Objects.data") + u32(1000) + b"short"),
        "backup_bomb": gzip.compress(u32(0) + u32(1) + text("Objects.data") + text(b"\0" * 4_000_000)),
        "backup_dotdot": compressed(STAGED_GOOD + [("..\\Objects.data", b"escape")]),
        "backup_absolute": compressed(STAGED_GOOD + [("/tmp/escape.data", b"escape")]),
        "backup_drive_letter": compressed(STAGED_GOOD + [("D:escape.data", b"escape")]),
        "ykm_second_name_past_end": gzip.compress(u32(0) + u32(1) + text("Objects.data") + u32(50) + b"x"),
    }


def main():
    case, output = sys.argv[1], sys.argv[2]
    with open(output, "wb") as out:
        out.write(cases()[case])


if __name__ == "__main__":
    main()
