#!/usr/bin/env python3
"""Writes the result-calculation action table that a first start leaves in
"Config/ResultCalculation.config": 360 little-endian u16 action words, no
header, from the record tables.

Index order, outermost first: flag type T (0 warm-up, 1 green, 2 yellow,
3 yellow no-count, 4 red), flag special S (0 normal, 1 white, 2 finish,
3 extra), calculation mode M (0 to 2), validity class C (0 normal, 1 deleted,
2 not counting normally), pit bit E (0, 1).

    make_action_table.py            write ResultCalculation.config next to this script
    make_action_table.py --check    exit 1 when the committed file differs
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = 'ResultCalculation.config'

# Action bits: 1 a lap, 2 valid for best lap, 4 timed.
LAP, BEST, TIMED = 1, 2, 4
PATTERN = {0: LAP | BEST | TIMED, 1: 0, 2: LAP | TIMED}
COUNTING = {(t, s) for t in ('green', 'yellow') for s in ('normal', 'white', 'finish')}
TYPES = ['warm-up', 'green', 'yellow', 'yellow no-count', 'red']
SPECIALS = ['normal', 'white', 'finish', 'extra']


def words():
    out = []
    for t in TYPES:
        for s in SPECIALS:
            for _mode in range(3):
                for c in range(3):
                    for _pit in range(2):
                        out.append(PATTERN[c] if (t, s) in COUNTING else 0)
    assert len(out) == 360
    return out


def table():
    return struct.pack('<360H', *words())


def main():
    path = os.path.join(HERE, NAME)
    if sys.argv[1:] == ['--check']:
        with open(path, 'rb') as f:
            return 0 if f.read() == table() else 1
    with open(path, 'wb') as f:
        f.write(table())
    return 0


if __name__ == '__main__':
    sys.exit(main())
