#!/usr/bin/env python3
"""Writes the replay files that tests/views/ViewReplay.cpp feeds into views.

A replay file is a sequence of steps, each a u16 kind, a u32 payload length
and the payload:

    0x8021 layout, 0x8024 whole view, 0x8025 added rows, 0x8026 changed rows,
    0x8027 removed rows: u32 view id, then the message payload as the result
    views send it
    1 open:   text name, u8 private, u32 grouping, parameters; the replay asks
              its view list for the view and attaches a recording observer
    2 sort:   u32 view id, text key, u8 ascending
    3 filter: u32 view id, u32 mode, u8 partial, u32 count, count pairs of
              texts (column key, value)
    4 close:  u32 view id; the observer detaches

Each replay runs with a view list of its own: its first view has the id 0.

The payloads are written here with the packers of golden_bytes.py, apart from
the C++ writers.

    make_view_replays.py            write the .replay files next to this script
    make_view_replays.py --check    exit 1 when a committed file differs
    make_view_replays.py --order sorted_500.expected
                                    exit 1 when the transcript's order of the
                                    500 rows is not that of sorted_500_orders
"""

import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'data', 'golden'))

import golden_bytes  # noqa: E402
from golden_bytes import f64, i32, i64, text, u8, u16, u32  # noqa: E402

NO_TIME = 0x7FFFFFFFFFFFFFFF
NO_GROUP = 0xFFFFFFFF

LAYOUT, WHOLE, ADDED, CHANGED, REMOVED = 0x8021, 0x8024, 0x8025, 0x8026, 0x8027
OPEN, SORT, FILTER, CLOSE = 1, 2, 3, 4

INTEGER, STRING, ZTLTIME, RUNNING, ZTLDIFF, TRANSPONDER, DWORD, DOUBLE = 1, 3, 4, 5, 6, 9, 0, 2


def step(kind, payload):
    return u16(kind) + u32(len(payload)) + payload


def empty_parameters():
    return u32(0) + u32(0)


def open_view(name, private, grouping):
    return step(OPEN, text(name) + u8(private) + u32(grouping) + empty_parameters())


def sort(view, key, ascending):
    return step(SORT, u32(view) + text(key) + u8(ascending))


def filter_(view, mode, partial, pairs):
    return step(FILTER, u32(view) + u32(mode) + u8(partial) + u32(len(pairs))
                + b''.join(text(k) + text(v) for k, v in pairs))


def close(view):
    return step(CLOSE, u32(view))


# --- Message payloads ---------------------------------------------------------

def column(index, type_, key, caption, group=255):
    return u32(index) + u8(group) + u8(type_) + text(caption) + text(key) + u32(60) + u8(0) + u8(0)


def layout(view, columns, groups=()):
    body = u32(len(groups)) + b''.join(u8(i) + text(k) for i, k in groups)
    body += u32(len(columns)) + b''.join(column(i, t, k, c) for i, (t, k, c) in enumerate(columns))
    return step(LAYOUT, u32(view) + body)


def cell(type_, value):
    """One cell's form from a value given as (number, text), or as the text
    alone for string cells; the text is what the server formatted."""
    if type_ == STRING:
        return text(value) + u8(0)
    number, shown = value
    if type_ in (INTEGER,):
        return i32(number) + u8(1) + text(shown)
    if type_ == DWORD:
        return u32(number) + u8(1) + text(shown)
    if type_ == DOUBLE:
        return f64(number) + u8(1) + text(shown)
    if type_ in (ZTLTIME, ZTLDIFF):
        return i64(number) + u8(2) + text(shown)
    if type_ == RUNNING:
        # Stopped and without a reference, so the text stays as sent.
        return i64(number) + i64(NO_TIME) + u8(1) + u8(1) + u8(3) + u8(0) + text(shown)
    if type_ == TRANSPONDER:
        return u32(len(number)) + u8(3) + b''.join(u32(v) for v in number) + text(shown)
    raise ValueError(type_)


def row(types, id_, group, values):
    cells = b''.join(cell(t, v) for t, v in zip(types, values))
    return u32(id_) + u32(group) + u16(0) + u32(len(cells)) + cells


def info(texts):
    return u32(len(texts)) + b''.join(i32(k) + text(t) + text(t) for k, t in sorted(texts.items()))


def rows_message(kind, view, types, texts, rows):
    body = info(texts) + u32(len(rows)) + b''.join(row(types, *r) for r in rows)
    return step(kind, u32(view) + body)


# --- Scenario: a grouped results view through every message ---------------------

def grouped():
    columns = [
        (INTEGER, 'lgHeader_Pos', 'Pos'),
        (STRING, 'lgHeader_No', 'No.'),
        (STRING, 'lgHeader_Name', 'Name & Club'),
        (ZTLTIME, 'lgHeader_BestTime', 'Best'),
        (ZTLDIFF, 'lgHeader_Gap', 'Gap'),
        (TRANSPONDER, 'lgHeader_Transponder', 'Tx'),
        (RUNNING, 'lgobsHeader_Clock', 'Clock'),
    ]
    types = [c[0] for c in columns]

    def r(id_, group, pos, name, best=NO_TIME, best_text=''):
        return (id_, group, [
            (pos, str(pos)),
            str(10 + id_),
            name,
            (best, best_text),
            (NO_TIME, '') if pos == 1 else ((pos - 1) * 250_000, '+%.3f' % ((pos - 1) * 0.25)),
            ([1000 + id_], str(1000 + id_)),
            (600_000_000, '10:00.000'),
        ])

    texts = {1: 'Pro', 2: 'Am "B" <2>'}
    first = [
        r(1, 1, 2, 'Ann \u00c5berg', 61_234_000, '1:01.234'),
        r(2, 1, 1, 'Bob "The Rocket"', 60_999_000, '1:00.999'),
        r(3, 2, 4, 'Cy\ttab'),
        r(4, 2, 3, 'Di & Co <fast>', 62_000_000, '1:02.000'),
        r(5, 1, 5, 'Eve \\ back'),
        r(6, NO_GROUP, 6, 'Fay lgLabel_Guest'),
    ]
    return b''.join([
        open_view('lgView_Results', 0, 1),
        rows_message(CHANGED, 0, types, texts, [first[0]]),   # no layout yet: ignored
        layout(0, columns, [(0, 'lgHeader_Competitor')]),
        rows_message(CHANGED, 0, types, texts, [first[0]]),   # waiting for the whole view: ignored
        rows_message(WHOLE, 0, types, texts, first),
        sort(0, 'lgHeader_Pos', 1),
        rows_message(ADDED, 0, types, texts, [r(7, 2, 7, 'Gus'), r(3, 2, 4, 'Cy again')]),
        rows_message(CHANGED, 0, types, texts, [r(99, 1, 9, 'Nobody'), r(2, 2, 1, 'Bob moved\nline')]),
        rows_message(REMOVED, 0, types, texts, [r(5, 1, 5, ''), r(98, 1, 9, '')]),
        rows_message(CHANGED, 0, types, {2: 'Am only'}, [r(1, 1, 2, 'Ann \u00c5berg')]),
        rows_message(WHOLE, 0, types, texts, [first[1], first[3], r(7, 2, 7, 'Gus')]),
        sort(0, 'lgHeader_No', 0),
        layout(0, [(STRING, 'lgHeader_Name', 'Name'), (10, 'lgHeader_Bad', 'Bad')]),  # refused
        rows_message(WHOLE, 0, types, texts, first),          # no layout: not read
        close(0),
    ])


# --- Scenario: a private view with a filter --------------------------------------

def private_filter():
    columns = [(STRING, 'lgHeader_Name', 'Name'), (STRING, 'lgHeader_Class', 'Class'),
               (INTEGER, 'lgHeader_Laps', 'Laps')]
    types = [c[0] for c in columns]
    names = ['Smith', 'Jones', 'Smithers', 'Brown', 'Asmit', 'Kowalski', 'SMITHSON', 'Li']
    classes = ['Pro', 'Am', 'Pro', 'Am', 'Pro', 'Am', 'Pro', 'Am']

    def r(id_, name, cls, laps):
        return (id_, 0, [name, cls, (laps, str(laps))])

    first = [r(i + 1, n, c, 20 + 3 * i) for i, (n, c) in enumerate(zip(names, classes))]
    return b''.join([
        open_view('lgView_Laps', 1, 0),
        layout(0, columns),
        rows_message(WHOLE, 0, types, {}, first),
        filter_(0, 1, 1, [('lgHeader_Name', 'smi'), ('lgHeader_Nowhere', 'x')]),
        rows_message(CHANGED, 0, types, {}, [r(2, 'Smitty', 'Am', 24), r(1, 'Jonas', 'Pro', 21)]),
        rows_message(ADDED, 0, types, {}, [r(9, 'Osmium', 'Am', 50), r(10, 'Zed', 'Pro', 51)]),
        sort(0, 'lgHeader_Laps', 0),
        rows_message(WHOLE, 0, types, {}, first[:6]),
        filter_(0, 3, 0, [('lgHeader_Class', 'Pro')]),
        rows_message(REMOVED, 0, types, {}, [first[3]]),
        filter_(0, 0, 1, [('lgHeader_Class', 'Pro'), ('lgHeader_Name', 'Smith')]),
        close(0),
    ])


# --- Scenario: 500 rows sorted by a string column -----------------------------------

SORTED_COLUMNS = [(INTEGER, 'lgHeader_Pos', 'Pos'), (STRING, 'lgHeader_Name', 'Name'), (STRING, 'lgHeader_No', 'No.')]


def sorted_500_data():
    """The rows of the whole view, then the changed, added and removed rows."""
    rng = random.Random(18)
    stems = ['Smith', 'smith', 'Jones', 'Brown', '\u00d6zt\u00fcrk', 'van Dijk', 'O\'Neil', 'Kowalski',
             'Nakamura', 'Garcia']

    def name():
        kind = rng.randrange(4)
        if kind == 0:
            return '%d laps' % rng.randrange(1, 40)   # a leading integer
        if kind == 1:
            return rng.choice(stems)                  # equal texts: the position decides
        return rng.choice(stems) + ' ' + chr(65 + rng.randrange(26))

    positions = list(range(1, 501))
    rng.shuffle(positions)
    rows = [(i + 1, 0, [(positions[i], str(positions[i])), name(), str(rng.randrange(1, 999))]) for i in range(500)]
    changed = [(rows[i][0], 0, [rows[i][2][0], name(), rows[i][2][2]]) for i in rng.sample(range(500), 20)]
    added = [(501 + i, 0, [(501 + i, str(501 + i)), name(), str(i)]) for i in range(10)]
    removed = [rows[i] for i in rng.sample(range(500), 10)]
    return rows, changed, added, removed


def sorted_500():
    types = [c[0] for c in SORTED_COLUMNS]
    rows, changed, added, removed = sorted_500_data()
    return b''.join([
        open_view('lgView_Results', 0, 0),
        sort(0, 'lgHeader_Name', 1),          # before the layout: found again by its key
        layout(0, SORTED_COLUMNS),
        rows_message(WHOLE, 0, types, {}, rows),
        rows_message(CHANGED, 0, types, {}, changed),
        rows_message(ADDED, 0, types, {}, added),
        rows_message(REMOVED, 0, types, {}, removed),
        sort(0, 'lgHeader_Name', 0),
        close(0),
    ])


def sorted_500_orders():
    """The row ids in display order after the whole view, the changed, added
    and removed rows (ascending) and the last sort (descending), by the
    string rule of a results view: leading integer, the text without ASCII
    case as bytes, then the position."""
    rows, changed, added, removed = sorted_500_data()
    table = {r[0]: (r[2][0][0], r[2][1]) for r in rows}

    def key(id_):
        position, name = table[id_]
        lead = re.match(r'[ \t\n\v\f\r]*([+-]?[0-9]+)', name)
        return int(lead.group(1)) if lead else 0, name.encode('utf-8').lower(), position

    orders = [sorted(table, key=key)]
    for r in changed:
        table[r[0]] = (r[2][0][0], r[2][1])
    orders.append(sorted(table, key=key))
    for r in added:
        table[r[0]] = (r[2][0][0], r[2][1])
    orders.append(sorted(table, key=key))
    for r in removed:
        del table[r[0]]
    orders.append(sorted(table, key=key))
    orders.append(sorted(table, key=key, reverse=True))
    return orders


def check_sorted_order(transcript_path):
    """Exit 1 when the ordered rows of the sorted_500 transcript differ from
    the Python sort of the same rows."""
    with open(transcript_path, encoding='utf-8') as f:
        lines = [line[len('ordered: '):] for line in f if line.startswith('ordered: ')]
    shown = [[int(x) for x in line.split()] for line in lines[3:8]]
    if shown != sorted_500_orders():
        print('the ordered rows of %s differ from the sort by the string rule' % transcript_path, file=sys.stderr)
        return 1
    return 0


FILES = {
    'grouped.replay': grouped,
    'private_filter.replay': private_filter,
    'sorted_500.replay': sorted_500,
}

if __name__ == '__main__':
    if sys.argv[1:2] == ['--order']:
        sys.exit(check_sorted_order(sys.argv[2]))
    sys.exit(golden_bytes.main(HERE, FILES))
