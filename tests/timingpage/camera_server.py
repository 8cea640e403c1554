#!/usr/bin/env python3
"""A test camera server: kernel module 521 "CameraServer" of product 9 on one loopback address.

usage: camera_server.py ADDRESS PORT [--script NAME] [--images DIR] [--discovery PORT]
       camera_server.py --golden

It accepts kernel links on ADDRESS:PORT, answers the console's hello with its own (product 9, a
server) and a module configuration with module 521 running, answers keep-alives, and speaks the
camera protocol to the console's module 0x38:
  hello (0)  -> hello with server info and a date list, then the scripted boxes are offered
  4352       -> the box list
  544        -> the frames that cover the asked time (numbers and timing only)
  546        -> the asked frame with its image block (PNG, JPEG, GIF or BMP from DIR)
  548        -> the events of the asked span
  555        -> the start pulse before the asked time
Scripts: "normal"; "hostile-counts" (frame, event, box and date counts far beyond the payload);
"claimed-address" (the hello names 10.9.8.7 as the server's address); "any-time" (frames for any
time asked).
With --discovery it answers discovery searches on that port as a product-9 server.
It ends when its standard input closes. It prints "listening", then per link "linked", and a line per message it handles
("got <type> <hex payload>"). --golden prints the records of the record tables as hex, one
"<name> <hex>" a line, for the console's record tests.
"""
import os
import select
import socket
import struct
import sys

PROTOCOL = 0x04010000
PRODUCT = 9
SERVER = 0
KEEP_ALIVE = 4096
MODULE_CONFIGURATION = 4113
HEADER = struct.Struct("<HHIqHIqIqHIqBBBi")  # 63 bytes
COMPUTER = 0x00000C0A0E0A0009
KERNEL = 9009
CAMERA_MODULE = 521
MAIN_MODULE = 0x38
UNSET = 0x7FFFFFFFFFFFFFFF

# The frames this server holds: number, UTC begin (us), line count, line rate, image kind.
BASE_TIME = 1_700_000_000_000_000
LINE_RATE = 800
FRAMES = [(1, BASE_TIME, 400, "png"), (2, BASE_TIME + 500_000, 400, "jpg"), (3, BASE_TIME + 1_000_000, 400, "gif"),
          (4, BASE_TIME + 1_500_000, 400, "bmp")]
IMAGE_TYPES = {"png": 4, "jpg": 1, "gif": 3, "bmp": 0}


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)
def i64(v): return struct.pack("<q", v)
def u64(v): return struct.pack("<Q", v)
def text(v): data = v.encode(); return u32(len(data)) + data
def block(b): return u32(len(b)) + b


def line_headers(begin, lines, rate):
    out = b""
    for i in range(lines):
        t = begin + i * 1_000_000 // rate
        out += i64(i) + i64(t - 3_600_000_000) + i64(t) + bytes([i % 200, 0, 0, 7]) + u16(100) + bytes([3, 50])
    return out


def frame_record(number, begin, lines, rate, image=b"", image_type=0, headers=True, reserved_block=b"",
                 reserved_tail=0, name="Finish camera"):
    """The frame's 26 positions in order."""
    end = begin + (lines - 1) * 1_000_000 // rate
    return (u32(number) + i64(250) + u32(12) + u32(0) + u32(rate) + u32(0x101) + text(name) + i64(-1) + i64(-1) +
            i64(begin - 3_600_000_000) + i64(begin) + i64(end - 3_600_000_000) + i64(end) + i64(UNSET) + i64(0) +
            i64(0) + block(reserved_block) + u32(1) + block(image) + u32(image_type) + block(b"") + u32(0) + u32(0) +
            u32(0) + block(line_headers(begin, lines, rate) if headers else b"") + u32(reserved_tail))


def event_record(event_id, utc, kind, transponder=0, label=""):
    return (u32(event_id) + i64(utc - 3_600_000_000) + i64(utc) + u8(kind) + u32(0xFFFFFFFF) + u32(0) + i64(0) +
            u32(0) + u32(transponder) + u32(0) + text(label))


def date_body(a, b, c):
    return u32(a) + u32(b) + i64(c)


def box_body(camera_id, name, state):
    """A box's 50 positions after its id."""
    out = u32(camera_id) + text(name) + u8(0) + u8(state) + text("Unknown") + text("Unknown") + u32(2)
    out += b"".join(u32(v) for v in (493, 659, 493, 659)) + struct.pack("<d", 1.0) + u32(0) + u32(10000)
    out += b"".join(u32(v) for v in (0, 0, 16, 0, 0, 0xFFFFFFFF)) + u32(0) * 5 + u32(0) * 8 + u32(0) + u32(1)
    out += u32(0) * 2 + u32(0xFFFFFFFF) * 4 + u16(0) + text("") + u32(0) + i64(0) + block(b"") + u32(20) + u32(800)
    out += text("") + u32(0)
    return out


def status_body():
    return (u32(1) * 4 + u32(2) * 3 + u32(3) * 11 + i64(4) * 4 + u32(5) * 7 + i64(6) + u32(7) * 2 + text("ok") +
            i64(8) + u32(9) + u8(10))


def server_info():
    return text("Test camera server 1.0") + u32(0) * 4 + u32(1) + u32(2) + u32(3) + u32(4)


def golden():
    # Fixed values so that the console's tests can build the same records.
    print("date", (u32(7) + date_body(1, 2, -3)).hex())
    print("header", (i64(5) + i64(1000) + i64(2000) + bytes([9, 1, 2, 3]) + u16(0x1234) + bytes([4, 6])).hex())
    print("event", event_record(17, 5_000_000, 4, 0x4242, "12").hex())
    print("frame", frame_record(3, 10_000_000, 3, 1000, b"IMG", 4).hex())
    print("frame_reserved", frame_record(3, 10_000_000, 3, 1000, b"IMG", 4, reserved_block=b"XYZ",
                                         reserved_tail=99).hex())
    print("box", (i64(0x1122334455) + box_body(0x101, "Finish", 3)).hex())
    print("status", status_body().hex())


class Link:
    def __init__(self, sock, script, images):
        self.sock, self.script, self.images = sock, script, images
        self.buffer = b""
        self.console = (0, 0)  # kernel, computer

    def send(self, kind, payload=b"", dest_module=MAIN_MODULE, source_module=CAMERA_MODULE):
        kernel, computer = self.console
        head = HEADER.pack(kind, dest_module, kernel, computer, source_module, KERNEL, COMPUTER, 0x050F0001, 0, 0,
                           0, 0, 0, 0, 0, len(payload))
        self.sock.sendall(head + payload)

    def configuration(self):
        body = struct.pack("<qII", COMPUTER, 0x0100007F, 1) + struct.pack("<IBI", KERNEL, PRODUCT, 1)
        body += u16(CAMERA_MODULE) + text("CameraServer") + struct.pack("<II", 0, 1)
        body += u32(0)
        self.send(MODULE_CONFIGURATION, body, dest_module=0, source_module=0)

    def image(self, kind):
        path = os.path.join(self.images, "frame." + kind)
        with open(path, "rb") as f:
            return f.read()

    def handle(self, kind, src_kernel, src_computer, payload):
        print("got %d %s" % (kind, payload.hex()), flush=True)
        self.console = (src_kernel, src_computer)
        if kind == 0:
            address = socket.inet_aton("10.9.8.7" if self.script == "claimed-address" else "127.0.0.1")
            value = 1
            hello = text("TestCamera") + text("camera text") + u8(PRODUCT) + address + u32(value)
            hello += server_info()
            hello += u32(1) + u32(5) + date_body(1, 2, 3)
            self.send(0, hello)
            if self.script == "hostile-counts":
                # Each claims far more records than the payload holds.
                self.send(550, u32(0x10000000) + frame_record(1, BASE_TIME, 2, LINE_RATE))
                self.send(548, u64(1) + u32(0x7FFFFFFF) + event_record(1, BASE_TIME, 4))
                self.send(4353, u32(0x40000000) + i64(1))
                self.send(552, u32(0xFFFFFFFF) + u32(1) + date_body(0, 0, 0))
                self.send(5, u32(77) + i64(1) + i64(2))  # the marker that the hostile ones are through
        elif kind == 4352:
            boxes = u32(2) + i64(1) + box_body(0x101, "Finish", 3) + i64(2) + box_body(0x102, "Backup", 2)
            self.send(4352, boxes)
        elif kind == 544:
            request, camera, base, at = struct.unpack("<QIIq", payload[:24])
            # "any-time": the frames answer every time, for passings the server timed on its own clock.
            covering = [f for f in FRAMES if self.script == "any-time" or f[1] - 2_000_000 <= at <= f[1] + 2_000_000]
            out = u64(request) + u32(len(covering))
            for number, begin, lines, _ in covering:
                out += frame_record(number, begin, lines, LINE_RATE, headers=False)
            self.send(544, out)
        elif kind == 546:
            request, number, count = struct.unpack("<QII", payload[:16])
            chosen = [f for f in FRAMES if f[0] == number]
            out = u64(request) + u32(len(chosen))
            for number, begin, lines, image_kind in chosen:
                out += frame_record(number, begin, lines, LINE_RATE, self.image(image_kind), IMAGE_TYPES[image_kind])
            self.send(546, out)
        elif kind == 548:
            request, camera, base, start, stop = struct.unpack("<QIIqq", payload[:32])
            marks = [event_record(100, BASE_TIME + 250_000, 4, 0x4242, "12"),
                     event_record(101, BASE_TIME + 260_000, 5), event_record(102, BASE_TIME + 700_000, 0)]
            self.send(548, u64(request) + u32(len(marks)) + b"".join(marks))
        elif kind == 555:
            request, camera, base, at = struct.unpack("<QIIq", payload[:24])
            self.send(555, u64(request) + u32(1) + i64(at - 3_600_000_000 - 100_000) + i64(at - 100_000))

    def pump(self):
        data = self.sock.recv(1 << 20)
        if not data:
            return False
        self.buffer += data
        while len(self.buffer) >= HEADER.size:
            fields = HEADER.unpack_from(self.buffer)
            length = max(fields[-1], 0)
            if len(self.buffer) < HEADER.size + length:
                break
            payload = self.buffer[HEADER.size:HEADER.size + length]
            self.buffer = self.buffer[HEADER.size + length:]
            kind, dest_module = fields[0], fields[1]
            if kind == KEEP_ALIVE:
                if length > 0:
                    self.send(KEEP_ALIVE, dest_module=0, source_module=0)
            elif dest_module == CAMERA_MODULE:
                self.handle(kind, fields[5], fields[6], payload)
        return True


def discovery_socket(port, address):
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "support"))
    sys.path.insert(0, os.path.join(here, "..", "console"))
    from discovery_answerer import search_ids  # noqa: E402
    from hostile_clients import r5_record  # noqa: E402
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    listener.bind(("", port))
    answer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    answer.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    answer.bind((address, 0))

    def on_search(kernel_port):
        datagram, sender = listener.recvfrom(65536)
        if sender == answer.getsockname():
            return
        for search_id in search_ids(datagram):
            fields = [(1, text("CameraPC")), (2, socket.inet_aton(address)), (3, bytes([255, 0, 0, 0])),
                      (4, struct.pack("<I", kernel_port)), (5, struct.pack("<Q", COMPUTER)), (6, bytes([PRODUCT])),
                      (7, struct.pack("<I", 9)), (8, struct.pack("<I", PROTOCOL)), (9, struct.pack("<I", 0x050F0001)),
                      (10, struct.pack("<I", SERVER)), (11, text("CameraServer")), (12, text("1.0")),
                      (13, text("")), (14, text("")), (15, struct.pack("<Q", search_id))]
            answer.sendto(r5_record(1, fields), ("127.255.255.255", port))
    return listener, on_search


def main():
    if sys.argv[1] == "--golden":
        golden()
        return
    address, port = sys.argv[1], int(sys.argv[2])
    options = dict(zip(sys.argv[3::2], sys.argv[4::2]))
    script = options.get("--script", "normal")
    images = options.get("--images", ".")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(4)
    discovery = discovery_socket(int(options["--discovery"]), address) if "--discovery" in options else None
    print("listening", flush=True)
    links = {}
    while True:
        watched = [listener, sys.stdin] + list(links) + ([discovery[0]] if discovery else [])
        readable, _, _ = select.select(watched, [], [], 120)
        if not readable:
            return
        for s in readable:
            if s is sys.stdin:
                if not sys.stdin.readline():
                    return
            elif s is listener:
                peer, _ = listener.accept()
                hello = b""
                while len(hello) < 85:
                    chunk = peer.recv(85 - len(hello))
                    if not chunk:
                        break
                    hello += chunk
                peer.sendall(struct.pack("<IBIqI", PROTOCOL, PRODUCT, SERVER, COMPUTER, KERNEL) +
                             b"CameraPC".ljust(64, b"\0"))
                link = Link(peer, script, images)
                link.configuration()
                links[peer] = link
                print("linked", flush=True)
            elif discovery and s is discovery[0]:
                discovery[1](port)
            else:
                try:
                    alive = links[s].pump()
                except OSError:
                    alive = False
                if not alive:
                    del links[s]
                    s.close()
                    print("closed", flush=True)


if __name__ == "__main__":
    main()
