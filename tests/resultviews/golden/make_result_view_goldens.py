#!/usr/bin/env python3
"""Writes the expected bodies of the result views' messages, byte by byte.

The forms are stated here field by field from the view message tables, apart
from the C++ code: a layout with a column before any group and groups A and B
holding one column of every cell kind, a row with 20 cell bytes, and a row
message with information texts and one cell of every kind.

    make_result_view_goldens.py            write the .bin files next to this script
    make_result_view_goldens.py --check    exit 1 when a committed file differs
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'data', 'golden'))

import golden_bytes  # noqa: E402
from golden_bytes import f64, i32, i64, text, u8, u16, u32  # noqa: E402

NO_GROUP = 255
NO_TIME = 0x7FFFFFFFFFFFFFFF


def group(id_, key):
    return u8(id_) + text(key)


def column(id_, group_, type_, key, width, alignment, options, caption=''):
    return (u32(id_) + u8(group_) + u8(type_) + text(caption) + text(key) +
            u32(width) + u8(alignment) + u8(options))


# (group, type, key, width, alignment, options, caption) in creation order.
COLUMNS = [
    (NO_GROUP, 3, 'lgHeader_Before', 40, 2, 0, ''),
    (0, 0, 'lgHeader_DWord', 50, 1, 1, ''),
    (0, 1, 'lgHeader_Integer', 50, 1, 0, ''),
    (0, 2, 'lgHeader_Double', 50, 1, 2, ''),
    (0, 3, 'lgHeader_String', 120, 0, 3, 'Own caption'),
    (0, 4, 'lgHeader_Time', 60, 1, 0, ''),
    (1, 5, 'lgHeader_Running', 60, 1, 0, ''),
    (1, 6, 'lgHeader_Diff', 60, 1, 0, ''),
    (1, 7, 'lgHeader_Date', 80, 0, 0, ''),
    (1, 8, 'lgHeader_DateTime', 140, 0, 0, ''),
    (1, 9, 'lgHeader_Transponders', 60, 1, 0, ''),
]


def layout():
    body = u32(5)  # the client key
    body += u32(2) + group(0, 'lgGroup_A') + group(1, 'lgGroup_B')
    body += u32(len(COLUMNS))
    for i, (g, t, key, width, alignment, options, caption) in enumerate(COLUMNS):
        body += column(i, g, t, key, width, alignment, options, caption)
    return body


def row_form(id_, value, position, cells):
    return u32(id_) + u32(value) + u16(position) + u32(len(cells)) + cells


def row():
    cells = text('abcdefghijklmno') + u8(0)
    assert len(cells) == 20
    return row_form(7, 1, 3, cells)


def every_kind_cells():
    return b''.join([
        text('before') + u8(0),                                 # 3 string
        u32(0xFFFFFFFF) + u8(3) + text('-'),                    # 0 dword
        i32(-17) + u8(11) + text('-17'),                        # 1 integer
        f64(2.5) + u8(4) + text('2.500'),                       # 2 double
        text('M\u00fcller') + u8(14),                           # 3 string
        i64(83_456_000) + u8(16) + text('1:23.4'),              # 4 time
        i64(600_000_000) + i64(1_000_000) + u8(1) + u8(0) +     # 5 running
        u8(255) + u8(18) + text('10:00.0'),
        i64(NO_TIME) + u8(0) + text(''),                        # 6 diff
        u32(1_709_284_830) + u8(0) + text('01-03-2024'),        # 7 date
        u32(1_709_284_830) + u8(0) + text('01-03-2024 10:20:30'),  # 8 date-time
        u32(2) + u8(0) + u32(4711) + u32(4712) + text('4711, 4712'),  # 9 transponders
    ])


def rows_message():
    body = u32(0)  # a template: the key is each client's
    body += u32(2)
    for key, info in ((0, 'Overall'), (2, 'Class B')):
        body += i32(key) + text(info) + text(info)
    body += u32(1) + row_form(9, 2, 4, every_kind_cells())
    return body


FILES = {
    'result_view_layout.bin': layout,
    'result_view_row.bin': row,
    'result_view_rows.bin': rows_message,
}

if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
