"""The test appliance's hardware manager (module 3), configuration half: the module's presence
messages to the bound context, the system-setup reply with the settings record, a full load
answering every configuration data request, scripted batches, and commits applied and echoed.

Commands (through test_appliance.py):

    hm_start     version (default 0x1000045), answer (a setup id the reply names instead of the one
                 asked for), settings (34 words): sends 0x30001 (word 36 = the bound context, empty body)
    hm_restart   0x30003, then 0x30001 again;  hm_stop  0x30002
    hm_tables    tables {kind: [items]}: what the full loads serve (items as records.py takes them)
    hm_batch     kind, op (1 added, 2 changed, 3 removed), items, request
"""
import struct

import quelto_wire as wire
import records

KINDS = {0x30012: "device", 0x30022: "ioterminal", 0x30026: "loop", 0x3011C: "looppreset",
         0x30204: "rfbasestation", 0x30200: "rfbasestationgroup", 0x30208: "rftransponder",
         0x30042: "transponder", 0x3003E: "transpondergroup"}
BASES = {name: base for base, name in KINDS.items()}
EXTRAS = {"databaseid": 0, "utcbegintime": records.UNSET_TIME, "utcendtime": records.UNSET_TIME, "userdata": {}}


def batch_body(name, version, items):
    return struct.pack("<I", len(items)) + b"".join(records.batch_item(name, version, i) for i in items)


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

    def bound(self, context):
        self.context = context

    async def send(self, message_id, body, version=None, request=0):
        head = wire.header(message_id, len(body), version=self.version if version is None else version,
                           session=self.appliance.session, request=request, source_address=self.context or 0,
                           destination_module=3, source_module=3)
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
        elif message_id - 1 in KINDS or message_id - 2 in KINDS or message_id - 3 in KINDS:
            await self.on_commit(fields, body)
        return True

    async def on_request(self, fields, body):
        setup, _begin, _end, _limit, on = struct.unpack_from("<IqqIB", body, 0)
        base = fields["id"]
        self.asked[base] = fields["version"]
        if not on:
            return
        name = KINDS[base]
        items = [i for i in self.tables.get(name, []) if i.get("systemsetupid", 0) == setup]
        await self.send(base, batch_body(name, fields["version"], items), fields["version"], fields["request"])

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
            self.tables.update(command["tables"])
        elif name == "hm_batch":
            kind = command["kind"]
            base = BASES[kind]
            version = self.asked.get(base, self.version)
            await self.send(base + command["op"], batch_body(kind, version, command["items"]), version,
                            command.get("request", 0))
        else:
            return False
        return True
