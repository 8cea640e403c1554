#!/usr/bin/env python3
"""A TCP client of a multiloop or RIS feed on loopback that parses every
record as bytes and checks it against the feed's record table; driven by
line commands on standard input, one answer line each.

  ml_records.py PORT SEPARATOR_HEX EXTRAS [DRIVER_ID]

SEPARATOR_HEX is the field separator as hex bytes ("a6" multiloop, "c2a6"
RIS); EXTRAS the number of extra entrant columns; DRIVER_ID 1 when "C"
carries the driver name. Records are "$" type sep update sep reference sep
run sep body "\\r\\n".

  count            records received so far
  wait N SECS      waits until N records have come; answers the count
  quiet SECS       waits until nothing came for SECS; answers the count
  show TYPE        the records of a type: one line "UPDATE|REF|RUN|f1|f2..."
                   each (bytes above 0x7F as \\xNN), then "end"
  check            the record table's rules over every record: "ok" or
                   "fail <reason>; ..."
  heartbeat        "H" once per 1.0 s +- 0.2 s, sequence +1: "ok" or "fail ..."
  repeats TYPE RATE [N]  the gaps between "R" records of a type that come
                   alone (not in a resend burst) are (5 x RATE + 2) x 200 ms
                   +- 0.2 s: "ok N" or "fail ..."; with N, first waits (at
                   most 20 s) until N such repeats came or a gap is wrong
  resend FROM      waits (at most 10 s) for the first full resend among the
                   records from index FROM on: a run of "R" records of two
                   types or more that repeats the last body of every stored
                   record received before it: "ok TYPE:N ..." (records per
                   type), "none", or "fail ..." for the first such run
  quit
"""
import socket
import sys
import threading
import time

START = b"$"
END = b"\r\n"

# Field counts of the record table (bodies plus the four heads).
FIXED_FIELDS = {"H": 5, "F": 11, "N": 5, "V": 3, "R": 6, "S": 6, "I": 4, "L": 7, "A": 6}


class Reader(threading.Thread):
    def __init__(self, sock):
        super().__init__(daemon=True)
        self.sock = sock
        self.lock = threading.Lock()
        self.records = []  # (receipt time, raw bytes without start and end)
        self.last = time.monotonic()
        self.garbage = []

    def run(self):
        pending = b""
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            now = time.monotonic()
            pending += data
            while True:
                end = pending.find(END)
                if end < 0:
                    break
                line, pending = pending[:end], pending[end + len(END):]
                with self.lock:
                    if line.startswith(START):
                        self.records.append((now, line[len(START):]))
                    else:
                        self.garbage.append(line)
                    self.last = now

    def snapshot(self):
        with self.lock:
            return list(self.records), list(self.garbage)


def split(raw, sep):
    parts = raw.split(sep)
    if len(parts) < 4:
        return None
    return {"type": parts[0].decode("latin-1"), "update": parts[1].decode("latin-1"),
            "ref": parts[2].decode("latin-1"), "run": parts[3], "fields": parts[4:]}


def hexnum(field):
    if isinstance(field, str):
        field = field.encode("latin-1")
    if not field or any(c not in b"0123456789ABCDEF" for c in field):
        raise ValueError("not a number: %r" % field)
    return int(field, 16)


def printable(data):
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else "\\x%02X" % b for b in data)


class Checker:
    def __init__(self, sep, extras, driver):
        self.sep = sep
        self.extras = extras
        self.driver = driver

    def field_count(self, record):
        t = record["type"]
        if t in FIXED_FIELDS:
            return FIXED_FIELDS[t]
        if t == "C":
            return 22 if self.driver else 21
        if t == "E":
            return self.extras + 8
        if t == "T":
            n = len(record["fields"])
            return n if n == 0 or (n >= 4 and (n - 4) % 4 == 0) else -1
        return None

    def check(self, records):
        problems = []
        flag_letter = None
        seen_c = {}
        seen_i = {}
        seen_a = {}
        for index, (_, raw) in enumerate(records):
            r = split(raw, self.sep)
            where = "#%d %s" % (index, printable(raw[:40]))
            if r is None:
                problems.append("%s: too few fields" % where)
                continue
            t, update, fields = r["type"], r["update"], r["fields"]
            if update not in ("N", "U", "R"):
                problems.append("%s: update letter %r" % (where, update))
            expected = self.field_count(r)
            if expected is None:
                problems.append("%s: unknown type" % where)
                continue
            if len(fields) != expected:
                problems.append("%s: %d fields, %d expected" % (where, len(fields), expected))
                continue
            try:
                if t in ("I", "E", "A") and fields[-1] != b"":
                    problems.append("%s: last field not empty" % where)
                if t == "C":
                    key, laps = hexnum(fields[2]), hexnum(fields[3])
                    if hexnum(r["ref"]) != ((key << 16) + (laps & 0xFFFF)) & 0xFFFFFFFF:
                        problems.append("%s: reference is not key << 16 + laps" % where)
                    if fields[13] != fields[0] or fields[14] != fields[7]:
                        problems.append("%s: fields 14/15 differ from 1/8" % where)
                    if len(fields[1]) > 4:
                        problems.append("%s: number longer than 4 bytes" % where)
                    # "U" keeps the laps of the last record; "N" is a new row
                    # (also one that came back) or new laps.
                    if update != "R":
                        last = seen_c.get(key)
                        if update == "U" and last != laps:
                            problems.append("%s: U after laps %s" % (where, last))
                        seen_c[key] = laps
                if t == "E":
                    if fields[1] != fields[5 + self.extras + 1]:
                        problems.append("%s: key not repeated" % where)
                    if hexnum(fields[4]) != self.extras + 1:
                        problems.append("%s: text count" % where)
                if t == "I" and update != "R":
                    row = hexnum(r["ref"])
                    if row not in seen_i and update != "N":
                        problems.append("%s: first lap row not N" % where)
                    seen_i[row] = True
                if t == "I" and hexnum(fields[1]) != hexnum(r["ref"]):
                    problems.append("%s: row id differs from reference" % where)
                if t == "A":
                    ident = hexnum(r["ref"])
                    state = fields[1]
                    if update == "N" and (ident in seen_a or state != b"A"):
                        problems.append("%s: N for an announcement sent before" % where)
                    if update == "U" and (ident not in seen_a or state not in (b"M", b"D")):
                        problems.append("%s: U without M or D" % where)
                    if update != "R":
                        seen_a[ident] = True
                        if state == b"D":
                            del seen_a[ident]
                    if len(fields[4]) > 200:
                        problems.append("%s: text longer than 200 bytes" % where)
                # "C" in a body stands for an inactive run, whatever the flag.
                if t == "F" and update != "R" and fields[0] != b"C":
                    letter = fields[0]
                    if flag_letter is not None and update == "N" and letter == flag_letter:
                        problems.append("%s: F without a letter change" % where)
                    flag_letter = letter
                if t == "H":
                    hexnum(r["ref"])
            except ValueError as e:
                problems.append("%s: %s" % (where, e))
        return problems

    def heartbeat(self, records):
        beats = []
        for when, raw in records:
            r = split(raw, self.sep)
            if r is not None and r["type"] == "H":
                beats.append((when, hexnum(r["ref"])))
        if len(beats) < 3:
            return ["only %d heartbeats" % len(beats)]
        problems = []
        for (t0, s0), (t1, s1) in zip(beats, beats[1:]):
            if s1 != s0 + 1:
                problems.append("sequence %d after %d" % (s1, s0))
            if abs((t1 - t0) - 1.0) > 0.2:
                problems.append("gap %.3f s" % (t1 - t0))
        return problems

    def repeats(self, records, kind, rate):
        parsed = [(when, r) for when, raw in records for r in [split(raw, self.sep)] if r is not None]
        times = []
        for when, r in parsed:
            if r["type"] != kind or r["update"] != "R":
                continue
            # A full resend sends the records of several kinds together.
            burst = any(o["update"] == "R" and o["type"] != kind and abs(w - when) < 0.01 for w, o in parsed)
            # The records of one repeat go out together.
            if not burst and (not times or when - times[-1] > 0.05):
                times.append(when)
        if len(times) < 2:
            return ["only %d repeats" % len(times)], 0
        want = (5 * rate + 2) * 0.2
        problems = ["gap %.3f s, %.3f expected" % (b - a, want) for a, b in zip(times, times[1:])
                    if abs((b - a) - want) > 0.2]
        return problems, len(times)


# The records the writers keep and resend, and what tells one of a type from
# another ("I" is left out: its "R" also marks a changed lap row).
STORED = {"C": "key", "E": "ref", "A": "ref", "S": "ref", "T": None, "R": None, "F": None, "N": None, "V": None}


def identity(record):
    how = STORED.get(record["type"], "none")
    if how == "none":
        return None
    if how == "key":
        return record["type"], hexnum(record["fields"][2])
    if how == "ref":
        return record["type"], hexnum(record["ref"])
    return record["type"], None


def resend(records, sep, start):
    """(answer, problems) for the first full resend from index start on: the
    first run of "R" records of two types or more that repeats the last body
    of every stored record received before it (the problems of the first
    such run when none does)."""
    parsed = [(when, split(raw, sep)) for when, raw in records]
    first = None
    i = start
    while i < len(parsed):
        # The records of one resend come together, a tick apart from others.
        burst = []
        previous = parsed[i][0]
        for when, r in parsed[i:]:
            if r is None or r["update"] != "R" or identity(r) is None or when - previous > 0.1:
                break
            burst.append(r)
            previous = when
        if len({r["type"] for r in burst}) < 2:
            i += max(1, len(burst))
            continue
        # A burst at the end may still be coming.
        if i + len(burst) == len(parsed) and time.monotonic() - parsed[-1][0] < 0.2:
            break
        problems = missing(parsed[:i], burst)
        counts = {}
        for r in burst:
            counts[r["type"]] = counts.get(r["type"], 0) + 1
        answer = "ok " + " ".join("%s:%d" % (t, counts[t]) for t in sorted(counts))
        if not problems:
            return answer, []
        if first is None:
            first = (answer, problems)
        i += len(burst)
    return first if first is not None else ("none", [])


def missing(before, burst):
    """The stored records received before the burst whose last body it does
    not repeat."""
    last = {}
    for _, r in before:
        if r is None or identity(r) is None:
            continue
        if r["type"] == "A" and r["fields"][1] == b"D":
            last.pop(identity(r), None)
        else:
            last[identity(r)] = r["fields"]
    repeated = {}
    for r in burst:
        repeated.setdefault(identity(r), []).append(r["fields"])
    return ["%s %s not repeated" % key for key, fields in last.items() if fields not in repeated.get(key, [])]


def main(argv):
    port = int(argv[1])
    sep = bytes.fromhex(argv[2])
    extras = int(argv[3])
    driver = len(argv) > 4 and argv[4] == "1"
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    sock.settimeout(None)
    reader = Reader(sock)
    reader.start()
    checker = Checker(sep, extras, driver)
    print("connected", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command = words[0]
        records, garbage = reader.snapshot()
        if command == "count":
            print(len(records), flush=True)
        elif command == "wait":
            want, seconds = int(words[1]), min(float(words[2]), 60.0)
            deadline = time.monotonic() + seconds
            while len(reader.snapshot()[0]) < want and time.monotonic() < deadline:
                time.sleep(0.005)
            print(len(reader.snapshot()[0]), flush=True)
        elif command == "quiet":
            seconds = min(float(words[1]), 10.0)
            deadline = time.monotonic() + 30.0
            while time.monotonic() - reader.last < seconds and time.monotonic() < deadline:
                time.sleep(0.01)
            print(len(reader.snapshot()[0]), flush=True)
        elif command == "show":
            for _, raw in records:
                r = split(raw, sep)
                if r is not None and r["type"] == words[1]:
                    parts = [r["update"].encode(), r["ref"].encode(), r["run"]] + r["fields"]
                    print("|".join(printable(p) for p in parts), flush=True)
            print("end", flush=True)
        elif command == "check":
            problems = checker.check(records) + ["not a record: %s" % printable(g[:40]) for g in garbage]
            print("ok" if not problems else "fail " + "; ".join(problems[:8]), flush=True)
        elif command == "heartbeat":
            problems = checker.heartbeat(records)
            print("ok" if not problems else "fail " + "; ".join(problems[:8]), flush=True)
        elif command == "repeats":
            want = int(words[3]) if len(words) > 3 else 0
            deadline = time.monotonic() + 20.0
            while True:
                problems, count = checker.repeats(records, words[1], int(words[2]))
                if count >= want or (problems and count >= 2) or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
                records = reader.snapshot()[0]
            print("ok %d" % count if not problems else "fail " + "; ".join(problems[:8]), flush=True)
        elif command == "resend":
            deadline = time.monotonic() + 10.0
            while True:
                try:
                    answer, problems = resend(records, sep, int(words[1]))
                except ValueError as e:
                    answer, problems = "fail", [str(e)]
                if (not problems and answer != "none") or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
                records = reader.snapshot()[0]
            print(answer if not problems else "fail " + "; ".join(problems[:8]), flush=True)
        elif command == "quit":
            break
        else:
            print("unknown %s" % command, flush=True)
    sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
