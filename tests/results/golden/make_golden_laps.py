#!/usr/bin/env python3
"""Writes the expected lap-view records of the result side, field by field
from the record tables: the 94-byte lap row (with and without a passing), its
client form (the passing id as key, then fields 3 to 20), the 56-byte section
result, and the payloads of messages 0x8005 (run id, then 48 bytes) and 0x8006
(run id, then one section result).

The values are those the result tests build; they are stated here apart from
the C++ code.

    make_golden_laps.py            write the lap_*.bin files next to this script
    make_golden_laps.py --check    exit 1 when a committed file differs
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'data', 'golden'))

import golden_bytes  # noqa: E402
from golden_bytes import f64, i64, u8, u16, u32  # noqa: E402

NO_TIME = 0x7FFFFFFFFFFFFFFF
SECOND = 1_000_000
START = 10 * 3600 * SECOND
RUN = 0x40000031
COMPETITOR = 7
TRANSPONDER = 1001


def lap_fields_3_to_20(f):
    return (u32(f['transponder']) + u8(f['driver']) + u32(f['second_transponder']) + u32(f['timeline']) +
            u32(f['status']) + u16(f['laps']) + u16(f['leader']) + i64(f['lap_time']) + i64(f['time_of_day']) +
            i64(f['second_time']) + i64(f['race_time']) + i64(f['photocell_time']) + i64(f['rtc_time']) +
            i64(f['utc_time']) + u32(f['offset'] & 0xFFFFFFFF) + u16(f['hits']) + u16(f['strength']) +
            u8(f['noise']))


def lap_record(f):
    return u32(f['passing']) + u32(f['competitor']) + lap_fields_3_to_20(f)


# A completed lap of competitor 7: every field its own value.
FULL = dict(passing=0x1234, competitor=COMPETITOR, transponder=TRANSPONDER, driver=2, second_transponder=3003,
            timeline=0x0101, status=0x00410002, laps=5, leader=6, lap_time=61_234_000,
            time_of_day=START + 300 * SECOND, second_time=START + 301 * SECOND, race_time=305 * SECOND,
            photocell_time=START + 300 * SECOND - 1200, rtc_time=START + 299 * SECOND, utc_time=START - 3600 * SECOND,
            offset=-250, hits=40, strength=90, noise=3)

# A lap row that no passing has filled.
EMPTY = dict(passing=0xFFFFFFFF, competitor=0xFFFFFFFF, transponder=0, driver=255, second_transponder=0, timeline=255,
             status=0, laps=0, leader=0, lap_time=NO_TIME, time_of_day=NO_TIME, second_time=NO_TIME,
             race_time=NO_TIME, photocell_time=NO_TIME, rtc_time=NO_TIME, utc_time=NO_TIME, offset=0, hits=0xFFFF,
             strength=0xFFFF, noise=255)


def section_record(start_id, section_id, time, length, laps, leader, relative, start_tod, end_tod):
    speed = length / (time / 3.6e9)
    return (u32(start_id) + u32(COMPETITOR) + u32(section_id) + i64(time) + f64(speed) + u16(laps) + u16(leader) +
            i64(relative) + i64(start_tod) + i64(end_tod))


# "Sector 2" (id 2, 400 long) in 20.5 s on lap 3.
SECTION = section_record(501, 2, 20_500_000, 400.0, 3, 3, 95 * SECOND, START + 75 * SECOND,
                         START + 75 * SECOND + 20_500_000)

# The second line crossing of a fresh row, 62.5 s after the first (passings 500 and 501): lap 1 and
# the "Lap" section (id 0, 1200 long) that the first crossing opened.
LAP = 62_500_000
PASSING_8005 = (u32(RUN) + u32(501) + u32(COMPETITOR) + u32(0x0101) + u32(0x10000) + i64(START + LAP) + i64(LAP) +
                u32(1) + u32(0) + u32(TRANSPONDER) + u16(40) + u16(90))
SECTION_8006 = u32(RUN) + section_record(500, 0, LAP, 1200.0, 0, 0, LAP, START, START + LAP)

FILES = {
    'lap_row.bin': lambda: lap_record(FULL),
    'lap_row_empty.bin': lambda: lap_record(EMPTY),
    'lap_row_client.bin': lambda: u32(FULL['passing']) + lap_fields_3_to_20(FULL),
    'lap_section_result.bin': lambda: SECTION,
    'lap_passing_8005.bin': lambda: PASSING_8005,
    'lap_section_8006.bin': lambda: SECTION_8006,
}

if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
