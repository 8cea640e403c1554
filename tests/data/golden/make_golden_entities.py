#!/usr/bin/env python3
"""Writes the expected stored forms of runs, tracks, the small entities and
merges, byte by byte.

Like make_golden.py, the layouts are stated here field by field with the
packers of golden_bytes.py, apart from the C++ code, so that the entity tests
compare the code against an independent statement of the records that
messages and the server's data files carry.

    make_golden_entities.py            write the .bin files next to this script
    make_golden_entities.py --check    exit 1 when a committed .bin file differs
"""

import os
import sys

import golden_bytes
from golden_bytes import block, f64, i64, text, texts, u8, u16, u32, u64

HERE = os.path.dirname(os.path.abspath(__file__))


def parameters(entries, blocks):
    # Text entries, then byte blocks, each in ascending key order.
    out = u32(len(entries))
    for key in sorted(entries, key=lambda k: k.encode('utf-8')):
        out += text(key) + text(entries[key])
    out += u32(len(blocks))
    for key in sorted(blocks, key=lambda k: k.encode('utf-8')):
        out += text(key) + block(blocks[key])
    return out


def run(id=0x40000005, flags=0x0007A539, event_id=0x80000002, name='Finale \u2013 Lauf 1'):
    named = {'Pro \u00e6': b'\x00\x01\xfe\xff', 'Juniors': b'', 'A': b'xyz'}
    out = b''.join([
        u32(id),                   # id, run bit set
        u32(flags),                # flags (default: deleted, lap, 0x10, flag start, red and section bits)
        u32(event_id),             # event id
        text(name),                # name
        u32(1_719_835_200),        # date and time
        u16(25),                   # race distance
        i64(1_800_000_000),        # race time
        u8(4),                     # finish method: time or laps
        i64(45_500_000),           # minimum lap time
        u8(2),                     # type: race
        text('R1'),                # short name
        u8(2),                     # qualification criterion
        f64(101.25),               # qualification value
        u8(0x5A),                  # spare byte
        u32(3),                    # result status: official
        u8(1),                     # uploaded
        texts(['fv one', '', '\u00dcber']),  # field values
        parameters({'maxpos': '10', 'ClassifiedText': 'NC'}, {'blob': b'\x00\x01\xff'}),
        u32(len(named)),
    ] + [text(k) + block(named[k]) for k in sorted(named, key=lambda k: k.encode('utf-8'))] + [
        u32(2), u32(0x0A01), u32(0x0B02),  # ignored timelines
    ])
    return out


def track(id=0x00000021, name='N\u00fcrburgring'):
    return b''.join([
        u32(id),                   # id
        u8(0x02),                  # flags: miles
        text(name),                # name
        text('Eifel'),             # venue
        f64(3.2735),               # length
        f64(0.125),                # remote start length
        u32(40),                   # photocell separation
        u32(600),                  # photocell time-out
        u8(2),                     # decimals
        text('Tracks\\pic.png'),   # picture file
        text('Tracks\\defaultsetup.xml'),  # layout file
        texts(['a', 'b \u00e9']),  # field values
        u32(1),                    # intermediate positions
    ])


def section():
    return b''.join([
        u8(7),                     # unique id
        u8(0x1D),                  # flags
        text('Sector \u00df'),     # name
        text('S7'),                # short name
        f64(812.5),                # length
        u32(0x0101),               # entry timeline id
        u32(0x0A01),               # exit timeline id
        u8(2),                     # order
        i64(90_000_000),           # stop time-out
        u8(1),                     # track index
        u8(255),                   # pit index: none
    ])


def track_record():
    return b''.join([
        u32(0x00000012),           # id
        u8(0x03),                  # flags
        text('Pro'),               # class
        i64(61_234_000),           # lap time
        i64(1_700_000_000_000_000),  # date
        text('by #7 \u00c5berg'),  # comment
    ])


def announcement():
    return u32(9) + i64(45_000_000_123) + u8(0x01) + text('Pit lane open \u2192 now')


def notification():
    return u32(0x33) + u8(0x02) + u32(1_714_550_400) + text('Decoder 2 \u00fcber time')


def tx_translation(id=0x20000064, label='Car 100'):
    return u32(id) + text(label)


def championship():
    return u32(4) + text('<championship name="Cup"/>') + text('second') + text('')


def field():
    return b''.join([
        text('Sponsor'),           # first text
        text(''),                  # second text
        u32(120),                  # first number
        u8(31),                    # first byte
        u8(2),                     # second byte
        u32(0xABCDEF01),           # second number
        u8(9),                     # third byte
        texts(['a', 'b c', '\u00e9']),  # texts
    ])


def merge():
    return b''.join([
        u32(0x20000003),           # id, merge bit set
        u8(0x06),                  # flags
        u32(0x80000001),           # event id
        text('Total \u00e9'),      # name
        u8(2),                     # kind: race merge
        u32(2), u32(0x40000001), u32(0x40000002),  # run ids
        parameters({'type': 'race', 'maxpos': '3'}, {}),
        u32(0xDEADBEEF),           # option
    ])


def merge_cell(run_id, competitor_id, position, text_value):
    # Best lap speed before the second-best lap time; points before the extra value.
    return b''.join([
        u32(run_id),               # run id
        u32(competitor_id),        # competitor id
        u16(position),             # position
        i64(61_000_000 + position),  # best lap time
        u16(7),                    # best lap number
        f64(187.5),                # best lap speed
        i64(61_500_000),           # second-best lap time
        u16(9),                    # second-best lap number
        f64(-1.0),                 # second-best lap speed
        u16(21),                   # laps
        i64(1_305_000_000),        # total time
        f64(18.5),                 # points
        u64(0x0102030405060708),   # extra value
        text(text_value),          # text
    ])


def merge_cell_file():
    return merge_cell(0x40000001, 0x00000309, 3, 'DNF')


def merge_row():
    return b''.join([
        u32(0x00000101),           # row id
        u16(2),                    # position
        u8(1),                     # row byte
        i64(2 << 48),              # gap to leader: two laps
        i64(1_234_000),            # gap to previous
        merge_cell(0xFFFFFFFF, 0xFFFFFFFF, 2, ''),  # total cell
        u32(2),
        merge_cell(0x40000001, 0x00000309, 1, ''),
        merge_cell(0x40000002, 0x0000030A, 4, 'DSQ'),
        text('REG-1'),             # registration
        text('DREG'),              # driverregistration
        text('42'),                # number
        text('Anna'),              # firstname
        text('\u00c5berg'),        # lastname
        text('Pro'),               # class
        u8(1),                     # status
        f64(42.5),                 # points
        text('note'),              # comment
        u32(2), u32(0x20000064), u32(0xE0000001),  # transponders, kinds kept
        texts(['Anna', 'Bo']),     # drivers
        texts(['x', '', 'z']),     # additional texts
    ])


FILES = {
    'run.bin': run,
    'track.bin': track,
    'section.bin': section,
    'trackrecord.bin': track_record,
    'announcement.bin': announcement,
    'notification.bin': notification,
    'txtranslation.bin': tx_translation,
    'championship.bin': championship,
    'field.bin': field,
    'merge.bin': merge,
    'mergerow.bin': merge_row,
    'mergecell.bin': merge_cell_file,
}


if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
