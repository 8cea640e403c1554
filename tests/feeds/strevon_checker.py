#!/usr/bin/env python3
"""A scoreboard client of the Strevon feed on loopback that checks every line
it receives against the record table and the sending rules of the feed.

  strevon_checker.py PORT

Connects, answers "connected", then reads. Commands on standard input, one
answer block each, ending with the line "end":

  report BYTES   waits until BYTES bytes came (at most 20 s), then checks all
                 lines and answers "fail <reason>" per fault found, then
                 facts: "count <record> <n>", "cor <correction field>",
                 "board <record> <positions>", "numbers <record> <numbers>",
                 "flags <flag record fields>", "lines <n>"
  settle SECS    waits until nothing came for SECS (at most 20 s), then
                 answers as "report" does for the bytes received so far
  lines          every whole line received since the previous "lines", as
                 "line <arrival, CLOCK_MONOTONIC seconds> <line>"
  quit

Record fields (kind per field): Q quoted text, S quoted time hh:mm:ss, M quoted
time hh:mm:ss.mmm, N bare integer (possibly empty), T bare token without
comma or quote, D quoted date "dd Mon yy", X quoted correction +h:mm:ss.mmm.

A line equal to the last one of its slot is a fault outside a resend burst.
A burst starts with a client's first line, at "$I", at a "$C" equal to the
last one of its class (the run information repeated), and at a run of lines
for every position shown, "$H", "$G", "$SP", "$SR" each in ascending
position, then every "$C" and the "$B" (the feed's resend when its
connections change); it ends at the next "$J".
"""
import re
import socket
import sys
import threading
import time

RECORDS = {
    "A": "QQTQQQN",
    "B": "NQ",
    "C": "NQ",
    "COMP": "QQNQQQQ",
    "E": "QQ",
    "F": "NSSSQ",
    "I": "SD",
    "G": "NQTM",
    "H": "NQTM",
    "SR": "NQTMN",
    "SP": "NQTMN",
    "J": "QMM",
    "COR": "QQNMX",
}
KINDS = {
    "Q": r'"[^"\r\n]*"',
    "S": r'"\d{2,}:\d{2}:\d{2}"',
    "M": r'"\d{2,}:\d{2}:\d{2}\.\d{3}"',
    "N": r"-?\d*",
    "T": r'[^",\r\n]*',
    "D": r'"\d{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{2}"',
    "X": r'"[+-]\d+:\d{2}:\d{2}\.\d{3}"',
}
POSITION_RECORDS = ("G", "H", "SR", "SP")
BURST_AFTER_J = ("G", "SR", "H", "SP")
RESEND_ORDER = ("H", "G", "SP", "SR")


def split_fields(body):
    """Fields separated by commas; quoted fields hold no quote."""
    fields, current, quoted = [], "", False
    for c in body:
        if c == '"':
            quoted = not quoted
            current += c
        elif c == "," and not quoted:
            fields.append(current)
            current = ""
        else:
            current += c
    fields.append(current)
    return fields


def unquote(field):
    return field[1:-1] if field.startswith('"') else field


def seconds_of(text):
    h, m, s = unquote(text).split(":")
    return int(h) * 3600 + int(m) * 60 + int(s)


class Checker:
    def __init__(self):
        self.faults = []
        self.counts = {}
        self.classes = set()
        self.slots = {}
        self.board = {r: {} for r in POSITION_RECORDS}
        self.run_shown = False  # a "$B" since the last "$I"
        self.in_burst = True  # a client's first lines are the resend of what it missed
        self.expect_after = []  # record names that must follow, with the number
        self.exempt_number = None  # lines of a competitor repeated after its record changed
        self.flags = []
        self.last_flag_second = None
        self.cor = []

    def fault(self, text):
        if len(self.faults) < 50:
            self.faults.append(text)

    def check(self, lines):
        records = [self.parse(raw) for raw in lines]
        for index, record in enumerate(records):
            if record is None:
                continue
            if not self.in_burst and self.resend_starts(records, index):
                self.begin_resend()
            self.sequence(*record)
        self.finish()

    def parse(self, raw):
        """(name, fields, text) of a well-formed line, else None and a fault."""
        if not raw.endswith("\r\n") or not raw.startswith("$"):
            self.fault("framing %r" % raw)
            return None
        text = raw[:-2]
        name, _, body = text[1:].partition(",")
        kinds = RECORDS.get(name)
        if kinds is None:
            self.fault("unknown record %r" % text)
            return None
        fields = split_fields(body)
        if len(fields) != len(kinds):
            self.fault("field count %r" % text)
            return None
        for kind, field in zip(kinds, fields):
            if not re.fullmatch(KINDS[kind], field):
                self.fault("field %s %r in %r" % (kind, field, text))
                return None
        self.counts[name] = self.counts.get(name, 0) + 1
        return name, fields, text

    def resend_starts(self, records, index):
        """A full resend on a change of connections starts with a line for
        every position shown, all "$H", then all "$G", "$SP" and "$SR", each
        in ascending position, and goes on with every "$C" and the "$B". A
        line may be newer than the one shown: the feed may have stored it
        for a lap record that is still waiting."""
        expected = [(name, position) for name in RESEND_ORDER for position in sorted(self.board[name])]
        expected += [("C", number) for number in sorted(int(c) for c in self.classes)]
        expected += [("B",)] if self.run_shown else []
        ahead = [self.resend_key(record) for record in records[index:index + len(expected)]]
        return bool(expected) and ahead == expected

    @staticmethod
    def resend_key(record):
        if record is None:
            return None
        name, fields, _ = record
        if name in POSITION_RECORDS:
            return name, int(fields[0])
        if name == "C":
            return "C", int(fields[0])
        return (name,)

    def begin_resend(self):
        # A resend ends the burst of the lap record before it.
        if self.expect_after and not self.expect_after[0][2]:
            self.fault("lap record %s without its $G and $H" % self.expect_after[0][1])
        self.expect_after = []
        self.in_burst = True

    def sequence(self, name, fields, text):
        # The burst of a lap record: "$G", ["$SR"], "$H", ["$SP"] of its number.
        in_j_burst = False
        if self.expect_after:
            number = self.expect_after[0]
            if name in BURST_AFTER_J and unquote(fields[1]) == number[1]:
                order = BURST_AFTER_J.index(name)
                if order < number[0]:
                    self.fault("lap burst order %r" % text)
                in_j_burst = True
                number[0] = order + 1
                if name in ("H", "SP"):
                    number[2] = True
            else:
                if not number[2]:
                    self.fault("lap record %s without its $G and $H" % number[1])
                self.expect_after = []
        if name == "J":
            self.expect_after = [[0, unquote(fields[0]), False]]
            self.in_burst = False
        if name == "I":
            self.classes = set()
            self.board = {r: {} for r in POSITION_RECORDS}
            self.run_shown = False
            self.in_burst = True
        if name == "C":
            # A full resend starts with every class definition again.
            if self.slots.get(("C", fields[0])) == text:
                self.in_burst = True
            self.classes.add(fields[0])
        if name == "B":
            self.run_shown = True
        if name == "A" and fields[6] not in self.classes:
            self.fault("class %s used before its $C: %r" % (fields[6], text))
        if name == "COMP" and fields[2] not in self.classes:
            self.fault("class %s used before its $C: %r" % (fields[2], text))
        if name == "F":
            self.check_flag(fields)
        if name == "COR":
            self.cor.append(unquote(fields[4]))
        exempt = in_j_burst
        if name in ("A", "COMP"):
            self.exempt_number = unquote(fields[0])
        elif name in POSITION_RECORDS and unquote(fields[1]) == self.exempt_number:
            exempt = True
        else:
            self.exempt_number = None
        key = self.slot(name, fields)
        if key is not None:
            if self.slots.get(key) == text and not self.in_burst and not exempt:
                self.fault("unchanged line sent again %r" % text)
            self.slots[key] = text
        if name in POSITION_RECORDS:
            self.board[name][int(fields[0])] = unquote(fields[1])

    def check_flag(self, fields):
        second = seconds_of(fields[2])
        if self.last_flag_second is not None and second <= self.last_flag_second and second != 0:
            if not (self.last_flag_second > 86000 and second < 400):
                self.fault("flag time of day does not advance: %s" % fields[2])
        self.last_flag_second = second
        self.flags.append(",".join(fields))

    @staticmethod
    def slot(name, fields):
        if name in ("A", "COMP"):
            return (name, fields[0])
        if name == "C":
            return (name, fields[0])
        if name in ("B", "F"):
            return (name,)
        if name == "E":
            return (name, fields[0])
        if name in POSITION_RECORDS:
            return (name, fields[0])
        return None

    def finish(self):
        if self.expect_after and not self.expect_after[0][2]:
            self.fault("lap record %s without its $G and $H" % self.expect_after[0][1])


def main():
    port = int(sys.argv[1])
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    sock.settimeout(None)
    data = bytearray()
    arrivals = []  # (bytes received so far, monotonic time), one per chunk
    listed = [0]
    lock = threading.Condition()

    def reader():
        while True:
            try:
                chunk = sock.recv(65536)
            except OSError:
                chunk = b""
            with lock:
                if not chunk:
                    data.extend(b"")
                    lock.notify_all()
                    return
                data.extend(chunk)
                arrivals.append((len(data), time.monotonic()))
                lock.notify_all()

    threading.Thread(target=reader, daemon=True).start()
    print("connected", flush=True)
    for command in sys.stdin:
        words = command.split()
        if not words or words[0] == "quit":
            break
        if words[0] == "lines":
            with lock:
                received = bytes(data)
                chunks = list(arrivals)
            last = received.rfind(b"\r\n", listed[0])
            end = last + 2 if last >= 0 else listed[0]
            at = 0
            offset = listed[0]
            for raw in received[listed[0]:end].split(b"\r\n")[:-1]:
                offset += len(raw) + 2
                while chunks[at][0] < offset:
                    at += 1
                print("line %.4f %s" % (chunks[at][1], raw.decode("cp1252")))
            listed[0] = max(listed[0], end)
            print("end", flush=True)
            continue
        if words[0] in ("report", "settle"):
            deadline = time.monotonic() + 20
            with lock:
                if words[0] == "report":
                    wanted = int(words[1])
                    while len(data) < wanted and time.monotonic() < deadline:
                        lock.wait(0.5)
                else:
                    quiet = min(float(words[1]), 20.0)
                    while time.monotonic() < deadline:
                        seen = len(data)
                        lock.wait(quiet)
                        if len(data) == seen:
                            break
                    wanted = len(data)
                received = bytes(data)
            checker = Checker()
            if len(received) != wanted:
                checker.fault("received %d bytes of %d" % (len(received), wanted))
            lines = received.decode("cp1252").splitlines(keepends=True)
            checker.check(lines)
            if len(words) > 2 and words[2] == "dump":
                for raw in lines:
                    print("raw", raw.rstrip("\r\n"))
            for fault in checker.faults:
                print("fail", fault)
            for name in sorted(checker.counts):
                print("count", name, checker.counts[name])
            for correction in checker.cor:
                print("cor", correction)
            for name in POSITION_RECORDS:
                positions = sorted(checker.board[name])
                print("board", name, ",".join(str(p) for p in positions))
                print("numbers", name, ",".join(sorted(checker.board[name].values())))
            for flag in checker.flags:
                print("flags", flag)
            print("lines", len(lines))
            print("end", flush=True)
    sock.close()


if __name__ == "__main__":
    main()
