#!/usr/bin/env python3
"""RaveloConsole as a whole program on a virtual X display (run under xvfb-run).

A console without a command line starts the RaveloServer beside it and shows the launch pad
linked to it; a second console, started as a tile starts one (the server's name and a preset),
shows its frame; SIGTERM ends both consoles with exit code 0. Screenshots of the whole screen
go to <build>/screenshots.

usage: xvfb_smoke.py <program folder> <screenshot folder>"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_programs import adopted, program_environment, screenshot, wait_for  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-")
    env = program_environment(root, "xvfb%d-" % os.getpid())
    console = os.path.join(programs, "RaveloConsole")
    failures = []
    pad_out = open(root + "/pad.out", "w")
    pad = subprocess.Popen([console], env=dict(env, RAVELO_DEBUG_LOG=root + "/pad.log"), stdout=pad_out,
                           stderr=subprocess.STDOUT)
    second = None
    try:
        if not wait_for(root + "/pad.out", "Starting the local server"):
            failures.append("the launch pad started no server")
        if not wait_for(root + "/pad.out", "Linked to localhost"):
            failures.append("the launch pad did not link to the server")
        time.sleep(1.0)
        screenshot(shots, "xvfb-launch-pad-linked")
        second_out = open(root + "/second.out", "w")
        second = subprocess.Popen([console, "localhost", "announcer"],
                                  env=dict(env, RAVELO_DEBUG_LOG=root + "/second.log"), stdout=second_out,
                                  stderr=subprocess.STDOUT)
        if not wait_for(root + "/second.out", "Started the preset announcer"):
            failures.append("the second console did not start its preset")
        time.sleep(1.0)
        screenshot(shots, "xvfb-announcer-frame")
        for name, process in (("second console", second), ("launch pad", pad)):
            process.send_signal(signal.SIGTERM)
            try:
                code = process.wait(60)
            except subprocess.TimeoutExpired:
                process.kill()
                code = "none (killed)"
            if code != 0:
                failures.append("the %s ended with %s" % (name, code))
    finally:
        for process in (pad, second):
            if process is not None and process.poll() is None:
                process.kill()
        for pid in adopted("RaveloServer") + adopted("RaveloConsole"):
            os.kill(pid, signal.SIGTERM)
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass
    if failures:
        for name in ("pad.out", "second.out"):
            try:
                print("--- " + name + "\n" + open(os.path.join(root, name)).read())
            except OSError:
                pass
        print("FAILED: " + "; ".join(failures))
        return 1
    subprocess.run(["rm", "-rf", root])
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
