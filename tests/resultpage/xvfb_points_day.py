#!/usr/bin/env python3
"""An operator's points day in RaveloConsole on a virtual X display (run under xvfb-run), on a fresh
data folder of a new installation, clicked and typed as the operator would: the administration
console's results page makes a points scheme in its points-scheme dialog and saves it (the file in
the data folder's Points folder, the scheme listed); the setup page's event wizard makes an event
on a new track; the registration page's group wizard makes a group with two races, and the import
wizard brings its competitors in from a separated text file; the distribution page turns the
scoreboard feed on, on a port of this run's own. Each race is chosen on the timing
page, started by its green flag, raced by RaveloTrackSim on the real clock, finished by the finish
flag and stopped; a plain TCP client reads the scoreboard feed through the second race, and after
the finish its last "$G" record of each position holds the competitor and the laps the simulator
has there; the results page's points wizard gives each race the scheme's points. The championships
page makes a championship of both races, whose standings page holds each competitor's points of
each race and their total as counted by hand from the simulator's standings. File, "Create a
backup" makes a backup in its default place, the home folder outside the data folder, and "Restore
a backup" brings it back with its message. Then each page button
of the header band is clicked (the replay page among them, there by the profile's "Replayer=7364"),
and the band shows that page selected with its caption. Every step
waits for the window it opens, the picture it changes, the file it writes or the program it ran.
Screenshots of the whole screen and of the header band go to <build>/screenshots. SIGTERM ends
both programs and the server; the data folder then holds the event, both races, the competitors
and the championship.

The dialogs are placed by the console on the 1280 x 800 screen (the frame at 0, 0 in 1260 x 780),
so the clicks are at the places they take there.

usage: xvfb_points_day.py <program folder> <screenshot folder> <RaveloTrackSim>"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
sys.path.insert(0, os.path.join(here, "..", "setuppage"))
from xvfb_programs import deadline_after  # noqa: E402
from xvfb_programs import capture, end_adopted, free_port, read, screenshot, wait_changed, wait_drawn  # noqa: E402
from xvfb_race_day import installation  # noqa: E402
from xvfb_race_day_race import RUN_HEADING  # noqa: E402
from xvfb_setup_page import run_administration_console  # noqa: E402
from xvfb_smoke import button_enabled, click, titled, wait_keys, windows_of, xdotool  # noqa: E402

# The page bar: buttons of 153 pixels and a gap of 2 from x = 15, their middle at y = 98.
# The seventh, the replay page, is there with its value in the profile's "General" section.
PAGES = ["Setup", "Registration", "Rezoze", "Distribution", "Results", "Championships", "Replay"]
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
    deadline = deadline_after(seconds)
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


def titled_end(pid, end):
    return [w for w in windows_of(pid) if xdotool("getwindowname", w).strip().endswith(end)]


def act(failures, what, action, seconds=20):
    """Does the action (clicks, keys) and waits for the screen to change by it."""
    before = picture()
    action()
    if settled(before, seconds) is None:
        failures.append("nothing changed on the screen after " + what)
        return False
    return True


def browse(pid, button, path, what, failures):
    """A wizard's Browse button, the path typed into its file dialog, Return; whether it closed."""
    shown = windows_of(pid)
    click(*button)
    if not wait(lambda: windows_of(pid) - shown):
        failures.append("Browse opened no file dialog for " + what)
        return False
    wait_keys(windows_of(pid) - shown)  # the name field has the focus
    xdotool("type", path)
    xdotool("key", "Return")
    return wait(lambda: not (windows_of(pid) - shown))


def popup(pid, x, y):
    """A click that opens a popup (a combo box's list, a menu); waits until it has mapped and drawn.
    Its windows."""
    shown = windows_of(pid)
    click(x, y)
    wait(lambda: windows_of(pid) - shown)
    opened = windows_of(pid) - shown
    for window in opened:
        wait_drawn(window)
    return opened


def combo(pid, x, y, items_down):
    """A combo box's popup opened by a click, its item that many below the current one chosen; waits
    until the popup has gone."""
    opened = popup(pid, x, y)
    xdotool("key", *(["Down"] * items_down + ["Return"]))
    wait(lambda: not (windows_of(pid) & opened))


def show(pid, caption, failures):
    """A click on the page's button; waits until the frame shows that page and has drawn it. The
    frame is looked up by its title each time: the embedded browser of a page makes the frame's X
    window anew."""
    click(*page_button(PAGES.index(caption)))
    if not wait(lambda: titled_end(pid, "[%s]" % caption)):
        failures.append("the %s button did not show its page (frame titles %r)" %
                        (caption, [xdotool("getwindowname", w).strip() for w in windows_of(pid)]))
        return False
    settled(b"")
    return True


def points_scheme(pid, data, shots, failures):
    """The results page's "Points schemes" task, New, the name and the points of each position, OK."""
    show(pid, "Results", failures)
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
    wait_keys(windows_of(pid) - shown)  # the name field has the focus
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


def event(pid, failures):
    """The setup page's New event: its name, a new track of the installed default layout, Finish."""
    show(pid, "Setup", failures)
    if not act(failures, "the setup page's New event", lambda: click(63, 203)):
        return
    if not wait(lambda: titled(pid, "Event Wizard")):
        failures.append("New event opened no event wizard")
        return
    wait_keys(titled(pid, "Event Wizard"))  # the name field has the focus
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
    # Finish is disabled until the server has made the event (the finish page asks for it): a
    # click before goes nowhere.
    if not wait(lambda: button_enabled(754, 576), 60):
        failures.append("the event wizard's Finish stayed disabled")
    click(754, 576)  # Finish
    if not wait(lambda: not titled(pid, "Event Wizard")):
        failures.append("the event wizard did not finish")


def group(pid, shots, failures):
    """The registration page's group wizard (by itself on an event without groups): a group of two
    races."""
    shown = windows_of(pid)
    click(*page_button(PAGES.index("Registration")))
    if not wait(lambda: windows_of(pid) - shown, 30):
        failures.append("the registration page opened no group wizard")
        return
    settled(b"")
    wait_keys(windows_of(pid) - shown)  # the name field has the focus
    xdotool("type", "Cars")
    act(failures, "the group's name", lambda: click(764, 586))  # the runs page
    xdotool("type", "Heat 1")
    combo(pid, 530, 477, 2)  # Race
    act(failures, "Add Run", lambda: click(858, 233))  # the new run shown
    xdotool("mousemove", "--sync", 530, 446)
    xdotool("click", "--repeat", 3, 1)  # the new run's whole name
    xdotool("type", "Heat 2")
    combo(pid, 530, 477, 2)
    wait_drawn()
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
    if not browse(pid, (858, 233), path, "the competitor file", failures):
        return
    act(failures, "the file page", lambda: click(764, 586))
    click(369, 401)  # the first row holds the column names
    combo(pid, 556, 235, 2)  # First name: column 2
    combo(pid, 556, 258, 3)  # Last name: column 3
    combo(pid, 556, 352, 4)  # Transponder: column 4
    wait_drawn()
    screenshot(shots, "xvfb-pointsday-4-import-columns")
    act(failures, "the columns page", lambda: click(764, 586))
    act(failures, "the competitors page", lambda: click(764, 586))
    screenshot(shots, "xvfb-pointsday-5-imported")
    wizard = titled(pid, "Import Competitors")
    click(764, 586)  # Finish
    if not wait(lambda: not (windows_of(pid) & set(wizard))):
        failures.append("the import wizard did not finish")


def sim_environment(pid):
    """The programs' environment as the console has it: the simulator shares their time base."""
    with open("/proc/%d/environ" % pid, "rb") as f:
        pairs = [entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry]
    return {k.decode(): v.decode() for k, v in pairs}


def race(pid, index, sim, seed, root, shots, failures, feed_port=None):
    """The timing page: the run chosen, the green flag, RaveloTrackSim races it to the end, the
    finish flag, the stop; returns the simulator's standings (competitor numbers in order). With a
    feed port a plain client reads the scoreboard feed through the race: after the finish its last
    "$G" record of each position holds the simulator's competitor and laps there."""
    show(pid, "Rezoze", failures)
    heading = capture("root", RUN_HEADING)
    popup(pid, 200, 148)  # the run picker
    # The popup lays its current entry over the box: the race is counted from the schedule's last.
    act(failures, "choosing the race", lambda: xdotool("key", *(["End"] + ["Up"] * (1 - index) + ["Return"])))
    # After a race the page still heads the one before: the flags take the chosen race only once it
    # heads the page (a flag given before goes to no run), which may come after the popup closed.
    if index > 0 and not wait_changed(heading, "root", RUN_HEADING):
        failures.append("the run picker's race %d never headed the page" % (index + 1))
    reader = FeedReader(feed_port) if feed_port is not None else None
    if reader is not None:
        reader.start()
    act(failures, "the green flag", lambda: click(270, 186))
    env = sim_environment(pid)
    port = int(env["RAVELO_KERNEL_PORT_BASE"]) + 88
    with open(os.path.join(root, "sim-%d.out" % index), "w") as out:
        code = subprocess.run([sim, "--server", "127.0.0.1:%d" % port, "--competitors", str(len(COMPETITORS)),
                               "--laps", "3", "--factor", "20", "--seconds", "60", "--seed", str(seed)],
                              env=env, stdout=out, stderr=subprocess.STDOUT, timeout=180).returncode
    standings = [int(line.split()[2]) for line in read(os.path.join(root, "sim-%d.out" % index)).splitlines()
                 if line.startswith("standing ")]
    if code != 0 or len(standings) != len(COMPETITORS):
        failures.append("RaveloTrackSim raced no whole race (exit %s):\n%s" %
                        (code, read(os.path.join(root, "sim-%d.out" % index))))
    act(failures, "the finish flag", lambda: click(398, 186))
    settled(b"")
    if reader is not None:
        reader.done.set()
        reader.join()
        laps = {int(line.split()[2]): int(line.split()[4])
                for line in read(os.path.join(root, "sim-%d.out" % index)).splitlines() if line.startswith("standing ")}
        shown_positions = last_positions(reader.data)
        wanted = {position: (number, laps[number]) for position, number in enumerate(standings, 1)}
        print("scoreboard $G after the finish %s, the simulator's %s" % (shown_positions, wanted))
        if shown_positions != wanted:
            failures.append("the scoreboard feed's last positions are %r, the simulator's %r:\n%s" %
                            (shown_positions, wanted, reader.data.decode("cp1252", "replace")[-3000:]))
    screenshot(shots, "xvfb-pointsday-race-%d" % (index + 1))
    click(430, 186)  # stop
    if not wait(lambda: titled(pid, "RaveloConsole")):
        failures.append("the stop asked nothing")
        return standings
    question = titled(pid, "RaveloConsole")
    click(662, 395)  # OK
    if not wait(lambda: not (windows_of(pid) & set(question))):
        failures.append("the stop question did not close")
    return standings


def assign_points(pid, index, standings, shots, failures):
    """The results page: the race chosen in the tree, Assign points with the scheme, Finish."""
    show(pid, "Results", failures)
    if index == 0:
        act(failures, "opening the group in the tree", lambda: click(229, 168))
    act(failures, "choosing the race in the tree", lambda: click(326, 186 + 18 * index))
    click(70, 203)  # Assign points
    wizard_title = "Points wizard - Cars - Heat %d" % (index + 1)
    if not wait(lambda: titled(pid, wizard_title)):
        failures.append("Assign points opened no points wizard for heat %d" % (index + 1))
        return
    settled(b"")
    click(659, 227)  # Select a scheme
    if not wait(lambda: titled(pid, "Select a points scheme")):
        failures.append("the points wizard of heat %d offered no scheme" % (index + 1))
        xdotool("key", "Escape")  # the wizard goes, the next steps go on
        return
    settled(b"")
    click(410, 216)  # the scheme of the day
    chooser = titled(pid, "Select a points scheme")
    click(758, 469)  # OK
    wait(lambda: not (windows_of(pid) & set(chooser)))
    act(failures, "the schemes page", lambda: click(764, 586))
    screenshot(shots, "xvfb-pointsday-points-%d" % (index + 1))
    wizard = titled(pid, wizard_title)
    click(764, 586)  # Finish
    if not wait(lambda: not (windows_of(pid) & set(wizard))):
        failures.append("the points wizard did not finish")


def standings_rows(page):
    """The standings page's rows: number, total and the points of each round, as the page shows them
    (each round's column pair: its points, then its event's total)."""
    rows = {}
    for row in re.findall(r"<tr[^>]*>(.*?)</tr>", page, re.S):
        cells = re.findall(r'<td class="([^"]*)">(.*?)</td>', row, re.S)
        names = [name for name, _ in cells]
        if "no" not in names or "total" not in names:
            continue
        values = dict(cells)
        rounds = [text for _, text in cells[names.index("gap") + 1:]] if "gap" in names else []
        rows[int(values["no"])] = (values["total"].strip(), [text.strip() for text in rounds[0::2]])
    return rows


def championship(pid, tmp, standings, shots, failures):
    """The championships page: a new championship, each race added as a round; its standings page
    holds each competitor's points of each race and their total as counted by hand from the
    simulator's standings."""
    show(pid, "Championships", failures)
    click(86, 203)  # New championship
    if not wait(lambda: titled(pid, "Championship details")):
        failures.append("New championship opened no details dialog")
        return
    settled(b"")
    wait_keys(titled(pid, "Championship details"))  # the name field has the focus
    xdotool("key", "ctrl+a")
    xdotool("type", "Cup points")
    dialog = titled(pid, "Championship details")
    click(712, 494)  # OK
    wait(lambda: not (windows_of(pid) & set(dialog)))
    settled(b"")
    for index in range(len(standings)):
        click(79, 328)  # Add event result
        if not wait(lambda: titled(pid, "New event result")):
            failures.append("Add event result opened no dialog")
            return
        settled(b"")
        act(failures, "the round's source", lambda: click(762, 537))  # a run's result
        act(failures, "opening the group", lambda: click(361, 263))
        act(failures, "choosing heat %d" % (index + 1), lambda: click(440, 281 + 18 * index))
        dialog = titled(pid, "New event result")
        click(762, 537)
        if not wait(lambda: not (windows_of(pid) & set(dialog))):
            failures.append("the round of heat %d was not added" % (index + 1))
        settled(b"")
    screenshot(shots, "xvfb-pointsday-championship")
    pages = sorted((os.path.join(tmp, name) for name in os.listdir(tmp) if name.endswith(".HTML")),
                   key=os.path.getmtime)
    rows = standings_rows(read(pages[-1])) if pages else {}
    by_hand = {number: [0] * len(standings) for number, _, _, _ in COMPETITORS}
    for race_index, order in enumerate(standings):
        for position, number in enumerate(order):
            by_hand[number][race_index] = POINTS[position]
    print("championship by hand %s, on the page %s" % (by_hand, rows))
    for number, points in by_hand.items():
        shown_total, rounds = rows.get(number, ("", []))
        if shown_total != str(sum(points)):
            failures.append("competitor %d's championship total is %r, by hand %d" % (number, shown_total,
                                                                                      sum(points)))
        if [str(p) for p in points] != rounds:
            failures.append("competitor %d's rounds are %r, by hand %r" % (number, rounds, points))


def scoreboard_feed(pid, port, failures):
    """The distribution page's scoreboard settings: the feed on, on a TCP port of this run's own."""
    show(pid, "Distribution", failures)
    shown = windows_of(pid)
    click(95, 212)  # Scoreboard settings
    if not wait(lambda: windows_of(pid) - shown):
        failures.append("Scoreboard settings opened no dialog")
        return
    settled(b"")
    dialog = windows_of(pid) - shown
    click(412, 83)  # Enable Scoreboard Feed
    xdotool("mousemove", "--sync", 559, 485)
    xdotool("click", "--repeat", 3, 1)  # the TCP port's whole text
    xdotool("type", str(port))
    click(708, 664)  # OK
    wait(lambda: not (windows_of(pid) & dialog))

    def listening():
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            return False
    if not wait(listening):
        failures.append("the scoreboard feed does not listen on port %d" % port)


class FeedReader(threading.Thread):
    """A plain TCP client of the scoreboard feed: every byte it sends, until stopped."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.data, self.done = port, b"", threading.Event()

    def run(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
                s.settimeout(0.2)
                while not self.done.is_set():
                    try:
                        chunk = s.recv(65536)
                    except socket.timeout:
                        continue
                    if not chunk:
                        return
                    self.data += chunk
        except OSError as e:
            self.data += ("connection failed: %s" % e).encode()


def last_positions(feed):
    """The feed's last "$G" record of each position: position -> (competitor number, laps)."""
    positions = {}
    for line in feed.decode("cp1252", "replace").splitlines():
        fields = line.split(",")
        if fields[0] == "$G" and len(fields) >= 4 and fields[1].isdigit():
            number, laps = fields[2].strip('"'), fields[3].strip()
            positions[int(fields[1])] = (int(number) if number.isdigit() else number,
                                         int(laps) if laps.isdigit() else laps)
    return positions


def file_menu(pid, item_y):
    """The frame's File menu, then its item at that height."""
    popup(pid, 36, 8)
    click(100, item_y)


def backup_and_restore(pid, root, shots, failures):
    """File, "Create a backup": the file dialog opens at its default place, the home folder, outside
    the data folder, and the backup goes there; File, "Restore a backup" of that file brings it back
    and says so."""
    file_menu(pid, 52)  # Create a backup
    if not wait(lambda: titled(pid, "Create backup")):
        failures.append("Create a backup opened no backup wizard")
        return
    settled(b"")
    click(847, 255)  # Browse...
    chooser = "Choose the backup file to create:"
    if not wait(lambda: titled(pid, chooser)):
        failures.append("Browse opened no file dialog for the backup")
        return
    settled(b"")
    screenshot(shots, "xvfb-pointsday-backup-place")
    xdotool("key", "Return")  # the default place and name
    wait(lambda: not titled(pid, chooser))
    home = os.path.join(root, "home")
    click(753, 530)  # Next
    if not wait(lambda: any(name.endswith(".qvk") for name in os.listdir(home)), 60):
        failures.append("the backup was not made in its default place, the home folder")
        return
    wait(lambda: not titled(pid, "Create backup"), 60)
    made = [os.path.join(home, name) for name in os.listdir(home) if name.endswith(".qvk")][0]
    inside = [os.path.join(d, f) for d, _, files in os.walk(os.path.join(root, "data")) for f in files
              if f.endswith(".qvk")]
    if inside:
        failures.append("a backup lies inside the data folder it backs up: %s" % inside)
    before = len(read(os.path.join(root, "pad.out")))
    file_menu(pid, 29)  # Restore a backup
    if not wait(lambda: titled(pid, "Restore backup")):
        failures.append("Restore a backup opened no restore wizard")
        return
    settled(b"")
    if not browse(pid, (847, 255), made, "the restore", failures):
        return
    act(failures, "the restore's file page", lambda: click(753, 530))
    screenshot(shots, "xvfb-pointsday-restore-question")
    click(753, 530)  # Next: restore
    if not wait(lambda: "has been restored" in read(os.path.join(root, "pad.out"))[before:], 60):
        failures.append("the restore said nothing of its end:\n" + read(os.path.join(root, "pad.out"))[before:])
    wait(lambda: not titled(pid, "Restore backup"), 60)
    print("restore:", [line for line in read(os.path.join(root, "pad.out"))[before:].splitlines()
                       if "restor" in line.lower()])


def header_band(pid, shots, failures):
    """Each page button: the frame shows that page, its button the caption in white."""
    for index, caption in enumerate(PAGES):
        if not show(pid, caption, failures):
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
    programs, shots, sim = sys.argv[1], sys.argv[2], sys.argv[3]
    roots = []
    standings = [[], []]

    def prepare(root):
        roots.append(root)
        os.makedirs(os.path.join(root, "data", "Config"), exist_ok=True)
        with open(os.path.join(root, "data", "Config", "Ravelo.ini"), "w") as f:
            f.write("[General]\nReplayer=7364\n")

    def day(pid, frame, failures):
        root = roots[0]
        points_scheme(pid, os.path.join(root, "data"), shots, failures)
        event(pid, failures)
        group(pid, shots, failures)
        competitors(pid, root, shots, failures)
        feed_port = free_port()
        scoreboard_feed(pid, feed_port, failures)
        for index, seed in enumerate((7, 11)):
            standings[index] = race(pid, index, sim, seed, root, shots, failures, feed_port if index == 1 else None)
            assign_points(pid, index, standings[index], shots, failures)
        championship(pid, tmp, standings, shots, failures)
        backup_and_restore(pid, root, shots, failures)
        header_band(pid, shots, failures)

    def ended_with(root, failures):
        # The server writes its tables by the time it has ended.
        end_adopted("RaveloServer")
        for text in ["Cup", "Heat 1", "Heat 2", "Cup points"] + [last for _, _, last, _ in COMPETITORS]:
            if not stored(root, text):
                failures.append("the data folder does not hold %r" % text)

    # The console writes the championship's standings page below TMPDIR.
    tmp = tempfile.mkdtemp(prefix="ravelo-xvfb-points-day-tmp-")
    os.environ["TMPDIR"] = tmp
    code = run_administration_console(programs, shots, "points-day", day, prepare, ended_with, folder=installation)
    if code == 0:
        shutil.rmtree(tmp, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
