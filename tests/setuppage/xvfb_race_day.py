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
import os
import shutil
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
from xvfb_programs import capture, screenshot, wait_changed, wait_drawn  # noqa: E402
from xvfb_smoke import (click, program_folder, titled, wait_keys, wait_new_window, wait_windows_gone,  # noqa: E402
                        window_of, windows_of, xdotool)
from xvfb_setup_page import run_administration_console, wait_title_end  # noqa: E402

# The page buttons' middle from the frame's top left: 103 dialog units apart, 6/4 pixels a unit.
BUTTON_TOP = 100
# The wizards' heading, the page's title and description, from their frame's top left.
HEADING = (440, 45, 60, 5)
# The pages of the header band's buttons, as the frame's title names them.
PAGES = ("Setup", "Registration", "Rezoze", "Distribution", "Results")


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


def next_page(pid):
    """Next in the wizard on top, and its next page drawn: its heading changes."""
    window = top_window(pid)
    before = capture(window, HEADING)
    click_next(pid)
    return wait_changed(before, window, HEADING)


def main():
    programs, shots = sys.argv[1], sys.argv[2]

    def wizard(pid, data, failures):
        if not os.path.exists(os.path.join(data, "Tracks", "defaultsetup.xml")):
            failures.append("the fresh data folder has no default track layout")
        # The event's details, then the track page (a new track is the first choice): Next opens
        # the track wizard.
        if not next_page(pid):
            failures.append("the event wizard showed no track page")
        before = windows_of(pid)
        click_next(pid)
        if not wait_new_window(pid, before, 20):
            failures.append("the event wizard opened no track wizard")
        window = top_window(pid)
        print("track wizard:", title_of(window) if window else None)
        screenshot(shots, "xvfb-raceday-2-track-details")
        # The track's details are the new track's defaults: Next shows the layout page.
        if not next_page(pid):
            failures.append("the track wizard showed no layout page")
        screenshot(shots, "xvfb-raceday-3-track-layout")
        # Back out of the track wizard; the event wizard closes with the Escape that follows, once
        # keys go to it again.
        for title in ("Track Wizard", "Event Wizard"):
            shown = set(titled(pid, title))
            if not wait_keys(shown):
                failures.append("keys do not go to the %s" % title.lower())
            xdotool("key", "Escape")
            if not wait_windows_gone(pid, shown):
                failures.append("Escape did not close the %s" % title.lower())

    def pages(pid, frame, failures):
        _, x, y, _, _ = window_of(pid)
        for index, name in enumerate(PAGES):
            click(x + (10 + index * 103 + 51) * 6 // 4, y + BUTTON_TOP)
            if not wait_title_end(frame[0], "[%s]" % name):
                failures.append("page button %d did not show the %s page" % (index, name))
            wait_drawn(frame[0])
            print("page %d: %s" % (index, title_of(frame[0])))
            screenshot(shots, "xvfb-raceday-4-page-button-%d" % index)

    return run_administration_console(programs, shots, "raceday", pages, wizard=wizard, folder=installation)


if __name__ == "__main__":
    sys.exit(main())
