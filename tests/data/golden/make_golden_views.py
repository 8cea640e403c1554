#!/usr/bin/env python3
"""Writes the expected buffer forms of view cells, rows, layouts and
information texts, byte by byte.

Like make_golden_entities.py, the forms are stated here field by field with
the packers of golden_bytes.py, apart from the C++ code, so that the view
tests compare the code against an independent statement of what the result
views send.

    make_golden_views.py            write the view_*.bin files next to this script
    make_golden_views.py --check    exit 1 when a committed file differs
"""

import os
import sys

import golden_bytes
from golden_bytes import f64, i32, i64, text, u8, u16, u32

HERE = os.path.dirname(os.path.abspath(__file__))

NO_TIME = 0x7FFFFFFFFFFFFFFF


# --- One cell of each kind: value fields, attribute, text -------------------

def dword_cell():
    return u32(4_000_000_000) + u8(3) + text('4000000000')


def integer_cell():
    return i32(-17) + u8(11) + text('-17')


def mdouble_cell():
    return f64(123.456) + u8(4) + text('123.456')


def string_cell():
    # The text comes before the attribute in this kind only.
    return text('M\u00fcller') + u8(14)


def ztltime_cell():
    return i64(83_456_000) + u8(16) + text('1:23.456')


def running_time_cell():
    return b''.join([
        i64(600_000_000),          # value: 10 minutes
        i64(NO_TIME),              # reference: none, so the value stands
        u8(0),                     # counting down
        u8(1),                     # stopped: the received text stays
        u8(3),                     # decimals
        u8(18),                    # attribute
        text('10:00.000'),
    ])


def ztldiff_cell():
    return i64(2 << 48) + u8(20) + text('2 Laps')


def date_cell():
    return u32(1_719_835_200) + u8(0) + text('2024-07-01')


def datetime_cell():
    return u32(1_719_835_200) + u8(1) + text('01.07.2024 12:00')


def transponder_cell():
    values = [0x20001234, 1_234_567, 0xFFFFFFFF]
    return u32(len(values)) + u8(5) + b''.join(u32(v) for v in values) + text('4660, 1234567, -')


# --- Texts that do not fit, and a shorter transponder list --------------------

def integer_cell_long_text():
    # Twenty characters into a cell of capacity 12, then a DWord cell: the
    # integer cell keeps eleven and the next cell still reads right.
    return integer_cell_with('12345678901234567890') + u32(77) + u8(2) + text('77')


def integer_cell_with(s):
    return i32(5) + u8(1) + text(s)


def string_cell_long_text():
    return text('abcdefghij' * 10) + u8(9)


def transponder_cell_one_value():
    # One value after three; the text is 70 bytes, of which 63 are kept.
    return u32(1) + u8(6) + u32(4711) + text('4711 ' + 'x' * 65)


# --- Rows -------------------------------------------------------------------

def row_cells():
    return integer_cell() + string_cell() + ztltime_cell() + transponder_cell()


def row():
    cells = row_cells()
    return b''.join([
        u32(7),                    # id
        u32(2),                    # group: information text 2
        u16(0x0105),               # flags
        u32(len(cells)),           # raw length: the byte length of the cells
        cells,
    ])


def raw_row():
    data = bytes(range(40))
    return u32(9) + u32(0xFFFFFFFF) + u16(0) + u32(len(data)) + data


# --- Layout and information texts --------------------------------------------

def column(id_, group, type_, caption, key, width, alignment, options):
    return u32(id_) + u8(group) + u8(type_) + text(caption) + text(key) + u32(width) + u8(alignment) + u8(options)


def layout():
    groups = [(0, 'lgHeader_Competitor'), (1, 'lgHeader_Times')]
    columns = [
        column(0, 0, 1, 'Pos', 'lgHeader_Pos', 40, 1, 0x01),
        column(1, 0, 3, 'Name', 'lgHeader_Name', 160, 0, 0x00),
        column(2, 1, 4, 'Best', 'lgHeader_BestTime', 80, 2, 0x03),
        column(3, 255, 9, 'Tx', 'lgHeader_Transponder', 90, 1, 0x00),
    ]
    return (u32(len(groups)) + b''.join(u8(i) + text(k) for i, k in groups)
            + u32(len(columns)) + b''.join(columns))


def info_texts():
    entries = [(-1, 'Unclassified'), (1, 'Pro \u00e6'), (2, '')]
    return u32(len(entries)) + b''.join(i32(k) + text(t) + text(t) for k, t in entries)


FILES = {
    'view_cell_dword.bin': dword_cell,
    'view_cell_integer.bin': integer_cell,
    'view_cell_mdouble.bin': mdouble_cell,
    'view_cell_string.bin': string_cell,
    'view_cell_ztltime.bin': ztltime_cell,
    'view_cell_runningtime.bin': running_time_cell,
    'view_cell_ztldiff.bin': ztldiff_cell,
    'view_cell_date.bin': date_cell,
    'view_cell_datetime.bin': datetime_cell,
    'view_cell_transponder.bin': transponder_cell,
    'view_cell_integer_long_text.bin': integer_cell_long_text,
    'view_cell_string_long_text.bin': string_cell_long_text,
    'view_cell_transponder_one_value.bin': transponder_cell_one_value,
    'view_row.bin': row,
    'view_raw_row.bin': raw_row,
    'view_layout.bin': layout,
    'view_info_texts.bin': info_texts,
}

if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
