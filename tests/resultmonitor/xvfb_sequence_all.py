#!/usr/bin/env python3
"""A result-monitor sequence made in the designer and found under "All", in RaveloConsole on a
virtual X display (run under xvfb-run), on a fresh data folder of a new installation: the launch
pad starts its server, the "resultmonitor" console links to it; on its monitor's tab the race row's
"Select sequence..." opens the sequence chooser, whose "New..." opens the sequence editor; there a
new sequence "Board" that adjusts to the screen is made and saved with "Save as" into the
Sequences folder, and Close ends the editor without asking again. The chooser, still open, lists
"All" with the saved sequence in it; OK gives it to the race row, and the monitor configuration
the console writes when SIGTERM ends it names the file for the race. Screenshots of the whole
screen go to <build>/screenshots.

usage: xvfb_sequence_all.py <program folder> <screenshot folder>"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
for sub in ("support", "console", "setuppage", "resultpage"):
    sys.path.insert(0, os.path.join(here, "..", sub))
from xvfb_programs import (end_adopted, exit_code, outcome, program_environment, read, screenshot,  # noqa: E402
                           start_bound, wait_drawn, wait_for)
from xvfb_race_day import geometry, installation  # noqa: E402
from xvfb_points_day import titled, wait  # noqa: E402
from xvfb_smoke import PR_SET_CHILD_SUBREAPER, click, wait_keys, window_of, xdotool  # noqa: E402

# The monitor tab's race row and its two buttons, with the console's frame at 0, 0 in 1260 x 780.
RACE_ROW = (77, 430)
SELECT_SEQUENCE = (78, 752)
# From the top left of each dialog: the chooser's "New...", its first sequence and OK; the
# editor's "Save as" and Close; the sequence settings' name, "Adjust to screen" and OK.
CHOOSER_NEW, CHOOSER_ALL, CHOOSER_FIRST, CHOOSER_OK = (50, 394), (70, 101), (300, 115), (399, 394)
EDITOR_NEW, EDITOR_SAVE_AS, EDITOR_CLOSE = (39, 62), (165, 62), (787, 19)
SETTINGS_NAME, SETTINGS_ADJUST, SETTINGS_OK = (192, 124), (79, 207), (197, 250)


def dialog(pid, title, failures, what):
    """The top left of the process's window of that title once shown, None when it does not come."""
    if not wait(lambda: titled(pid, title)):
        failures.append(what)
        return None
    window = titled(pid, title)[-1]
    wait_drawn(window)
    x, y, _, _ = geometry(window)
    return x, y


def selected(origin, offset):
    """Whether the list row at that place is highlighted (selection blue behind it)."""
    screen = subprocess.run(["import", "-window", "root", "png:-"], capture_output=True).stdout
    mean = subprocess.run(["convert", "png:-", "-crop", "100x8+%d+%d" % (origin[0] + 20, origin[1] + offset[1] - 4),
                           "-scale", "1x1!", "-format", "%[fx:int(255*r)] %[fx:int(255*b)]", "info:"], input=screen,
                          capture_output=True).stdout.decode().split()
    return len(mean) == 2 and int(mean[0]) < 120 and int(mean[1]) > 150


def at(origin, offset):
    click(origin[0] + offset[0], origin[1] + offset[1])


def sequence_day(pid, root, out, shots, failures):
    click(*RACE_ROW)
    click(*SELECT_SEQUENCE)
    chooser = dialog(pid, "Select a sequence", failures, "Select sequence opened no chooser")
    if chooser is None:
        return
    at(chooser, CHOOSER_NEW)
    editor = dialog(pid, "Sequence editor", failures, "New in the chooser opened no sequence editor")
    if editor is None:
        return
    at(editor, EDITOR_NEW)
    settings = dialog(pid, "Sequence", failures, "New in the editor asked for no sequence settings")
    if settings is None:
        return
    click(settings[0] + SETTINGS_NAME[0], settings[1] + SETTINGS_NAME[1])
    xdotool("key", "ctrl+a")
    xdotool("type", "Board")
    at(settings, SETTINGS_ADJUST)
    at(settings, SETTINGS_OK)
    if not wait(lambda: not titled(pid, "Sequence")):
        failures.append("the sequence settings did not close")
    at(editor, EDITOR_SAVE_AS)
    if dialog(pid, "Save sequence as", failures, "Save as opened no file dialog") is None:
        return
    # Keys typed before the dialog has the focus go to the editor.
    if not wait_keys(titled(pid, "Save sequence as")):
        failures.append("the file dialog did not take the keys")
        return
    xdotool("type", "board")
    xdotool("key", "Return")
    saved = os.path.join(root, "data", "Sequences", "board.xseq")
    if not wait(lambda: os.path.exists(saved) and not titled(pid, "Save sequence as")):
        failures.append("Save as wrote no Sequences/board.xseq")
    elif 'adjusttoscreen="1"' not in read(saved) or 'name="Board"' not in read(saved):
        failures.append("the saved sequence is not the one made:\n" + read(saved)[:400])
    asked = len(read(out))
    at(editor, EDITOR_CLOSE)
    if not wait(lambda: not titled(pid, "Sequence editor")):
        failures.append("Close did not end the sequence editor")
    if len(read(out)) != asked:
        failures.append("closing right after Save as asked something: " + read(out)[asked:])
    wait_drawn()  # the chooser redrawn
    screenshot(shots, "xvfb-sequence-chooser-after-save")
    at(chooser, CHOOSER_ALL)
    if not wait(lambda: selected(chooser, CHOOSER_ALL), 5):
        failures.append("the chooser has no All row after the save")
    screenshot(shots, "xvfb-sequence-chooser-all")
    at(chooser, CHOOSER_FIRST)
    at(chooser, CHOOSER_OK)
    if not wait(lambda: not titled(pid, "Select a sequence"), 5):
        failures.append("OK in the chooser found no sequence under All")
        xdotool("key", "Escape")
    wait_drawn()
    screenshot(shots, "xvfb-sequence-race-row")


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-sequence-")
    env = program_environment(root, "xvfbsequence%d-" % os.getpid())
    console = os.path.join(installation(programs, root), "RaveloConsole")
    failures = []
    def start_pad(env):
        with open(root + "/pad.out", "w") as out:
            return subprocess.Popen([console], env=dict(env, RAVELO_DEBUG_LOG=root + "/pad.log"), stdout=out,
                                    stderr=subprocess.STDOUT)
    pad, linked = start_bound(start_pad, root + "/pad.out", "Linked to localhost", env)
    try:
        if not linked:
            failures.append("the launch pad did not link to its server")
        out = root + "/monitor.out"
        monitor = subprocess.Popen([console, "127.0.0.1", "resultmonitor"],
                                   env=dict(env, RAVELO_DEBUG_LOG=root + "/monitor.log"), stdout=open(out, "w"),
                                   stderr=subprocess.STDOUT)
        frame = window_of(monitor.pid)
        if not wait_for(out, "Started the preset resultmonitor") or frame is None:
            failures.append("the resultmonitor console showed no frame")
        else:
            xdotool("windowsize", frame[0], 1260, 780)
            xdotool("windowmove", frame[0], 0, 0)
            if not wait(lambda: geometry(frame[0]) == (0, 0, 1260, 780)):
                failures.append("the frame is at %s, not at 0, 0 in 1260 x 780" % (geometry(frame[0]),))
            wait_drawn()
            sequence_day(monitor.pid, root, out, shots, failures)
        for title, pid in (("resultmonitor console", monitor.pid), ("launch pad", pad.pid)):
            os.kill(pid, signal.SIGTERM)
            code = exit_code(pid)
            if code != 0:
                failures.append("the %s ended with %s" % (title, code))
        configuration = read(os.path.join(root, "data", "Config", "ResultMonitor.xconf"))
        race = configuration[configuration.find("<race"):][:300]
        print("the race's sequence in the configuration:", race)
        if "board.xseq" not in race:
            failures.append("the configuration names no board.xseq for the race:\n" + configuration[:600])
    finally:
        end_adopted("RaveloConsole", "RaveloServer")
    return outcome(failures, root, ["pad.out", "monitor.out"])


if __name__ == "__main__":
    sys.exit(main())
