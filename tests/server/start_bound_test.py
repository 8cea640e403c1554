"""start_bound, with which the whole-program runs start their programs: a RaveloServer that finds a
port of its environment taken, by a program that is no test, starts again on the ports of another
block and listens there."""
import os
import signal
import socket
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
from xvfb_programs import outcome, program_environment, read, start_bound  # noqa: E402

# The variable of each port a server binds and the offset of this product's port from it.
TAKEN = (("kernel port", "RAVELO_KERNEL_PORT_BASE", 88), ("time service port", "RAVELO_TIME_PORT_BASE", 22))


def main():
    server = os.path.join(sys.argv[1], "RaveloServer")
    root = tempfile.mkdtemp(prefix="ravelo-start-bound-")
    failures = []
    outputs = []
    for name, variable, offset in TAKEN:
        folder = os.path.join(root, variable)
        env = program_environment(folder, "bound%d%d-" % (os.getpid(), offset))
        held = int(env[variable]) + offset
        other = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        other.bind(("", held))
        other.listen(1)
        out = os.path.join(folder, "server.out")
        outputs.append(os.path.relpath(out, root))

        def start(env):
            with open(out, "w") as f:
                return subprocess.Popen([server], env=env, stdout=f, stderr=subprocess.STDOUT)
        process, started = start_bound(start, out, "Discovery port", env)
        kernel = int(env["RAVELO_KERNEL_PORT_BASE"]) + 88
        if not started:
            failures.append("with its %s taken the server did not start" % name)
        elif int(env[variable]) + offset == held:
            failures.append("with its %s taken the server started on it again" % name)
        elif "Kernel port: %d (TCP)\n" % kernel not in read(out):
            failures.append("with its %s taken the server did not listen on %d" % (name, kernel))
        else:
            try:
                socket.create_connection(("127.0.0.1", kernel), timeout=10).close()
            except OSError as error:
                failures.append("with its %s taken the server took no link on %d: %s" % (name, kernel, error))
        process.send_signal(signal.SIGTERM)
        try:
            code = process.wait(60)
        except subprocess.TimeoutExpired:
            process.kill()
            code = None
        if code != 0:
            failures.append("with its %s taken the server ended with %s" % (name, code))
        other.close()
    return outcome(failures, root, outputs)


if __name__ == "__main__":
    sys.exit(main())
