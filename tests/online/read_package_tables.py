#!/usr/bin/env python3
"""Reads the typed tables of an upload package (the bytes before encoding) as the results service does.

read_package_tables.py TABLES_FILE [TOP_NAME]
Walks the tables from the first byte, checks every table reached under a known column name
against the columns the service expects (name, kind, order; an empty table stands in for any),
and prints the whole tree as JSON: a table is {"columns": [[code, name], ...], "rows": [[value,
...], ...]}, a nested table is such an object. TOP_NAME names the outermost table ("root" for a
whole package). Exits 1 with a reason on any fault, or when anything but zeros (the writer's
unused buffer) follows the tables.
"""
import json
import struct
import sys

# The kinds of the column descriptions and the code bytes the package carries for them.
CODE = {0: 2, 1: 3, 2: 4, 3: 5, 4: 6, 5: 5, 6: 12, 7: 7, 8: 8, 9: 10, 100: 100}
U32, I32, DBL, TXT, TIME, DIFF, DATE, TAB = 0, 1, 2, 3, 4, 6, 7, 100

FIXED = {
    "root": [(TAB, "TableMember"), (TAB, "TablePackage")],
    "TableMember": [(TXT, "Loginname"), (TXT, "Password")],
    "TablePackage": [(TXT, "PackageName"), (TXT, "PackageState"), (U32, "PackageID"),
                     (U32, "PackageZTLVersion"), (U32, "PackagePlatformVersion"), (TXT, "Encoding"),
                     (TXT, "OS"), (TXT, "Path"), (U32, "TimeZoneOffset"), (U32, "ACP"),
                     (TAB, "TableField"), (TAB, "TableDecoder"), (TAB, "TableData"), (TAB, "TableTrack")],
    "TableField": [(I32, "FieldID"), (TXT, "FieldName"), (I32, "ShowOnQuelto")],
    "TableDecoder": [(U32, "DecoderID"), (I32, "DecoderType"), (TXT, "DecoderName"),
                     (TXT, "DecoderFirmwareVersion"), (TXT, "DecoderFirmwareDate"),
                     (TXT, "DecoderFirmwareTime"), (TXT, "DecoderIPAddress"), (TXT, "DecoderSubnetmask"),
                     (TXT, "DecoderMac"), (TAB, "TablePort")],
    "TablePort": [(I32, "PortType"), (I32, "PortRS232Port"), (U32, "PortBaudrate"), (TXT, "PortTCPIP"),
                  (I32, "PortTCPIPPort")],
    "TableData": [(I32, "CompetitorCount"), (I32, "TrackCount"), (I32, "EventCount"), (I32, "RunCount"),
                  (I32, "MergeCount")],
    "TableErrorReport": [(TXT, "Report")],
    "TableTrack": [(U32, "TrackID"), (U32, "TrackTimestamp"), (TXT, "TrackName"), (DBL, "TrackLength"),
                   (TXT, "TrackUnit"), (TAB, "TableEvent")],
    "TableEvent": [(U32, "EventID"), (U32, "EventTimestamp"), (TXT, "EventName"), (TXT, "EventDescription"),
                   (DATE, "EventDate"), (TXT, "EventFooter1"), (TXT, "EventFooter2"), (TXT, "EventFooter3"),
                   (TXT, "EventFooter4"), (I32, "sport"), (TAB, "TableEvent"), (TAB, "TableRun"),
                   (TAB, "TableMerge")],
    "TableRun": [(U32, "RunID"), (TXT, "RunName"), (DATE, "RunDate"), (U32, "RunType"),
                 (U32, "CountFirstPassing"), (U32, "CountDuringYellow"), (U32, "RaceDistance"),
                 (TIME, "RaceTime"), (I32, "ResultStatus"), (TXT, "NotQualifiedText"),
                 (TXT, "StartingGridHeader"), (TXT, "StartingGridFooter"), (TAB, "TableCompetitorResult"),
                 (TAB, "TableLapchart"), (TAB, "TableAnnouncement")],
    "TableMerge": [(U32, "RunID"), (TXT, "RunName"), (U32, "RunType"), (DATE, "RunDate"), (I32, "IsMerge"),
                   (TAB, "TableMergeRuns"), (TAB, "TableCompetitorResult"), (TAB, "TableAnnouncements")],
    "TableMergeRuns": [(U32, "ID"), (U32, "IsMerge"), (TXT, "Name")],
    "TableAnnouncement": [(U32, "AnnouncementID"), (TXT, "Text"), (U32, "Priority"), (DATE, "Timestamp")],
    "TableTransponder": [(TXT, "Transponder"), (TXT, "ShortNumber")],
}
FIXED["TableAnnouncements"] = FIXED["TableAnnouncement"]
# A run's competitor results: "Qualified", the results view's columns, then these.
RUN_RESULT_TAIL = [(DIFF, "DiffClass"), (DIFF, "GapClass"), (U32, "ExtraStatus"), (TIME, "PenaltyBestTm"),
                   (TIME, "PenaltyTotalTm"), (I32, "PenaltyLaps"), (TAB, "LapsTable")]


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        if self.at + size > len(self.data):
            raise Fault("the bytes end inside a value at %d" % self.at)
        chunk = self.data[self.at:self.at + size]
        self.at += size
        return chunk

    def text(self):
        end = self.data.find(b"\0", self.at)
        if end < 0:
            raise Fault("a text without its zero byte at %d" % self.at)
        value = self.data[self.at:end].decode("utf-8")
        self.at = end + 1
        return value

    def value(self, code, name, parent):
        if code in (2, 7, 8):
            return struct.unpack("<I", self.take(4))[0]
        if code == 3:
            return struct.unpack("<i", self.take(4))[0]
        if code == 4:
            return struct.unpack("<d", self.take(8))[0]
        if code in (6, 12):
            return struct.unpack("<q", self.take(8))[0]
        if code == 5:
            return self.text()
        if code in (10, 100):
            return self.table(name, parent)
        raise Fault("unknown kind code %d of column %s" % (code, name))

    def table(self, name, parent):
        columns_count, rows_count = struct.unpack("<II", self.take(8))
        columns = []
        for _ in range(columns_count):
            code = self.take(1)[0]
            columns.append([code, self.text()])
        check(name, parent, columns, rows_count)
        rows = [[self.value(code, col, name) for code, col in columns] for _ in range(rows_count)]
        return {"columns": columns, "rows": rows}


def expect(name, columns, wanted):
    got = [tuple(c) for c in columns]
    want = [(CODE[k], n) for k, n in wanted]
    if got != want:
        raise Fault("%s has columns %s, want %s" % (name, got, want))


def check(name, parent, columns, rows):
    if not columns:
        if rows:
            raise Fault("%s has rows but no columns" % name)
        return
    if name == "TablePackage" and columns and columns[-1][1] == "TableErrorReport":
        expect(name, columns, FIXED[name] + [(TAB, "TableErrorReport")])
    elif name == "TableCompetitorResult" and parent == "TableRun":
        if len(columns) < 8:
            raise Fault("the run's competitor results have %d columns" % len(columns))
        expect(name, columns[:1] + columns[-7:], [(U32, "Qualified")] + RUN_RESULT_TAIL)
    elif name in FIXED:
        expect(name, columns, FIXED[name])


def main():
    data = open(sys.argv[1], "rb").read()
    top = sys.argv[2] if len(sys.argv) > 2 else "root"
    reader = Reader(data)
    try:
        tree = reader.table(top, None)
        # The package compresses the writer's whole buffer: its unused growth follows as zeros.
        if any(data[reader.at:]):
            raise Fault("%d bytes after the tables, not all zero" % (len(data) - reader.at))
    except Fault as fault:
        print(fault)
        sys.exit(1)
    json.dump(tree, sys.stdout)


main()
