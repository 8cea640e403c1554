#!/usr/bin/env python3
"""Runs ViewReplay over every replay file and checks the texts it writes:
each JSON fragment parses with Python's json once wrapped in braces (a list
of column names and rows of as many strings), and each XML text passes
xmllint --noout.

    check_view_texts.py <ViewReplay program> <replay files...>
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile


def check_json(path):
    with open(path, 'rb') as f:
        fragment = f.read().decode('utf-8')
    table = json.loads('{' + fragment + '}')
    columns = table['columns']
    if not all(isinstance(c, str) for c in columns):
        return 'column names are not strings'
    for row in table['rows']:
        if len(row) != len(columns) or not all(isinstance(t, str) for t in row):
            return 'row %r does not match %d columns' % (row, len(columns))
    return None


def main(program, replays):
    failures = []
    root = tempfile.mkdtemp(prefix='ravelo-view-texts-', dir=os.environ.get('TMPDIR'))
    try:
        for replay in replays:
            folder = os.path.join(root, os.path.basename(replay))
            os.makedirs(folder)
            run = subprocess.run([program, replay, '--texts', folder], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append('%s: replay failed\n%s' % (replay, run.stderr))
                continue
            texts = sorted(glob.glob(os.path.join(folder, '*.json')))
            if not texts:
                failures.append('%s: no texts written' % replay)
            for path in texts:
                try:
                    problem = check_json(path)
                except ValueError as error:
                    problem = str(error)
                if problem:
                    failures.append('%s: %s' % (path, problem))
            xml = sorted(glob.glob(os.path.join(folder, '*.xml')))
            lint = subprocess.run(['xmllint', '--noout'] + xml, capture_output=True, text=True)
            if lint.returncode != 0:
                failures.append('%s: xmllint\n%s' % (replay, lint.stderr))
            print('%s: %d JSON and %d XML texts' % (os.path.basename(replay), len(texts), len(xml)))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
