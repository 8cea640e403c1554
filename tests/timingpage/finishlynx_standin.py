#!/usr/bin/env python3
"""A FinishLynx stand-in on loopback for the console's photo command.

Prints "port N" once it listens on 127.0.0.1, then for every connection reads what the console
sends up to its line feed, prints "got " and the bytes as a Python literal, and answers as the
mode given on the command line says:
  ok       "Reply=Ok" alone
  embedded "Reply=Ok" between other characters
  error    "Reply=Error"
  close    closes without an answer
  silent   never answers and keeps the connection open until standard input closes
It ends when standard input closes."""

import socket
import sys
import threading

ANSWERS = {"ok": b"Reply=Ok", "embedded": b"Status;Reply=Ok;Image=3\r\n", "error": b"Reply=Error;"}


def serve(listener, mode, held):
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        data = b""
        while not data.endswith(b"\n"):
            chunk = conn.recv(512)
            if not chunk:
                break
            data += chunk
        print("got %r" % data, flush=True)
        if mode == "silent":
            held.append(conn)
            continue
        if mode in ANSWERS:
            conn.sendall(ANSWERS[mode])
        conn.close()


def main():
    mode = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    held = []
    threading.Thread(target=serve, args=(listener, mode, held), daemon=True).start()
    print("port %d" % listener.getsockname()[1], flush=True)
    sys.stdin.read()
    listener.close()


if __name__ == "__main__":
    main()
