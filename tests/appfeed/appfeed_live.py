#!/usr/bin/env python3
"""An app writer's live client of the app feed, from the schema files alone.

Commands:
  live PROTO_DIR PORT STATE_FILE   connects to 127.0.0.1:PORT, reads frames (u32 little-endian
                                   length, one View), keeps every view by row and unique id,
                                   applies the delete notices, and after each burst of frames
                                   writes what it holds to STATE_FILE (written whole, then
                                   renamed). Ends when the server closes the connection.
  stamps PROTO_DIR PORT OUT_FILE  connects as live does and, for the results only, writes one
                                   line "rx <number> <laps> <monotonic ns>" when a decoded row
                                   first shows a competitor on more laps, and at the end
                                   "bytes <n> <first ns> <last ns>" (what it read, when).
  still PORT SECONDS                connects with the smallest receive buffer and reads nothing for
                                   SECONDS, then reads on: prints "ended after <n> bytes" when
                                   the server has closed the connection, "open" when it still
                                   sends after 10 s more.
  run-passings DATA_DIR RUN_ID     prints the ids of the run's passings in Passings.data, the
                                   flag and dropped kinds (4, 5) left out, one line "passings ...".
The state file starts with the number of frames, the milliseconds from connecting to the first
frame and the number of messages per envelope member; then one line per row held; "end".
"""
import os
import select
import socket
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from appfeed_client import load_schema  # noqa: E402


class State:
    def __init__(self):
        self.tracks, self.events, self.runs = {}, {}, {}
        self.competitors = {}  # list id -> (type, {competitor id: info})
        self.timelines, self.sections = {}, {}
        self.results, self.runinfo, self.flags, self.announcements = {}, {}, {}, {}
        self.passings, self.laps, self.sectiontimes = {}, {}, {}
        self.deletes = []
        self.members = {}

    def apply(self, view):
        member = view.WhichOneof("msg")
        self.members[member] = self.members.get(member, 0) + 1
        m = getattr(view, member)
        if member == "track_view":
            for r in m.track_view_row:
                self.tracks[r.unique_id] = r
        elif member == "event_view":
            for r in m.event_view_row:
                self.events[r.unique_id] = r
        elif member == "run_view":
            for r in m.run_view_row:
                self.runs[r.unique_id] = r
        elif member == "competitor_view":
            held = self.competitors.setdefault(m.unique_id, [m.competitor_list_type, {}])
            held[0] = m.competitor_list_type
            for c in m.competitors:
                held[1][c.competitor_id] = c
        elif member == "timeline_view":
            for r in m.timeline_view_row:
                self.timelines[r.timeline_id] = r
        elif member == "section_view":
            for r in m.section_view_row:
                self.sections[(r.track_id, r.unique_id)] = r
        elif member == "result_view":
            for r in m.result_view_row:
                self.results[(m.run_id, r.row_id)] = r
        elif member == "runinfo_view":
            for r in m.run_info_view_row:
                self.runinfo[r.run_id] = r
        elif member == "flag_view":
            for r in m.flag_timings:
                self.flags[(m.run_id, r.unique_id)] = r
        elif member == "announcement_view":
            for r in m.announcement_row:
                self.announcements[(m.run_id, r.announcement_id)] = r
        elif member == "passing_view":
            for r in m.passings:
                self.passings[(m.run_id, r.passing_id)] = r
        elif member == "lap_times_view":
            for r in m.lap_times_view_row:
                self.laps[(m.run_id, r.unique_id)] = r
        elif member == "section_time_view":
            for r in m.section_times_view_row:
                self.sectiontimes[(m.run_id, r.unique_id)] = r
        elif member == "delete_track_message":
            self.deletes.append("delete track %s" % list(m.unique_id))
            for i in m.unique_id:
                self.tracks.pop(i, None)
        elif member == "delete_event_message":
            self.deletes.append("delete event %s" % list(m.unique_id))
            for i in m.unique_id:
                self.events.pop(i, None)
        elif member == "delete_run_message":
            self.deletes.append("delete run %s" % list(m.unique_id))
            for i in m.unique_id:
                self.runs.pop(i, None)
        elif member == "delete_competitor_message":
            self.deletes.append("delete competitors %d type %d %s" % (m.unique_id, m.competitor_list_type,
                                                                       list(m.competitor_id)))
            held = self.competitors.get(m.unique_id)
            if held is not None:
                for i in m.competitor_id:
                    held[1].pop(i, None)
                if not held[1]:
                    del self.competitors[m.unique_id]

    def lines(self):
        out = []
        for i, r in sorted(self.tracks.items()):
            out.append("track %d %s" % (i, r.name))
        for i, r in sorted(self.events.items()):
            out.append("event %d track %d %s" % (i, r.track_id, r.name))
        for i, r in sorted(self.runs.items()):
            out.append("run %d event %d %s running %d" % (i, r.event_id, r.name, r.is_running))
        for i, (kind, held) in sorted(self.competitors.items()):
            out.append("competitors %d type %d count %d numbers %s" % (
                i, kind, len(held), ",".join(c.number for _, c in sorted(held.items()))))
        for i, r in sorted(self.timelines.items()):
            out.append("timeline %d track %d %s lap %d pitin %d pitout %d" % (
                i, r.track_id, r.name, r.is_lap_counter, r.is_pit_in, r.is_pit_out))
        for (t, i), r in sorted(self.sections.items()):
            out.append("section %d/%d %s location %d type %d" % (t, i, r.short_name, r.section_location,
                                                                 r.section_type))
        for (run, row), r in sorted(self.results.items()):
            out.append("result %d %d no %s pos %d laps %d last %d" % (run, row, r.competitor.number, r.position,
                                                                      r.lap, r.last_lap_time))
        for (run, i), r in sorted(self.passings.items()):
            out.append("passing %d %d time %d timeline %d tx %d competitor %d" % (
                run, i, r.time_of_day, r.timeline_id, r.transponder_number, r.competitor_id))
        for (run, i), r in sorted(self.laps.items()):
            out.append("lap %d %d competitor %d lap %d time %d speed %.3f" % (run, i, r.competitor_id, r.lap,
                                                                              r.laptime, r.speed))
        for (run, i), r in sorted(self.sectiontimes.items()):
            out.append("sectiontime %d %d competitor %d section %d time %d" % (
                run, i, r.competitor_id, r.section_id, r.section_time))
        for i, r in sorted(self.runinfo.items()):
            out.append("runinfo %d %s" % (i, r.run_name))
        return out


def live(proto_dir, port, state_file):
    modules = load_schema(proto_dir)
    View = modules["RaveloViews"].View
    state = State()
    s = socket.create_connection(("127.0.0.1", int(port)))
    connected = time.monotonic()
    first = None
    frames = 0
    data = b""
    closed = False
    written_frames = -1
    while not closed:
        ready, _, _ = select.select([s], [], [], 0.05)
        if ready:
            chunk = s.recv(1 << 20)
            if not chunk:
                closed = True
            data += chunk
            at = 0
            while len(data) - at >= 4:
                (length,) = struct.unpack_from("<I", data, at)
                if len(data) - at - 4 < length:
                    break
                view = View()
                view.ParseFromString(data[at + 4:at + 4 + length])
                at += 4 + length
                frames += 1
                if first is None:
                    first = time.monotonic()
                state.apply(view)
            data = data[at:]
            continue
        if frames != written_frames or closed:
            written_frames = frames
            members = " ".join("%s=%d" % kv for kv in sorted(state.members.items()))
            head = ["frames %d" % frames,
                    "first_after_ms %d" % (-1 if first is None else int((first - connected) * 1000)),
                    "members %s" % members]
            text = "\n".join(head + state.lines() + state.deletes) + "\nend\n"
            with open(state_file + ".tmp", "w", encoding="utf-8", errors="backslashreplace") as f:
                f.write(text)
            os.replace(state_file + ".tmp", state_file)
    print("closed after %d frames" % frames)


def stamps(proto_dir, port, out_file):
    modules = load_schema(proto_dir)
    View = modules["RaveloViews"].View
    s = socket.create_connection(("127.0.0.1", int(port)))
    seen = {}
    lines = []
    data = b""
    total = 0
    first = last = 0
    while True:
        chunk = s.recv(1 << 20)
        if not chunk:
            break
        now = time.monotonic_ns()
        first = first or now
        last = now
        total += len(chunk)
        data += chunk
        at = 0
        while len(data) - at >= 4:
            (length,) = struct.unpack_from("<I", data, at)
            if len(data) - at - 4 < length:
                break
            view = View()
            view.ParseFromString(data[at + 4:at + 4 + length])
            at += 4 + length
            if view.WhichOneof("msg") != "result_view":
                continue
            decoded = time.monotonic_ns()
            for r in view.result_view.result_view_row:
                number = int(r.competitor.number or 0)
                if r.lap > seen.get(number, -1):
                    seen[number] = r.lap
                    lines.append("rx %d %d %d" % (number, r.lap, decoded))
        data = data[at:]
    with open(out_file, "w") as f:
        f.write("\n".join(lines + ["bytes %d %d %d" % (total, first, last)]) + "\n")


def still(port, seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
    s.connect(("127.0.0.1", int(port)))
    time.sleep(float(seconds))
    got = 0
    end = time.monotonic() + 10
    while time.monotonic() < end:
        ready, _, _ = select.select([s], [], [], 0.1)
        if not ready:
            continue
        try:
            chunk = s.recv(1 << 20)
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            print("ended after %d bytes" % got)
            return
        got += len(chunk)
    print("open")


def run_passings(data_dir, run_id):
    sys.path.insert(0, os.path.join(HERE, "..", "server"))
    import check_data_folder as c
    folder = os.path.join(data_dir, "Data") if os.path.isdir(os.path.join(data_dir, "Data")) else data_dir
    runs_reader, verdict = c.open_current(os.path.join(folder, "Runs.data"))
    if verdict:
        print("no runs: %s %s" % verdict)
        return
    runs = [c.read_run(runs_reader) for _ in range(runs_reader.u32())]
    data = open(os.path.join(folder, "Passings.data"), "rb").read()
    r = c.Reader(data)
    r.u32()
    passings = [c.read_fields(r, c.PASSING) for _ in range((len(data) - 4) // 60)]
    ids = []
    for run in runs:
        if run["id"] != int(run_id):
            continue
        for part in run["ranges"]:
            first, last = part["first"], part["last"]
            if first == c.OPEN:
                continue
            if last == c.OPEN:
                last = len(passings) - 1
            for p in passings[first:last + 1]:
                if (p["bits"] >> 2) & 7 not in (4, 5):
                    ids.append(p["id"])
    print("passings %s" % ",".join(str(i) for i in ids))


if __name__ == "__main__":
    if sys.argv[1] == "live":
        live(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "still":
        still(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "stamps":
        stamps(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        run_passings(sys.argv[2], sys.argv[3])
