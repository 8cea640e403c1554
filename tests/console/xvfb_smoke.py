#!/usr/bin/env python3
"""RaveloConsole as a whole program on a virtual X display (run under xvfb-run).

A console without a command line starts the RaveloServer beside it and shows the launch pad
linked to it; a click on the announcer's tile starts a second console, whose frame shows; choosing
another language in its Help menu stops and starts again exactly the modules of its preset; SIGTERM
ends both consoles with exit code 0. Clicks and keys come from xdotool. Screenshots of the whole
screen go to <build>/screenshots.

usage: xvfb_smoke.py <program folder> <screenshot folder>"""
import ctypes
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_programs import TIME_FACTOR, deadline_after, timed_out, wait_drawn  # noqa: E402
from xvfb_programs import (adopted, end_adopted, exit_code, outcome, program_environment, read,  # noqa: E402
                           screenshot, start_bound, wait_for)

PR_SET_CHILD_SUBREAPER = 36


def language_file(code, number, name, texts):
    """A language file: u32 code, u32 id, the name, u32 count, then key and text of each entry."""
    def text(value):
        data = value.encode()
        return struct.pack("<I", len(data)) + data
    body = b"".join(text(k) + text(v) for k, v in texts.items())
    return struct.pack("<II", code, number) + text(name) + struct.pack("<I", len(texts)) + body


def program_folder(programs, root):
    """The two programs side by side in a folder of this run's own, with a second language."""
    folder = os.path.join(root, "programs")
    os.makedirs(os.path.join(folder, "Languages"))
    for name in ("RaveloConsole", "RaveloServer"):
        try:
            os.link(os.path.join(programs, name), os.path.join(folder, name))
        except OSError:
            subprocess.run(["cp", os.path.join(programs, name), folder], check=True)
    with open(os.path.join(folder, "Languages", "Deutsch.lang"), "wb") as f:
        f.write(language_file(0x0407, 1031, "Deutsch", {"lgMenu_File": "&Datei", "lgMenu_Help": "Hilfe"}))
    return folder


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30).stdout


def window_of(pid, seconds=30):
    """The visible window of a process with the largest area: (id, x, y, width, height)."""
    deadline = deadline_after(seconds)
    while time.time() < deadline:
        best = None
        for wid in xdotool("search", "--onlyvisible", "--pid", pid).split():
            shape = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", wid).split())
            box = (int(wid), int(shape["X"]), int(shape["Y"]), int(shape["WIDTH"]), int(shape["HEIGHT"]))
            if best is None or box[3] * box[4] > best[3] * best[4]:
                best = box
        if best is not None:
            return best
        time.sleep(0.2)
    timed_out("a window of process %s" % pid, seconds)
    return None


def windows_of(pid):
    return set(xdotool("search", "--onlyvisible", "--pid", pid).split())


def titled(pid, title):
    """The visible windows of the process whose title is that text."""
    return [w for w in windows_of(pid) if xdotool("getwindowname", w).strip() == title]


def wait_new_window(pid, before, seconds=20):
    """Waits until the process shows a window it did not show before (a menu, a dialog) and it has
    drawn."""
    deadline = deadline_after(seconds)
    while time.time() < deadline:
        shown = windows_of(pid) - before
        if shown:
            for window in shown:
                wait_drawn(window)
            return True
        time.sleep(0.1)
    timed_out("a new window of process %s" % pid, seconds)
    return False


def wait_titled(pid, title, seconds=20):
    """Waits until the process shows a window of this title; its windows of it (none when none
    came)."""
    deadline = deadline_after(seconds)
    while not titled(pid, title):
        if time.time() > deadline:
            timed_out("a window \"%s\" of process %s" % (title, pid), seconds)
            return set()
        time.sleep(0.1)
    for window in titled(pid, title):
        wait_drawn(window)
    return set(titled(pid, title))


def wait_windows_gone(pid, windows, seconds=20):
    """Waits until the process shows none of these windows any more."""
    deadline = deadline_after(seconds)
    while windows_of(pid) & windows:
        if time.time() > deadline:
            timed_out("windows %s of process %s to go" % (sorted(windows), pid), seconds)
            return False
        time.sleep(0.1)
    return True


_root_window = []


def key_window():
    """The window a key goes to now: the one with the keyboard focus or, while the focus is the
    root (a display without a window manager puts it there when the focused window closes), the
    one under the pointer."""
    focus = xdotool("getwindowfocus", "-f").strip()
    if not _root_window:
        _root_window.append(re.search(r"Window id: (\d+)",
                                      subprocess.run(["xwininfo", "-root", "-int"], capture_output=True, text=True,
                                                     timeout=30).stdout).group(1))
    if focus not in ("1", _root_window[0]):  # 1: the pointer's window has the focus
        return focus
    pointer = dict(line.split("=") for line in xdotool("getmouselocation", "--shell").split())
    return pointer.get("WINDOW", "")


def wait_keys(windows, seconds=20):
    """Waits until keys go to one of these windows: a program gives a new window the focus only
    once it has seen it mapped, and a key given before goes to the window before."""
    deadline = deadline_after(seconds)
    while key_window() not in windows:
        if time.time() > deadline:
            timed_out("keys to go to one of windows %s (they go to %s)" % (sorted(windows), key_window()), seconds)
            return False
        time.sleep(0.05)
    return True


def button_enabled(x, y):
    """Whether the button around x, y draws its label in the text colour (a disabled one's is light
    grey)."""
    label = subprocess.run(["import", "-window", "root", "-crop", "60x16+%d+%d" % (x - 30, y - 8), "rgb:-"],
                           capture_output=True, timeout=30).stdout
    return sum(1 for i in range(0, len(label) - 2, 3) if max(label[i:i + 3]) < 80) >= 10


def click(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 1)




def module_messages(trace, kind):
    """The modules (names as the kernel's trace cuts them) that messages of that kind went to."""
    pattern = r"\| [0-9A-F]{4}: +\S+ +-> +(\S+) [^\n]*\| (?:Send|Req\.) \| " + kind + r"\r?$"
    return sorted(set(re.findall(pattern, trace, re.M)))

def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-")
    env = program_environment(root, "xvfb%d-" % os.getpid())
    console = os.path.join(program_folder(programs, root), "RaveloConsole")
    failures = []

    def start_pad(env):
        with open(root + "/pad.out", "w") as pad_out:
            return subprocess.Popen([console], env=dict(env, RAVELO_DEBUG_LOG=root + "/pad.log"), stdout=pad_out,
                                    stderr=subprocess.STDOUT)
    second = None
    try:
        pad, linked = start_bound(start_pad, root + "/pad.out", "Linked to localhost", env)
        if "Starting the local server" not in read(root + "/pad.out"):
            failures.append("the launch pad started no server")
        if not linked:
            failures.append("the launch pad did not link to the server")
        # The announcer's tile: the second of the first row, below the connect bar (the launch pad
        # is two rows of tiles, 100 pixels each, and 20 below them).
        pad_window = window_of(pad.pid)
        wait_drawn()
        screenshot(shots, "xvfb-launch-pad-linked")
        if pad_window is None:
            failures.append("the launch pad shows no window")
        else:
            _, x, y, width, height = pad_window
            tile_width = (width - 20) // 3
            click(x + 10 + tile_width + tile_width // 2, y + height - 220 + 10 + 40)
        if not wait_for(root + "/pad.out", "Started the preset announcer"):
            failures.append("the announcer's tile started no console")
        started = [pid for pid in adopted("RaveloConsole") if pid != pad.pid]
        second = started[0] if started else None
        frame = window_of(second) if second is not None else None
        if frame is None:
            failures.append("the second console shows no frame")
        wait_drawn()
        screenshot(shots, "xvfb-announcer-frame")
        if frame is not None:
            # Help, the last menu of the bar (File opened, then Left wraps round to it), then its
            # language item by its mnemonic; in the dialog the next language of the list and OK.
            _, x, y, _, _ = frame
            before = read(root + "/pad.log")
            shown = windows_of(second)
            click(x + 36, y + 12)
            if not wait_new_window(second, shown):
                failures.append("the File menu did not open")
            shown = windows_of(second)
            xdotool("key", "Left")
            if not wait_new_window(second, shown):
                failures.append("the Help menu did not open")
            screenshot(shots, "xvfb-help-menu")
            shown = windows_of(second)
            xdotool("key", "l")
            if not wait_new_window(second, shown):
                failures.append("the language dialog did not open")
            screenshot(shots, "xvfb-language-dialog")
            xdotool("key", "Down")
            xdotool("key", "Return")
            changed = lambda: module_messages(read(root + "/pad.log")[len(before):], "MODULE_START")
            deadline = deadline_after(30)
            while time.time() < deadline and not changed():
                time.sleep(0.1)
            # A pause: nothing tells that the server beside it restarts none of its modules.
            time.sleep(1.0 * TIME_FACTOR)
            after = read(root + "/pad.log")[len(before):]
            stopped, restarted = module_messages(after, "MODULE_STOP"), module_messages(after, "MODULE_START")
            print("language change: stopped %s, started %s" % (stopped, restarted))
            # The announcer's preset has one module; the server beside it (tracing into the same
            # file) restarts none of its own.
            if stopped != ["Anou"] or restarted != ["Anou"]:
                failures.append("the language change stopped %s and started %s, not the announcer alone" %
                                (stopped, restarted))
            wait_drawn()
            screenshot(shots, "xvfb-announcer-frame-deutsch")
        for name, pid in (("second console", second), ("launch pad", pad.pid)):
            if pid is None:
                continue
            os.kill(pid, signal.SIGTERM)
            code = exit_code(pid)
            if code != 0:
                failures.append("the %s ended with %s" % (name, code))
    finally:
        end_adopted("RaveloConsole", "RaveloServer")
    return outcome(failures, root, ("pad.out",))


if __name__ == "__main__":
    sys.exit(main())
