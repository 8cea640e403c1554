#!/usr/bin/env python3
"""A stand-in N6 timing server for the N6 link tests (python3-websockets, loopback only).

    n6_test_server.py --host 127.x.y.z [--port 23456] [--user U] [--password P] [--token T]
                      [--answer check|refuse|garbage] [--lines JSON]

It greets every client with a welcome carrying the token, checks the proof of the "authenticate"
message (sha256hex(sha256hex(password) + token) and the user name) unless told to refuse or to
answer something unreadable, answers "trackconfiguration" get with the lines (the "info" member is
their JSON text) and a subscribe with its answer. Every client frame is printed as one line.

Lines on stdout: "READY", "OPEN", "FRAME <text>", "AUTH ok|bad|refused|garbage", "SUBSCRIBED",
"CLOSED <code>", "SENT <count> <first time>", "DONE <command>".

Commands on stdin, one per line, for the client connected last:
    send <text>                      a text frame as given
    ping | PING                      {"msg":37,"server":"ping"} or with "PING"
    geotriggers <n> <line> <id0> [<ids> <step us>]
                                     n geotriggers on the line, ids from id0, time = now in UTC us;
                                     with <ids> the ids go round id0 .. id0 + ids - 1 and the
                                     times lie <step us> apart, the last one now
    close                            closes the connection with code 1000
    quit                             ends the server
"""

import argparse
import asyncio
import hashlib
import json
import sys
import threading
import time

import websockets


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def sha256hex(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


DEFAULT_LINES = [{"id": 1, "name": "Start", "type": "start"}, {"id": 2, "name": "Finish", "type": "finish"}]


class N6Server:
    def __init__(self, options):
        self.options = options
        self.lines = json.loads(options.lines) if options.lines else DEFAULT_LINES
        self.client = None
        self.done = None

    async def handler(self, websocket, path=None):
        self.client = websocket
        say("OPEN")
        try:
            await websocket.send(json.dumps({"msg": 14, "welcome": {"token": self.options.token}}))
            async for frame in websocket:
                text = frame if isinstance(frame, str) else frame.decode("utf-8", "replace")
                say("FRAME " + text)
                await self.answer(websocket, text)
        except websockets.ConnectionClosed:
            pass
        finally:
            say("CLOSED %s" % websocket.close_code)
            if self.client is websocket:
                self.client = None

    async def answer(self, websocket, text):
        try:
            message = json.loads(text)
        except ValueError:
            return
        if "authenticate" in message:
            auth = message["authenticate"]
            if self.options.answer == "garbage":
                say("AUTH garbage")
                await websocket.send(json.dumps({"msg": 22, "authenticate": {"authenticated": "yes"}}))
                return
            expected = sha256hex(sha256hex(self.options.password) + self.options.token)
            ok = (self.options.answer == "check" and auth.get("hash") == expected and
                  auth.get("user") == self.options.user and auth.get("clientname") == "N6LinkConnector")
            say("AUTH " + ("ok" if ok else ("refused" if self.options.answer == "refuse" else "bad")))
            await websocket.send(json.dumps({"msg": 22, "authenticate": {"authenticated": ok}}))
        elif "trackconfiguration" in message:
            info = json.dumps({"lines": self.lines})
            await websocket.send(json.dumps({"msg": 20, "trackconfiguration": {"info": info}}))
        elif "subscribe" in message:
            say("SUBSCRIBED")
            await websocket.send(json.dumps({"msg": 27, "subscribe": message["subscribe"]}))

    async def command(self, line):
        verb, _, rest = line.partition(" ")
        client = self.client
        if verb == "quit":
            self.done.set_result(None)
            return
        if client is None:
            say("DONE " + verb + " noclient")
            return
        try:
            await self.run_command(client, verb, rest)
        except websockets.ConnectionClosed:
            pass
        say("DONE " + verb)

    async def run_command(self, client, verb, rest):
        if verb == "send":
            await client.send(rest)
        elif verb in ("ping", "PING"):
            await client.send(json.dumps({"msg": 37, "server": verb}))
        elif verb == "geotriggers":
            values = [int(v) for v in rest.split()]
            count, line_id, first = values[:3]
            ids, step = values[3:5] if len(values) >= 5 else (count, 0)
            first_time = None
            for i in range(count):
                now = time.time_ns() // 1000 - (count - 1 - i) * step
                first_time = first_time or now
                await client.send(json.dumps(
                    {"msg": 11, "geotrigger": {"time": now, "id": first + i % ids, "geoline": line_id, "name": "Line"}}))
            say("SENT %d %d" % (count, first_time or 0))
        elif verb == "close":
            await client.close(code=1000)

    async def run(self):
        loop = asyncio.get_running_loop()
        self.done = loop.create_future()

        def read_commands():
            for raw in sys.stdin:
                asyncio.run_coroutine_threadsafe(self.command(raw.rstrip("\n")), loop)
            loop.call_soon_threadsafe(lambda: self.done.done() or self.done.set_result(None))

        async with websockets.serve(self.handler, self.options.host, self.options.port, max_size=1 << 20,
                                    ping_interval=None):
            say("READY")
            threading.Thread(target=read_commands, daemon=True).start()
            await self.done


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, default=23456)
    parser.add_argument("--user", default="timer")
    parser.add_argument("--password", default="")
    parser.add_argument("--token", default="t0ken")
    parser.add_argument("--answer", choices=["check", "refuse", "garbage"], default="check")
    parser.add_argument("--lines", default="")
    options = parser.parse_args()
    asyncio.run(N6Server(options).run())


if __name__ == "__main__":
    main()
