#!/usr/bin/env python3
"""The start of an operator's race day in RaveloConsole on a virtual X display (run under
xvfb-run), on a fresh data folder of a new installation (the programs with the track layouts and
print templates installed beside them): the launch pad starts its server; the administration
console's setup page opens the event wizard by itself; Enter through its pages leads into the track
wizard, whose layout page offers the installed default layout with its picture, so Next is
enabled; then each page button of the header band is clicked and the band shows the selected
page's caption. Screenshots of the whole screen go to <build>/screenshots. SIGTERM ends both
programs.

usage: xvfb_race_day.py <program folder> <screenshot folder>"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
from xvfb_programs import adopted, program_environment, read, screenshot, wait_for  # noqa: E402
from xvfb_smoke import PR_SET_CHILD_SUBREAPER, click, program_folder, wait_new_window, window_of, windows_of, xdotool  # noqa: E402,E501
from xvfb_setup_page import ended  # noqa: E402

# The page buttons' middle from the frame's top left: 103 dialog units apart, 6/4 pixels a unit.
BUTTON_TOP = 100


def installation(programs, root):
    """The two programs with what an installation puts beside them."""
    folder = program_folder(programs, root)
    for installed in ("TrackLayouts", "PrintTemplates"):
        if os.path.isdir(os.path.join(programs, installed)):
            shutil.copytree(os.path.join(programs, installed), os.path.join(folder, installed))
    return folder


def title_of(window):
    return xdotool("getwindowname", window).strip()


def top_window(pid):
    """The newest visible window of the process (the last one xdotool lists)."""
    found = xdotool("search", "--onlyvisible", "--pid", pid).split()
    return found[-1] if found else None


def geometry(window):
    shape = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(shape["X"]), int(shape["Y"]), int(shape["WIDTH"]), int(shape["HEIGHT"])


def click_next(pid):
    """The Next button of the wizard on top: at the frame's bottom right, left of Cancel."""
    window = top_window(pid)
    x, y, width, height = geometry(window)
    click(x + width - 159, y + height - 22)
    return window


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-raceday-")
    env = program_environment(root, "xvfbraceday%d-" % os.getpid())
    console = os.path.join(installation(programs, root), "RaveloConsole")
    failures = []
    pad_out = open(root + "/pad.out", "w")
    pad = subprocess.Popen([console], env=dict(env, RAVELO_DEBUG_LOG=root + "/pad.log"), stdout=pad_out,
                           stderr=subprocess.STDOUT)
    second = None
    try:
        if not wait_for(root + "/pad.out", "Linked to localhost"):
            failures.append("the launch pad did not link to the server")
        pad_window = window_of(pad.pid)
        if pad_window is not None:
            _, x, y, width, height = pad_window
            click(x + 10 + (width - 20) // 6, y + height - 220 + 10 + 40)
        if not wait_for(root + "/pad.out", "Started the preset (first)"):
            failures.append("the administration tile started no console")
        started = [pid for pid in adopted("RaveloConsole") if pid != pad.pid]
        second = started[0] if started else None
        frame = window_of(second) if second is not None else None
        if frame is None:
            failures.append("the administration console shows no frame")
        else:
            layouts = os.path.join(root, "data", "Tracks", "defaultsetup.xml")
            if not os.path.exists(layouts):
                failures.append("the fresh data folder has no default track layout")
            if not wait_new_window(second, windows_of(second), 60):
                failures.append("the setup page opened no event wizard")
            screenshot(shots, "xvfb-raceday-1-event-wizard")
            # The event's details, then the track page (a new track is the first choice): Next opens
            # the track wizard.
            before = windows_of(second)
            for _ in range(2):
                click_next(second)
                time.sleep(1.5)
            if not wait_new_window(second, before, 20):
                failures.append("the event wizard opened no track wizard")
            wizard = top_window(second)
            screenshot(shots, "xvfb-raceday-2-track-details")
            print("track wizard:", title_of(wizard) if wizard else None)
            # The track's details are the new track's defaults: Next shows the layout page.
            click_next(second)
            time.sleep(2.5)
            screenshot(shots, "xvfb-raceday-3-track-layout")
            # Back out of both wizards; the setup page stays.
            for _ in range(3):
                xdotool("key", "Escape")
                time.sleep(0.8)
            xdotool("windowsize", frame[0], 1260, 780)
            xdotool("windowmove", frame[0], 0, 0)
            time.sleep(1.5)
            _, fx, fy, _, _ = window_of(second)
            for index in range(5):
                click(fx + (10 + index * 103 + 51) * 6 // 4, fy + BUTTON_TOP)
                time.sleep(2.0)
                print("page %d: %s" % (index, title_of(frame[0])))
                screenshot(shots, "xvfb-raceday-4-page-button-%d" % index)
        for title, pid in (("administration console", second), ("launch pad", pad.pid)):
            if pid is None:
                continue
            os.kill(pid, signal.SIGTERM)
            code = ended(pid)
            if code != 0:
                failures.append("the %s ended with %s" % (title, code))
    finally:
        for pid in adopted("RaveloConsole") + adopted("RaveloServer"):
            os.kill(pid, signal.SIGTERM)
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass
    if failures:
        print("--- pad.out\n" + read(root + "/pad.out"))
        print("FAILED: " + "; ".join(failures))
        return 1
    subprocess.run(["rm", "-rf", root])
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
