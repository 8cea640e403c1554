"""The test appliance's hardware manager (module 3), configuration half: the module's presence
messages to the bound context, the system-setup reply with the settings record, a full load
answering every configuration data request, scripted batches, and commits applied and echoed.

Commands (through test_appliance.py):

    hm_start     version (default 0x1000045), answer (a setup id the reply names instead of the one
                 asked for), settings (34 words): sends 0x30001 (word 36 = the bound context, empty body)
    hm_restart   0x30003, then 0x30001 again;  hm_stop  0x30002
    hm_tables    tables {kind: [items]}: what the full loads serve (items as records.py takes them);
                 generate {kind: {"count", "systemsetupid"}} makes count items with ids from 1 and
                 labels "T<id>", whose full load is packed once per version asked (benchmarks)
    hm_table_send kind, systemsetupid, version: that full load (at the version last asked for), with no
                 stream (context 0), emitting "hm_table_sent" (bytes, the frame's length), for a
                 bare reader
    hm_batch     kind, op (1 added, 2 changed, 3 removed), items, request

Event half: every event kind's request (its regular id or its current-state id) is answered with
one full load under the request's id, request id and context word, then the stream stays open
until a stop request (on = 0) for it, which emits "hm_stopped". The history follows the request:
a begin of INT64_MAX asks for live data only; otherwise the stored events of the setup from begin
to end, narrowed by the parameters "transponderid" and "lastpassingid" / "lastioeventid" /
"lastmanualeventid" (ids above), the newest `limit` of them (0 or 0xFFFFFFFF: all). Passing, manual-event, transponder-
activity and CAN commits are applied and echoed like the configuration ones. Each request emits
"hm_request" (id, parameters, history count, begin, end, limit).

    hm_hold      kinds: the history answers of later requests of these kinds wait (their streams are
                 open meanwhile), as an appliance's do while it reads its memory
    hm_answer    sends the waiting answers with the history stored by then, and holds no more
    hm_events    kind, items, or generate n (ids 1..n, utctime = id, transponder id % 7 + 1)
    hm_live      kind, items or generate n (first id), batch: sends the items as added batches
                 to the open stream, emitting "hm_live_sent" (count, send time in ns) per batch;
                 with "unbound" the same frames go out with no stream (context 0), for a bare reader
    hm_result    id (0x3006A to 0x3006F), request, words (ends) or kind and items (items)
"""
import struct
import time

import quelto_wire as wire
import records

KINDS = {0x30012: "device", 0x30022: "ioterminal", 0x30026: "loop", 0x3011C: "looppreset",
         0x30204: "rfbasestation", 0x30200: "rfbasestationgroup", 0x30208: "rftransponder",
         0x30042: "transponder", 0x3003E: "transpondergroup"}
BASES = {name: base for base, name in KINDS.items()}
EVENT_KINDS = {0x30032: "passing", 0x30108: "passingtrigger", 0x3002E: "manualevent", 0x3002A: "looptrigger",
               0x30016: "loopstatus", 0x3000E: "iostatus", 0x3000A: "ioevent", 0x3001A: "driverinfo",
               0x30120: "devicestatus", 0x30046: "transponderstatus", 0x3020C: "rftranspondergpsinfo",
               0x30215: "rftransponderspeedinfo", 0x30100: "transponderactivity", 0x30104: "dateactivity",
               0x3004A: "canmessage"}
EVENT_BASES = {name: base for base, name in EVENT_KINDS.items()}
CURRENT = {0x3005E: 0x30016, 0x30063: 0x3000E, 0x30124: 0x30120, 0x30062: 0x30046, 0x30210: 0x3020C,
           0x30219: 0x30215}
COMMITTED = {"passing", "manualevent", "transponderactivity", "canmessage"}
# The parameter that names the last id a resend already holds, per kind.
LAST_ID = {"passing": "lastpassingid", "ioevent": "lastioeventid", "manualevent": "lastmanualeventid"}
INT64_MAX = 0x7FFFFFFFFFFFFFFF
EXTRAS = {"databaseid": 0, "utcbegintime": records.UNSET_TIME, "utcendtime": records.UNSET_TIME, "userdata": {}}


def batch_body(name, version, items):
    return struct.pack("<I", len(items)) + b"".join(records.batch_item(name, version, i) for i in items)


def event_kind(name):
    return records.ACTIVITY if name == "transponderactivity" else records.EVENTS[name]


def event_item(name, version, given):
    kind = event_kind(name)
    values = records.defaults(kind, given.get("systemsetupid", 0), given["id"])
    values.update({k: v for k, v in given.items() if k in values})
    return records.pack_event(kind, version, values, {n: given.get(n, 0) for n, _, _ in kind.own})


def event_body(name, version, items):
    return struct.pack("<I", len(items)) + b"".join(event_item(name, version, i) for i in items)


def generated(command, first=1):
    """The command's items, or n made up ones (utctime = id, transponders 1 to 7)."""
    if "items" in command:
        return command["items"]
    first = command.get("first", first)
    setup = command.get("systemsetupid", 5)
    return [{"id": i, "systemsetupid": setup, "utctime": i, "transponderid": i % 7 + 1, "loopid": 1}
            for i in range(first, first + command["generate"])]


def record_length(kind, version, data, at):
    """The bytes of one committed record from its key words on."""
    size = kind.legacy_size if kind.legacy and version <= records.LEGACY_LAST else kind.size
    _, end = records.read_parameters(data, at + 8 + size + 20)
    return end - at


class HardwareManager:
    def __init__(self, appliance):
        self.appliance = appliance
        self.context = None
        self.version = 0x1000045
        self.answer = None
        self.settings = list(range(34))
        self.tables = {}
        self.asked = {}  # base id -> the version its request came with
        self.next_id = 1000
        self.events = {}  # kind name -> stored items
        self.streams = {}  # base id -> the open request (context, request id, version, setup)
        self.generated = set()  # kinds made by hm_tables' generate, whose full loads are kept packed
        self.packed = {}  # (kind name, version, setup) -> a kept full load's body
        self.held = set()  # kind names whose history answers wait for hm_answer
        self.waiting = []  # the requests whose answers wait

    def bound(self, context):
        self.context = context

    async def send(self, message_id, body, version=None, request=0, context=0):
        head = wire.header(message_id, len(body), version=self.version if version is None else version,
                           session=self.appliance.session, context=context, request=request,
                           source_address=self.context or 0, destination_module=3, source_module=3)
        await self.appliance.write(head + body)

    # --- what the client sends ------------------------------------------------------------------
    async def received(self, fields, body):
        """True when the frame was the hardware manager's."""
        if fields["destination_module"] != 3:
            return False
        message_id = fields["id"]
        if message_id == 0x30005:
            (asked,) = struct.unpack_from("<I", body, 0)
            setup = asked if self.answer is None else self.answer
            await self.send(0x30005, struct.pack("<I", setup))
            await self.send(0x30069, struct.pack("<I", 0) + struct.pack("<34i", *self.settings))
        elif message_id in KINDS:
            await self.on_request(fields, body)
        elif message_id in EVENT_KINDS or message_id in CURRENT:
            await self.on_event_request(fields, body)
        elif any(1 <= message_id - EVENT_BASES[n] <= 3 for n in COMMITTED):
            await self.on_event_commit(fields, body)
        elif message_id - 1 in KINDS or message_id - 2 in KINDS or message_id - 3 in KINDS:
            await self.on_commit(fields, body)
        return True

    async def on_request(self, fields, body):
        setup, _begin, _end, _limit, on = struct.unpack_from("<IqqIB", body, 0)
        base = fields["id"]
        self.asked[base] = fields["version"]
        if not on:
            return
        await self.send(base, self.full_load(KINDS[base], fields["version"], setup), fields["version"],
                        fields["request"])

    def full_load(self, name, version, setup):
        packed = self.packed.get((name, version, setup))
        if packed is not None:
            return packed
        body = batch_body(name, version, [i for i in self.tables.get(name, []) if i.get("systemsetupid", 0) == setup])
        if name in self.generated:
            self.packed[(name, version, setup)] = body
        return body

    async def on_event_request(self, fields, body):
        setup, begin, end, limit, on = struct.unpack_from("<IqqIB", body, 0)
        texts, _ = records.read_parameters(body, 25)
        message_id = fields["id"]
        name = EVENT_KINDS[CURRENT.get(message_id, message_id)]
        if not on:
            self.streams.pop(message_id, None)
            self.appliance.emit_event(event="hm_stopped", id=message_id)
            return
        self.streams[message_id] = {"context": fields["context"], "request": fields["request"],
                                    "version": fields["version"], "setup": setup, "name": name}
        if name in self.held and begin != INT64_MAX:
            self.appliance.emit_event(event="hm_request", id=message_id, parameters=texts, held=True,
                                     begin=begin, end=end, limit=limit)
            self.waiting.append((fields, body, texts))
            return
        await self.answer_request(fields, body, texts)

    async def answer_request(self, fields, body, texts):
        """The request's full load: the stored events its window and parameters select."""
        message_id = fields["id"]
        setup, begin, end, limit, _on = struct.unpack_from("<IqqIB", body, 0)
        name = EVENT_KINDS[CURRENT.get(message_id, message_id)]
        items = []
        if begin != INT64_MAX:
            for item in self.events.get(name, []):
                when = item.get("utctime", 0)
                if item.get("systemsetupid", 0) != setup or when < begin or (end != INT64_MAX and when > end):
                    continue
                if "transponderid" in texts and item.get("transponderid") != int(texts["transponderid"]):
                    continue
                if LAST_ID.get(name) in texts and item["id"] <= int(texts[LAST_ID[name]]):
                    continue
                items.append(item)
            if limit not in (0, 0xFFFFFFFF):
                items = items[-limit:]
        self.appliance.emit_event(event="hm_request", id=message_id, parameters=texts, history=len(items),
                                 begin=begin, end=end, limit=limit)
        await self.send(message_id, event_body(name, fields["version"], items), fields["version"],
                        fields["request"], fields["context"])

    async def on_event_commit(self, fields, body):
        message_id, version = fields["id"], fields["version"]
        name = next(n for n in COMMITTED if 1 <= message_id - EVENT_BASES[n] <= 3)
        op, kind = message_id - EVENT_BASES[name], event_kind(name)
        size = len(event_item(name, version, {"id": 0}))
        table = self.events.setdefault(name, [])
        (count,) = struct.unpack_from("<I", body, 0)
        echoed = []
        for n in range(count):
            data = body[4 + n * size:4 + (n + 1) * size]
            setup, number = struct.unpack_from("<II", data, 0)
            values, own = records.read_event(kind, version, data, records.defaults(kind, setup, number))
            values.update(own)
            if op == 1 and values["id"] == records.UNSET:
                values["id"] = self.next_id
                self.next_id += 1
            table[:] = [i for i in table if i["id"] != values["id"]]
            if op != 3:
                table.append(values)
            echoed.append(values)
        await self.send(message_id, event_body(name, version, echoed), version, fields["request"], fields["context"])

    async def on_commit(self, fields, body):
        message_id, version = fields["id"], fields["version"]
        base = next(b for b in KINDS if 1 <= message_id - b <= 3)
        op, name = message_id - base, KINDS[base]
        kind = records.KINDS[name]
        table = self.tables.setdefault(name, [])
        (count,) = struct.unpack_from("<I", body, 0)
        at, echoed = 4, []
        for _ in range(count):
            setup, number = struct.unpack_from("<II", body, at)
            length = record_length(kind, version, body, at)
            values, extras, _ = records.read_record(kind, version, body[at:at + length],
                                                    records.defaults(kind, setup, number))
            at += length
            if op == 1 and values["id"] == records.UNSET:
                values["id"] = self.next_id
                self.next_id += 1
            values.update({k: v for k, v in extras.items() if k in EXTRAS})
            table[:] = [i for i in table if i["id"] != values["id"]]
            if op != 3:
                table.append(values)
            echoed.append(values)
        await self.send(message_id, batch_body(name, version, echoed), version, fields["request"])

    # --- commands -------------------------------------------------------------------------------
    async def command(self, command):
        name = command["cmd"]
        if name == "hm_start":
            self.version = command.get("version", 0x1000045)
            self.answer = command.get("answer")
            self.settings = command.get("settings", self.settings)
            await self.send(0x30001, b"")
        elif name == "hm_restart":
            await self.send(0x30003, b"")
            await self.send(0x30001, b"")
        elif name == "hm_stop":
            await self.send(0x30002, b"")
        elif name == "hm_tables":
            self.tables.update(command.get("tables", {}))
            for kind, made in command.get("generate", {}).items():
                setup = made.get("systemsetupid", 5)
                self.tables[kind] = [{"id": i, "systemsetupid": setup, "flags": 0x80, "label": "T%d" % i}
                                     for i in range(1, made["count"] + 1)]
                self.generated.add(kind)
                self.packed = {k: v for k, v in self.packed.items() if k[0] != kind}
        elif name == "hm_table_send":
            base = BASES[command["kind"]]
            version = command.get("version", self.asked.get(base, self.version))
            body = self.full_load(command["kind"], version, command.get("systemsetupid", 5))
            await self.send(base, body, version)
            self.appliance.emit_event(event="hm_table_sent", bytes=48 + len(body))
        elif name == "hm_batch":
            kind = command["kind"]
            base = BASES[kind]
            version = self.asked.get(base, self.version)
            await self.send(base + command["op"], batch_body(kind, version, command["items"]), version,
                            command.get("request", 0))
        elif name == "hm_hold":
            self.held = set(command["kinds"])
        elif name == "hm_answer":
            self.held = set()
            waiting, self.waiting = self.waiting, []
            for fields, body, texts in waiting:
                await self.answer_request(fields, body, texts)
        elif name == "hm_events":
            self.events[command["kind"]] = generated(command)
        elif name == "hm_live":
            await self.live(command)
        elif name == "hm_result":
            message_id = command["id"]
            if "words" in command:
                body = struct.pack("<%dI" % len(command["words"]), *command["words"])
            else:
                body = event_body(command["kind"], self.version, command["items"])
            stream = next(iter(self.streams.values()), {"context": 0})
            await self.send(message_id, body, self.version, command.get("request", 0), stream["context"])
        else:
            return False
        return True

    async def live(self, command):
        """Added batches to the kind's open stream, packed before the first goes out."""
        base = EVENT_BASES[command["kind"]]
        stream = self.streams.get(base)
        if stream is None:  # a kind asked for by its current-state id
            stream = next((s for at, s in self.streams.items() if CURRENT.get(at) == base), None)
        if command.get("unbound"):
            stream = {"context": 0, "request": 0, "version": self.version, "name": command["kind"]}
        if stream is None:
            self.appliance.emit_event(event="hm_no_stream", id=base)
            return
        items = generated(command)
        step = command.get("batch", 100)
        bodies = [event_body(stream["name"], stream["version"], items[at:at + step])
                  for at in range(0, len(items), step)]
        self.events.setdefault(stream["name"], []).extend(items)
        for body in bodies:
            sent = time.monotonic_ns()
            await self.send(base + 1, body, stream["version"], stream["request"] + 1, stream["context"])
            (count,) = struct.unpack_from("<I", body, 0)
            self.appliance.emit_event(event="hm_live_sent", count=count, ns=sent)
