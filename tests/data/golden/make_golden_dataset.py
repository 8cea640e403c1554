#!/usr/bin/env python3
"""Writes the full data set that a data module sends a data store in answer
to message 3, byte by byte, from the record makers of make_golden.py and
make_golden_entities.py.

The order is the data module's: the four custom-field lists, tracks with
their timelines, sections and track records, events, runs with their ranges,
merges, transponder translations, championships, notifications and the
settings. Each list is a u32 count and its records; a record starts with its
id. The settings are the whole parameter-set form (texts, then blocks), of
which a store reads the texts only.

    make_golden_dataset.py            write dataset.bin (and the result manager's answers,
                                      dataset_relayed*.bin) next to this script
    make_golden_dataset.py --check    exit 1 when the committed file differs
"""

import os
import sys

import golden_bytes
import make_golden as records
import make_golden_entities as entities
from golden_bytes import u32

HERE = os.path.dirname(os.path.abspath(__file__))


def counted(items):
    return u32(len(items)) + b''.join(items)


def track_with_children(track, timelines, sections, track_records):
    return track + counted(timelines) + counted(sections) + counted(track_records)


def run_with_ranges(run, ranges, reduced=False):
    return run + counted([] if reduced else ranges)


def dataset(relayed=False, reduced=False):
    """relayed: as the result manager answers a main client from its copy, whose settings keep
    their texts only; reduced: as it answers a data-only client, without ranges, translations
    and championships."""
    fields = [
        counted([entities.field()]),                     # type 0
        counted([entities.field(), entities.field()]),   # type 1
        counted([]),                                     # type 2
        counted([]),                                     # type 3
    ]
    tracks = counted([
        track_with_children(entities.track(), [records.timeline()], [entities.section()],
                            [entities.track_record()]),
        track_with_children(entities.track(0x22, 'Def@ult Track Properties'), [], [], []),
    ])
    events = counted([
        records.event(),                                                   # 0x80000007, the root
        records.event(0x80000008, parent=0x80000007, name='Day 1'),
        records.event(0x80000009, parent=0x80000008, name='Heat A'),
    ])
    runs = counted([
        run_with_ranges(entities.run(), [records.range_(), records.range_(20, 29, 7)], reduced),
        # The template run, active: both the default run and the active run.
        run_with_ranges(entities.run(0x40000006, flags=0x00000032, event_id=0x80000009,
                                     name='Def@ult Run Properties'), [], reduced),
    ])
    merges = counted([entities.merge()])
    translations = counted([entities.tx_translation(), entities.tx_translation(0x20000065, 'Car 101')])
    championships = counted([entities.championship()])
    notifications = counted([entities.notification()])
    if reduced:
        translations = u32(0)
        championships = u32(0)
    blocks = {} if relayed else {'logo': b'\x89PNG'}
    settings = entities.parameters({'maxpos': '10', 'units': 'metric', 'gapmode': '-42'}, blocks)
    return b''.join(fields) + tracks + events + runs + merges + translations + championships + notifications + settings


FILES = {
    'dataset.bin': dataset,
    'dataset_relayed.bin': lambda: dataset(relayed=True),
    'dataset_relayed_reduced.bin': lambda: dataset(relayed=True, reduced=True),
}


if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
