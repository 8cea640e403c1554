#!/usr/bin/env python3
"""The online services' stand-in for the console's HTTP tests: HTTPS servers on 127.0.0.1 that
record every request and play scripted replies.

Usage: https_service.py <folder>. Makes a CA and server certificates in the folder with the
openssl program (a good one for 127.0.0.1, an expired one, one for another name, one of an
unknown CA), starts one HTTPS server per certificate and one plain HTTP server, and prints
  ready good=<port> expired=<port> wrongname=<port> stranger=<port> http=<port> ca=<file>
Each request is appended to <folder>/requests.jsonl as one JSON line (server, method, path,
headers, body, and "at", when it arrived in seconds of the monotonic clock), so that a test that
reads late never holds the service up.
Commands on stdin, one per line:
  reply <path> <status> <content-type> <json string body>   reply of a path (query left out)
  then <path> <status> <content-type> <json string body>    a reply queued behind the path's
                           earlier ones; each answers once, the last one stays
  raw <path> <json string>  the path's reply is these bytes (each character one byte, as Latin-1),
                           status line and headers included, and then the connection closes
  stall <path> <count>     the next count requests of the path wait for "release" (or 60 s)
  release                  lets every waiting request answer
  clear                    forgets the scripted replies and stalls
  senders <pid>...         from now on each record also names, as "pid", which of these processes
                           holds the client's end of the connection (0: none of them)
Fixed paths: /upload/login.jsp (sets the session cookie for loginPass "secret"), /cookie (the
Cookie header it got), /redirect (302 to /echo, or the query's "code"), /to-http (302 to the plain server's /echo),
/to-https (plain server: 302 to the good server's /echo), /html, /error500,
/servlet/championshipUpload (names the form's "id" back, with a page "url" of it); anything else
answers 200 "OK". Replies that misbehave, each sized by its query's "bytes" and paced by its "ms":
/endless (no length, bytes without end), /announced (announces "bytes", then sends without end),
/sized (exactly "bytes" bytes, announced), /trickle (announces 1000, sends one byte every "ms"),
/silent (announces 10, then sends nothing), /drop-kept (on a connection that served a request
before, closes it without an answer; else 200 "fresh"), /gzip ("hello gzip" compressed, with its
Content-Encoding).
"""
import gzip
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

folder = sys.argv[1]
out_lock = threading.Lock()
replies = {}
raws = {}
queued = {}
stalls = {}
release = threading.Event()
ports = {}
senders = []


def emit(line):
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def openssl(*args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def authority(name, subject):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "2", "-keyout",
            name + ".key", "-out", name + ".pem", "-subj", "/CN=" + subject, "-addext",
            "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def server_cert(ca, name, alt, days):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-sha256", "-keyout", name + ".key", "-out",
            name + ".csr", "-subj", "/CN=online test")
    with open(os.path.join(folder, name + ".ext"), "w") as ext:
        ext.write("subjectAltName=" + alt + "\n")
    openssl("x509", "-req", "-sha256", "-days", str(days), "-in", name + ".csr", "-CA", ca + ".pem",
            "-CAkey", ca + ".key", "-CAcreateserial", "-extfile", name + ".ext", "-out", name + ".pem")


def sender_pid(client, server_port):
    """The watched process whose socket is the client's end of this loopback connection."""
    end = "0100007F:%04X" % client[1]
    far = "0100007F:%04X" % server_port
    inode = None
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            if fields[1] == end and fields[2] == far:
                inode = fields[9]
                break
    if inode is None:
        return 0
    target = "socket:[%s]" % inode
    for pid in senders:
        try:
            for fd in os.listdir("/proc/%d/fd" % pid):
                if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == target:
                    return pid
        except OSError:
            continue
    return 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go in two writes: without this each answer waits for a delayed ACK.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/plain", headers=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def stream(self, announced, block, pause, total=None):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if announced is not None:
            self.send_header("Content-Length", str(announced))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        sent = 0
        try:
            while total is None or sent < total:
                piece = block if total is None else block[:total - sent]
                self.wfile.write(piece)
                self.wfile.flush()
                sent += len(piece)
                if pause:
                    time.sleep(pause)
        except OSError:
            pass  # the client gave the reply up

    def misbehave(self, path, query):
        size = int(query.get("bytes", ["0"])[0])
        pause = int(query.get("ms", ["0"])[0]) / 1000.0
        block = b"x" * 65536
        if path == "/endless":
            return self.stream(None, block, 0) or True
        if path == "/announced":
            return self.stream(size, block, 0) or True
        if path == "/sized":
            return self.stream(size, block, 0, size) or True
        if path == "/trickle":
            return self.stream(1000, b"x", pause, 1000) or True
        if path == "/silent":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            time.sleep(60)
            return True
        return False

    def handle_any(self):
        # Requests this connection served before this one.
        served = getattr(self, "served", 0)
        self.served = served + 1
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        path = self.path.split("?", 1)[0]
        fields = {
            "server": self.server.name, "method": self.command, "path": self.path,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"), "at": time.monotonic()}
        if senders:
            fields["pid"] = sender_pid(self.client_address, self.server.server_address[1])
        record = json.dumps(fields)
        with out_lock:
            with open(os.path.join(folder, "requests.jsonl"), "a") as log:
                log.write(record + "\n")
        with out_lock:
            waiting = stalls.get(path, 0)
            if waiting:
                stalls[path] = waiting - 1
        if waiting:
            release.wait(60)
        with out_lock:
            line = queued.get(path, [])
            scripted = line.pop(0) if len(line) > 1 else (line[0] if line else replies.get(path))
            raw = raws.get(path)
        if raw is not None:
            self.close_connection = True
            self.wfile.write(raw)
            self.wfile.flush()
            return
        if scripted is not None:
            status, content_type, text = scripted
            return self.answer(status, text, content_type)
        if self.misbehave(path, urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)):
            return
        if path == "/upload/login.jsp":
            fields = dict(p.split("=", 1) for p in body.decode().split("&") if "=" in p)
            if fields.get("loginPass") == "secret":
                return self.answer(200, "[General]\nLoggedIn=1\n",
                                   headers=[("Set-Cookie", "session=s3ss10n; Path=/; Secure; HttpOnly")])
            return self.answer(200, "[General]\nLoggedIn=0\nFailure=WRONGPASSWORD\n")
        if path == "/servlet/championshipUpload":
            fields = urllib.parse.parse_qs(body.decode(), keep_blank_values=True)
            sent = fields.get("id", [""])[0]
            return self.answer(200, "[general]\nchampionship=%s\nurl=/championships/%s.html\n" % (sent, sent))
        if path == "/cookie":
            return self.answer(200, "[Upload]\nCookie=" + self.headers.get("Cookie", "") + "\n")
        if path == "/redirect":
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            return self.answer(int(query.get("code", ["302"])[0]), "", headers=[("Location", "/echo")])
        if path == "/to-http":
            return self.answer(302, "", headers=[("Location", "http://127.0.0.1:%d/echo" % ports["http"])])
        if path == "/to-https":
            return self.answer(302, "", headers=[("Location", "https://127.0.0.1:%d/echo" % ports["good"])])
        if path == "/drop-kept":
            if served:
                self.close_connection = True
                return
            return self.answer(200, "fresh")
        if path == "/gzip":
            return self.answer(200, gzip.compress(b"hello gzip"), headers=[("Content-Encoding", "gzip")])
        if path == "/html":
            return self.answer(200, "<html><body>Service down</body></html>\n", "text/html")
        if path == "/error500":
            return self.answer(500, "[General]\nFailure=internal\n")
        return self.answer(200, "OK")

    do_GET = handle_any
    do_POST = handle_any


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that gives a transfer up


def serve(name, cert):
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.name = name
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, cert + ".pem"), os.path.join(folder, cert + ".key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    ports[name] = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    authority("ca", "Online Test CA")
    authority("stranger-ca", "Stranger CA")
    local = "IP:127.0.0.1,DNS:localhost"
    server_cert("ca", "good", local, 2)
    server_cert("ca", "expired", local, -1)
    server_cert("ca", "wrongname", "DNS:wrong.example", 2)
    server_cert("stranger-ca", "stranger", local, 2)
    for name in ("good", "expired", "wrongname", "stranger"):
        serve(name, name)
    serve("http", None)
    emit("ready " + " ".join("%s=%d" % (k, ports[k]) for k in ("good", "expired", "wrongname", "stranger", "http"))
         + " ca=" + os.path.join(folder, "ca.pem"))
    for line in sys.stdin:
        words = line.split(" ", 4)
        if words[0] == "reply" and len(words) == 5:
            with out_lock:
                replies[words[1]] = (int(words[2]), words[3], json.loads(words[4]))
            emit("done")
        elif words[0] == "raw" and len(words) >= 3:
            path, text = line.split(" ", 2)[1:]
            with out_lock:
                raws[path] = json.loads(text).encode("latin-1")
            emit("done")
        elif words[0] == "then" and len(words) == 5:
            with out_lock:
                queued.setdefault(words[1], []).append((int(words[2]), words[3], json.loads(words[4])))
            emit("done")
        elif words[0] == "stall" and len(words) == 3:
            release.clear()
            with out_lock:
                stalls[words[1]] = int(words[2])
            emit("done")
        elif words[0].strip() == "clear":
            with out_lock:
                replies.clear()
                raws.clear()
                queued.clear()
                stalls.clear()
            emit("done")
        elif words[0] == "senders":
            senders[:] = [int(w) for w in line.split()[1:]]
            emit("done")
        elif words[0].strip() == "release":
            release.set()
            emit("done")


main()
