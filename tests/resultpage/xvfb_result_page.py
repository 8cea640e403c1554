#!/usr/bin/env python3
"""RaveloConsole's results page on a virtual X display (run under xvfb-run): the administration
console of the first preset (started from the launch pad, with its own server) and a click on the
page button of the results page, the fifth (setup, registration, timing, distribution, results), which shows
it with its tasks, the event tree and the "Veloridge" menu. Screenshots of the whole screen go to
<build>/screenshots. SIGTERM ends the console and the launch pad through their own shutdown paths,
with exit code 0.

usage: xvfb_result_page.py <program folder> <screenshot folder>"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
sys.path.insert(0, os.path.join(here, "..", "setuppage"))
from xvfb_points_day import titled_end, wait  # noqa: E402
from xvfb_programs import screenshot, wait_drawn  # noqa: E402
from xvfb_setup_page import run_administration_console  # noqa: E402
from xvfb_smoke import click, window_of, xdotool  # noqa: E402

# The page buttons' middle, from the top of the console's window; 103 dialog units apart.
BUTTON_TOP = 100


def main():
    programs, shots = sys.argv[1], sys.argv[2]

    def shown(pid, frame, failures):
        _, x, y, _, _ = window_of(pid)
        click(x + (10 + 4 * 103 + 51) * 6 // 4, y + BUTTON_TOP)
        # The page's embedded browser may make the frame's X window anew: the frame by its title.
        wait(lambda: titled_end(pid, "[Results]"))
        shown_frame = (titled_end(pid, "[Results]") or [frame[0]])[0]
        title = xdotool("getwindowname", shown_frame).strip()
        print("frame title:", title)
        if not title.endswith("[Results]"):
            failures.append("the results page is not shown (frame title %r)" % title)
        wait_drawn()
        screenshot(shots, "xvfb-result-page")

    return run_administration_console(programs, shots, "result-page", shown)


if __name__ == "__main__":
    sys.exit(main())
