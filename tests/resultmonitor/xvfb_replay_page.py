#!/usr/bin/env python3
"""The replay page of RaveloConsole's administration console on a virtual X display (run under
xvfb-run): with "Replayer=7364" in the profile's "General" section the console shows the replay
page as its seventh page (after setup, registration, timing, distribution, results and
championships), and a click on that page button shows it. The profile keeps the value, and what
the console wrote into it, after both programs ended by SIGTERM. Screenshots of the whole screen
go to <build>/screenshots.

usage: xvfb_replay_page.py <program folder> <screenshot folder>"""
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
sys.path.insert(0, os.path.join(here, "..", "setuppage"))
from xvfb_programs import deadline_after  # noqa: E402
from xvfb_programs import read, screenshot  # noqa: E402
from xvfb_setup_page import run_administration_console  # noqa: E402
from xvfb_smoke import click, window_of, xdotool  # noqa: E402

# The page buttons' middle, from the top of the console's window; 103 dialog units apart.
BUTTON_TOP = 100


def profile_path(root):
    return os.path.join(root, "data", "Config", "Ravelo.ini")


def main():
    programs, shots = sys.argv[1], sys.argv[2]

    def prepare(root):
        os.makedirs(os.path.dirname(profile_path(root)), exist_ok=True)
        with open(profile_path(root), "w") as f:
            f.write("[General]\nReplayer=7364\n")

    def shown(pid, frame, failures):
        _, x, y, _, _ = window_of(pid)
        click(x + (10 + 6 * 103 + 51) * 6 // 4, y + BUTTON_TOP)
        deadline = deadline_after(10)
        title = ""
        while time.time() < deadline and not title.endswith("[Replay]"):
            time.sleep(0.2)
            title = xdotool("getwindowname", frame[0]).strip()
        print("frame title:", title)
        if not title.endswith("[Replay]"):
            failures.append("the replay page is not shown (frame title %r)" % title)
        screenshot(shots, "xvfb-replay-page")

    def ended_with(root, failures):
        profile = read(profile_path(root))
        if "Replayer=7364" not in profile:
            failures.append("the profile lost the replay value:\n" + profile)
        # What the consoles wrote while they ran (the frame's place, the launch pad's server)
        # stays beside it.
        if profile.count("[") < 2:
            failures.append("the profile holds nothing the consoles wrote:\n" + profile)

    return run_administration_console(programs, shots, "replay-page", shown, prepare, ended_with)


if __name__ == "__main__":
    sys.exit(main())
