#!/usr/bin/python3
"""RaveloServer on a virtual X display (run under xvfb-run), with trayer as the tray host.

Without a display, and on a display without a tray host, the server keeps its notices as log items
and stderr lines. With trayer: the icon is embedded in the tray (xwininfo -tree), standby is refused
through the stand-in login1 on a private bus, a double click on the icon starts a console that
links; 3 s after the last local console left the close question shows: No keeps the server, Yes
stops it; SIGTERM with the question open ends the server with 0. F11 in a console with a preset
toggles full screen. Screenshots of the screen go to <build>/screenshots.

usage: xvfb_tray.py <program folder> <screenshot folder>"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from xvfb_programs import deadline_after  # noqa: E402
from xvfb_programs import adopted, program_environment, read, screenshot, start_bound, wait_for  # noqa: E402
from xvfb_programs import wait_drawn, wait_until  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout


def windows_named(name):
    """Visible windows whose name holds the text."""
    return [w for w in run("xdotool", "search", "--onlyvisible", "--name", name).split() if w]


def geometry(window):
    info = run("xwininfo", "-id", window)
    values = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        match = re.search(key + r":\s+(-?\d+)", info)
        values[key] = int(match.group(1)) if match else None
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])


def reap(pid, seconds=60):
    deadline = deadline_after(seconds)
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.05)
    return None


class Test:
    def __init__(self, programs, shots):
        self.programs, self.shots = programs, shots
        self.root = tempfile.mkdtemp(prefix="ravelo-tray-")
        self.failures = []
        self.processes = []
        self.outputs = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def environment(self, name):
        return program_environment(os.path.join(self.root, name), "tray%d%s-" % (os.getpid(), name))

    def start(self, args, env, name):
        out = os.path.join(self.root, name + ".out")
        handle = open(out, "w")
        if out not in self.outputs:
            self.outputs.append(out)
        process = subprocess.Popen(args, env=env, stdout=handle, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process, out

    def server(self, env, name):
        """The server on env, started again on other ports when one was taken (start_bound, which
        sets them in env); its process, output and whether it told its ports."""
        out = os.path.join(self.root, name + ".out")
        process, started = start_bound(
            lambda env: self.start([os.path.join(self.programs, "RaveloServer")], env, name)[0], out, "Kernel port:",
            env)
        return process, out, started

    def stop(self, process, what):
        process.send_signal(signal.SIGTERM)
        try:
            code = process.wait(60)
        except subprocess.TimeoutExpired:
            process.kill()
            code = "none (killed)"
        return self.check(code == 0, "%s ends with 0 on SIGTERM (got %s)" % (what, code))

    def headless(self):
        """No display, then a display without a tray host: the notices stay log items and lines."""
        for label, display in (("without a display", None), ("on a display without a tray host", os.environ["DISPLAY"])):
            env = self.environment("headless%d" % (display is not None))
            if display is None:
                env.pop("DISPLAY", None)
            process, out, _ = self.server(env, "headless-%d" % (display is not None))
            self.check(wait_for(out, "successfully started"), "the start notice is a line " + label)
            self.stop(process, "the server " + label)

    def tray_icon_window(self, tray):
        tree = run("xwininfo", "-tree", "-id", tray)
        # The icon's window, reparented into the tray: named after the program.
        return [line for line in tree.splitlines() if '"RaveloServer"' in line]

    def with_tray(self):
        bus_socket = os.path.join(self.root, "system_bus")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                "--address=unix:path=" + bus_socket], stdout=subprocess.PIPE, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        login1_out = os.path.join(self.root, "login1.out")
        login1 = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "login1_standin.py"), address],
                                  stdin=subprocess.PIPE, stdout=open(login1_out, "w"), stderr=subprocess.STDOUT)
        self.processes.append(login1)
        self.check(wait_for(login1_out, "READY", 20), "the stand-in login1 owns its name")

        trayer = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                   "--width", "120", "--height", "24", "--SetDockType", "false", "--transparent",
                                   "false", "--tint", "0xc0c0c0"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.processes.append(trayer)
        tray = wait_until(lambda: (run("xdotool", "search", "--onlyvisible", "--class", "trayer").split() or [None])[0],
                          20)
        if not self.check(tray is not None, "trayer shows its tray"):
            return
        env = self.environment("tray")
        env["DBUS_SYSTEM_BUS_ADDRESS"] = address
        server, out, started = self.server(env, "tray-server")
        self.check(started, "the server with a tray starts")
        self.check(wait_until(lambda: self.tray_icon_window(tray), 20) is not None,
                   "the icon is embedded in trayer's window (xwininfo -tree)")
        self.check("successfully started" not in read(out), "the start notice is a balloon, not a line")
        self.check(wait_for(login1_out, "INHIBIT sleep|Ravelo|Please close Ravelo first", 10) and
                   "|block" in read(login1_out), "standby is refused with a \"sleep\" block inhibitor")
        wait_drawn()
        screenshot(self.shots, "xvfb-tray-icon")

        # A double click on the icon starts a console beside the server, which links.
        icon = self.tray_icon_window(tray)
        match = re.search(r"(0x[0-9a-f]+)", icon[0]) if icon else None
        if match:
            x, y, w, h = geometry(match.group(1))
            mark = len(read(out))
            run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "--delay", "80",
                "1")
            self.check(wait_for(out, "Linked to localhost", 60, mark), "a double click starts a console that links")
        consoles = wait_until(lambda: adopted("RaveloConsole"), 20) or []
        self.check(len(consoles) == 1, "one console runs (%d)" % len(consoles))
        if consoles:
            self.check(wait_until(lambda: run("xdotool", "search", "--onlyvisible", "--pid", str(consoles[0])).split(),
                                  20) is not None, "the console shows a window")
        wait_drawn()
        screenshot(self.shots, "xvfb-tray-console-started")

        # The last local console leaves: 3 s later the question; No keeps the server.
        self.question_after_leaving(consoles, server, "No")
        self.check(server.poll() is None, "No keeps the server")

        # A console with a preset: F11 toggles full screen; then it leaves and Yes stops the server.
        console, console_out = self.start([os.path.join(self.programs, "RaveloConsole"), "localhost", "x"],
                                          dict(env, RAVELO_DEBUG_LOG=self.root + "/console.log"), "console")
        if self.check(wait_for(console_out, "Started the preset"), "a console with the first preset starts"):
            self.full_screen(console)
        self.question_after_leaving([console.pid], server, "Yes", console)
        try:
            code = server.wait(60)
        except subprocess.TimeoutExpired:
            code = None
        self.check(code == 0, "Yes stops the server with 0 (got %s)" % code)

        # SIGTERM while the question is open; this time without logind, which is logged once.
        no_bus = dict(env, DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + os.path.join(self.root, "no_bus"))
        server, out, started = self.server(no_bus, "tray-server-2")
        self.check(started, "the server starts again")
        self.check(read(out).count("Standby is not refused") == 1, "without logind the standby block is logged once")
        wait_until(lambda: self.tray_icon_window(tray), 20)
        console, console_out = self.start([os.path.join(self.programs, "RaveloConsole"), "localhost", "x"],
                                          dict(no_bus, RAVELO_DEBUG_LOG=self.root + "/console2.log"), "console-2")
        self.check(wait_for(console_out, "Started the preset"), "a console links again")
        self.stop(console, "the console")
        if self.check(wait_until(lambda: windows_named("Ravelo Server"), 20), "the question shows again"):
            self.stop(server, "the server with the question open")
        login1.stdin.close()

    def question_after_leaving(self, pids, server, answer, process=None):
        left = time.time()
        for pid in pids:
            os.kill(pid, signal.SIGTERM)
        for pid in pids:
            if process is not None and pid == process.pid:
                code = process.wait(60)
            else:
                code = reap(pid)
            self.check(code == 0, "the console ends with 0 (got %s)" % code)
        boxes = wait_until(lambda: windows_named("Ravelo Server"), 20)
        shown = time.time() - left
        if not self.check(bool(boxes), "the close question shows after the last local console left"):
            return
        self.check(shown >= 2.5, "the question waits about 3 s (%.1f s)" % shown)
        screenshot(self.shots, "xvfb-tray-close-question-" + answer.lower())
        run("xdotool", "windowactivate", "--sync", boxes[0])
        run("xdotool", "windowfocus", "--sync", boxes[0])
        run("xdotool", "key", "y" if answer == "Yes" else "n")
        self.check(wait_until(lambda: not windows_named("Ravelo Server"), 10) is not None,
                   "the question closes on " + answer)

    def full_screen(self, console):
        frames = wait_until(lambda: [w for w in run("xdotool", "search", "--onlyvisible", "--pid",
                                                    str(console.pid)).split()
                                     if (geometry(w)[2] or 0) > 300], 20)
        if not self.check(bool(frames), "the console's frame shows"):
            return
        frame = frames[0]
        before = geometry(frame)
        run("xdotool", "windowactivate", "--sync", frame)
        run("xdotool", "windowfocus", "--sync", frame)
        run("xdotool", "key", "F11")
        full = wait_until(lambda: [w for w in run("xdotool", "search", "--onlyvisible", "--pid",
                                                  str(console.pid)).split() if geometry(w) == (0, 0, 1280, 800)], 10)
        self.check(bool(full), "F11 makes the frame full screen (before %s)" % (before,))
        wait_drawn()
        screenshot(self.shots, "xvfb-console-full-screen")
        if full:
            run("xdotool", "windowfocus", "--sync", full[0])
            run("xdotool", "key", "F11")
            self.check(wait_until(lambda: not [w for w in run("xdotool", "search", "--onlyvisible", "--pid",
                                                              str(console.pid)).split()
                                               if geometry(w) == (0, 0, 1280, 800)], 10) is not None,
                       "F11 again ends full screen")


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    test = Test(programs, shots)
    try:
        test.headless()
        test.with_tray()
    finally:
        for process in reversed(test.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        for pid in adopted("RaveloServer") + adopted("RaveloConsole"):
            os.kill(pid, signal.SIGKILL)
            reap(pid, 10)
    if test.failures:
        for out in test.outputs:
            print("--- " + out + "\n" + read(out)[-4000:])
        print("FAILED: " + "; ".join(test.failures))
        return 1
    subprocess.run(["rm", "-rf", test.root])
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
