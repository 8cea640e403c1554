#!/usr/bin/env python3
"""An app writer's reader of the app feed, from the schema files alone.

Compiles the schema with protoc --python_out into a temporary folder and imports the generated
classes. Commands:
  goldens PROTO_DIR TABLE   builds every case of the wire table from its text form, prints
                            "ok <name>" or "FAIL <name> ..." per case, then "done".
  stream PROTO_DIR FILE     reads the framed messages of FILE (u32 little-endian length, one
                            View), applies them as a client does (a row replaces the row of its
                            id) and prints per message "message <n> run <id> rows <count>", per
                            kept row one "row ..." line, per kept row "name <number> <name>", then "end". A message that is not valid
                            (a text not UTF-8 among them) ends the script with an error.
"""
import importlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")


def load_schema(proto_dir):
    out = tempfile.mkdtemp(prefix="appfeed_py_")
    files = sorted(f for f in os.listdir(proto_dir) if f.endswith(".proto"))
    subprocess.run(["protoc", "-I", proto_dir, "--python_out", out] + files, check=True)
    sys.path.insert(0, out)
    try:
        return {f[:-6]: importlib.import_module(f[:-6] + "_pb2") for f in files}
    finally:
        # Loaded whole: the generated files are not needed again.
        sys.path.remove(out)
        shutil.rmtree(out, ignore_errors=True)


def message_class(modules, full_name):
    package, name = full_name.split(".")
    return getattr(modules[package], name)


def goldens(proto_dir, table):
    from google.protobuf import text_format

    modules = load_schema(proto_dir)
    for line in open(table, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        name, type_name, text, hex_bytes = (part.strip() for part in line.rstrip("\n").split("|"))
        message = message_class(modules, type_name)()
        text_format.Parse(text, message)
        got = message.SerializeToString().hex(" ").upper()
        want = " ".join(hex_bytes.split()).upper()
        if got != want:
            print("FAIL %s got [%s] want [%s]" % (name, got, want))
            continue
        again = message_class(modules, type_name)()
        again.ParseFromString(bytes.fromhex(want))
        print("ok %s" % name if again == message else "FAIL %s does not read back" % name)
    # The competitor's class, a reserved word in Python, is reached by name.
    info = modules["RaveloBaseMessages"].CompetitorInformation()
    info.ParseFromString(bytes.fromhex("2A 02 4B 31"))
    print("ok class field" if getattr(info, "class") == "K1" else "FAIL class field")
    print("done")


def stream(proto_dir, path):
    modules = load_schema(proto_dir)
    View = modules["RaveloViews"].View
    data = open(path, "rb").read()
    rows = {}
    at = 0
    count = 0
    while at + 4 <= len(data):
        (length,) = struct.unpack_from("<I", data, at)
        at += 4
        view = View()
        view.ParseFromString(data[at:at + length])  # a proto3 reader: refuses invalid UTF-8
        at += length
        count += 1
        member = view.WhichOneof("msg")
        results = view.result_view
        print("message %d %s run %d rows %d" % (count, member, results.run_id, len(results.result_view_row)))
        for row in results.result_view_row:
            rows[row.row_id] = row
    if at != len(data):
        print("cut message at %d" % at)
    for row_id in sorted(rows):
        r = rows[row_id]
        sections = ",".join("%s=%d/%.3f" % (s.name, s.time, s.speed) for s in r.section)
        best = ",".join("%s=%d/%.3f" % (s.name, s.time, s.speed) for s in r.best_section)
        drivers = ",".join("%s:%d" % (d.name, d.laps) for d in r.driver_info)
        print("row %d no %s pos %d laps %d gap %d/%d diff %d/%d best %d last %d/%d sec %s best %s drivers %s"
              % (r.row_id, r.competitor.number, r.position, r.lap, r.gap_laps, r.gap_time, r.diff_laps,
                 r.diff_time, r.best_times.best_lap_time, r.last_lap_time, r.last_lap_time_indicator,
                 sections or "-", best or "-", drivers or "-"))
    for row_id in sorted(rows):
        print("name %s %s" % (rows[row_id].competitor.number, rows[row_id].competitor.name))
    print("end")


if __name__ == "__main__":
    if sys.argv[1] == "goldens":
        goldens(sys.argv[2], sys.argv[3])
    else:
        stream(sys.argv[2], sys.argv[3])
