#!/usr/bin/env python3
"""A kernel of another protocol version on the server's port: it answers a console's hello with
its own hello (protocol 0x05000000, product 22, a server) and holds the link until the peer goes.

usage: old_version_server.py <port>; prints "listening" once it accepts links."""
import socket
import struct
import sys


def main():
    port = int(sys.argv[1])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    print("listening", flush=True)
    while True:
        peer, _ = listener.accept()
        peer.settimeout(30)
        try:
            hello = b""
            while len(hello) < 85:
                chunk = peer.recv(85 - len(hello))
                if not chunk:
                    break
                hello += chunk
            name = b"oldserver".ljust(64, b"\0")
            ours = struct.pack("<IBIqI", 0x05000000, 22, 0, 0x0A0B0C0D0E0F, 4242) + name
            peer.sendall(ours)
            while peer.recv(4096):
                pass
        except OSError:
            pass
        finally:
            peer.close()


if __name__ == "__main__":
    main()
