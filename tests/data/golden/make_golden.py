#!/usr/bin/env python3
"""Writes the expected stored forms of the data entities, byte by byte.

The layouts are written out here field by field with the little-endian
packers of golden_bytes.py, on their own, so that the C++ tests compare the
entity code against an independent statement of the stored records (the
server's data files hold exactly these bytes).

    make_golden.py            write the .bin files next to this script
    make_golden.py --check    exit 1 when a committed .bin file differs
"""

import os
import sys

import golden_bytes
from golden_bytes import f64, i16, i32, i64, text, u8, u16, u32

HERE = os.path.dirname(os.path.abspath(__file__))


def passing():
    # Every field distinct so that a swapped or shifted field shows.
    out = b''.join([
        u32(4711),                 # id
        u8(0x0E),                  # bits: invalid + manual kind
        u32(0x40000000 | 123456),  # transponder, kind 2
        u8(1),                     # driver
        i64(45_296_789_000),       # timeofday
        u16(0xFEDC),               # hits (top bit set)
        u16(0x8001),               # strength (top bit set)
        u8(0x7F),                  # noise
        u8(0xA5),                  # passingbits
        u32(0x0A02),               # timelineid
        u32(0x12345678),           # competitorid
        u32(0x00080010),           # calculatedbits
        u32(987654),               # decoderpassingid
        u32(0x00ABCDEF),           # decoderid
        i64(-1_234_567),           # rtctime (negative)
        i64(1_700_000_000_123_456),  # utctime
        i64(250),                  # offsettime
        i64(-3_600_000_000),       # utcoffsettime
        u32(0xCAFEBABE),           # reserved
    ])
    assert len(out) == 80
    return out


def range_(begin=10, end=-1, value=0xDEADBEEF):
    return u32(begin) + i32(end) + u32(value)  # begin, end (-1: open), value


def event(id=0x80000007, parent=0xFFFFFFFF, name='Grand Prix \u00c9t\u00e9'):
    lines = ['Footer one', '', 'Footer three', '996', 'Z\u00fcrich \u2013 4']
    out = b''.join([
        u32(id),                   # id, event bit set
        u8(0x06),                  # flags: active + bit 2 carried
        u32(0x00000021),           # trackid
        u32(parent),               # parentid: 0xFFFFFFFF for a root event
        text(name),                # name
        text('GP'),                # shortname
        text(''),                  # description (empty)
        u32(1_714_550_400),        # startdate
        u32(1_714_723_200),        # enddate
        u32(len(lines)),
    ] + [text(s) for s in lines])
    return out


def timeline():
    return b''.join([
        u32(0x0B02),               # id: intermediate speed 2
        u8(0x85),                  # flags: send to feed, in pit, pit counter
        text('Speed trap \u00df'),  # name
        text('ST2'),               # shortname
        u8(3),                     # order
        u8(255),                   # overallorder: none
        f64(1234.5),               # distancefromsf
        f64(-0.125),               # xpos
        f64(98.0625),              # ypos
    ])


def competitor():
    transponders = [0x20000000 | 1234, 0xE0000000 | 0x6000010, 0, 0xFFFFFFFF]
    drivers = ['Anna \u00c5berg', '', 'Bo']
    additional = ['add1', '', 'add \u00e9 3']
    out = b''.join([
        u32(0x00000309),           # id
        text('AB-123'),            # registration
        text('Comment \u00f1'),    # comment
        u32(len(transponders)),
    ] + [u32(t) for t in transponders] + [
        u32(len(drivers)),
    ] + [text(d) for d in drivers] + [
        u32(0),                    # reserved
        u32(len(additional)),
    ] + [text(a) for a in additional] + [
        u8(0x81),                  # flags: hidden + bit 7 carried
        text('42'),                # number
        text('Pro \u00e6'),        # class
        u16(0xFFFE),               # startposition
        text('Grid c'),            # gridcomment
        u8(200),                   # status
        u8(1),                     # selectedmaintransponderindex
        text('DR-9'),              # driverregistration
        text('Anna'),              # firstname
        text('\u00c5berg'),        # lastname
        f64(12.75),                # points
        text('ABG'),               # TLA
        i64(-5_000_000),           # correctiontotaltime
        i16(-2),                   # correctionlaps
        i64(123_456_789_012),      # correctionbestlaptime
        f64(-1.5),                 # correctionpoints
        i16(-3),                   # correctionposition
        i64(61_500_000),           # minimumlaptime
    ])
    return out


FILES = {
    'passing.bin': passing,
    'range.bin': range_,
    'event.bin': event,
    'timeline.bin': timeline,
    'competitor.bin': competitor,
}


if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
