#!/usr/bin/env python3
"""RaveloConsole's command line as a user types it, on a virtual X display (run under xvfb-run).

Against a RaveloServer on a fresh folder: an unknown console name ("timing") prints the usage with
the known names on stderr and fails; --help prints the same usage and succeeds; "simulation" shows
the simulation console's frame, which SIGTERM ends with exit code 0. A screenshot of the simulation
console goes to <build>/screenshots.

usage: xvfb_command_line.py <program folder> <screenshot folder>"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_programs import end_adopted, exit_code, outcome, program_environment, screenshot, wait_for  # noqa: E402
from xvfb_smoke import PR_SET_CHILD_SUBREAPER, program_folder, window_of  # noqa: E402

USAGE = ("usage: RaveloConsole [<host> [<console>]], <console> one of: announcer, simulation, resultmonitor, "
         "diagnostics (the host alone starts the administration console)")


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-cmdline-")
    env = program_environment(root, "xvfbcl%d-" % os.getpid())
    folder = program_folder(programs, root)
    console = os.path.join(folder, "RaveloConsole")
    failures = []
    server_out = open(root + "/server.out", "w")
    server = subprocess.Popen([os.path.join(folder, "RaveloServer")], env=env, stdout=server_out,
                              stderr=subprocess.STDOUT)
    try:
        if not wait_for(root + "/server.out", "Discovery port"):
            failures.append("the server did not start")
        for words, code, stream in ((["127.0.0.1", "timing"], 2, "stderr"), (["--help"], 0, "stdout")):
            done = subprocess.run([console] + words, env=env, capture_output=True, text=True, timeout=120)
            said = done.stderr if stream == "stderr" else done.stdout
            print("RaveloConsole %s: exit %d, %s %r" % (" ".join(words), done.returncode, stream, said))
            if done.returncode != code:
                failures.append("RaveloConsole %s ended with %d, not %d" % (" ".join(words), done.returncode, code))
            if USAGE not in said:
                failures.append("RaveloConsole %s printed no usage on %s" % (" ".join(words), stream))
        sim_out = open(root + "/simulation.out", "w")
        sim = subprocess.Popen([console, "127.0.0.1", "simulation"], env=dict(env, RAVELO_DEBUG_LOG=root + "/sim.log"),
                               stdout=sim_out, stderr=subprocess.STDOUT)
        if not wait_for(root + "/simulation.out", "Started the preset simulation"):
            failures.append("the simulation console did not start its preset")
        if window_of(sim.pid) is None:
            failures.append("the simulation console shows no window")
        time.sleep(1.0)  # mapped; let it draw
        screenshot(shots, "xvfb-simulation-console")
        os.kill(sim.pid, signal.SIGTERM)
        code = exit_code(sim.pid)
        if code != 0:
            failures.append("the simulation console ended with %s" % code)
    finally:
        end_adopted("RaveloConsole", "RaveloServer")
    return outcome(failures, root, ("server.out", "simulation.out"))


if __name__ == "__main__":
    sys.exit(main())
