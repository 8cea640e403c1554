#!/usr/bin/env python3
"""RaveloConsole's administration console on a virtual X display (run under xvfb-run): the launch
pad starts its server, a click on the administration tile starts the console of the first preset,
which runs on its server's computer and so shows the system setup page with its frame; the page
bar's "Distribution" button then shows the distribution page with its five output lines. Screenshots
of the whole screen go to <build>/screenshots. SIGTERM ends the administration console and the launch pad
through their own shutdown paths, asking nothing, with exit code 0.

usage: xvfb_setup_page.py <program folder> <screenshot folder>"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
from xvfb_programs import (adopted, end_adopted, exit_code, program_environment, read, screenshot,  # noqa: E402
                           start_bound, wait_drawn, wait_for, wait_until)
from xvfb_smoke import (PR_SET_CHILD_SUBREAPER, click, program_folder, wait_keys, wait_titled,  # noqa: E402
                        wait_windows_gone, window_of, windows_of, xdotool)


# The page bar below the header: buttons of 153 pixels and a gap of 2 from x = 15; the distribution
# page is the fourth (after setup, registration and timing).
PAGE_BAR_X = 15
PAGE_BAR_Y = 98


def wait_placed(window, place, seconds=20):
    """Waits until the window stands at x, y in width x height (place)."""
    def placed():
        shape = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        return tuple(int(shape.get(key, -1)) for key in ("X", "Y", "WIDTH", "HEIGHT")) == place
    return wait_until(placed, seconds, "window %s at %s" % (window, place)) is not None


def wait_title_end(window, end, seconds=20):
    """Waits until the window's title ends with that text."""
    return wait_until(lambda: xdotool("getwindowname", window).strip().endswith(end), seconds,
                      "the title of window %s to end with %r" % (window, end)) is not None


class Failures(list):
    """The run's failures, each also printed when found: a run that ends by its time-out still
    says what went wrong first."""

    def append(self, failure):
        print("failure: " + failure, flush=True)
        super().append(failure)


def run_administration_console(programs, shots, name, shown, prepare=None, ended_with=None, wizard=None,
                               folder=program_folder, environment=None):
    """The launch pad, then the administration console of the first preset with its event wizard
    closed and its frame at 0, 0 in 1260 x 780; shown(console pid, frame, failures) then acts on it.
    prepare(root) runs on the fresh folder before the programs start, ended_with(root, failures)
    after both ended; wizard(console pid, data folder, failures), when given, acts in the event
    wizard first; the programs run from folder(programs, root); environment(env), when given, changes
    the programs' environment before they start. Both programs end by SIGTERM. The exit code of the
    run: 0 when nothing failed."""
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-%s-" % name)
    env = program_environment(root, "xvfb%s%d-" % (name.replace("-", ""), os.getpid()))
    if environment is not None:
        environment(env)
    if prepare is not None:
        prepare(root)
    console = os.path.join(folder(programs, root), "RaveloConsole")
    failures = Failures()

    def start_pad(env):
        with open(root + "/pad.out", "w") as pad_out:
            return subprocess.Popen([console], env=dict(env, RAVELO_DEBUG_LOG=root + "/pad.log"), stdout=pad_out,
                                    stderr=subprocess.STDOUT)
    second = None
    try:
        pad, linked = start_bound(start_pad, root + "/pad.out", "Linked to localhost", env)
        if not linked:
            failures.append("the launch pad did not link to the server")
        pad_window = window_of(pad.pid)
        if pad_window is None:
            failures.append("the launch pad shows no window")
        else:
            # The administration tile: the first of the first row, below the connect bar. The pad
            # takes it from the link on, and start_bound waited for that.
            _, x, y, width, height = pad_window
            tile_width = (width - 20) // 3
            click(x + 10 + tile_width // 2, y + height - 220 + 10 + 40)
            if not wait_for(root + "/pad.out", "Started the preset (first)"):
                # The pad starts the console as a process of its own: whether it took the click.
                running = [pid for pid in adopted("RaveloConsole") if pid != pad.pid]
                failures.append("the administration tile started no console (%s)" %
                                ("its process runs" if running else "no process of it runs"))
        started = [pid for pid in adopted("RaveloConsole") if pid != pad.pid]
        second = started[0] if started else None
        frame = window_of(second) if second is not None else None
        if frame is None:
            failures.append("the administration console shows no frame")
        # On a fresh data folder (no event yet) the setup page opens the event wizard by itself, 2 s
        # after the console's pages were made.
        if frame is not None:
            # The wizard by its title: the frame's own window may be made anew meanwhile (the
            # embedded browser does so), which is no wizard.
            wizard_windows = wait_titled(second, "Event Wizard", 60)
            if not wizard_windows:
                failures.append("the setup page opened no event wizard")
            screenshot(shots, "xvfb-%s-wizard" % name)
            if wizard is not None:
                wizard(second, root + "/data", failures)
            # Escape closes the wizard unless its steps finished it. Keys go to the window with the
            # keyboard focus, which the console gives the wizard only once it has seen it mapped:
            # on a busy machine that comes later.
            if windows_of(second) & wizard_windows:
                if not wait_keys(wizard_windows):
                    failures.append("keys do not go to the event wizard")
                xdotool("key", "Escape")
                if not wait_windows_gone(second, wizard_windows):
                    failures.append("Escape did not close the event wizard")
            xdotool("windowsize", frame[0], 1260, 780)
            xdotool("windowmove", frame[0], 0, 0)
            if not wait_placed(frame[0], (0, 0, 1260, 780)):
                failures.append("the frame did not take its place and size")
            wait_drawn(frame[0])
            shown(second, frame, failures)
        # SIGTERM ends each program by its own shutdown path without asking anything (the setup
        # page's backup question would wait for an operator).
        for title, pid in (("administration console", second), ("launch pad", pad.pid)):
            if pid is None:
                continue
            os.kill(pid, signal.SIGTERM)
            code = exit_code(pid)
            if code != 0:
                failures.append("the %s ended with %s" % (title, code))
        if ended_with is not None:
            ended_with(root, failures)
    finally:
        end_adopted("RaveloConsole", "RaveloServer")
    if failures:
        print("--- pad.out\n" + read(root + "/pad.out"))
        print("FAILED: " + "; ".join(failures))
        return 1
    subprocess.run(["rm", "-rf", root])
    print("passed")
    return 0


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    def pages(pid, frame, failures):
        # The system setup page, then the distribution page: the fourth tile of the page bar.
        screenshot(shots, "xvfb-system-setup-page")
        click(PAGE_BAR_X + 3 * 155 + 76, PAGE_BAR_Y)
        if not wait_title_end(frame[0], "[Distribution]"):
            failures.append("the distribution page did not show")
        wait_drawn(frame[0])
        screenshot(shots, "xvfb-distribution-page")
    return run_administration_console(programs, shots, "system-setup", pages)


if __name__ == "__main__":
    sys.exit(main())
