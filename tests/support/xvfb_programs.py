"""What the whole-program runs under xvfb-run share: the programs' environment on a fresh folder
and free loopback ports, waiting for a text in a program's output or for a child's end, the
processes this one adopted as subreaper, and screenshots of the screen."""
import os
import signal
import socket
import subprocess
import time


def free_port(kind=socket.SOCK_STREAM):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_for(path, text, seconds=60, after=0):
    """Whether the text shows in the file (from offset after on) within the time."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if text in read(path)[after:]:
            return True
        time.sleep(0.1)
    return False


def exit_code(pid, seconds=60):
    """The exit code of a child process (a signal's as its negative number), None when it did not
    end in time."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.1)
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


def screenshot(folder, name):
    path = os.path.join(folder, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    print("screenshot", path)


def program_environment(root, prefix):
    """The programs' environment: data, runtime and home folders below root (made here), ports of
    their own on loopback, boxes on stderr, the display's own Qt platform."""
    for sub in ("data", "run", "home"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    env = dict(os.environ)
    env.update({
        "RAVELO_DATA_DIR": root + "/data",
        "RAVELO_RUNTIME_DIR": root + "/run",
        "RAVELO_OBJECT_PREFIX": prefix,
        "RAVELO_KERNEL_PORT_BASE": str(free_port() - 88),
        "RAVELO_TIME_PORT_BASE": str(free_port() - 22),
        "RAVELO_DISCOVERY_BROADCAST": "127.255.255.255",
        "RAVELO_DISCOVERY_PORT": str(free_port(socket.SOCK_DGRAM)),
        "RAVELO_IPV4": "127.0.0.1/8",
        # The server's name as the tiles pass it on: one that resolves to this computer.
        "RAVELO_HOST_NAME": "localhost",
        "RAVELO_MESSAGE_BOX": "stderr",
        "HOME": root + "/home",
        "LANG": "C",
    })
    env.pop("QT_QPA_PLATFORM", None)
    return env
