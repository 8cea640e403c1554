#!/usr/bin/env python3
"""RaveloConsole stopped while a modal dialog is open (run under xvfb-run).

On a fresh data folder, with RaveloServer running, `RaveloConsole 127.0.0.1` links to it and the
system setup page opens its event wizard on its own. SIGTERM then ends the console with exit code
0, and so does the link dropped: the wizard is cancelled, its loop returns, and only then do the
pages and the module go. Under the sanitizers the console's output holds no report. Screenshots of
the open wizard go to <build>/screenshots.

usage: xvfb_stop_under_wizard.py <program folder> <screenshot folder>"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_programs import deadline_after, timed_out, wait_drawn  # noqa: E402
from xvfb_programs import end_adopted, exit_code, program_environment, read, screenshot, start_bound, wait_for  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36
# What a crash or a sanitizer leaves in the output.
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "munmap_chunk", "free():",
           "double free", "Segmentation fault", "Aborted")


def visible_windows(pid):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                            text=True, timeout=30)
    return result.stdout.split()


def window_name(wid):
    return subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True, timeout=30).stdout


# How the console is stopped under the wizard: the kernel's stop on SIGTERM, or the link to the
# server dropped (the server killed), after which a console of a command line ends itself.
CASES = ("sigterm", "link")


def run_case(programs, shots, case):
    """The failures of one case on a fresh folder."""
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-stop-")
    env = program_environment(root, "xvfbstop%d%s-" % (os.getpid(), case))
    out_path = root + "/console.out"
    failures = []

    def start_server(env):
        with open(root + "/server.out", "w") as out:
            return subprocess.Popen([os.path.join(programs, "RaveloServer")], env=env, stdout=out,
                                    stderr=subprocess.STDOUT)
    server, started = start_bound(start_server, root + "/server.out", "Discovery port", env, 120)
    if not started:
        failures.append("the server did not start")
    with open(out_path, "w") as out:
        console = subprocess.Popen([os.path.join(programs, "RaveloConsole"), "127.0.0.1"],
                                   env=dict(env, RAVELO_DEBUG_LOG=root + "/console.log"), stdout=out,
                                   stderr=subprocess.STDOUT)
    try:
        if not wait_for(out_path, "Started the preset", 120):
            failures.append("the console started no preset")
        # The frame and, on top of it, the wizard.
        deadline = deadline_after(120)
        while time.time() < deadline and len(visible_windows(console.pid)) < 2:
            time.sleep(0.2)
        windows = visible_windows(console.pid)
        print(case, "windows:", [window_name(w).strip() for w in windows])
        if len(windows) < 2:
            timed_out("the frame and the event wizard", 120)
            failures.append("the event wizard did not open")
        wait_drawn()
        screenshot(shots, "xvfb-event-wizard-before-" + case)
        if case == "sigterm":
            os.kill(console.pid, signal.SIGTERM)
        else:
            server.kill()
            server.wait()
        code = exit_code(console.pid, 120)
        if code != 0:
            failures.append("%s under the wizard ended the console with %s" % (case, code))
        output = read(out_path)
        found = [r for r in REPORTS if r in output]
        if found:
            failures.append("the console's output reports %s" % ", ".join(found))
    finally:
        end_adopted("RaveloConsole", "RaveloServer")
    if failures:
        print("--- %s: console.out\n%s" % (case, read(out_path)))
    else:
        subprocess.run(["rm", "-rf", root])
    return ["%s: %s" % (case, f) for f in failures]


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    failures = []
    for case in CASES:
        failures += run_case(programs, shots, case)
    if failures:
        print("FAILED: " + "; ".join(failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
