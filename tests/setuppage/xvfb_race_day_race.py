#!/usr/bin/env python3
"""An operator's race day in RaveloConsole on a virtual X display (run under xvfb-run), on a fresh
data folder of a new installation, clicked and typed as an operator does: the event wizard names the
event and leads through the track wizard to a new track; the registration page's group wizard makes
the group with its race; the competitor editor, opened from the competitor list's menu, makes twelve
competitors with the simulator's transponders and adds them to the group's race. On the timing page
the race is chosen and given the green flag, RaveloTrackSim races twelve karts into it, the race is
stopped through its question, and the results are printed through the print dialog's OK on the PDF
printer (RAVELO_PDF_PRINTER): the printout names the race, never "No current run", and lists the
competitor numbers in the order the simulator's own passings give; the passings printed through the
system's print dialog show each passing's competitor number in the "No" column and are the
simulator's passings, and so are the rows of the passing export to a CSV file whose path is typed. Each step waits for the window it
opens or closes, checked in the program's own window titles; screenshots of the whole screen at each
step go to <build>/screenshots. SIGTERM ends both programs.

usage: xvfb_race_day_race.py <program folder> <screenshot folder> <RaveloTrackSim>"""
import csv
import os
import re
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
from xvfb_programs import capture, deadline_after, wait_changed, wait_drawn, wait_until  # noqa: E402
from xvfb_programs import screenshot  # noqa: E402
from xvfb_smoke import (button_enabled, click, titled, wait_new_window, wait_titled, wait_windows_gone,  # noqa: E402
                        wait_keys, windows_of, xdotool)
from xvfb_setup_page import run_administration_console, wait_title_end  # noqa: E402
from xvfb_race_day import HEADING, geometry, installation  # noqa: E402

# The page buttons' middle from the frame's top left: 103 dialog units apart, 6/4 pixels a unit.
BUTTON_TOP = 100
# The simulator's karts carry transponders from 1001 on.
FIRST_TRANSPONDER = 1001
KARTS = 12
# The wizards' buttons from their frame's bottom right: Next (or Finish in its place).
NEXT_FROM_RIGHT, BUTTONS_FROM_BOTTOM = 159, 22
# The competitor editor's number, class, registration and transponder fields from its top left:
# emptied for the next competitor once one is saved.
CAR_FIELDS = (130, 105, 142, 74)
# The timing page from the frame's top left: the run's heading, the flags (each one's state drawn)
# and the passing list.
RUN_HEADING, FLAGS, PASSING_LIST = (340, 40, 265, 118), (230, 26, 224, 173), (396, 376, 220, 228)


def wait_window(pid, title, shown=True, seconds=30):
    """The window of that title once it shows (None in time), or True once none shows."""
    if shown:
        return next(iter(wait_titled(pid, title, seconds)), None)
    return wait_windows_gone(pid, set(titled(pid, title)), seconds)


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


def next_page(window):
    """Next, and the wizard's next page drawn: its heading changes."""
    before = capture(window, HEADING)
    next_button(window)
    return wait_changed(before, window, HEADING)


def colours(x, y, width, height):
    """How many colours that part of the screen shows."""
    shot = capture(crop=(width, height, x, y))
    return len({shot[i:i + 3] for i in range(0, len(shot) - 2, 3)})


def wait_shown(x, y, width, height, seconds=20):
    """Waits until that part of the screen, one colour while empty, shows something."""
    return wait_until(lambda: colours(x, y, width, height) > 1, seconds,
                      "something shown in %dx%d+%d+%d" % (width, height, x, y)) is not None


def next_enabled(window):
    x, y, width, height = geometry(window)
    return button_enabled(x + width - NEXT_FROM_RIGHT, y + height - BUTTONS_FROM_BOTTOM)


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
        wait_keys({wizard})  # the name field has the focus
        xdotool("type", "--delay", 15, "Race Day Cup")
        self.shot("1-event-details")
        self.need(next_page(wizard), "the event wizard showed no track page")
        next_button(wizard)
        track = self.need(wait_window(pid, "Track Wizard"), "the event wizard opened no track wizard")
        if not track:
            return
        wait_keys({track})
        xdotool("type", "--delay", 15, "Kart Ring")
        type_into(track, 320, 157, "0.8")
        self.shot("2-track-details")
        for page in ("layout", "configuration"):
            self.need(next_page(track), "the track wizard showed no %s page" % page)
            self.shot("3-track-" + page)
        next_button(track)
        self.need(wait_window(pid, "Track Wizard", shown=False), "the track wizard did not close")
        # Finish is disabled until the server has made the event: a click before goes nowhere.
        deadline = deadline_after(30)
        while not next_enabled(wizard) and time.time() < deadline:
            time.sleep(0.1)
        wait_drawn(wizard)
        self.shot("4-event-created")
        next_button(wizard)
        self.need(wait_window(pid, "Event Wizard", shown=False), "the event wizard did not close")

    def page(self, pid, frame, index, name):
        x, y, _, _ = geometry(frame)
        click(x + (10 + index * 103 + 51) * 6 // 4, y + BUTTON_TOP)
        self.need(wait_title_end(frame, "[%s]" % name), "the %s page did not show" % name)
        wait_drawn(frame)

    def group_wizard(self, pid):
        """The group "Karts" with its race "Final", as the registration page's wizard makes them."""
        wizard = self.need(wait_window(pid, "Group wizard"), "the registration page opened no group wizard")
        if not wizard:
            return
        wait_keys({wizard})
        xdotool("type", "--delay", 15, "Karts")
        self.shot("5-group")
        self.need(next_page(wizard), "the group wizard showed no run page")
        xdotool("type", "--delay", 15, "Final")
        # The run's type: the last of the list (practice, qualifying, race), in the list's own window.
        before = windows_of(pid)
        at(wizard, 190, 365)
        self.need(wait_new_window(pid, before), "the run's type showed no list")
        xdotool("key", "End", "Return")
        self.need(wait_windows_gone(pid, windows_of(pid) - before), "the run's type list did not close")
        wait_drawn(wizard)
        self.shot("6-run")
        self.need(next_page(wizard), "the group wizard showed no page after the runs")
        next_button(wizard)
        self.need(wait_window(pid, "Group wizard", shown=False), "the group wizard did not close")

    def competitors(self, pid, frame):
        """Twelve competitors from the competitor list's menu, each saved with Next into the group
        and its race."""
        x, y, _, _ = geometry(frame)
        # The group in the tree, once the tree shows it; chosen, it heads the competitor list.
        self.need(wait_shown(x + 270, y + 158, 100, 12), "the tree shows no group")
        click(x + 320, y + 164)
        self.need(wait_shown(x + 470, y + 122, 200, 30), "the competitor list shows no group")
        before = windows_of(pid)
        xdotool("mousemove", "--sync", x + 850, y + 400)
        xdotool("click", 3)
        self.need(wait_new_window(pid, before), "the competitor list showed no menu")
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
            before = capture(editor, CAR_FIELDS)
            at(editor, 583, 511)
            emptied = wait_changed(before, editor, CAR_FIELDS)
            if not titled(pid, "Competitor Settings"):
                self.failures.append("the competitor editor closed at competitor %d" % k)
                return
            if not self.need(emptied, "the competitor editor kept competitor %d's form" % k):
                return
        at(editor, -52, 511)  # Cancel: the empty form after the last one
        self.need(wait_window(pid, "Competitor Settings", shown=False), "the competitor editor did not close")
        wait_drawn(frame)
        self.shot("8-competitors")


    def timing(self, pid, frame):
        """The race chosen in the run picker, the green flag, the simulated race into it."""
        x, y, _, _ = geometry(frame)
        heading = capture(frame, RUN_HEADING)
        before = windows_of(pid)
        click(x + 107, y + 148)  # the run picker: the schedule's day, then the race
        self.need(wait_new_window(pid, before), "the run picker showed no list")
        click(x + 150, y + 159)
        self.need(wait_windows_gone(pid, windows_of(pid) - before), "the run picker's list did not close")
        self.need(wait_changed(heading, frame, RUN_HEADING), "the timing page did not show the chosen race")
        self.shot("9-race-chosen")
        flags = capture(frame, FLAGS)
        click(x + 270, y + 186)  # the green flag
        self.need(wait_changed(flags, frame, FLAGS), "the green flag changed no flag's state")

    def ready_to_race(self, pid, frame):
        """Group, race and competitors registered, the race chosen on the timing page with the
        green flag given."""
        self.page(pid, frame, 1, "Registration")
        self.group_wizard(pid)
        self.competitors(pid, frame)
        self.page(pid, frame, 2, "Rezoze")
        self.timing(pid, frame)

    def race(self, pid, simulator):
        """RaveloTrackSim's twelve karts into the active run, linked as the console is; its
        passing lines."""
        env = console_environment(pid)
        port = int(env["RAVELO_KERNEL_PORT_BASE"]) + 88
        env["RAVELO_OBJECT_PREFIX"] += "sim-"
        done = subprocess.run([simulator, "--server", "127.0.0.1:%d" % port, "--track", "oval", "--competitors",
                               str(KARTS), "--laps", "3", "--factor", "10", "--seed", "7"], env=env,
                              capture_output=True, text=True, timeout=180)
        if done.returncode != 0:
            self.failures.append("the simulator ended with %d: %s" % (done.returncode, done.stderr))
        print("simulator:", done.stdout.splitlines()[:4])
        wait_drawn(console_frame(pid), 20, PASSING_LIST)  # the last passings on screen
        self.shot("10-race-run")
        return done.stdout

    def stop(self, pid, frame, shots=("11-stop-question", "12-race-stopped")):
        """The stop flag and OK to its question, until the flags show the race stopped."""
        x, y, _, _ = geometry(frame)
        click(x + 430, y + 186)  # the stop flag
        question = self.need(wait_window(pid, "RaveloConsole"), "the stop flag asked nothing")
        if not question:
            return
        self.shot(shots[0])
        flags = capture(frame, FLAGS)
        at(question, 222, 113)  # OK
        self.need(wait_window(pid, "RaveloConsole", shown=False), "the stop question did not close")
        self.need(wait_changed(flags, frame, FLAGS), "the stop changed no flag's state")
        self.shot(shots[1])

    def print_results(self, pid, frame, pdf, shots=("13-print-dialog", "14-printed")):
        """Print results: the print dialog, OK on the PDF printer it lists; the printout's text.
        The screenshots of the dialog and of the printed state get those names."""
        x, y, _, _ = geometry(frame)
        click(x + 66, y + 687)  # "Print results", the last of the publish tasks
        dialog = self.need(wait_window(pid, "Print"), "Print results opened no print dialog")
        if not dialog:
            return ""
        self.shot(shots[0])
        at(dialog, 381, 506)  # OK
        return self.printed(pid, pdf, "OK in the print dialog printed nothing on the PDF printer", shots[1])


    def print_passings(self, pid, frame):
        """Print passings: the system's print dialog, its print to a PDF file; the file's text."""
        pdf = os.path.join(console_environment(pid)["HOME"], "print.pdf")
        x, y, _, _ = geometry(frame)
        click(x + 72, y + 662)  # "Print passings"
        dialog = self.need(wait_window(pid, "Print"), "Print passings opened no print dialog")
        if not dialog:
            return ""
        self.shot("15-print-passings-dialog")
        at(dialog, 201, 159)  # Print, to the file the dialog proposes
        return self.printed(pid, pdf, "Print passings wrote no file", "15-passings-printed")


    def printed(self, pid, pdf, missing, shot):
        """The text of the PDF a print dialog wrote, once the file is there and the dialog gone."""
        deadline = deadline_after(30)
        while time.time() < deadline and not (os.path.exists(pdf) and os.path.getsize(pdf) > 0 and
                                                not titled(pid, "Print")):
            time.sleep(0.2)
        if not self.need(os.path.exists(pdf), missing):
            return ""
        self.need(wait_pdf_end(pdf), "the printout %s was not written to its end" % pdf)
        wait_drawn()
        self.shot(shot)
        return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout

    def export_passings(self, pid, frame):
        """Export passings: the wizard with a CSV file's path typed into its field; the rows."""
        path = os.path.join(console_environment(pid)["HOME"], "passings.csv")
        x, y, _, _ = geometry(frame)
        click(x + 77, y + 636)  # "Export passings"
        wizard = self.need(wait_window(pid, "Export Passings"), "Export passings opened no wizard")
        if not wizard:
            return []
        type_into(wizard, 249, 121, path)
        self.shot("16-export-passings")
        heading = capture(wizard, HEADING)
        next_button(wizard)
        deadline = deadline_after(30)
        while time.time() < deadline and not os.path.exists(path):
            time.sleep(0.2)
        self.need(wait_changed(heading, wizard, HEADING), "the export wizard showed no page after the export")
        self.shot("17-exported")
        next_button(wizard)  # Finish
        self.need(wait_window(pid, "Export Passings", shown=False), "the export wizard did not close")
        if not self.need(os.path.exists(path), "the passing export wrote no %s" % path):
            return []
        with open(path, encoding="utf-8-sig", newline="") as f:
            return list(csv.DictReader(f))


def wait_pdf_end(path, seconds=30):
    """Waits until the PDF file ends with the end-of-file mark its writer puts last."""
    def ended():
        try:
            with open(path, "rb") as f:
                f.seek(max(0, os.path.getsize(path) - 1024))
                return b"%%EOF" in f.read()
        except OSError:
            return False
    return wait_until(ended, seconds, "%s to end with %%%%EOF" % path) is not None


def console_frame(pid):
    """The console's frame: its largest window."""
    return max(windows_of(pid), key=lambda w: geometry(w)[2] * geometry(w)[3])


def console_environment(pid):
    """The console's own environment: the simulator links to the same server as it does."""
    with open("/proc/%d/environ" % pid, "rb") as f:
        pairs = [item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item]
    return {k.decode(): v.decode() for k, v in pairs}


def expected_order(passings):
    """The competitor numbers in result order from the simulator's passing lines: more crossings
    first, then the earlier last crossing; transponder 1001 is number 1."""
    crossings = {}
    for line in passings.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0] == "passing":
            number = (int(fields[2]) & 0xFFFFFF) - FIRST_TRANSPONDER + 1
            count, _ = crossings.get(number, (0, 0))
            crossings[number] = (count + 1, int(fields[1]))
    return [n for n, _ in sorted(crossings.items(), key=lambda item: (-item[1][0], item[1][1]))]


def printed_order(text):
    """The competitor numbers of the printout's result rows: position, number, the name."""
    return [int(m.group(1)) for m in re.finditer(r"^\s*\d+\s+(\d+)\s+Driver Kart\d\d", text, re.M)]


def simulated_passings(passings):
    """(competitor number, hits) of each of the simulator's passing lines, sorted."""
    found = []
    for line in passings.splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[0] == "passing":
            found.append(((int(fields[2]) & 0xFFFFFF) - FIRST_TRANSPONDER + 1, int(fields[5])))
    return sorted(found)


def printed_passings(text):
    """(the "No" column, the number in the name, the hits) of each printed passing row."""
    rows = re.finditer(r"^\s*\d+\s+(\d+)\s+Driver Kart(\d\d)\s.*\s(\d+)\s*$", text, re.M)
    return [(int(m.group(1)), int(m.group(2)), int(m.group(3))) for m in rows]


def pdf_printer(name):
    """A new folder for the printouts, and the file the programs' PDF printer writes into it."""
    printouts = tempfile.mkdtemp(prefix="ravelo-xvfb-%s-print-" % name)
    pdf = os.path.join(printouts, "printed.pdf")
    os.environ["RAVELO_PDF_PRINTER"] = "PDF Printer=" + pdf
    return printouts, pdf


def main():
    programs, shots, simulator = sys.argv[1], sys.argv[2], sys.argv[3]
    day = RaceDay(shots)
    _, pdf = pdf_printer("raceday")

    def wizard(pid, data, failures):
        day.event_wizard(pid)

    def shown(pid, frame, failures):
        window = frame[0]
        day.ready_to_race(pid, window)
        passings = day.race(pid, simulator)
        day.stop(pid, window)
        text = day.print_results(pid, window, pdf)
        print("--- printed\n" + text)
        if text:
            if "Final" not in text:
                day.failures.append("the printout does not name the race")
            if "No current run" in text:
                day.failures.append("the printout heads \"No current run\"")
            expected, printed = expected_order(passings), printed_order(text)
            print("simulator's order:", expected, "printed:", printed)
            if printed != expected:
                day.failures.append("the printed rows %s are not the simulator's order %s" % (printed, expected))
        # The passing list's "No" column: each passing's competitor number, and the passings
        # those of the simulator.
        rows = printed_passings(day.print_passings(pid, window))
        print("printed passings:", rows[:5], "...")
        wrong = [row for row in rows if row[0] != row[1]]
        if wrong:
            day.failures.append("passings printed with another number than their competitor's: %s" % wrong[:3])
        if sorted((number, hits) for number, _, hits in rows) != simulated_passings(passings):
            day.failures.append("the printed passings are not the simulator's")
        # The passing export in CSV: each row's number is its transponder's competitor, and its
        # transponders, hits and strengths are the simulator's passings.
        exported = [row for row in day.export_passings(pid, window) if row.get("Tx")]
        print("exported passings:", len(exported))
        if [row for row in exported if int(row["No."]) != int(row["Tx"]) - FIRST_TRANSPONDER + 1]:
            day.failures.append("the exported passings carry other numbers than their transponders' competitors")
        if sorted((int(r["Tx"]), int(r["Hits"]), int(r["Strength"])) for r in exported) != sorted(
                ((int(f[2]) & 0xFFFFFF), int(f[5]), int(f[6]))
                for f in (line.split() for line in passings.splitlines()) if len(f) >= 7 and f[0] == "passing"):
            day.failures.append("the exported passings are not the simulator's")
        failures.extend(day.failures)

    return run_administration_console(programs, shots, "raceday-race", shown, wizard=wizard, folder=installation)


if __name__ == "__main__":
    sys.exit(main())
