#!/usr/bin/env python3
"""A printed lap chart with a yellow-flag period, in RaveloConsole on a virtual X display (run
under xvfb-run), on a fresh data folder of a new installation: the event, a group of two races and
its competitors made as on the points day; on the timing page the first race gets its green flag
and RaveloTrackSim races it on the real clock; once the leader has driven a lap the timing page's
yellow flag goes out: the green flag button comes back enabled and the header band's Elapsed runs
on; a lap later the green flag again; the race ends by its finish flag and is stopped. "Print results" opens the print dialog, its "Lap chart" is printed through OK on the
PDF printer (RAVELO_PDF_PRINTER). The printout's lap row starts at lap 1 (the start crossing is
no lap) and ends at the simulator's laps of its winner; its picture (pdftoppm, in
<build>/screenshots) holds yellow cells of the flag period, on some laps and not on all.

usage: xvfb_lap_chart_yellow.py <program folder> <screenshot folder> <RaveloTrackSim>"""
import os
import re
import subprocess
import sys
import tempfile

# The points day puts the other runs' helpers on the path.
from xvfb_points_day import COMPETITORS, act, popup, settled, show, sim_environment, titled, wait
from xvfb_fresh_race import run_fresh_race
from xvfb_programs import read, screenshot
from xvfb_race_day import geometry
from xvfb_smoke import click, windows_of

LAPS = 6
# The timing page's flag buttons (no not-counting yellow on a road track).
GREEN, YELLOW, FINISH, STOP = (270, 186), (302, 186), (398, 186), (430, 186)
# The header band's Elapsed figure.
ELAPSED = "120x30+615+128"
# The print dialog's "Lap chart" from its top left.
LAP_CHART_CHOICE = (18, 277)


def area(geometry, scaled="1x1!"):
    """The screen's pixels of an area ("WxH+X+Y"), as "r g b" of its mean colour by default. import
    fails on a crop of the root window: the whole screen, cropped by convert."""
    screen = subprocess.run(["import", "-window", "root", "png:-"], capture_output=True).stdout
    return subprocess.run(["convert", "png:-", "-crop", geometry, "-scale", scaled, "-format",
                           "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"], input=screen,
                          capture_output=True).stdout.decode().strip()


def green_enabled():
    """Whether the green flag button is enabled: its picture in full colour, not greyed out. The
    buttons follow the run information, which comes a moment after a flag."""
    mean = area("16x10+%d+%d" % (GREEN[0] - 8, GREEN[1] - 5)).split()
    return len(mean) == 3 and mean[0].isdigit() and int(mean[0]) < 100


def elapsed_picture():
    """The header band's Elapsed figure, as a small picture's pixels."""
    return subprocess.run(["sh", "-c", "import -window root png:- | convert png:- -crop %s -depth 8 gray:-" %
                           ELAPSED], capture_output=True).stdout


def passings(path):
    return [line.split() for line in read(path).splitlines() if line.startswith("passing ")]


def race_with_yellow(pid, sim, root, shots, failures):
    """The first race: green, the simulator, yellow after the leader's first lap, green a lap
    later, the finish flag and the stop. The simulator's output."""
    show(pid, "Rezoze", failures)
    popup(pid, 200, 148)  # the run picker
    act(failures, "choosing the race", lambda: subprocess.run(["xdotool", "key", "End", "Up", "Return"]))
    act(failures, "the green flag", lambda: click(*GREEN))
    env = sim_environment(pid)
    # stdbuf preloads its library ahead of a sanitized program's runtime, which the runtime allows
    # only when told.
    env["ASAN_OPTIONS"] = ":".join(filter(None, (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0")))
    port = int(env["RAVELO_KERNEL_PORT_BASE"]) + 88
    out_path = os.path.join(root, "sim.out")
    count = len(COMPETITORS)
    with open(out_path, "w") as out:
        # Line by line: the test follows the race by the simulator's passings.
        simulator = subprocess.Popen(["stdbuf", "-oL", sim, "--server", "127.0.0.1:%d" % port, "--track", "oval",
                                      "--competitors", str(count), "--laps", str(LAPS), "--factor", "4", "--seconds", "120", "--seed",
                                      "5"], env=env, stdout=out, stderr=subprocess.STDOUT)
        # Each competitor's first passing is the start crossing; one more is the leader's lap 1.
        if not wait(lambda: len(passings(out_path)) > count, 60):
            failures.append("the simulator drove no lap:\n" + read(out_path))
        click(*YELLOW)
        if not wait(lambda: len(passings(out_path)) > 2 * count + 1, 60):
            failures.append("the simulator drove no lap under the yellow flag")
        screenshot(shots, "xvfb-lapchart-yellow")
        if not wait(green_enabled):
            failures.append("the green flag button stayed greyed out under the yellow flag")
        # The header's Elapsed runs on under the yellow flag: a new figure within two seconds.
        before = elapsed_picture()
        if not wait(lambda: elapsed_picture() != before, 3):
            failures.append("the header's Elapsed stood still under the yellow flag")
        screenshot(shots, "xvfb-lapchart-yellow-later")
        click(*GREEN)
        code = simulator.wait(timeout=180)
    if code != 0 or "standing " not in read(out_path):
        failures.append("RaveloTrackSim raced no whole race (exit %s):\n%s" % (code, read(out_path)))
    act(failures, "the finish flag", lambda: click(*FINISH))
    settled(b"")
    click(*STOP)
    if wait(lambda: titled(pid, "RaveloConsole")):
        question = titled(pid, "RaveloConsole")
        click(662, 395)  # OK
        if not wait(lambda: not (windows_of(pid) & set(question))):
            failures.append("the stop question did not close")
    else:
        failures.append("the stop asked nothing")
    settled(b"")
    return read(out_path)


def print_lap_chart(pid, pdf, shots, failures):
    """Print results, the dialog's "Lap chart", OK; the PDF's text once written."""
    click(66, 687)  # "Print results"
    if not wait(lambda: titled(pid, "Print")):
        failures.append("Print results opened no print dialog")
        return ""
    settled(b"")
    dialog = titled(pid, "Print")
    x, y, _, _ = geometry(dialog[-1])
    screenshot(shots, "xvfb-lapchart-print-dialog-0")
    act(failures, "choosing the lap chart", lambda: click(x + LAP_CHART_CHOICE[0], y + LAP_CHART_CHOICE[1]))
    screenshot(shots, "xvfb-lapchart-print-dialog")
    click(x + 381, y + 506)  # OK
    if not wait(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0 and not (windows_of(pid) & set(dialog)),
                30):
        failures.append("OK in the print dialog printed no lap chart on the PDF printer")
        return ""
    if not wait(lambda: read_bytes(pdf).rstrip().endswith(b"%%EOF"), 30):
        failures.append("the PDF printer wrote no whole lap chart (no %%EOF at its end)")
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def yellow_columns(png):
    """The x positions (in columns of the picture) that hold pure yellow pixels."""
    dump = subprocess.run(["convert", png, "-fuzz", "8%", "-fill", "black", "+opaque", "yellow", "-fill", "white",
                           "-opaque", "yellow", "-scale", "x1!", "-threshold", "1%", "txt:-"],
                          capture_output=True, text=True).stdout
    return [int(m.group(1)) for m in re.finditer(r"^(\d+),0: \(\s*255", dump, re.M)]


def main():
    programs, shots, sim = sys.argv[1], sys.argv[2], sys.argv[3]
    printouts = tempfile.mkdtemp(prefix="ravelo-xvfb-lapchart-print-")
    pdf = os.path.join(printouts, "lapchart.pdf")
    os.environ["RAVELO_PDF_PRINTER"] = "PDF Printer=" + pdf

    def steps(pid, root, failures):
        report = race_with_yellow(pid, sim, root, shots, failures)
        winner_laps = [int(line.split()[4]) for line in report.splitlines() if line.startswith("standing 1 ")]
        text = print_lap_chart(pid, pdf, shots, failures)
        print("--- printed\n" + text)
        if not text:
            return
        png = os.path.join(shots, "xvfb-lapchart-printed")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", pdf, png], check=True)
        print("screenshot", png + ".png")
        laps = [int(n) for n in re.findall(r"\b\d+\b", next((line for line in text.splitlines()
                                                                  if re.match(r"^\s*1\s+2\s+3\b", line)), ""))]
        print("printed lap row %s, the simulator's winner %s laps" % (laps, winner_laps))
        if not laps or laps[0] != 1:
            failures.append("the printed lap row does not start at lap 1: %r" % laps)
        elif winner_laps and laps[-1] != winner_laps[0]:
            failures.append("the printed lap row ends at lap %d, the simulator's winner drove %d" %
                            (laps[-1], winner_laps[0]))
        yellow = yellow_columns(png + ".png")
        print("yellow columns of the picture:", yellow)
        if not yellow:
            failures.append("the printed lap chart shows no yellow-flag period")

    return run_fresh_race(programs, shots, "lapchart-yellow", steps)


if __name__ == "__main__":
    sys.exit(main())
