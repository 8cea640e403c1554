#!/usr/bin/env python3
"""RaveloConsole's main window keeps its size and place when SIGTERM ends the console (run under
xvfb-run): against a RaveloServer on a fresh folder, `RaveloConsole 127.0.0.1` shows its frame
(the event wizard it opens on a fresh folder closed with Escape); the frame is moved and sized as
an operator would; SIGTERM ends the console with exit code 0 and the profile's "Frame" section
holds that place; the next console started shows its frame there. Screenshots of both frames go to
<build>/screenshots.

usage: xvfb_frame_placement.py <program folder> <screenshot folder>"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_programs import deadline_after  # noqa: E402
from xvfb_programs import (end_adopted, exit_code, outcome, program_environment, read, screenshot,  # noqa: E402
                           start_bound, wait_for)
from xvfb_smoke import PR_SET_CHILD_SUBREAPER, program_folder, xdotool  # noqa: E402

# Where the operator leaves the frame: left, top, width, height.
PLACE = (40, 30, 900, 600)


def frame_of(console, seconds=60):
    """The console's main window: its visible window whose title names the product (None once the
    console has ended)."""
    deadline = deadline_after(seconds)
    while time.time() < deadline and console.poll() is None:
        for window in xdotool("search", "--onlyvisible", "--pid", console.pid).split():
            if xdotool("getwindowname", window).startswith("Ravelo "):
                return window
        time.sleep(0.2)
    return None


def wait_shown(console, count, seconds=30):
    """Waits while the console lives until it shows at least (count > 0) or fewer than (-count)
    that many windows."""
    deadline = deadline_after(seconds)
    while time.time() < deadline and console.poll() is None:
        shown = len(xdotool("search", "--onlyvisible", "--pid", console.pid).split())
        if shown >= count if count > 0 else shown < -count:
            return True
        time.sleep(0.2)
    return False


def place_of(window):
    shape = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(shape["X"]), int(shape["Y"]), int(shape["WIDTH"]), int(shape["HEIGHT"])


def wait_place(window, seconds=10):
    """The window's place once it is PLACE, or where it is when the time is up."""
    deadline = deadline_after(seconds)
    while time.time() < deadline and place_of(window) != PLACE:
        time.sleep(0.1)
    return place_of(window)


def saved_place(profile):
    """The "Frame" section's place in the profile: left, top, width, height (None when missing)."""
    section = re.search(r"^\[Frame\]\s*$(.*?)(?=^\[|\Z)", read(profile), re.M | re.S)
    if section is None:
        return None
    values = dict(re.findall(r"^(\w+)=(-?\d+)\s*$", section.group(1), re.M))
    try:
        left, top = int(values["Left"]), int(values["Top"])
        return left, top, int(values["Right"]) - left, int(values["Bottom"]) - top
    except KeyError:
        return None


def start_console(folder, env, root, name):
    out = open(os.path.join(root, name + ".out"), "w")
    return subprocess.Popen([os.path.join(folder, "RaveloConsole"), "127.0.0.1"],
                            env=dict(env, RAVELO_DEBUG_LOG=os.path.join(root, name + ".log")), stdout=out,
                            stderr=subprocess.STDOUT)


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-placement-")
    env = program_environment(root, "xvfbplace%d-" % os.getpid())
    folder = program_folder(programs, root)
    profile = os.path.join(root, "data", "Config", "Ravelo.ini")
    failures = []
    def start_server(env):
        with open(root + "/server.out", "w") as out:
            return subprocess.Popen([os.path.join(folder, "RaveloServer")], env=env, stdout=out,
                                    stderr=subprocess.STDOUT)
    try:
        if not start_bound(start_server, root + "/server.out", "Discovery port", env, 120)[1]:
            failures.append("the server did not start")
        first = start_console(folder, env, root, "first")
        if not wait_for(root + "/first.out", "Started the preset", 120):
            failures.append("the console started no preset")
        frame = frame_of(first)
        if frame is None:
            failures.append("the console shows no frame")
        else:
            # The event wizard of the fresh folder, then the frame where the operator wants it.
            wait_shown(first, 2)
            xdotool("key", "Escape")
            if not wait_shown(first, -2):
                failures.append("Escape did not close the event wizard")
            # The frame shows maximised: restored first, as a window manager does (the display
            # has none), by a window state without the maximised ones.
            subprocess.run(["xprop", "-id", frame, "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE",
                            "_NET_WM_STATE_ABOVE"], check=True)
            # No wait: the console gets the state's change before the move and size, in the order
            # the display made them.
            xdotool("windowmove", frame, PLACE[0], PLACE[1])
            xdotool("windowsize", frame, PLACE[2], PLACE[3])
            print("placed:", wait_place(frame))
            screenshot(shots, "xvfb-frame-placed")
        os.kill(first.pid, signal.SIGTERM)
        code = exit_code(first.pid, 120)
        if code != 0:
            failures.append("SIGTERM ended the console with %s" % code)
        saved = saved_place(profile)
        print("saved:", saved)
        if saved != PLACE:
            failures.append("the profile keeps %s, not the frame's place %s" % (saved, PLACE))

        second = start_console(folder, env, root, "second")
        if not wait_for(root + "/second.out", "Started the preset", 120):
            failures.append("the second console started no preset")
        frame = frame_of(second)
        if frame is None:
            failures.append("the second console shows no frame")
        else:
            shown = wait_place(frame)
            print("shown again:", shown)
            if shown != PLACE:
                failures.append("the next console shows its frame at %s, not %s" % (shown, PLACE))
            screenshot(shots, "xvfb-frame-restored")
        os.kill(second.pid, signal.SIGTERM)
        if exit_code(second.pid, 120) != 0:
            failures.append("SIGTERM did not end the second console cleanly")
    finally:
        end_adopted("RaveloConsole", "RaveloServer")
    return outcome(failures, root, ("first.out", "second.out", "data/Config/Ravelo.ini"))


if __name__ == "__main__":
    sys.exit(main())
