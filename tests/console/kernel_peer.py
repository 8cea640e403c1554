#!/usr/bin/env python3
"""Server kernels on the server's port that a console links to, per mode:

  old-version  a kernel of another protocol version (0x05000000, product 22, a server): it answers
               a console's hello with its own and holds the link until the peer goes;
  silent       a kernel whose modules never answer: it answers the hello, tells its module
               configuration (file server, data manager and result manager, all running), then
               reads and drops whatever comes until the console closes the link.

usage: kernel_peer.py <mode> <port>; prints "listening" once it accepts links, then per link
"linked" and, when the console closed it, "closed <seconds since linked>"."""
import socket
import struct
import sys
import time

PROTOCOL = 0x04010000
PRODUCT = 22
SERVER = 0
MODULE_CONFIGURATION = 4113
HEADER = struct.Struct("<HHIqHIqIqHIqBBBi")  # 63 bytes
COMPUTER = 0x00000A0B0C0D0E0F
KERNEL = 4242
MODULES = [(1, "File Server"), (4, "Data Manager"), (5, "Result Manager")]


def text(value):
    data = value.encode()
    return struct.pack("<I", len(data)) + data


def configuration():
    """This computer with its one process and its modules, then no parameters."""
    body = struct.pack("<qII", COMPUTER, 0x0100007F, 1) + struct.pack("<IBI", KERNEL, PRODUCT, len(MODULES))
    for module_id, name in MODULES:
        body += struct.pack("<H", module_id) + text(name) + struct.pack("<II", 0, 1)
    body += struct.pack("<I", 0)
    head = HEADER.pack(MODULE_CONFIGURATION, 0, 0, 0, 0, KERNEL, COMPUTER, 0x050F0001, 0, 0, 0, 0, 0, 0, 0,
                       len(body))
    return head + body


def main():
    mode = sys.argv[1]
    port = int(sys.argv[2])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    print("listening", flush=True)
    while True:
        peer, _ = listener.accept()
        peer.settimeout(60)
        linked = time.monotonic()
        try:
            hello = b""
            while len(hello) < 85:
                chunk = peer.recv(85 - len(hello))
                if not chunk:
                    break
                hello += chunk
            if mode == "old-version":
                peer.sendall(struct.pack("<IBIqI", 0x05000000, PRODUCT, SERVER, 0x0A0B0C0D0E0F, KERNEL) +
                             b"oldserver".ljust(64, b"\0"))
            else:
                peer.sendall(struct.pack("<IBIqI", PROTOCOL, PRODUCT, SERVER, COMPUTER, KERNEL) +
                             b"silent".ljust(64, b"\0") + configuration())
            print("linked", flush=True)
            while peer.recv(65536):
                pass
            print("closed %.2f" % (time.monotonic() - linked), flush=True)
        except OSError:
            print("closed %.2f" % (time.monotonic() - linked), flush=True)
        finally:
            peer.close()


if __name__ == "__main__":
    main()
