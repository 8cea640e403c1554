#!/usr/bin/env python3
"""A timing appliance's stream service for the SDK's tests: TLS 1.2 with AES128-SHA and an RSA
certificate, the 48-byte framing with deflated bodies, and module 0x25 as the appliance speaks it.

    test_appliance.py --cert FILE --key FILE [--port N] [--login-key HEX]

It prints one JSON line per event on stdout ("listening" with the port, "connected", "closed", and
"frame" for every frame received, with its header fields, its body in hex and, for a login, the
unscrambled record), and takes one JSON command per line on stdin (answered with "done"):

    config       hello_version, hello_flag (null leaves the field out), name, mac, accounts
                 ({user: {"password", "level"}}), time_delay_ms, time_offset_us, sync_source,
                 service, leap ([switch, before_us, after_us]), version_text, before_bound and
                 after_bound (send commands written before a service-bound reply, a moment apart,
                 and in one piece with it; their context defaults to the one bound), on_bound
                 (module commands such as am_greet run after each service-bound reply, without
                 a "done" of their own), multiple (serves more than one connection at a time: what
                 a connection sends is answered on it, commands go to the first one still open,
                 setup commits reach all); misbehaving: ignore (ids of module 0x25 left without
                 an answer), close_on (ids whose arrival ends the connection), hellos (how many
                 hello replies), hello_body (hex sent as the hello reply instead)
    send         id, body (hex), version, session, context (word 36), module (source), compress, flags, cut (body bytes
                 sent before the connection closes), length (announced instead), mode ("whole" or
                 "bytes": one byte a write)
    batch        frames (a list of send commands) written in one piece, or byte by byte with mode
    forced_close value, text, reason;  module_stopped context, module;  values entries [[key, value]];
    conninfo     id, record (hex, 72 bytes);  challenge
    flood        count frames of id with a body of size bytes, written in large pieces (benchmarks)
    close        ends the TCP connection;  silence on (nothing more is answered or sent)
    restart      closes everything and listens again on the same port;  quit
    down         an outage: every connection ends and nothing listens (commands still run);  up  listens
                 again on the same port
    os           the operating-system manager's commands (os_manager.py)
    hm_...       the hardware manager's commands (hm.py)
    am_...       the application manager's commands (am.py); frames to module 0x10 go there too
    bm_...       the beacon manager's commands (bm.py); frames to module 0x29 go there too
    tm_...       the track model's commands (tm.py); frames to module 0x13 go there too
    sm_...       the service manager's commands (sm.py); frames to module 0x11 go there too
    mm_..., gm_...  the mirror and graphics managers' commands (mirror_graphics.py); frames to module
                 0x2B go there too
"""
import argparse
import asyncio
import contextvars
import json
import os
import socket
import ssl
import struct
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import am  # noqa: E402
import bm  # noqa: E402
import mirror_graphics  # noqa: E402
import os_manager  # noqa: E402
import sm  # noqa: E402
import quelto_wire as wire  # noqa: E402
import tm  # noqa: E402
from hm import HardwareManager  # noqa: E402

DEFAULT_LOGIN_KEY = "51554C544F2D52415A4152552D4C4F47"


def emit(**fields):
    sys.stdout.write(json.dumps(fields) + "\n")
    sys.stdout.flush()


LINK = contextvars.ContextVar("link", default=None)


class Link:
    def __init__(self, writer, session):
        self.writer = writer
        self.session = session
        self.level = 100
        self.bound = 0
        self.silent = False


class Appliance:
    def __init__(self, args):
        self.args = args
        self.config = {
            "hello_version": 0x04010000, "hello_flag": 2, "name": "TestAppliance", "mac": 0x0000A1B2C3D4E5F6,
            "accounts": {"operator": {"password": "secret", "level": 10}}, "time_delay_ms": 0,
            "time_offset_us": 1000000, "sync_source": 1, "service": 7,
            "leap": [1167264036000000, 17000000, 18000000], "version_text": "000A0006004200040002000B",
            "before_bound": [], "after_bound": [], "on_bound": [],
        }
        self.server = None
        self.port = args.port
        # Each connection's own writer, session, login level, bound context and silence; with
        # "multiple" set more than one connection is served at a time.
        self.links = []
        self.idle = Link(None, 0x5E550000)
        self.sessions = 0x5E550000
        self.connections = 0
        self.os = os_manager.OSManager(self.module_frame, self.write)
        self.hm = HardwareManager(self)
        self.modules = {am.MODULE: am.ApplicationManager(self), bm.MODULE: bm.BeaconManager(self),
                        tm.MODULE: tm.TrackModel(self, emit),
                        sm.MODULE: sm.ServiceManager(self)}
        mirror = mirror_graphics.MirrorGraphics(self, emit)
        self.modules[mirror_graphics.MM_MODULE] = mirror
        self.modules[mirror_graphics.GM_MODULE] = mirror

    def emit_event(self, **fields):
        emit(**fields)

    # --- listening -------------------------------------------------------------------------
    def tls_context(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.maximum_version = ssl.TLSVersion.TLSv1_2
        context.set_ciphers("AES128-SHA:@SECLEVEL=0")
        context.load_cert_chain(self.args.cert, self.args.key)
        return context

    async def listen(self):
        self.server = await asyncio.start_server(self.serve, "127.0.0.1", self.port, ssl=self.tls_context(),
                                                 reuse_address=True)
        self.port = self.server.sockets[0].getsockname()[1]
        emit(event="listening", port=self.port)

    # The connection a frame came in on, or (for commands) the first one still open.
    def link(self):
        current = LINK.get()
        if current is not None:
            return current
        return self.links[0] if self.links else self.idle

    writer = property(lambda self: self.link().writer, lambda self, v: setattr(self.link(), "writer", v))
    session = property(lambda self: self.link().session, lambda self, v: setattr(self.link(), "session", v))
    level = property(lambda self: self.link().level, lambda self, v: setattr(self.link(), "level", v))
    bound = property(lambda self: self.link().bound, lambda self, v: setattr(self.link(), "bound", v))
    silent = property(lambda self: self.link().silent, lambda self, v: setattr(self.link(), "silent", v))

    async def to_others(self, send):
        """Runs send (a coroutine function) once on every other open connection."""
        me = self.link()
        for other in [link for link in self.links if link is not me]:
            token = LINK.set(other)
            try:
                await send()
            finally:
                LINK.reset(token)

    async def serve(self, reader, writer):
        if self.links and not self.config.get("multiple"):
            writer.close()
            return
        self.connections += 1
        self.sessions += 1
        link = Link(writer, self.sessions)
        self.links.append(link)
        # Each connection is its own task: what it handles answers on it.
        LINK.set(link)
        sock = writer.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        emit(event="connected", cipher=writer.get_extra_info("cipher")[0])
        try:
            while True:
                head = await reader.readexactly(wire.HEADER_LENGTH)
                fields = wire.parse_header(head)
                body = await reader.readexactly(fields["length"])
                await self.received(fields, body)
        except (asyncio.IncompleteReadError, ConnectionError, ssl.SSLError):
            pass
        finally:
            self.links.remove(link)
            link.writer = None
            writer.close()
            emit(event="closed")

    # --- frames ----------------------------------------------------------------------------
    async def write(self, data, bytewise=False):
        writer = self.writer
        if writer is None:
            return
        if bytewise:
            for i in range(len(data)):
                writer.write(data[i:i + 1])
                await writer.drain()
        else:
            writer.write(data)
            await writer.drain()

    def control(self, message_id, body, session=None):
        return wire.frame(message_id, body, session=self.session if session is None else session,
                          source_module=0x25)

    def module_frame(self, message_id, body, **fields):
        return wire.frame(message_id, body, session=self.session, **fields)

    async def received(self, fields, body):
        if fields["destination_module"] in self.modules:
            emit(event="frame", body=body.hex(), **{k: fields[k] for k in (
                "id", "version", "session", "length", "context", "request", "destination_module",
                "source_address", "flags", "final")})
            if not self.silent:
                try:
                    await self.modules[fields["destination_module"]].received(fields, body)
                except (ValueError, KeyError, struct.error) as e:
                    emit(event="module_error", id=fields["id"], text=repr(e))
            return
        line = {"event": "frame", "body": body.hex()}
        line.update({k: fields[k] for k in ("id", "version", "session", "length", "context", "request",
                                           "destination_module", "source_address", "flags")})
        if fields["id"] == 0x25000B:
            try:
                line["login"] = wire.parse_login(wire.unscramble(body, self.args.login_key))
            except (ValueError, UnicodeDecodeError) as e:
                line["login"] = {"error": str(e)}
        emit(**line)
        if self.silent:
            return
        if fields["destination_module"] == os_manager.MODULE:
            await self.os.received(fields, body)
            return
        if await self.hm.received(fields, body) or fields["version"] != wire.STREAM_VERSION:
            return
        if fields["id"] in self.config.get("close_on", []):
            if self.writer is not None:
                self.writer.transport.abort()
            return
        if fields["id"] in self.config.get("ignore", []):
            return
        handler = {0x25000A: self.on_hello, 0x25000B: self.on_login, 0x25000C: self.on_description,
                   0x25000E: self.on_time, 0x25000F: self.on_leap, 0x250013: self.on_bind}.get(fields["id"])
        if handler is not None:
            await handler(fields, body, line)

    async def on_hello(self, fields, body, line):
        c = self.config
        reply = wire.text(c["name"]) + struct.pack("<Q", c["mac"])
        if c["hello_version"] is not None:
            reply += struct.pack("<I", c["hello_version"])
            if c["hello_flag"] is not None:
                reply += struct.pack("<B", c["hello_flag"])
        if "hello_body" in c:
            reply = bytes.fromhex(c["hello_body"])
        await self.write(self.control(0x25000A, reply) * c.get("hellos", 1))

    def account_block(self, user, account):
        block = bytearray(wire_account_size())
        struct.pack_into("<IH", block, 0, 42, account["level"])
        put_text(block, 6, 255, user)
        put_text(block, 261, 255, account["password"])
        put_text(block, 516, 255, "Erin")
        put_text(block, 771, 255, "Quist")
        put_text(block, 1026, 255, "Track Co")
        block[1281:1296] = bytes(range(1, 16))
        put_text(block, 1296, 40, "0123456789abcdef0123456789abcdef01234567")
        put_text(block, 1336, 24, "erin")
        return bytes(block)

    async def on_login(self, fields, body, line):
        login = line.get("login", {})
        account = self.config["accounts"].get(login.get("user"))
        if account is None or account["password"] != login.get("password"):
            await self.write(self.control(0x25000B, struct.pack("<BI", 0, 0) + bytes(wire_account_size())))
            return
        self.level = account["level"]
        block = self.account_block(login["user"], account)
        await self.write(self.control(0x25000B, struct.pack("<BI", 1, 0) + block))

    async def on_description(self, fields, body, line):
        record = bytearray(288)
        struct.pack_into("<QIII", record, 0, self.config["mac"], 0x0100007F, 0x2A, 0x1234)
        struct.pack_into("<IH", record, 20, 5, 443)
        put_text(record, 26, 64, "appliance.example")
        put_text(record, 90, 32, "appliance")
        put_text(record, 122, 32, "4.1.0")
        record[282] = 1
        reply = bytes(range(8)) + bytes(record) + wire.text(self.config["version_text"])
        await self.write(self.control(0x25000C, reply))

    async def on_time(self, fields, body, line):
        sent = struct.unpack_from("<q", body, 0)[0]
        delay = self.config["time_delay_ms"]
        if delay:
            await asyncio.sleep(delay / 1000.0)
        if self.silent:
            return
        reply = struct.pack("<qqqI", sent, 0, sent + self.config["time_offset_us"], self.config["sync_source"])
        await self.write(self.control(0x25000E, reply))

    async def on_leap(self, fields, body, line):
        await self.write(self.control(0x25000F, struct.pack("<qqq", *self.config["leap"])))

    async def on_bind(self, fields, body, line):
        context = struct.unpack_from("<I", body, 1)[0]
        self.hm.bound(context)
        self.bound = context
        scripted = [dict({"context": context}, **f) for f in self.config["before_bound"]]
        if scripted:
            await self.write(b"".join(self.frame_of(f) for f in scripted))
            await asyncio.sleep(0.05)
        reply = self.control(0x250013, struct.pack("<IIH", context, self.config["service"], self.level))
        after = [dict({"context": context}, **f) for f in self.config["after_bound"]]
        await self.write(reply + b"".join(self.frame_of(f) for f in after))
        for command in self.config["on_bound"]:
            await self.command(command, announce=False)

    # --- commands --------------------------------------------------------------------------
    def frame_of(self, command):
        body = bytes.fromhex(command.get("body", ""))
        flags = 0
        if command.get("compress"):
            body = wire.deflate(body)
            flags = 1
        flags = command.get("flags", flags)
        length = command.get("length", len(body))
        head = wire.header(command["id"], length, version=command.get("version", wire.STREAM_VERSION),
                           session=command.get("session", self.session), source_address=command.get("context", 0),
                           source_module=command.get("module", 0), flags=flags)
        if "cut" in command:
            body = body[:command["cut"]]
        return head + body

    async def command(self, command, announce=True):
        name = command["cmd"]
        if name == "config":
            self.config.update({k: v for k, v in command.items() if k != "cmd"})
        elif name == "send":
            await self.write(self.frame_of(command), command.get("mode") == "bytes")
            if "cut" in command and self.writer is not None:
                self.writer.close()
        elif name == "batch":
            await self.write(b"".join(self.frame_of(f) for f in command["frames"]), command.get("mode") == "bytes")
        elif name == "forced_close":
            body = struct.pack("<I", command.get("value", 0)) + wire.text(command.get("text", "")) + \
                struct.pack("<I", command.get("reason", 0))
            await self.write(self.control(0x250014, body))
        elif name == "module_stopped":
            await self.write(self.control(0x250019, struct.pack("<IH", command["context"], command["module"])))
        elif name == "values":
            entries = command["entries"]
            body = struct.pack("<I", len(entries)) + b"".join(struct.pack("<Iq", k, v) for k, v in entries)
            await self.write(self.control(0x25001A, body))
        elif name == "conninfo":
            await self.write(self.control(0x250017, struct.pack("<I", command["id"]) + bytes.fromhex(command["record"])))
        elif name == "challenge":
            await self.write(self.control(0x250016, bytes(range(16))))
        elif name == "flood":
            one = wire.frame(command["id"], bytes(command["size"]), version=command.get("version", 0x01000001),
                             session=self.session)
            per_write = max(1, (1 << 20) // len(one))
            left = command["count"]
            while left > 0 and self.writer is not None:
                n = min(per_write, left)
                await self.write(one * n)
                left -= n
        elif name == "close":
            if self.writer is not None:
                self.writer.transport.abort()
        elif name == "silence":
            self.silent = command.get("on", True)
        elif name == "restart":
            if self.writer is not None:
                self.writer.transport.abort()
            self.server.close()
            await self.server.wait_closed()
            await self.listen()
        elif name == "down":
            for link in list(self.links):
                if link.writer is not None:
                    link.writer.transport.abort()
            self.server.close()
            await self.server.wait_closed()
        elif name == "up":
            await self.listen()
        elif name == "os":
            await self.os.command(command)
        elif name == "quit":
            return False
        elif name.startswith("am_"):
            await self.modules[am.MODULE].command(command)
        elif name.startswith("bm_"):
            await self.modules[bm.MODULE].command(command)
        elif name.startswith("tm_"):
            await self.modules[tm.MODULE].command(command)
        elif name.startswith("sm_"):
            await self.modules[sm.MODULE].command(command)
        elif name.startswith(("mm_", "gm_")):
            await self.modules[mirror_graphics.MM_MODULE].command(command)
        elif await self.hm.command(command):
            pass
        if announce:
            emit(event="done", cmd=name)
        return True


def wire_account_size():
    return 1360


def put_text(block, offset, size, value):
    raw = value.encode()[:size - 1]
    block[offset:offset + len(raw)] = raw


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--login-key", default=DEFAULT_LOGIN_KEY)
    appliance = Appliance(parser.parse_args())
    await appliance.listen()
    loop = asyncio.get_running_loop()
    lines = asyncio.Queue()

    def read_stdin():
        for line in sys.stdin:
            loop.call_soon_threadsafe(lines.put_nowait, line)
        loop.call_soon_threadsafe(lines.put_nowait, None)

    threading.Thread(target=read_stdin, daemon=True).start()
    while True:
        line = await lines.get()
        if line is None:
            break
        if not line.strip():
            continue
        if not await appliance.command(json.loads(line)):
            break


if __name__ == "__main__":
    asyncio.run(main())
