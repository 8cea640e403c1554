#!/usr/bin/env python3
"""One client of the practice feed: connects to 127.0.0.1:PORT, prints
"connected", then one line per record received: the record parsed as XML,
as JSON [tag, {attributes in their order}], or "bad <line>" when it does not
parse.

  practice_client.py PORT
"""
import json
import socket
import sys
import xml.etree.ElementTree as ET


def main():
    s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=30)
    print("connected", flush=True)
    pending = b""
    while True:
        data = s.recv(65536)
        if not data:
            return
        pending += data
        while b"\r\n" in pending:
            line, pending = pending.split(b"\r\n", 1)
            text = line.decode("utf-8", "replace")
            try:
                element = ET.fromstring(text)
            except ET.ParseError:
                print("bad", text, flush=True)
                continue
            print(json.dumps([element.tag, element.attrib], ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()
