#!/usr/bin/env python3
"""An operator's race day in RaveloConsole on a virtual X display (run under xvfb-run), on a fresh
data folder of a new installation, clicked and typed as an operator does: the event wizard names the
event and leads through the track wizard to a new track; the registration page's group wizard makes
the group with its race; the competitor editor, opened from the competitor list's menu, makes twelve
competitors with the simulator's transponders and adds them to the group's race. Each step waits for
the window it opens or closes and is checked in the program's own window titles; screenshots of the
whole screen at each step go to <build>/screenshots. SIGTERM ends both programs.

usage: xvfb_race_day_race.py <program folder> <screenshot folder>"""
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
from xvfb_programs import screenshot  # noqa: E402
from xvfb_smoke import click, xdotool  # noqa: E402
from xvfb_setup_page import run_administration_console  # noqa: E402
from xvfb_race_day import geometry, installation  # noqa: E402

# The page buttons' middle from the frame's top left: 103 dialog units apart, 6/4 pixels a unit.
BUTTON_TOP = 100
# The simulator's karts carry transponders from 1001 on.
FIRST_TRANSPONDER = 1001
KARTS = 12
# The wizards' buttons from their frame's bottom right: Next (or Finish in its place).
NEXT_FROM_RIGHT, BUTTONS_FROM_BOTTOM = 159, 22


def titled(pid, title):
    """The visible windows of the process whose title is that text."""
    found = []
    for window in xdotool("search", "--onlyvisible", "--pid", pid).split():
        if xdotool("getwindowname", window).strip() == title:
            found.append(window)
    return found


def wait_window(pid, title, shown=True, seconds=30):
    """The window of that title once it shows (None in time), or True once none shows."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = titled(pid, title)
        if shown and found:
            time.sleep(0.4)  # mapped; let it draw
            return found[-1]
        if not shown and not found:
            return True
        time.sleep(0.1)
    print("waited for %r (%s); shown: %s" % (title, "shown" if shown else "gone",
                                           [xdotool("getwindowname", w).strip()
                                            for w in xdotool("search", "--onlyvisible", "--pid", pid).split()]))
    return None if shown else False


def at(window, dx, dy):
    """A click at that offset from the window's top left (negative: from its right or bottom)."""
    x, y, width, height = geometry(window)
    click(x + (dx if dx >= 0 else width + dx), y + (dy if dy >= 0 else height + dy))


def type_into(window, dx, dy, text):
    """The text typed into the field at that offset, replacing what it held."""
    x, y, _, _ = geometry(window)
    xdotool("mousemove", "--sync", x + dx, y + dy)
    xdotool("click", "--repeat", 3, 1)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", 15, text)


def next_button(window):
    at(window, -NEXT_FROM_RIGHT, -BUTTONS_FROM_BOTTOM)


class RaceDay:
    def __init__(self, shots):
        self.shots = shots
        self.failures = []

    def shot(self, name):
        screenshot(self.shots, "xvfb-raceday-race-" + name)

    def need(self, found, what):
        if not found:
            self.failures.append(what)
        return found

    def event_wizard(self, pid):
        """Event details, a new track through the track wizard, and the event made."""
        wizard = self.need(wait_window(pid, "Event Wizard"), "the event wizard did not open")
        if not wizard:
            return
        xdotool("type", "--delay", 15, "Race Day Cup")
        self.shot("1-event-details")
        next_button(wizard)
        time.sleep(1.0)
        next_button(wizard)
        track = self.need(wait_window(pid, "Track Wizard"), "the event wizard opened no track wizard")
        if not track:
            return
        xdotool("type", "--delay", 15, "Kart Ring")
        type_into(track, 320, 157, "0.8")
        self.shot("2-track-details")
        for page in ("layout", "configuration"):
            next_button(track)
            time.sleep(1.5)
            self.shot("3-track-" + page)
        next_button(track)
        self.need(wait_window(pid, "Track Wizard", shown=False), "the track wizard did not close")
        time.sleep(1.0)
        self.shot("4-event-created")
        next_button(wizard)
        self.need(wait_window(pid, "Event Wizard", shown=False), "the event wizard did not close")

    def page(self, pid, frame, index, name):
        x, y, _, _ = geometry(frame)
        click(x + (10 + index * 103 + 51) * 6 // 4, y + BUTTON_TOP)
        deadline = time.time() + 20
        while time.time() < deadline and not xdotool("getwindowname", frame).strip().endswith("[%s]" % name):
            time.sleep(0.1)
        self.need(xdotool("getwindowname", frame).strip().endswith("[%s]" % name), "the %s page did not show" % name)
        time.sleep(1.0)

    def group_wizard(self, pid):
        """The group "Karts" with its race "Final", as the registration page's wizard makes them."""
        wizard = self.need(wait_window(pid, "Group wizard"), "the registration page opened no group wizard")
        if not wizard:
            return
        xdotool("type", "--delay", 15, "Karts")
        self.shot("5-group")
        next_button(wizard)
        time.sleep(1.0)
        xdotool("type", "--delay", 15, "Final")
        # The run's type: the last of the list (practice, qualifying, race).
        at(wizard, 190, 365)
        time.sleep(0.5)
        xdotool("key", "End", "Return")
        time.sleep(0.5)
        self.shot("6-run")
        next_button(wizard)
        time.sleep(1.0)
        next_button(wizard)
        self.need(wait_window(pid, "Group wizard", shown=False), "the group wizard did not close")

    def competitors(self, pid, frame):
        """Twelve competitors from the competitor list's menu, each saved with Next into the group
        and its race."""
        x, y, _, _ = geometry(frame)
        click(x + 320, y + 164)  # the group in the tree
        time.sleep(1.0)
        xdotool("mousemove", "--sync", x + 850, y + 400)
        xdotool("click", 3)
        time.sleep(0.8)
        xdotool("key", "Down", "Return")  # "Add competitor"
        editor = self.need(wait_window(pid, "Competitor Settings"), "the competitor editor did not open")
        if not editor:
            return
        # The editor's fields from its top left: number, transponder, first and last name, the
        # box that adds to the group's runs, and Next.
        at(editor, 18, 484)
        for k in range(1, KARTS + 1):
            type_into(editor, 207, 83, str(k))
            type_into(editor, 207, 167, str(FIRST_TRANSPONDER - 1 + k))
            type_into(editor, 655, 83, "Driver")
            type_into(editor, 655, 111, "Kart%02d" % k)
            if k == 1:
                self.shot("7-competitor-editor")
            at(editor, 583, 511)
            time.sleep(0.6)
            if not titled(pid, "Competitor Settings"):
                self.failures.append("the competitor editor closed at competitor %d" % k)
                return
        at(editor, -52, 511)  # Cancel: the empty form after the last one
        self.need(wait_window(pid, "Competitor Settings", shown=False), "the competitor editor did not close")
        time.sleep(1.0)
        self.shot("8-competitors")


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    day = RaceDay(shots)

    def wizard(pid, data, failures):
        day.event_wizard(pid)

    def shown(pid, frame, failures):
        window = frame[0]
        day.page(pid, window, 1, "Registration")
        day.group_wizard(pid)
        day.competitors(pid, window)
        failures.extend(day.failures)

    return run_administration_console(programs, shots, "raceday-race", shown, wizard=wizard, folder=installation)


if __name__ == "__main__":
    sys.exit(main())
