"""What the whole-program runs under xvfb-run share: the programs' environment on a fresh folder
and test ports, waiting for a text in a program's output or for a child's end with deadlines that
scale with the build's sanitizer (a wait that times out says what it waited for and names the last
screenshot), the processes this one adopted as subreaper, and screenshots of the screen."""
import fcntl
import os
import random
import signal
import socket
import subprocess
import time


# How many times longer the programs take in this build: its sanitizer's factor
# (RAVELO_TEST_TIME_FACTOR, cmake/RaveloTest.cmake), by which every deadline of a run is scaled, as
# ctest's time-out of the run is.
TIME_FACTOR = float(os.environ.get("RAVELO_TEST_TIME_FACTOR") or 1)
# The last screenshot taken, for the word on a wait that timed out.
_last_screenshot = [None]


def deadline_after(seconds):
    """The time at which a wait of that many seconds (in an unsanitized build) ends."""
    return time.time() + seconds * TIME_FACTOR


def timed_out(what, seconds):
    """Says what a wait waited for in vain, how long, and the last screenshot before it."""
    print("timed out after %.0f s waiting for %s; last screenshot: %s" %
          (seconds * TIME_FACTOR, what, _last_screenshot[0] or "none yet"), flush=True)


def wait_until(condition, seconds=60, what=None, poll=0.1):
    """The condition's first true value, looked at every poll seconds until the time is up; None
    then, having said what was waited for (when what is given)."""
    deadline = deadline_after(seconds)
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            if what is not None:
                timed_out(what, seconds)
            return None
        time.sleep(poll)


# Test ports, as tests/support/TestPorts.h hands them out and from the same blocks: below the
# system's ephemeral range, where no outgoing connection of another program takes a port between
# its pick and the program's bind, in blocks claimed by a lock on the block's file for this
# process's life, so that no test running beside this one gets the same ports.
LOWEST_TEST_PORT = 10000
TEST_PORT_BLOCK = 64
TEST_PORT_FOLDER = "/tmp/ravelo-test-ports"
# What a program says when it could not bind a port.
PORT_TAKEN = "is already in use by another program"


def ephemeral_port_low():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


class _Blocks:
    """This process's blocks; a forked child claims its own (it shares the parent's locks, not the
    ports the parent hands out next)."""
    pid = os.getpid()
    claims = []  # the lock files, open while this process lives
    next_port = end = 0
    block = random.randrange(1 << 30)

    @classmethod
    def claim_next(cls):
        count = (ephemeral_port_low() - LOWEST_TEST_PORT) // TEST_PORT_BLOCK
        os.makedirs(TEST_PORT_FOLDER, mode=0o1777, exist_ok=True)
        for _ in range(count):
            cls.block += 1
            first = LOWEST_TEST_PORT + cls.block % count * TEST_PORT_BLOCK
            try:
                fd = os.open("%s/block-%d" % (TEST_PORT_FOLDER, first), os.O_CREAT | os.O_RDWR | os.O_CLOEXEC, 0o666)
            except OSError:
                continue
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                os.close(fd)
                continue
            cls.claims.append(fd)
            cls.next_port, cls.end = first, first + TEST_PORT_BLOCK
            return
        raise RuntimeError("no block of test ports is free")


def _bindable(port, kind):
    s = socket.socket(socket.AF_INET, kind)
    try:
        s.bind(("", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


def free_ports(count, kind=socket.SOCK_STREAM):
    """The first of count test ports in a row, each free on all addresses a moment ago."""
    if _Blocks.pid != os.getpid():
        _Blocks.pid, _Blocks.claims, _Blocks.next_port, _Blocks.end = os.getpid(), [], 0, 0
    while True:
        while _Blocks.next_port + count <= _Blocks.end:
            first = _Blocks.next_port
            held = 0
            while held < count and _bindable(first + held, kind):
                held += 1
            _Blocks.next_port = first + held + (0 if held == count else 1)
            if held == count:
                return first
        _Blocks.claim_next()


def free_port(kind=socket.SOCK_STREAM):
    return free_ports(1, kind)


def skip_port_block():
    """A program could not bind a port handed out here: the next ports come from another block."""
    _Blocks.next_port = _Blocks.end


def take_ports(env):
    """Sets the programs' ports in env: the kernel's (one for each program type, from base + 88),
    the time service's (base + 22) and discovery's."""
    env["RAVELO_KERNEL_PORT_BASE"] = str(free_ports(4) - 88)
    env["RAVELO_TIME_PORT_BASE"] = str(free_port() - 22)
    env["RAVELO_DISCOVERY_PORT"] = str(free_port(socket.SOCK_DGRAM))


def start_bound(start, out_path, ready, env, seconds=60):
    """Runs start(env), which starts a program writing to out_path, until its output shows ready.
    When the output says that a port was taken instead (by a program that is no test, as no other
    test gets these ports), ends what the start left and starts again on ports of another block.
    The started process, and whether it showed ready within the time."""
    for attempt in range(4):
        process = start(env)
        deadline = deadline_after(seconds)
        while time.time() < deadline:
            text = read(out_path)
            if ready in text or PORT_TAKEN in text or process.poll() is not None:
                break
            time.sleep(0.1)
        text = read(out_path)
        if ready not in text and PORT_TAKEN not in text:
            timed_out("%r in %s" % (ready, out_path), seconds)
        if PORT_TAKEN not in text or attempt == 3:
            return process, ready in text
        print("a port was taken, starting again on other ports:\n" + text, flush=True)
        process.kill()
        process.wait()
        end_adopted("RaveloConsole", "RaveloServer")
        skip_port_block()
        take_ports(env)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_for(path, text, seconds=60, after=0):
    """Whether the text shows in the file (from offset after on) within the time."""
    return wait_until(lambda: text in read(path)[after:], seconds, "%r in %s" % (text, path)) is not None


def exit_code(pid, seconds=60):
    """The exit code of a child process (a signal's as its negative number), None when it did not
    end in time."""
    deadline = deadline_after(seconds)
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.1)
    timed_out("process %d to end" % pid, seconds)
    return None


def adopted(name):
    """The live processes of that program whose parent is this process (the subreaper)."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        if comm == name[:15] and int(fields[1]) == os.getpid() and fields[0] != "Z":
            found.append(int(pid))
    return found


def end_adopted(*names):
    """Ends what is left of those programs among the adopted processes: SIGTERM, then reaped."""
    for name in names:
        for pid in adopted(name):
            os.kill(pid, signal.SIGTERM)
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass


def outcome(failures, root, outputs):
    """The run's exit code: with failures the named outputs below root are printed and the folder
    kept for inspection (1); without, the folder goes (0)."""
    if failures:
        for name in outputs:
            print("--- %s\n%s" % (name, read(os.path.join(root, name))))
        print("FAILED: " + "; ".join(failures))
        return 1
    subprocess.run(["rm", "-rf", root])
    print("passed")
    return 0


def wait_drawn(window="root", seconds=10, crop=None):
    """Waits until the window (by X id; the whole screen by default), or the part of it crop gives,
    has drawn what it shows: two captures in a row the same, with no change between them (a part
    serves beside another that keeps changing, a running clock). False when it was still changing at
    the deadline, or at once when the window has gone (it can no longer be captured)."""
    deadline = deadline_after(seconds)
    last = None
    while True:
        shown = capture(window, crop)
        if not shown:
            return False
        if shown == last:
            return True
        if time.time() > deadline:
            timed_out("window %s to be drawn" % window, seconds)
            return False
        last = shown
        time.sleep(0.05)


def screenshot(folder, name):
    path = os.path.join(folder, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    _last_screenshot[0] = path
    print("screenshot", path)


def program_environment(root, prefix):
    """The programs' environment: data, runtime and home folders below root (made here), ports of
    their own on loopback, boxes on stderr, the display's own Qt platform."""
    for sub in ("data", "run", "home", "xdg"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    os.chmod(os.path.join(root, "xdg"), 0o700)
    env = dict(os.environ)
    env.update({
        "RAVELO_DATA_DIR": root + "/data",
        "RAVELO_RUNTIME_DIR": root + "/run",
        "RAVELO_OBJECT_PREFIX": prefix,
        "RAVELO_DISCOVERY_BROADCAST": "127.255.255.255",
        "RAVELO_IPV4": "127.0.0.1/8",
        # The server's name as the tiles pass it on: one that resolves to this computer.
        "RAVELO_HOST_NAME": "localhost",
        "RAVELO_MESSAGE_BOX": "stderr",
        "HOME": root + "/home",
        # The sound library's own runtime folder: without one it makes a folder of its own in /tmp
        # for every program, left there, and searches them all at each start.
        "XDG_RUNTIME_DIR": root + "/xdg",
        "LANG": "C",
    })
    env.pop("QT_QPA_PLATFORM", None)
    take_ports(env)
    return env


def capture(window="root", crop=None):
    """What the window (by X id; the whole screen by default) shows now, or the part of it crop gives
    (width, height, x, y from its top left), as raw pixels."""
    part = ["-crop", "%dx%d+%d+%d" % crop] if crop else []
    # import asks for a window to be clicked when the one named is gone: nothing (b"") then.
    if window != "root" and subprocess.run(["xdotool", "getwindowgeometry", str(window)],
                                           capture_output=True).returncode != 0:
        return b""
    try:
        return subprocess.run(["import", "-window", str(window)] + part + ["rgb:-"], capture_output=True,
                              timeout=10 * TIME_FACTOR).stdout
    except subprocess.TimeoutExpired:
        return b""


def wait_changed(before, window="root", crop=None, seconds=20):
    """Waits until the window (or that part of it) shows other than before, a capture of it taken
    before the action that changes it, and then until the window has drawn what it shows."""
    what = "window %s to show a change%s" % (window, " in %s" % (crop,) if crop else "")
    if wait_until(lambda: capture(window, crop) != before, seconds, what, poll=0.05) is None:
        return False
    return wait_drawn(window, seconds)
