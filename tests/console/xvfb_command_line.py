#!/usr/bin/env python3
"""RaveloConsole's command line as a user types it, on a virtual X display (run under xvfb-run).

Before any server runs, a table of both programs' command lines: an unknown console name
("timing") prints the usage with the known names on stderr and fails; an option such as --bogus and
a word after the console name print it too and fail with 2; RaveloConsole --help prints the same
usage and succeeds; RaveloServer --help and --version print and succeed, and any other
argument prints its usage on stderr and fails with 2, none of them starting a server. Then, against
a RaveloServer on a fresh folder, "simulation" shows the simulation console's frame, which SIGTERM
ends with exit code 0. A screenshot of the simulation console goes to <build>/screenshots.

usage: xvfb_command_line.py <program folder> <screenshot folder>"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_programs import (end_adopted, exit_code, outcome, program_environment, screenshot,  # noqa: E402
                           start_bound, wait_for)
from xvfb_programs import wait_drawn  # noqa: E402
from xvfb_smoke import PR_SET_CHILD_SUBREAPER, program_folder, window_of  # noqa: E402

USAGE = ("usage: RaveloConsole [<host> [<console>]], <console> one of: announcer, simulation, resultmonitor, "
         "diagnostics (the host alone starts the administration console)")
SERVER_USAGE = "usage: RaveloServer [--help | --version] (without an argument it starts the server on its data folder)"
REFUSED = 'Unknown argument "%s"; ' + re.escape(SERVER_USAGE) + "\n"
# program, arguments, exit code, the stream that says it, what it says (the whole of it, for the server)
COMMAND_LINES = (
    ("RaveloConsole", ["127.0.0.1", "timing"], 2, "stderr", re.escape(USAGE)),
    ("RaveloConsole", ["--help"], 0, "stdout", re.escape(USAGE)),
    ("RaveloConsole", ["--bogus"], 2, "stderr", 'Unknown argument "--bogus"; ' + re.escape(USAGE)),
    ("RaveloConsole", ["127.0.0.1", "announcer", "extra"], 2, "stderr",
     'Unknown argument "extra"; ' + re.escape(USAGE)),
    ("RaveloServer", ["--help"], 0, "stdout", re.escape(SERVER_USAGE) + "\n"),
    ("RaveloServer", ["-h"], 0, "stdout", re.escape(SERVER_USAGE) + "\n"),
    ("RaveloServer", ["--version"], 0, "stdout", r"RaveloServer \d+\.\d+\.\d+\n"),
    ("RaveloServer", ["--bogus"], 2, "stderr", REFUSED % "--bogus"),
    ("RaveloServer", ["127.0.0.1"], 2, "stderr", REFUSED % r"127\.0\.0\.1"),
    ("RaveloServer", ["--help", "now"], 2, "stderr", REFUSED % "now"),
)


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    root = tempfile.mkdtemp(prefix="ravelo-xvfb-cmdline-")
    env = program_environment(root, "xvfbcl%d-" % os.getpid())
    folder = program_folder(programs, root)
    console = os.path.join(folder, "RaveloConsole")
    failures = []
    try:
        # No server runs yet: a command line that started one would not end (and a second server's
        # "already running" would not pass for its usage).
        for program, words, code, stream, text in COMMAND_LINES:
            line = "%s %s" % (program, " ".join(words))
            try:
                done = subprocess.run([os.path.join(folder, program)] + words, env=env, capture_output=True,
                                      text=True, timeout=60)
            except subprocess.TimeoutExpired:
                failures.append("%s did not end" % line)
                end_adopted(program)
                continue
            said = done.stderr if stream == "stderr" else done.stdout
            print("%s: exit %d, %s %r" % (line, done.returncode, stream, said))
            if done.returncode != code:
                failures.append("%s ended with %d, not %d" % (line, done.returncode, code))
            matched = re.fullmatch(text, said) if program == "RaveloServer" else re.search(text, said)
            if not matched:
                failures.append("%s printed %r on %s" % (line, said, stream))
            if "Discovery port" in done.stdout + done.stderr:
                failures.append("%s started a server" % line)
        def start_server(env):
            with open(root + "/server.out", "w") as out:
                return subprocess.Popen([os.path.join(folder, "RaveloServer")], env=env, stdout=out,
                                        stderr=subprocess.STDOUT)
        if not start_bound(start_server, root + "/server.out", "Discovery port", env)[1]:
            failures.append("the server did not start")
        sim_out = open(root + "/simulation.out", "w")
        sim = subprocess.Popen([console, "127.0.0.1", "simulation"], env=dict(env, RAVELO_DEBUG_LOG=root + "/sim.log"),
                               stdout=sim_out, stderr=subprocess.STDOUT)
        if not wait_for(root + "/simulation.out", "Started the preset simulation"):
            failures.append("the simulation console did not start its preset")
        if window_of(sim.pid) is None:
            failures.append("the simulation console shows no window")
        wait_drawn()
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
