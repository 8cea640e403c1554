#!/usr/bin/env python3
"""An operator's points day in RaveloConsole on a virtual X display (run under xvfb-run), on a fresh
data folder of a new installation, clicked and typed as the operator would: the administration
console's results page makes a points scheme in its points-scheme dialog and saves it (the file in
the data folder's Points folder, the scheme listed); the setup page's event wizard makes an event
on a new track; the registration page's group wizard makes a group with two races, and the import
wizard brings its competitors in from a separated text file; then each page button of the header
band is clicked, and the band shows that page selected with its caption. Every step waits for the
window it opens, the picture it changes or the file it writes. Screenshots of the whole screen and
of the header band go to <build>/screenshots. SIGTERM ends both programs; the data folder then
holds the event, both races and the competitors.

The dialogs are placed by the console on the 1280 x 800 screen (the frame at 0, 0 in 1260 x 780),
so the clicks are at the places they take there.

usage: xvfb_points_day.py <program folder> <screenshot folder>"""
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
sys.path.insert(0, os.path.join(here, "..", "setuppage"))
from xvfb_programs import read, screenshot  # noqa: E402
from xvfb_race_day import installation  # noqa: E402
from xvfb_setup_page import run_administration_console  # noqa: E402
from xvfb_smoke import click, windows_of, xdotool  # noqa: E402

# The page bar: buttons of 153 pixels and a gap of 2 from x = 15, their middle at y = 98.
PAGES = ["Setup", "Registration", "Rezoze", "Distribution", "Results", "Championships"]
BAND_Y = 98
SCHEME = "Hand count"
POINTS = [10, 8, 6, 5, 4]
COMPETITORS = [(1, "Ann", "Alder", 1001), (2, "Ben", "Birch", 1002), (3, "Cy", "Cedar", 1003)]


def page_button(index):
    return 15 + index * 155 + 76, BAND_Y


def picture(window=None):
    """The window's pixels (the whole screen without one)."""
    target = str(window) if window is not None else "root"
    return subprocess.run(["import", "-window", target, "-depth", "8", "rgb:-"], capture_output=True,
                          timeout=30).stdout


def wait(condition, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def settled(before, seconds=20):
    """Waits until the screen differs from before and then holds still (drawn); the new picture."""
    now = [picture()]
    if not wait(lambda: now.__setitem__(0, picture()) or now[0] != before, seconds):
        return None
    last = now[0]
    while True:
        time.sleep(0.2)
        again = picture()
        if again == last:
            return again
        last = again


def titled(pid, title):
    """The visible windows of the process with that title."""
    return [w for w in windows_of(pid) if xdotool("getwindowname", w).strip() == title]


def act(failures, what, action, seconds=20):
    """Does the action (clicks, keys) and waits for the screen to change by it."""
    before = picture()
    action()
    if settled(before, seconds) is None:
        failures.append("nothing changed on the screen after " + what)
        return False
    return True


def combo(x, y, items_down):
    """A combo box's popup opened by a click, its item that many below the current one chosen."""
    click(x, y)
    time.sleep(0.3)  # the popup maps
    xdotool("key", *(["Down"] * items_down + ["Return"]))


def show(frame, caption, failures):
    """A click on the page's button; waits until the frame shows that page and has drawn it."""
    click(*page_button(PAGES.index(caption)))
    title = lambda: xdotool("getwindowname", frame[0]).strip()
    if not wait(lambda: title().endswith("[%s]" % caption)):
        failures.append("the %s button did not show its page (frame title %r)" % (caption, title()))
        return False
    settled(b"")
    return True


def points_scheme(pid, frame, data, shots, failures):
    """The results page's "Points schemes" task, New, the name and the points of each position, OK."""
    show(frame, "Results", failures)
    if not act(failures, "the results page's points-scheme task", lambda: click(76, 256)):
        return
    if not wait(lambda: titled(pid, "Select a points scheme")):
        failures.append("the points-scheme task opened no scheme dialog")
        return
    shown = windows_of(pid)
    click(842, 233)  # New...
    if not wait(lambda: windows_of(pid) - shown):
        failures.append("New opened no points-scheme editor")
        return
    time.sleep(0.3)  # mapped; the name field has the focus
    xdotool("type", SCHEME)
    click(560, 184)  # the first position's points
    for points in POINTS:
        xdotool("type", str(points))
        xdotool("key", "Return")  # on to the next position
    xdotool("key", "Escape")  # the empty next position stays out
    screenshot(shots, "xvfb-pointsday-1-scheme-editor")
    path = os.path.join(data, "Points", SCHEME + ".xml")
    editor = windows_of(pid) - shown
    click(671, 563)  # OK
    if not wait(lambda: os.path.exists(path)):
        failures.append("the points scheme was not saved on the fresh data folder")
        return
    wait(lambda: not (windows_of(pid) & editor))
    written = read(path)
    for position, points in enumerate(POINTS, 1):
        if '<POS pos="%d" points="%d"/>' % (position, points) not in written:
            failures.append("the saved scheme lacks position %d's %d points:\n%s" % (position, points, written))
    screenshot(shots, "xvfb-pointsday-2-scheme-saved")
    dialog = titled(pid, "Select a points scheme")
    click(768, 509)  # OK
    wait(lambda: not (windows_of(pid) & set(dialog)))


def event(pid, frame, failures):
    """The setup page's New event: its name, a new track of the installed default layout, Finish."""
    show(frame, "Setup", failures)
    if not act(failures, "the setup page's New event", lambda: click(63, 203)):
        return
    if not wait(lambda: titled(pid, "Event Wizard")):
        failures.append("New event opened no event wizard")
        return
    xdotool("type", "Cup")
    act(failures, "the event's details", lambda: click(754, 576))  # the track page
    click(754, 576)  # a new track: the track wizard
    if not wait(lambda: titled(pid, "Track Wizard")):
        failures.append("the event wizard opened no track wizard")
        return
    settled(b"")
    for page in ("track details", "track layout", "track configuration"):
        act(failures, "the " + page, lambda: click(744, 536))
    if not wait(lambda: not titled(pid, "Track Wizard")):
        failures.append("the track wizard did not close")
    click(754, 576)  # Finish
    if not wait(lambda: not titled(pid, "Event Wizard")):
        failures.append("the event wizard did not finish")


def group(pid, frame, shots, failures):
    """The registration page's group wizard (by itself on an event without groups): a group of two
    races."""
    shown = windows_of(pid)
    click(*page_button(PAGES.index("Registration")))
    if not wait(lambda: windows_of(pid) - shown, 30):
        failures.append("the registration page opened no group wizard")
        return
    settled(b"")
    xdotool("type", "Cars")
    act(failures, "the group's name", lambda: click(764, 586))  # the runs page
    xdotool("type", "Heat 1")
    combo(530, 477, 2)  # Race
    click(858, 233)  # Add Run
    time.sleep(0.3)
    xdotool("mousemove", "--sync", 530, 446)
    xdotool("click", "--repeat", 3, 1)  # the new run's whole name
    xdotool("type", "Heat 2")
    combo(530, 477, 2)
    time.sleep(0.3)
    screenshot(shots, "xvfb-pointsday-3-two-races")
    act(failures, "the runs page", lambda: click(764, 586))
    wizard = windows_of(pid) - shown
    click(764, 586)  # Finish
    if not wait(lambda: not (windows_of(pid) & wizard)):
        failures.append("the group wizard did not finish")


def competitors(pid, root, shots, failures):
    """The group's "Import competitors" from a semicolon-separated file with a header row."""
    path = os.path.join(root, "competitors.csv")
    with open(path, "w") as f:
        f.write("No;First name;Last name;Transponder\n")
        for number, first, last, transponder in COMPETITORS:
            f.write("%d;%s;%s;%d\n" % (number, first, last, transponder))
    act(failures, "choosing the group", lambda: click(315, 164))
    click(86, 459)
    if not wait(lambda: titled(pid, "Import Competitors")):
        failures.append("Import competitors opened no import wizard")
        return
    settled(b"")
    click(369, 316)  # from a file
    act(failures, "the source page", lambda: click(764, 586))
    shown = windows_of(pid)
    click(858, 233)  # Browse...
    if not wait(lambda: windows_of(pid) - shown):
        failures.append("Browse opened no file dialog")
        return
    time.sleep(0.3)
    xdotool("type", path)
    xdotool("key", "Return")
    wait(lambda: not (windows_of(pid) - shown))
    act(failures, "the file page", lambda: click(764, 586))
    click(369, 401)  # the first row holds the column names
    combo(556, 235, 2)  # First name: column 2
    combo(556, 258, 3)  # Last name: column 3
    combo(556, 352, 4)  # Transponder: column 4
    time.sleep(0.3)
    screenshot(shots, "xvfb-pointsday-4-import-columns")
    act(failures, "the columns page", lambda: click(764, 586))
    act(failures, "the competitors page", lambda: click(764, 586))
    screenshot(shots, "xvfb-pointsday-5-imported")
    wizard = titled(pid, "Import Competitors")
    click(764, 586)  # Finish
    if not wait(lambda: not (windows_of(pid) & set(wizard))):
        failures.append("the import wizard did not finish")


def header_band(pid, frame, shots, failures):
    """Each page button: the frame shows that page, its button the caption in white."""
    for index, caption in enumerate(PAGES):
        if not show(frame, caption, failures):
            continue
        name = "xvfb-pointsday-band-%d-%s" % (index, caption.lower())
        screenshot(shots, name)
        whole = os.path.join(shots, name + ".png")
        subprocess.run(["convert", whole, "-crop", "1260x115+0+0", whole], check=True)
        x, _ = page_button(index)
        box = "140x16+%d+%d" % (x - 70, BAND_Y - 8)
        white = subprocess.run(["convert", whole, "-crop", box, "-fuzz", "20%", "-fill", "black", "+opaque",
                                "white", "-fill", "white", "-opaque", "white", "-format", "%[fx:int(mean*w*h)]",
                                "info:"], capture_output=True, text=True).stdout.strip()
        if not white.isdigit() or int(white) < 20:
            failures.append("the selected %s button shows no caption (%s white pixels)" % (caption, white))


def stored(root, text):
    """Whether the server's data files hold the text (as UTF-8 or UTF-16)."""
    folder = os.path.join(root, "data", "Data")
    for name in os.listdir(folder):
        try:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
        except OSError:
            continue
        if text.encode() in data or text.encode("utf-16-le") in data:
            return True
    return False


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    roots = []

    def prepare(root):
        roots.append(root)

    def day(pid, frame, failures):
        root = roots[0]
        points_scheme(pid, frame, os.path.join(root, "data"), shots, failures)
        event(pid, frame, failures)
        group(pid, frame, shots, failures)
        competitors(pid, root, shots, failures)
        header_band(pid, frame, shots, failures)

    def ended_with(root, failures):
        for text in ["Cup", "Heat 1", "Heat 2"] + [last for _, _, last, _ in COMPETITORS]:
            if not stored(root, text):
                failures.append("the data folder does not hold %r" % text)

    return run_administration_console(programs, shots, "points-day", day, prepare, ended_with, folder=installation)


if __name__ == "__main__":
    sys.exit(main())
