#!/usr/bin/env python3
"""Unpacks an upload package text as the results service would read it, up to the cipher.

unpack_package.py PACKAGE ALPHABET_FILE BLOCKS_OUT
Checks the ten chained CRC-32 blocks (each over the text and the blocks before it), turns the
text back into bytes with the 64-character alphabet (the file's bytes) and writes the complete 16-byte blocks to
BLOCKS_OUT, for openssl to decrypt. Prints the byte count and the number of tail bytes; exits 1
with a reason on any fault.
"""
import sys
import zlib


def fail(reason):
    print(reason)
    sys.exit(1)


def main():
    package_path, alphabet_path, out_path = sys.argv[1:4]
    alphabet = open(alphabet_path, "rb").read()
    data = open(package_path, "rb").read()
    if data.endswith(b"\0"):
        data = data[:-1]
    if len(data) < 80:
        fail("too short")
    text, checks = data[:-80], data[-80:]
    covered = text
    for i in range(10):
        block = checks[8 * i:8 * i + 8]
        want = b"%08X" % zlib.crc32(covered)
        if block != want:
            fail("check block %d is %r, want %r" % (i + 1, block, want))
        covered += block
    if len(alphabet) != 64:
        fail("alphabet")
    value = {c: i for i, c in enumerate(alphabet)}
    if len(text) % 4 != 0:
        fail("text length %d" % len(text))
    out = bytearray()
    for g in range(0, len(text), 4):
        chars = text[g:g + 4]
        pad = chars.count(b"=")
        if pad and g + 4 != len(text):
            fail("padding inside the text")
        bits = 0
        for c in chars[:4 - pad]:
            if c not in value:
                fail("character %r outside the alphabet" % chr(c))
            bits = bits << 6 | value[c]
        bits <<= 6 * pad
        out += bits.to_bytes(3, "big")[:3 - pad]
    whole = len(out) // 16 * 16
    if any(out[whole:]):
        fail("the tail after the last block is not zero")
    open(out_path, "wb").write(bytes(out[:whole]))
    print("bytes %d tail %d" % (len(out), len(out) - whole))


main()
