"""Little-endian field packers and the write-or-check run that the golden
record scripts share.

Each script states its layouts field by field with these packers and hands
its table of file names and makers to main().
"""

import os
import struct
import sys


def u8(v):
    return struct.pack('<B', v)


def u16(v):
    return struct.pack('<H', v)


def i16(v):
    return struct.pack('<h', v)


def u32(v):
    return struct.pack('<I', v)


def i32(v):
    return struct.pack('<i', v)


def i64(v):
    return struct.pack('<q', v)


def u64(v):
    return struct.pack('<Q', v)


def f64(v):
    return struct.pack('<d', v)


def text(s):
    b = s.encode('utf-8')
    return u32(len(b)) + b


def block(b):
    return u32(len(b)) + b


def texts(items):
    return u32(len(items)) + b''.join(text(s) for s in items)


def main(here, files):
    """Writes each file into here, or with --check reports (exit code 1)
    the committed files that differ from what their maker gives."""
    check = '--check' in sys.argv[1:]
    stale = []
    for name, make in files.items():
        path = os.path.join(here, name)
        data = make()
        if check:
            try:
                with open(path, 'rb') as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, 'wb') as f:
                f.write(data)
    if stale:
        print('out of date: ' + ', '.join(stale), file=sys.stderr)
        return 1
    return 0
