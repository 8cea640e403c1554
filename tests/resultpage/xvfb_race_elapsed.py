#!/usr/bin/env python3
"""A finished simulated race's elapsed time, in RaveloConsole on a virtual X display (run under
xvfb-run), on a fresh data folder of a new installation: the event, a group of two races and its
competitors made as on the points day, the scoreboard feed turned on; on the timing page the first
race gets its green flag and RaveloTrackSim races it on the real clock, then the finish flag.
A plain TCP client reads the scoreboard feed: after the finish the server's run information ("$F")
says "Finish", its elapsed time lies between the green flag's time to the winner's last crossing
as the simulator stamped it and to the finish flag (the clock of a running run goes on after the
finish flag until the run stops). The results page then shows the race (its header's Elapsed in the screenshot).

usage: xvfb_race_elapsed.py <program folder> <screenshot folder> <RaveloTrackSim>"""
import os
import subprocess
import sys
import time

# The points day puts the other runs' helpers on the path.
from xvfb_points_day import COMPETITORS, FeedReader, act, scoreboard_feed, settled, show, sim_environment, wait
from xvfb_points_day import popup
from xvfb_fresh_race import run_fresh_race
from xvfb_programs import free_port, read, screenshot
from xvfb_smoke import click, xdotool

GREEN = (270, 186)


def local_time():
    """The computer's local time in microseconds: the clock the simulator stamps its passings with."""
    return int((time.time() + time.localtime().tm_gmtoff) * 1e6)


def flag_records(feed):
    """The feed's "$F" records: (flag, elapsed in seconds) each."""
    found = []
    for line in feed.decode("cp1252", "replace").splitlines():
        fields = [field.strip().strip('"') for field in line.split(",")]
        if fields[0] == "$F" and len(fields) >= 6:
            h, m, s = (fields[4].split(":") + ["0", "0"])[:3]
            try:
                found.append((fields[5].strip(), int(h) * 3600 + int(m) * 60 + float(s)))
            except ValueError:
                continue
    return found


def race(pid, sim, root, reader, failures):
    """The first race: its green flag (the local time when given), the simulator to its end,
    the finish flag; the two flags' times and the simulator's output."""
    show(pid, "Rezoze", failures)
    popup(pid, 200, 148)  # the run picker
    act(failures, "choosing the race", lambda: xdotool("key", "End", "Up", "Return"))
    before = local_time()
    act(failures, "the green flag", lambda: click(*GREEN))
    # The flag is given by the click; the screen changes after it.
    green = before
    env = sim_environment(pid)
    port = int(env["RAVELO_KERNEL_PORT_BASE"]) + 88
    out_path = os.path.join(root, "sim.out")
    with open(out_path, "w") as out:
        code = subprocess.run([sim, "--server", "127.0.0.1:%d" % port, "--track", "oval",
                               "--competitors", str(len(COMPETITORS)),
                               "--laps", "3", "--factor", "20", "--seconds", "60", "--seed", "3"], env=env,
                              stdout=out, stderr=subprocess.STDOUT, timeout=180).returncode
    if code != 0 or "standing " not in read(out_path):
        failures.append("RaveloTrackSim raced no whole race (exit %s):\n%s" % (code, read(out_path)))
    # The run's own finish needs its laps set; the operator gives the finish flag.
    finish = local_time()
    act(failures, "the finish flag", lambda: click(398, 186))
    return green, finish, read(out_path)


def main():
    programs, shots, sim = sys.argv[1], sys.argv[2], sys.argv[3]

    def steps(pid, root, failures):
        port = free_port()
        scoreboard_feed(pid, port, failures)
        reader = FeedReader(port)
        reader.start()
        green, finish, report = race(pid, sim, root, reader, failures)
        # The winner's last crossing: the last passing of the first standing's transponder.
        winner = [int(line.split()[2]) for line in report.splitlines() if line.startswith("standing 1 ")]
        crossings = [int(line.split()[1]) for line in report.splitlines()
                     if line.startswith("passing ") and winner and
                     (int(line.split()[2]) & 0xFFFFFF) == COMPETITORS[winner[0] - 1][3]]
        wait(lambda: [r for r in flag_records(reader.data) if r[0].startswith("Finish")], 15)
        reader.done.set()
        reader.join()
        records = flag_records(reader.data)
        finished = [record for record in records if record[0].startswith("Finish")]
        by_simulator = (crossings[-1] - green) / 1e6 if crossings else None
        by_flags = (finish - green) / 1e6
        print("green at %d, the winner %s crossed last at %s: %s s; the finish flag after %.1f s; $F after the "
              "finish %s" % (green, winner, crossings[-1:], by_simulator, by_flags, finished[:1] + finished[-1:]))
        if not finished:
            failures.append("the run information never said Finish after the finish flag:\n%s" % records[-5:])
        elif by_simulator is not None:
            first = finished[0][1]
            # The feed gives whole seconds, and the flag fell within the click's screen change.
            if not by_simulator - 1.5 <= first <= by_flags + 1.5:
                failures.append("the elapsed time at the finish is %s s, green to the winner's last crossing %.1f s,"
                                " to the finish flag %.1f s" % (first, by_simulator, by_flags))
        show(pid, "Results", failures)
        act(failures, "opening the group in the tree", lambda: click(229, 168))
        act(failures, "choosing the race in the tree", lambda: click(326, 186))
        settled(b"")
        screenshot(shots, "xvfb-race-elapsed-results")

    return run_fresh_race(programs, shots, "race-elapsed", steps)


if __name__ == "__main__":
    sys.exit(main())
