#!/usr/bin/env python3
"""The hardware manager's configuration records packed and read from their tables, apart from the
SDK's code: fixed blocks, the binary forms of every protocol version (the loop's and the I/O
terminal's layout of 0x1000042 and older), the extras and user data, and the named-field form.
Used by the test appliance and, as a command, by the tests for golden vectors:

    records.py trackmodel     the track model's six kinds: wire bytes and the JSON of a sample each
    records.py trackbatch KIND JSON       a batch body of track-model objects (a segment's
                              "bitmask" as hex)
    records.py events         the same for the event records at 0x1000042 to 0x1000045 (no extras;
                              the JSON written under masks all, 0 and 0x5)
    records.py devices        the device-information records: wire bytes and what a read gives
    records.py os             the operating-system manager's blocks and list items (os_manager.py)
    records.py mirror         the mirror settings and status and a chart image (mirror_graphics.py)
    records.py goldens        JSON: for every kind and the versions 0x1000042, 0x1000043 and 0x1000045
                              a sample record (its block, extras, wire bytes and the block an object
                              constructed with other keys holds after reading them), JSON texts with
                              the block they give a new edit handle, and the JSON each sample writes
                              under the C interface's mask
    records.py pack KIND VERSION JSON     the wire bytes (hex) of a record given as JSON values
    records.py read KIND VERSION HEX      the values (JSON) of the record in HEX, keys included
"""
import json
import struct
import sys

UNSET = 0xFFFFFFFF
UNSET_TIME = 0x7FFFFFFFFFFFFFFF
UNSET_COORDINATE = 0x7FFFFFFF
LEGACY_LAST = 0x1000042
VERSIONS = (0x1000042, 0x1000043, 0x1000045)
LETTERS = "CFGHKLNPRSTVWXZ"

FORMATS = {"u8": "<B", "u16": "<H", "u32": "<I", "i32": "<i", "u64": "<Q", "i64": "<q"}


class Field:
    """One member of a block: offset, name, type ("u32", ..., or "text"), count of elements (the
    width in bytes for a text), default, key (with %d for arrays; None: no key), mask bit, read."""

    def __init__(self, offset, name, kind, count=1, default=0, key=None, mask=0, read=False):
        self.offset, self.name, self.kind, self.count = offset, name, kind, count
        self.default, self.key, self.mask, self.read = default, key, mask, read

    def size(self):
        if self.kind == "text":
            return self.count
        return struct.calcsize(FORMATS[self.kind]) * self.count


def F(offset, name, kind, default=0, mask=0, read=False, count=1, key=None):
    return Field(offset, name, kind, count, default, name if key is None else key, mask, read)


def T(offset, name, width, mask, read=True):
    return Field(offset, name, "text", width, "", name, mask, read)


def spare(offset, count):
    return Field(offset, "reserved", "u8", count, 0, None)


class Kind:
    def __init__(self, name, size, fields, order, extras_bit=0, json_mask=None, legacy=None, legacy_size=0,
                 legacy_marker=None):
        self.name, self.size, self.fields, self.order = name, size, fields, order
        self.extras_bit, self.json_mask = extras_bit, json_mask
        self.legacy, self.legacy_size, self.legacy_marker = legacy, legacy_size, legacy_marker
        self.by_name = {f.name: f for f in fields}
        end = 0
        for f in sorted(fields, key=lambda f: f.offset):
            assert f.offset == end, (name, f.name, f.offset, end)
            end += f.size()
        assert end == size, (name, end, size)


E = "extras"  # the kind's extras bit, resolved per kind

LOOP = Kind("loop", 144, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2),
    F(8, "twowayid", "u32", mask=0x8, read=True), F(12, "looppresetid", "u32", mask=0x4, read=True),
    F(16, "order", "u32", UNSET, 0x10, True), F(20, "flags", "u32", mask=0x20, read=True),
    F(24, "timingflags", "u32", mask=0x40, read=True), F(28, "statusflags", "u32", mask=0x80, read=True),
    F(32, "xpos", "u32", mask=0x100, read=True), F(36, "ypos", "u32", mask=0x200, read=True),
    F(40, "latitude0", "i32", UNSET_COORDINATE, 0x400, True), F(44, "latitude1", "i32", UNSET_COORDINATE, 0x800, True),
    F(48, "longitude0", "i32", UNSET_COORDINATE, 0x1000, True),
    F(52, "longitude1", "i32", UNSET_COORDINATE, 0x2000, True),
    F(56, "looptrigger", "u32", UNSET, E, False, 3, "looptrigger%d"),
    F(68, "squelch", "u16", 57036, 0x4000, True), F(70, "gatetime", "u16", 250, 0x8000, True),
    T(72, "name", 16, 0x10000), T(88, "description", 52, 0x20000), spare(140, 4),
], ["id", "systemsetupid", "looppresetid", "name", "description", "twowayid", "order", "xpos", "ypos", "latitude0",
    "latitude1", "longitude0", "longitude1", "squelch", "gatetime", "flags", "timingflags", "statusflags",
    "looptrigger"],
    extras_bit=0x40000, json_mask=0xFFFFFFFFFFFBFF7F,
    legacy=[(0, "id"), (4, "systemsetupid"), (8, "twowayid"), (12, "order"), (16, "flags"), (20, "statusflags"),
            (24, "xpos"), (28, "ypos"), (32, "latitude0"), (36, "latitude1"), (40, "longitude0"), (44, "longitude1"),
            (49, "name"), (65, "description")], legacy_size=120, legacy_marker=48)

LOOPPRESET = Kind("looppreset", 112, [
    F(0, "id", "u32", mask=0x1), F(4, "flags", "u32", mask=0x2, read=True),
    F(8, "timingflags", "u32", mask=0x4, read=True), F(12, "gatetime", "u16", mask=0x20, read=True),
    T(14, "name", 32, 0x8), T(46, "description", 64, 0x10), spare(110, 2),
], ["id", "flags", "timingflags", "name", "description", "gatetime"])

RFBASESTATION = Kind("rfbasestation", 120, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2),
    F(8, "groupid", "u32", mask=0x4, read=True), F(12, "twowayid", "u32", mask=0x8, read=True),
    F(16, "order", "u32", UNSET, 0x10, True), F(20, "flags", "u32", mask=0x20, read=True),
    F(24, "statusflags", "u32", mask=0x40, read=True), F(28, "xpos", "u32", mask=0x80, read=True),
    F(32, "ypos", "u32", mask=0x100, read=True), F(36, "latitude", "i32", UNSET_COORDINATE, 0x200, True),
    F(40, "longitude", "i32", UNSET_COORDINATE, 0x400, True), F(44, "mode", "u8", mask=0x2000, read=True),
    F(45, "timesliceslot", "u8", mask=0x4000, read=True), T(46, "name", 16, 0x800), T(62, "description", 52, 0x1000),
    spare(114, 6),
], ["id", "systemsetupid", "groupid", "name", "description", "twowayid", "order", "xpos", "ypos", "latitude",
    "longitude", "mode", "timesliceslot", "flags", "statusflags"], extras_bit=0x10000)

RFBASESTATIONGROUP = Kind("rfbasestationgroup", 80, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2), F(8, "flags", "u32", mask=0x8, read=True),
    F(12, "channelset", "u8", mask=0x40, read=True), F(13, "timeslicemode", "u8", mask=0x80, read=True),
    T(14, "name", 16, 0x10), T(30, "description", 48, 0x20), spare(78, 2),
], ["id", "systemsetupid", "name", "description", "flags", "channelset", "timeslicemode"], extras_bit=0x100,
    json_mask=0xFFFFFFFFFFFFFEFF)

IOTERMINAL = Kind("ioterminal", 144, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2), F(8, "order", "u32", UNSET, 0x4, True),
    F(12, "flags", "u32", mask=0x8, read=True), F(16, "statusflags", "u32", mask=0x10, read=True),
    F(20, "xpos", "u32", mask=0x20, read=True), F(24, "ypos", "u32", mask=0x40, read=True),
    F(28, "latitude", "i32", UNSET_COORDINATE, 0x80, True), F(32, "longitude", "i32", UNSET_COORDINATE, 0x100, True),
    F(36, "toggle1period", "u16", 500, E, True), F(38, "toggle2period", "u16", 250, E, True),
    F(40, "wirelessinputholdoff", "u16", 80, E, False),
    F(42, "inputholdoff", "u16", 40, E, True, 8, "input%dholdoff"),
    T(58, "name", 16, 0x200), T(74, "description", 56, 0x400),
    F(130, "ioflags", "u8", 3, E, True, 8, "io%dflags"), spare(138, 6),
], ["id", "systemsetupid", "name", "description", "order", "xpos", "ypos", "latitude", "longitude", "flags",
    "statusflags", "per-input", "toggle1period", "toggle2period", "wirelessinputholdoff"],
    extras_bit=0x800, json_mask=0xFFFFFFFFFFFFF7EF,
    legacy=[(0, "id"), (4, "systemsetupid"), (8, "order"), (12, "flags"), (16, "statusflags"), (20, "xpos"),
            (24, "ypos"), (28, "latitude"), (32, "longitude"), (37, "name"), (53, "description")],
    legacy_size=112, legacy_marker=36)

RFTRANSPONDER = Kind("rftransponder", 40, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2), F(8, "shortid", "u32", UNSET, 0, True),
    F(12, "flags", "u32", mask=0x4), F(16, "statusflags", "u32", 0xFFF0, 0x8),
    F(20, "lastactivitydate", "u32", UNSET, 0x20, True), T(24, "label", 16, 0x10),
], ["id", "systemsetupid", "label", "flags", "statusflags", "lastactivitydate"], extras_bit=0x40,
    json_mask=0xFFFFFFFFFFFFFF9B)

TRANSPONDER = Kind("transponder", 40, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2), F(8, "shortid", "u32", UNSET, 0x4, True),
    F(12, "groupid", "u32", UNSET, 0x20, True), F(16, "flags", "u32", mask=0x8),
    F(20, "lastactivitydate", "u32", UNSET, 0x40, True), T(24, "label", 16, 0x10),
], ["id", "systemsetupid", "shortid", "groupid", "label", "flags", "lastactivitydate"], extras_bit=0x80,
    json_mask=0xFFFFFFFFFFFFFF37)

TRANSPONDERGROUP = Kind("transpondergroup", 80, [
    F(0, "id", "u32", mask=0x1), F(4, "systemsetupid", "u32", mask=0x2), F(8, "flags", "u32", mask=0x4, read=True),
    T(12, "name", 16, 0x8), T(28, "description", 48, 0x10), spare(76, 4),
], ["id", "systemsetupid", "flags", "name", "description"], extras_bit=0x20, json_mask=0xFFFFFFFFFFFFFFDF)

DEVICE = Kind("device", 112, [
    F(0, "id", "u64", mask=0x1, read=True), F(8, "systemsetupid", "u32", mask=0x2),
    F(12, "loopid", "u32", UNSET, 0x4, True), F(16, "ioterminalid", "u32", UNSET, 0x8, True),
    F(20, "rfbasestationid", "u32", UNSET, 0x10, True), Field(24, "hidden", "u8", 8, 0, None),
    F(32, "type", "u32", mask=0x40, read=True), F(36, "version", "u32", mask=0x80, read=True),
    F(40, "connectionip", "u32", mask=0x100, read=True), F(44, "ipaddress", "u32", mask=0x400, read=True),
    F(48, "networkmask", "u32", mask=0x800, read=True), F(52, "ntpserver", "u32", mask=0x1000, read=True),
    F(56, "flags", "u32", mask=0x20, read=True), F(60, "statusflags", "u32", mask=0x2000, read=True),
    F(64, "latitude", "i32", UNSET_COORDINATE, 0x8000, True), F(68, "longitude", "i32", UNSET_COORDINATE, 0x10000, True),
    F(72, "connectionport", "u16", mask=0x200, read=True), F(74, "startofsecond", "u8", mask=0x100000, read=True),
    F(75, "syncmethod", "u8", 1, 0x80000, True), F(76, "supportflags", "u8", mask=0x4000),
    T(77, "name", 32, 0x40000), spare(109, 3),
], ["id", "systemsetupid", "loopid", "ioterminalid", "rfbasestationid", "flags", "type", "version", "connectionip",
    "connectionport", "ipaddress", "networkmask", "ntpserver", "statusflags", "supportflags", "latitude", "longitude",
    "name", "syncmethod", "startofsecond"])

# -- event records ---------------------------------------------------------------------------------
ALWAYS = (1 << 64) - 1  # a key written whatever the field mask


def event(kind, zone=None, keys="kept", text_type=None, legacy=None, own=()):
    """An event kind: the byte of its time-zone offset in the block, where a read takes its keys
    from, where the type byte for a textual "transponderid" sits, its passing-style legacy block."""
    kind.event, kind.zone, kind.keys, kind.text_type, kind.event_legacy, kind.own = \
        True, zone, keys, text_type, legacy, own
    return kind


PASSING = event(Kind("passing", 56, [
    F(0, "utctime", "i64", mask=0x1, read=True), F(8, "timeofday", "i64", mask=0x2, read=True),
    F(16, "id", "u32", mask=0x4, read=True), F(20, "systemsetupid", "u32", mask=0x8, read=True),
    F(24, "loopid", "u32", mask=0x10, read=True), F(28, "rfbasestationid", "u32", UNSET, 0x1000, True),
    F(32, "transponderid", "u32", mask=0x20), F(36, "transpondershortid", "u32", mask=0x40, read=True),
    F(40, "flags", "u32", mask=0x80, read=True), F(44, "userflags", "u32", mask=0x100, read=True),
    F(48, "strength", "u16", mask=0x200, read=True), F(50, "hits", "u16", mask=0x400, read=True), spare(52, 4),
], ["id", "systemsetupid", "loopid", "rfbasestationid", "flags", "userflags", "transponderid", "transpondershortid",
    "utctime", "timeofday", "hits", "strength"]), zone=42, text_type=(40, 3),
    legacy=[(0, "utctime"), (8, "timeofday"), (16, "id"), (20, "systemsetupid"), (24, "loopid"), (28, "transponderid"),
            (32, "transpondershortid"), (36, "flags"), (40, "userflags"), (44, "strength"), (46, "hits")],
    own=[("algorithm", "u32", 0x800)])

PASSINGTRIGGER = event(Kind("passingtrigger", 48, [
    F(0, "utctime", "i64", mask=0x1, read=True), F(8, "timeofday", "i64", mask=0x2, read=True),
    F(16, "id", "u32", mask=0x4, read=True), F(20, "systemsetupid", "u32", mask=0x8, read=True),
    F(24, "loopid", "u32", mask=0x10, read=True), F(28, "transponderid", "u32", mask=0x20),
    F(32, "transpondershortid", "u32", mask=0x40, read=True), F(36, "flags", "u32", mask=0x80, read=True),
    F(40, "type", "u8", mask=0x100, read=True), spare(41, 7),
], ["id", "systemsetupid", "loopid", "flags", "transponderid", "transpondershortid", "utctime", "timeofday", "type"]),
    zone=38, text_type=(36, 0))

MANUALEVENT = event(Kind("manualevent", 40, [
    F(0, "utctime", "i64", UNSET_TIME, 0x1, True), F(8, "timeofday", "i64", mask=0x2),
    F(16, "userdata", "i64", mask=0x40, read=True), F(24, "id", "u32", mask=0x4, read=True),
    F(28, "systemsetupid", "u32", mask=0x8, read=True), F(32, "flags", "u32", mask=0x10, read=True),
    F(36, "userflags", "u32", mask=0x20, read=True),
], ["id", "systemsetupid", "flags", "userflags", "userdata", "utctime", "timeofday"]), zone=34)

LOOPTRIGGER = event(Kind("looptrigger", 40, [
    F(0, "utctime", "i64", mask=0x1, read=True), Field(8, "timeofday", "i64", 1, 0, None),
    F(16, "id", "u32", mask=0x4, read=True), F(20, "systemsetupid", "u32", mask=0x10, read=True),
    F(24, "triggerid", "u32", mask=0x8, read=True), F(28, "loopid", "u32", mask=0x20, read=True),
    F(32, "strength", "u16", mask=0x40, read=True), F(34, "temperature", "u16", 0xFFFF, 0x80, True),
    F(36, "flags", "u16", mask=0x100, read=True), spare(38, 2),
], ["id", "systemsetupid", "loopid", "triggerid", "utctime", "strength", "temperature", "flags"]), zone=37)

IOSTATUS = event(Kind("iostatus", 56, [
    F(0, "deviceid", "i64", UNSET_TIME, 0x1, True), F(8, "utctime", "i64", mask=0x2, read=True),
    F(16, "timeofday", "i64", mask=0x4, read=True), F(24, "id", "u32", mask=0x8, read=True),
    F(28, "systemsetupid", "u32", mask=0x10, read=True), F(32, "ioterminalid", "u32", mask=0x20, read=True),
    F(36, "flags", "u32", mask=0x40, read=True), F(40, "analog_in", "u32", mask=0x200, read=True),
    F(44, "analog_out", "u32", mask=0x400, read=True), F(48, "output", "u32", mask=0x100, read=True),
    F(52, "input", "u8", mask=0x80, read=True), spare(53, 3),
], ["id", "systemsetupid", "deviceid", "ioterminalid", "utctime", "timeofday", "flags", "analog_in", "analog_out",
    "input", "output"]), zone=38)

IOEVENT = event(Kind("ioevent", 40, [
    F(0, "deviceid", "i64", UNSET_TIME, 0x1, True), F(8, "utctime", "i64", mask=0x2, read=True),
    F(16, "timeofday", "i64", mask=0x4, read=True), F(24, "id", "u32", mask=0x20, read=True),
    F(28, "systemsetupid", "u32", mask=0x8, read=True), F(32, "ioterminalid", "u32", mask=0x10, read=True),
    F(36, "flags", "u32", mask=0x40, read=True),
], ["id", "systemsetupid", "deviceid", "ioterminalid", "utctime", "timeofday", "flags"]), zone=38)

DRIVERINFO = event(Kind("driverinfo", 40, [
    F(0, "utcbegintime", "i64", UNSET_TIME, 0x4, True), F(8, "utcendtime", "i64", UNSET_TIME, 0x8, True),
    F(16, "id", "u32", mask=0x1, read=True), F(20, "systemsetupid", "u32", mask=0x2, read=True),
    F(24, "flags", "u32", mask=0x40, read=True), F(28, "transponderid", "u32", UNSET, 0x10, True),
    F(32, "driverid", "u32", UNSET, 0x20, True), spare(36, 4),
], ["id", "systemsetupid", "utcbegintime", "utcendtime", "transponderid", "driverid", "flags"]), keys="id")

TRANSPONDERSTATUS = event(Kind("transponderstatus", 48, [
    F(0, "utctime", "i64", mask=ALWAYS, read=True), F(8, "timeofday", "i64", mask=ALWAYS, read=True),
    F(16, "id", "u32", mask=ALWAYS, read=True), F(20, "systemsetupid", "u32", mask=ALWAYS, read=True),
    F(24, "loopid", "u32", mask=ALWAYS, read=True), F(28, "transponderid", "u32", mask=ALWAYS, read=True),
    F(32, "transpondershortid", "u32", mask=ALWAYS, read=True), F(36, "flags", "u32", mask=ALWAYS, read=True),
    F(40, "batteryinfo", "u16", mask=ALWAYS, read=True), F(42, "batteryvoltage", "u8", mask=ALWAYS, read=True),
    F(43, "noise", "u8", mask=ALWAYS, read=True), F(44, "strength", "u8", mask=ALWAYS, read=True),
    F(45, "temperature", "u8", mask=ALWAYS, read=True), F(46, "voltage", "u8", mask=ALWAYS, read=True),
    F(47, "version", "u8", mask=ALWAYS, read=True),
], ["id", "systemsetupid", "loopid", "utctime", "timeofday", "transponderid", "transpondershortid", "flags",
    "batteryvoltage", "batteryinfo", "noise", "strength", "temperature", "voltage", "version"]), zone=39)

DATEACTIVITY = event(Kind("dateactivity", 40, [
    F(0, "utcbegintime", "i64", mask=0x1, read=True), F(8, "utcendtime", "i64", mask=0x2, read=True),
    F(16, "id", "u32", mask=0x4, read=True), F(20, "systemsetupid", "u32", mask=0x8, read=True),
    F(24, "localdate", "u32", mask=0x10, read=True), F(28, "transponderactivitycount", "u32", mask=0x20, read=True),
    F(32, "flags", "u32", mask=0x40, read=True), spare(36, 4),
], ["id", "systemsetupid", "transponderactivitycount", "utcbegintime", "utcendtime", "localdate", "flags"]),
    keys="block")

LOOPSTATUS = event(Kind("loopstatus", 40, [
    F(0, "utctime", "i64", mask=0x1), Field(8, "timeofday", "i64", 1, 0, None), F(16, "id", "u32", mask=0x4),
    F(20, "systemsetupid", "u32", mask=0x8), F(24, "loopid", "u32", mask=0x10), F(28, "flags", "u32", 0x3FFC, 0x20),
    F(32, "noise", "u8", 0xFF, 0x40, False, 4, "noise_receiver%d"), spare(36, 4),
], ["id", "systemsetupid", "loopid", "utctime", "flags", "noise"]), zone=30)
LOOPSTATUS.status_legacy = True

DEVICESTATUS = event(Kind("devicestatus", 40, [
    F(0, "deviceid", "i64", UNSET_TIME, 0x4), F(8, "utctime", "i64", mask=0x20), Field(16, "timeofday", "i64", 1, 0, None),
    F(24, "id", "u32", mask=0x1), F(28, "systemsetupid", "u32", mask=0x2), F(32, "flags", "u16", mask=0x40),
    F(34, "temperature", "u8", 127, 0x80), F(35, "gps", "u8", mask=0x100), F(36, "voltage", "u8", mask=0x200),
    spare(37, 3),
], ["id", "systemsetupid", "deviceid", "utctime", "flags", "temperature", "voltage", "gps"]), zone=33,
    own=[("syncrecordid", "u32", 0x1000), ("sync_fpga_time", "i64", 0x1000), ("sync_gps_offset", "i64", 0x1000),
         ("sync_gps_drift", "i64", 0x1000), ("sync_gps_accuracy", "u32", 0x1000), ("sync_ntp_offset", "i64", 0x1000),
         ("sync_ntp_drift", "i64", 0x1000), ("sync_ntp_accuracy", "u32", 0x1000)])


def rf_info(name, size):
    fields = [Field(0, "utctime", "i64", 1, 0, None), Field(8, "timeofday", "i64", 1, 0, None),
              Field(16, "utctime2", "i64", 1, UNSET_TIME, None), Field(24, "timeofday2", "i64", 1, UNSET_TIME, None),
              Field(32, "systemsetupid", "u32", 1, 0, None), Field(36, "measurement1", "u32", 1, 0, None),
              Field(40, "measurement2", "u32", 1, 0, None), Field(44, "id", "u32", 1, 0, None),
              Field(48, "flags", "u32", 1, 0, None), Field(52, "measurement3", "u32", 1, 0, None)]
    if size == 64:
        fields += [Field(56, "measurement4", "u32", 1, 0, None), Field(60, "measurement5", "u32", 1, 0, None)]
    kind = event(Kind(name, size, fields, []), zone=51)
    kind.second_time = True
    return kind


RFSPEED = rf_info("rftransponderspeedinfo", 56)
RFGPS = rf_info("rftranspondergpsinfo", 64)

CANMESSAGE = event(Kind("canmessage", 80, [
    Field(0, "utctime", "i64", 1, 0, None), Field(8, "timeofday", "i64", 1, 0, None),
    Field(16, "utctime2", "i64", 1, UNSET_TIME, None), Field(24, "timeofday2", "i64", 1, UNSET_TIME, None),
    F(32, "id", "u32", mask=0x1), F(36, "systemsetupid", "u32", mask=ALWAYS), F(40, "requestid", "u32", mask=0x2),
    F(44, "transponderid", "u32", mask=0x4, read=True), F(48, "transpondershortid", "u32", mask=0x8, read=True),
    Field(52, "flags", "u32", 1, 0x700, None), F(56, "transportid", "u32", UNSET, ALWAYS),
    Field(60, "words", "u16", 2, 0, None), F(64, "timetoexpire", "u16", 120, 0x20, True),
    Field(66, "frameheader", "u8", 2, 0, None), Field(68, "candata", "u8", 8, 0, None), spare(76, 4),
], ["systemsetupid", "transportid", "id", "requestid", "transponderid", "transpondershortid", "timetoexpire"]),
    zone=55)
CANMESSAGE.second_time = True
# The legacy CAN block: (offset, member) with the transport id at 40 written apart.
CAN_LEGACY = [(0, "utctime"), (16, "id"), (20, "systemsetupid"), (24, "requestid"), (28, "transponderid"),
              (32, "transpondershortid"), (36, "flags"), (40, "transportid"), (44, "words"), (48, "timetoexpire"),
              (50, "frameheader"), (52, "candata")]


def can_frame(values, identifier, remote, length, data):
    length = min(length, 8)
    header = (identifier * 32 + (remote & 1) * 16 + length) & 0xFFFF
    values["frameheader"] = [header >> 8, header & 0xFF]
    values["candata"] = list(data[:length]) + [0] * (8 - length)
    return values


def pack_legacy_can(values):
    block = bytearray(64)
    current = pack_block(CANMESSAGE, values)
    for offset, name in CAN_LEGACY:
        f = CANMESSAGE.by_name[name]
        block[offset:offset + f.size()] = current[f.offset:f.offset + f.size()]
    if (values["flags"] >> 12) & 0xF > 1:
        struct.pack_into("<I", block, 40, UNSET)
    return struct.pack("<II", values["systemsetupid"], values["id"]) + bytes(block)


def read_legacy_can(data, prior):
    values = json.loads(json.dumps(prior))
    block = data[8:72]
    for offset, name in CAN_LEGACY:
        if name == "id":
            continue
        f = CANMESSAGE.by_name[name]
        padded = bytearray(CANMESSAGE.size)
        padded[f.offset:f.offset + f.size()] = block[offset:offset + f.size()]
        values[name] = unpack_block(CANMESSAGE, bytes(padded))[name]
    values["flags"] = (values["flags"] & ~0xF000) | 0x1000
    zone = struct.unpack("<b", bytes([values["flags"] >> 24]))[0]
    values["timeofday"] = values["utctime"] + zone * 900000000
    assert len(data) == 72
    return values, {}


EVENTS = {k.name: k for k in (CANMESSAGE, LOOPSTATUS, DEVICESTATUS, RFSPEED, RFGPS, PASSING, PASSINGTRIGGER, MANUALEVENT, LOOPTRIGGER, IOSTATUS, IOEVENT, DRIVERINFO,
                              TRANSPONDERSTATUS, DATEACTIVITY)}
EVENT_VERSIONS = (0x1000042, 0x1000043, 0x1000044, 0x1000045)

KINDS = {k.name: k for k in (LOOP, LOOPPRESET, RFBASESTATION, RFBASESTATIONGROUP, IOTERMINAL, RFTRANSPONDER,
                             TRANSPONDER, TRANSPONDERGROUP, DEVICE)}

# The track model's six kinds (module 0x13). The track solution's loop and input fields travel in
# the named form as hexadecimal text (TRACK_HEX); its table order holds the others.
TRACKSOLUTIONGROUP = Kind("tracksolutiongroup", 80, [
    F(0, "id", "u32", mask=0x1, read=True), F(4, "systemsetupid", "u32", mask=0x2),
    F(8, "flags", "u32", mask=0x4, read=True), T(12, "name", 16, 0x8), T(28, "description", 48, 0x10), spare(76, 4),
], ["id", "systemsetupid", "flags", "name", "description"], extras_bit=0x20, json_mask=0xFFFFFFFFFFFFFFDF)

TRACKSOLUTION = Kind("tracksolution", 184, [
    F(0, "length", "i64", mask=0x8, read=True), Field(8, "inputs", "u8", 32, 0, None),
    F(40, "id", "u32", mask=0x1, read=True), F(44, "systemsetupid", "u32", mask=0x2),
    F(48, "flags", "u32", 0x30000, 0x4, True), F(52, "groupid", "u32", mask=0x10, read=True),
    Field(56, "blendline", "u8", 4, 0xFF, None), Field(60, "pitins", "u8", 8, 0xFF, None),
    Field(68, "pitcounters", "u8", 8, 0xFF, None), Field(76, "pitouts", "u8", 8, 0xFF, None),
    Field(84, "lapcounters", "u8", 16, 0xFF, None), T(100, "name", 32, 0x20), T(132, "description", 52, 0x40),
], ["id", "systemsetupid", "flags", "length", "groupid", "name", "description"],
    extras_bit=0x2000, json_mask=0xFFFFFFFFFFFFDFFF)
TRACK_INPUT = [0x90, 0x41, 0x01, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F]
# (key, mask bit, read) after the table's keys, in the writer's order.
TRACK_HEX = [("lapcounters", 0x80, True), ("pitins", 0x100, True), ("pitcounters", 0x200, True),
             ("pitouts", 0x400, False), ("blendline", 0x800, True), ("inputs", 0x1000, True)]

SEGMENT = Kind("segment", 104, [
    F(0, "length", "i64", mask=0x20, read=True), F(8, "id", "u32", mask=0x1),
    F(12, "systemsetupid", "u32", mask=0x2, read=True), F(16, "loopid1", "u32", UNSET, 0x4, True),
    F(20, "loopid2", "u32", UNSET, 0x8, True), F(24, "flags", "u32", mask=0x10, read=True),
    F(28, "bitmaskx", "u16", mask=0x40, read=True), F(30, "bitmasky", "u16", mask=0x80, read=True),
    F(32, "bitmaskwidth", "u16", mask=0x100, read=True), F(34, "bitmaskheight", "u16", mask=0x200, read=True),
    T(36, "name", 16, 0x800), T(52, "description", 50, 0x1000), spare(102, 2),
], ["id", "systemsetupid", "loopid1", "loopid2", "flags", "length", "bitmaskx", "bitmasky", "bitmaskwidth",
    "bitmaskheight", "name", "description"], extras_bit=0x2000, json_mask=0xFFFFFFFFFFFFDFFF)

SEQUENCE = Kind("sequence", 96, [
    F(0, "id", "u32", mask=0x1, read=True), F(4, "systemsetupid", "u32", mask=0x2),
    F(8, "tracksolutionid", "u32", mask=0x4, read=True), F(12, "flags", "u32", mask=0x40),
    F(16, "weight", "u32", UNSET, 0x8, True), T(20, "name", 16, 0x10), T(36, "description", 56, 0x20), spare(92, 4),
], ["id", "systemsetupid", "tracksolutionid", "weight", "name", "description", "flags"],
    extras_bit=0x80, json_mask=0xFFFFFFFFFFFFFF7F)

SEQUENCESEGMENT = Kind("sequencesegment", 40, [
    F(0, "id", "u32", mask=0x1, read=True), F(4, "systemsetupid", "u32", mask=0x2),
    F(8, "tracksolutionid", "u32", mask=0x4, read=True), F(12, "sequenceid", "u32", UNSET, 0x8, True),
    F(16, "flags", "u32", mask=0x200), F(20, "segmentid", "u32", UNSET, 0x10, True),
    F(24, "order", "u32", mask=0x20, read=True), F(28, "entryloopid", "u32", UNSET, 0x40, True),
    F(32, "exitloopid", "u32", UNSET, 0x80, True), F(36, "status", "u8", mask=0x100, read=True), spare(37, 3),
], ["id", "systemsetupid", "tracksolutionid", "sequenceid", "segmentid", "order", "status", "entryloopid",
    "exitloopid", "flags"], extras_bit=0x400, json_mask=0xFFFFFFFFFFFFFBFF)

SECTOR = Kind("sector", 96, [
    F(0, "id", "u32", mask=0x1, read=True), F(4, "systemsetupid", "u32", mask=0x2),
    F(8, "tracksolutionid", "u32", mask=0x4, read=True), F(12, "flags", "u32", mask=0x100, read=True),
    F(16, "order", "u32", UNSET, 0x8, True), F(20, "entryloopid", "u32", UNSET, 0x10, True),
    F(24, "exitloopid", "u32", UNSET, 0x20, True), T(28, "name", 16, 0x40), T(44, "description", 48, 0x80),
    spare(92, 4),
], ["id", "systemsetupid", "tracksolutionid", "order", "entryloopid", "exitloopid", "name", "description", "flags"],
    extras_bit=0x200, json_mask=0xFFFFFFFFFFFFFDFF)

TRACK_KINDS = {k.name: k for k in (TRACKSOLUTIONGROUP, TRACKSOLUTION, SEGMENT, SEQUENCE, SEQUENCESEGMENT, SECTOR)}

# The device's members after its extras: (name, type, default, key mask); 0x200000 is its extras bit.
DEVICE_DATA = [("gateway", "u32", 0, 0x20000), ("dnsserver", "u32", 0, 0x200000), ("word0", "u32", 0, 0),
               ("word1", "u32", 0, 0), ("word2", "u32", 0, 0), ("word3", "u32", 0, 0),
               ("leapsecondswhen", "i64", 0xFFFFFFFF, 0x200000), ("leapsecondsbefore", "u8", 0xFF, 0x200000),
               ("leapsecondsafter", "u8", 0xFF, 0x200000), ("rtcoffset", "i64", UNSET_TIME, 0x200000),
               ("tcxoadjustment", "u16", 0, 0x200000)]

# The device's layout of 0x1000042 and older: a 128-byte block with five settings at their places.
DEVICE_LEGACY = [(0, "id"), (8, "systemsetupid"), (12, "loopid"), (16, "ioterminalid"), (20, "type"), (24, "version"),
                 (28, "connectionip"), (32, "ipaddress"), (36, "networkmask"), (40, "ntpserver"), (44, "statusflags"),
                 (48, "latitude"), (52, "longitude"), (60, "connectionport"), (82, "startofsecond"), (83, "syncmethod"),
                 (93, "name")]
DEVICE_LEGACY_SETTINGS = [(56, 101), (58, 100), (62, 172), (64, 173)]

SETTINGS_DEFAULTS = [0, 0, 60, 120, 150, 60, 59, -65, -66, -70, -69, 60, 600, 300, 3000, 150, 300, 210, 600, 140, 300,
                     3000, 280, 2800, 600000, 550000, 10, -65, 70, 10000, 5000, 900, 850, 0]


def mask_of(kind, field):
    return kind.extras_bit if field.mask == E else field.mask


# -- labels --------------------------------------------------------------------------------------

def transponder_text(number):
    """The printed code of a transponder id of type 0."""
    if number in (0, UNSET):
        return ""
    low = number & 0x1FFFFFFF
    if low < 0x6000000:
        return "%u" % number
    v = low - 0x6000000
    e, rest = (v // 100000) % 3375, v % 100000
    letters = LETTERS[e // 225] + LETTERS[(e // 15) % 15] + LETTERS[e % 15]
    text = letters + "-%05d" % rest
    if text[0] == "C":
        text = text[1:]
    return text


# -- blocks --------------------------------------------------------------------------------------

def defaults(kind, key_setup, key_id):
    values = {}
    for f in kind.fields:
        values[f.name] = f.default if f.count == 1 or f.kind == "text" else [f.default] * f.count
    values["id"] = key_id
    if "systemsetupid" in values:
        values["systemsetupid"] = key_setup
    if kind is TRANSPONDER:
        values["label"] = transponder_text(key_id)
    if kind is RFTRANSPONDER:
        values["label"] = "" if key_id in (0, UNSET) else "%u" % key_id
    return values


def text_bytes(value, width):
    raw = value.encode() if isinstance(value, str) else bytes(value)
    raw = raw.split(b"\0")[0][:width - 1]
    return raw + bytes(width - len(raw))


def pack_block(kind, values):
    out = bytearray(kind.size)
    for f in kind.fields:
        value = values[f.name]
        if f.kind == "text":
            out[f.offset:f.offset + f.count] = text_bytes(value, f.count)
            continue
        items = value if f.count > 1 else [value]
        width = struct.calcsize(FORMATS[f.kind])
        for i, item in enumerate(items):
            struct.pack_into(FORMATS[f.kind], out, f.offset + i * width, item)
    return bytes(out)


def unpack_block(kind, data):
    values = {}
    for f in kind.fields:
        if f.kind == "text":
            values[f.name] = data[f.offset:f.offset + f.count].split(b"\0")[0].decode()
            continue
        width = struct.calcsize(FORMATS[f.kind])
        items = [struct.unpack_from(FORMATS[f.kind], data, f.offset + i * width)[0] for i in range(f.count)]
        values[f.name] = items if f.count > 1 else items[0]
    return values


# -- binary forms --------------------------------------------------------------------------------

def pack_parameters(texts, blobs=None):
    """The parameter set's binary form: texts and blobs in byte-wise key order."""
    out = struct.pack("<I", len(texts))
    for key in sorted(texts, key=lambda k: k.encode()):
        out += struct.pack("<I", len(key.encode())) + key.encode()
        out += struct.pack("<I", len(texts[key].encode())) + texts[key].encode()
    blobs = blobs or {}
    out += struct.pack("<I", len(blobs))
    for key in sorted(blobs, key=lambda k: k.encode()):
        out += struct.pack("<I", len(key.encode())) + key.encode() + struct.pack("<I", len(blobs[key])) + blobs[key]
    return out


def read_parameters(data, at):
    texts = {}
    (count,) = struct.unpack_from("<I", data, at)
    at += 4
    for _ in range(count):
        (n,) = struct.unpack_from("<I", data, at)
        key = data[at + 4:at + 4 + n].decode()
        at += 4 + n
        (n,) = struct.unpack_from("<I", data, at)
        texts[key] = data[at + 4:at + 4 + n].decode()
        at += 4 + n
    (count,) = struct.unpack_from("<I", data, at)
    at += 4
    for _ in range(count):
        for _ in range(2):
            (n,) = struct.unpack_from("<I", data, at)
            at += 4 + n
    return texts, at


def pack_extras(extras):
    return (struct.pack("<Iqq", extras["databaseid"], extras["utcbegintime"], extras["utcendtime"]) +
            pack_parameters(extras["userdata"]))


def legacy_block(kind, values):
    out = bytearray(kind.legacy_size)
    block = pack_block(kind, values)
    for legacy_offset, name in kind.legacy:
        f = kind.by_name[name]
        out[legacy_offset:legacy_offset + f.size()] = block[f.offset:f.offset + f.size()]
    out[kind.legacy_marker] = 1
    return bytes(out)


def pack_device_data(data):
    out = b""
    for name, kind, _, _ in DEVICE_DATA:
        out += struct.pack(FORMATS[kind], data[name])
    out += struct.pack("<B", 1 if data["lock"] else 0)
    out += struct.pack("<I", len(data["settings"]))
    for key in sorted(data["settings"]):
        out += struct.pack("<Iq", key, data["settings"][key])
    return out


def setting(data, key, width):
    """A device setting cut to its place; an absent one is INT64_MAX."""
    return data["settings"].get(key, UNSET_TIME) & ((1 << (8 * width)) - 1)


def pack_legacy_device(values, extras, data):
    block = bytearray(128)
    current = pack_block(DEVICE, values)
    for offset, name in DEVICE_LEGACY:
        f = DEVICE.by_name[name]
        block[offset:offset + f.size()] = current[f.offset:f.offset + f.size()]
    for offset, key in DEVICE_LEGACY_SETTINGS:
        struct.pack_into("<H", block, offset, setting(data, key, 2))
    out = struct.pack("<IQ", values["systemsetupid"], values["id"]) + bytes(block)
    out += struct.pack("<Iqq", extras["databaseid"], extras["utcbegintime"], extras["utcendtime"])
    out += struct.pack("<6I", data["gateway"], data["dnsserver"], data["word0"], data["word1"], data["word2"],
                       data["word3"])
    out += struct.pack("<qIHHIIBBH", data["rtcoffset"], UNSET, data["tcxoadjustment"], 0, 0, setting(data, 195, 4),
                       setting(data, 198, 1), setting(data, 199, 1), 0)
    out += struct.pack("<qqq", data["leapsecondswhen"], data["leapsecondsbefore"] * 1000000,
                       data["leapsecondsafter"] * 1000000)
    assert len(out) == 236
    return out


def read_legacy_device(data, prior, prior_data):
    values = json.loads(json.dumps(prior))
    block = data[12:140]
    for offset, name in DEVICE_LEGACY[2:]:
        f = DEVICE.by_name[name]
        padded = bytearray(DEVICE.size)
        padded[f.offset:f.offset + f.size()] = block[offset:offset + f.size()]
        values[name] = unpack_block(DEVICE, bytes(padded))[name]
    values["supportflags"] = 1 if values["type"] == 50 else 3
    databaseid, begin, end = struct.unpack_from("<Iqq", data, 140)
    device = dict(prior_data)
    words = struct.unpack_from("<6I", data, 160)
    for name, word in zip(("gateway", "dnsserver", "word0", "word1", "word2", "word3"), words):
        device[name] = word
    (device["rtcoffset"],) = struct.unpack_from("<q", data, 184)
    (device["tcxoadjustment"],) = struct.unpack_from("<H", data, 196)
    when, before, after = struct.unpack_from("<qqq", data, 212)
    device.update(leapsecondswhen=when, leapsecondsbefore=(before // 1000000) & 0xFF,
                  leapsecondsafter=(after // 1000000) & 0xFF)
    return values, {"databaseid": databaseid, "utcbegintime": begin, "utcendtime": end}, device


def device_defaults():
    data = {name: default for name, _, default, _ in DEVICE_DATA}
    data.update(lock=False, settings={})
    return data


def pack_record(kind, version, values, extras=None, data=None):
    """The record as a batch carries it: key words, block or legacy block, extras."""
    if kind is DEVICE and version <= LEGACY_LAST:
        return pack_legacy_device(values, extras, data)
    if kind is LOOPPRESET:
        return struct.pack("<II", UNSET, values["id"]) + pack_block(kind, values)
    if kind is DEVICE:
        return (struct.pack("<IQ", values["systemsetupid"], values["id"]) + pack_block(kind, values) +
                struct.pack("<Iqq", extras["databaseid"], extras["utcbegintime"], extras["utcendtime"]) +
                pack_device_data(data))
    keys = struct.pack("<II", values["systemsetupid"], values["id"])
    if kind.legacy and version <= LEGACY_LAST:
        return keys + legacy_block(kind, values) + pack_extras(extras)
    return keys + pack_block(kind, values) + pack_extras(extras)


def read_record(kind, version, data, prior):
    """What an object holding prior (its keys and values) holds after reading the record in data,
    which starts with the key words (skipped, as the batch reader reads them)."""
    values = json.loads(json.dumps(prior))
    if kind is DEVICE and version <= LEGACY_LAST:
        return read_legacy_device(data, prior, device_defaults())
    if kind is LOOPPRESET:
        block = unpack_block(kind, data[8:8 + kind.size])
        block["id"] = values["id"]
        return block, None, None
    at = 12 if kind is DEVICE else 8
    if kind.legacy and version <= LEGACY_LAST:
        legacy = data[at:at + kind.legacy_size]
        at += kind.legacy_size
        for legacy_offset, name in kind.legacy[2:]:
            f = kind.by_name[name]
            raw = legacy[legacy_offset:legacy_offset + f.size()]
            padded = bytearray(kind.size)
            padded[f.offset:f.offset + f.size()] = raw
            values[name] = unpack_block(kind, bytes(padded))[name]
    else:
        block = unpack_block(kind, data[at:at + kind.size])
        at += kind.size
        for name in ("id", "systemsetupid"):
            block[name] = values[name]
        values = block
        if kind is LOOP and values["twowayid"] > 63:
            values["twowayid"] = 0
        if kind is RFBASESTATION and values["mode"] > 2:
            values["mode"] = 0
    databaseid, begin, end = struct.unpack_from("<Iqq", data, at)
    at += 20
    extras = {"databaseid": databaseid, "utcbegintime": begin, "utcendtime": end}
    if kind is DEVICE:
        device = {}
        for name, ftype, _, _ in DEVICE_DATA:
            (device[name],) = struct.unpack_from(FORMATS[ftype], data, at)
            at += struct.calcsize(FORMATS[ftype])
        device["lock"] = data[at] == 1
        (count,) = struct.unpack_from("<I", data, at + 1)
        at += 5
        device["settings"] = {}
        for _ in range(count):
            key, value = struct.unpack_from("<Iq", data, at)
            device["settings"][key] = value
            at += 12
        return values, extras, device
    extras["userdata"], at = read_parameters(data, at)
    return values, extras, None


# -- named fields --------------------------------------------------------------------------------

def keyed_fields(kind):
    """(key, field, element index) in the named writer's order."""
    out = []
    for name in kind.order:
        if name == "per-input":
            for i in range(8):
                out.append(("input%dholdoff" % i, kind.by_name["inputholdoff"], i))
                out.append(("io%dflags" % i, kind.by_name["ioflags"], i))
            continue
        f = kind.by_name[name]
        if f.count > 1 and f.kind != "text":
            out += [(f.key % i, f, i) for i in range(f.count)]
        else:
            out.append((f.key, f, None))
    return out


def value_text(field, value):
    if field.kind == "text":
        return value
    if field.kind in ("u64", "i64"):
        return "%d" % (value - (1 << 64) if field.kind == "u64" and value >= 1 << 63 else value)
    return "%d" % value


def write_named(kind, values, mask):
    """The texts that the named writer puts into a set with this field mask (extras left out)."""
    out = {}
    for key, f, index in keyed_fields(kind):
        if mask_of(kind, f) == (1 << 64) - 1 or mask_of(kind, f) & mask:
            out[key] = value_text(f, values[f.name] if index is None else values[f.name][index])
    return out


def scan_number(text, signed):
    """sscanf's %u or %d: the leading number, or None when there is none."""
    s = text.lstrip()
    digits = s[1:] if s[:1] in "+-" else s
    n = 0
    while n < len(digits) and digits[n].isdigit():
        n += 1
    if n == 0:
        return None
    value = int(s[:len(s) - len(digits) + n])
    return value & 0xFFFFFFFF if not signed else ((value + (1 << 31)) & 0xFFFFFFFF) - (1 << 31)


def read_named(kind, values, texts):
    """The values after the named reader took texts (a dict of key to text)."""
    values = json.loads(json.dumps(values))
    for key, f, index in keyed_fields(kind):
        if not f.read or key not in texts or texts[key] == "(NULL)":
            continue
        text = texts[key]
        if f.kind == "text":
            value = text.encode()[:f.count - 1].decode(errors="ignore")
        elif f.kind in ("u64", "i64"):
            value = int(text) & 0xFFFFFFFFFFFFFFFF
            if f.kind == "i64" and value >= 1 << 63:
                value -= 1 << 64
        else:
            number = scan_number(text, f.kind == "i32")
            if number is None:
                continue
            value = number & {"u8": 0xFF, "u16": 0xFFFF}.get(f.kind, 0xFFFFFFFF) if f.kind != "i32" else number
        if index is None:
            values[f.name] = value
        else:
            values[f.name][index] = value
    return values


def json_mask(kind, values):
    if kind is RFBASESTATION:
        return 0xFFFFFFFFFFFEFFB7 if values["flags"] & 3 == 1 else 0xFFFFFFFFFFFEFFBF
    return kind.json_mask


# -- event forms ---------------------------------------------------------------------------------

def text_to_transponder(text, kind):
    """A transponder id from its printed code (types 0 and 6) or its decimal text."""
    if text == "":
        return UNSET
    if kind in (0, 6):
        t = text.replace("-", "")
        if len(t) == 7:
            t = "C" + t
        if len(t) > 3 and all(c in LETTERS for c in t[:3]) and t[3:].isdigit():
            l1, l2, l3 = (LETTERS.index(c) for c in t[:3])
            return (0x6000000 + (l1 * 225 + l2 * 15 + l3) * 100000 + int(t[3:])) & 0xFFFFFFFF
    digits = ""
    for c in text.lstrip():
        if not (c.isdigit() or (c in "+-" and not digits)):
            break
        digits += c
    try:
        return int(digits) & 0xFFFFFFFF
    except ValueError:
        return 0


def derive(kind, values, block):
    if kind.zone is not None:
        zone = struct.unpack_from("<b", block, kind.zone)[0]
        values["timeofday"] = values["utctime"] + zone * 900000000
        if getattr(kind, "second_time", False):
            values["timeofday2"] = (UNSET_TIME if values["utctime2"] == UNSET_TIME else
                                    values["utctime2"] + zone * 900000000)
    return values


def pack_legacy_loopstatus(values):
    block = bytearray(48)
    struct.pack_into("<qIIII", block, 8, values["utctime"], 0, 0, 0, 0)
    struct.pack_into("<IIII", block, 24, values["id"], values["systemsetupid"], values["loopid"], UNSET)
    block[40] = values["flags"] & 0xFF
    block[41] = (values["flags"] >> 16) & 0xFF
    block[42] = 127
    block[45], block[46] = values["noise"][0], values["noise"][1]
    trailer = struct.pack("<IqqqIqqI", UNSET, UNSET_TIME, UNSET_TIME, UNSET_TIME, UNSET, UNSET_TIME, UNSET_TIME, UNSET)
    return struct.pack("<II", values["systemsetupid"], values["id"]) + bytes(block) + trailer


def read_legacy_loopstatus(data, prior):
    values = json.loads(json.dumps(prior))
    block = data[8:56]
    (values["utctime"],) = struct.unpack_from("<q", block, 8)
    (values["loopid"],) = struct.unpack_from("<I", block, 32)
    values["flags"] = block[40] | block[41] << 16
    values["noise"][0], values["noise"][1] = block[45], block[46]
    assert len(data) == 108
    return derive(LOOPSTATUS, values, pack_block(LOOPSTATUS, values)), {}


def pack_event(kind, version, values, own):
    if getattr(kind, "status_legacy", False) and version <= LEGACY_LAST:
        return pack_legacy_loopstatus(values)
    if kind is CANMESSAGE and version <= LEGACY_LAST:
        return pack_legacy_can(values)
    out = struct.pack("<II", values["systemsetupid"], values["id"])
    if kind.event_legacy and version < 0x1000044:
        block = pack_block(kind, values)
        legacy = bytearray(48)
        for offset, name in kind.event_legacy:
            f = kind.by_name[name]
            legacy[offset:offset + f.size()] = block[f.offset:f.offset + f.size()]
        out += bytes(legacy)
    else:
        out += pack_block(kind, values)
    for name, ftype, _ in kind.own:
        out += struct.pack(FORMATS[ftype], own[name])
    return out


def read_event(kind, version, data, prior):
    if getattr(kind, "status_legacy", False) and version <= LEGACY_LAST:
        return read_legacy_loopstatus(data, prior)
    if kind is CANMESSAGE and version <= LEGACY_LAST:
        return read_legacy_can(data, prior)
    values = json.loads(json.dumps(prior))
    if kind.event_legacy and version < 0x1000044:
        legacy = data[8:56]
        for offset, name in kind.event_legacy:
            if name in ("timeofday", "id", "systemsetupid"):
                continue
            f = kind.by_name[name]
            padded = bytearray(kind.size)
            padded[f.offset:f.offset + f.size()] = legacy[offset:offset + f.size()]
            values[name] = unpack_block(kind, bytes(padded))[name]
        values["rfbasestationid"] = UNSET
        at = 56
    else:
        read = unpack_block(kind, data[8:8 + kind.size])
        if kind.keys != "block":
            read["id"] = values["id"]
        if kind.keys == "kept":
            read["systemsetupid"] = values["systemsetupid"]
        values = read
        at = 8 + kind.size
    own = {}
    for name, ftype, _ in kind.own:
        (own[name],) = struct.unpack_from(FORMATS[ftype], data, at)
        at += struct.calcsize(FORMATS[ftype])
    assert at == len(data)
    return derive(kind, values, pack_block(kind, values)), own


def read_named_event(kind, values, texts):
    values = read_named(kind, values, texts)
    if kind is CANMESSAGE:
        def number(key):
            value = scan_number(texts.get(key, "(NULL)"), False) if texts.get(key, "(NULL)") != "(NULL)" else None
            return 0 if value is None else value & 0xFFFF
        digits = texts.get("candata", "")
        data = bytes.fromhex(("0" if len(digits) % 2 else "") + digits) if len(digits) <= 16 else b""
        can_frame(values, number("canid"), number("canrtr"), number("candatalength"), data + bytes(8))
    if kind.text_type is not None and texts.get("transponderid", "") not in ("", "(NULL)"):
        word, byte = kind.text_type
        values["transponderid"] = text_to_transponder(texts["transponderid"], (values["flags"] >> (8 * byte)) & 0xFF)
    return values


def event_goldens():
    records = []
    for kind in EVENTS.values():
        for version in EVENT_VERSIONS:
            values = sample(kind, 3, 21)
            values["flags"] = (values["flags"] & 0xFF00FFFF) | (0xFC << 16) if kind.zone in (34, 38, 42) else values["flags"]
            if kind is CANMESSAGE:
                # State 3 at the version before the switch: the transport id travels unset.
                values["flags"] = (values["flags"] & ~0xF000) | (0x3000 if version == LEGACY_LAST else 0x1000)
            own = {name: 0xA160 + i for i, (name, _, _) in enumerate(kind.own)}
            wire = pack_event(kind, version, values, own)
            prior = defaults(kind, 4, 0x7777)
            read, read_own = read_event(kind, version, wire, prior)
            assert read_own == own
            records.append({"kind": kind.name, "version": version, "keys": [values["systemsetupid"], values["id"]],
                            "read_keys": [4, 0x7777], "block": pack_block(kind, values).hex(), "own": own,
                            "wire": wire.hex(), "read_block": pack_block(kind, read).hex()})
    texts = []
    for kind in EVENTS.values():
        values = sample(kind, 77, 5)
        doc = {key: value_text(f, values[f.name] if index is None else values[f.name][index])
               for key, f, index in keyed_fields(kind)}
        for i, (key, f, index) in enumerate(keyed_fields(kind)):
            if f.kind in ("u32", "i64") and i % 2:
                doc[key] = int(doc[key])
        if kind is CANMESSAGE:
            doc.update(canid=291, canrtr="1", candatalength=12, candata="0102030405060708")
        if kind.text_type is not None:
            word, byte = kind.text_type
            doc["flags"] = values["flags"] & ~(0xFF << (8 * byte)) & 0xFFFFFFFF
            doc["transponderid"] = "HT-01234"
        text = json.dumps(doc)
        parsed = {key: value if isinstance(value, str) else json.dumps(value) for key, value in doc.items()}
        fresh = defaults(kind, UNSET, UNSET)
        read = read_named_event(kind, fresh, parsed)
        texts.append({"kind": kind.name, "text": text, "keys": [UNSET, UNSET], "block": pack_block(kind, read).hex()})
    written = []
    for kind in EVENTS.values():
        for mask in (ALWAYS, 0, 0x5):
            values = sample(kind, 3, 21)
            fields = write_named(kind, values, mask)
            for name, _, bit in kind.own:
                if bit & mask:
                    fields[name] = "%d" % 0xA160
            written.append({"kind": kind.name, "keys": [3, 21], "block": pack_block(kind, values).hex(),
                            "mask": "%d" % mask, "own": {name: 0xA160 for name, _, _ in kind.own}, "fields": fields})
    return {"records": records, "json": texts, "to_json": written, "groups": group_goldens()}


def pack_hit_group(group):
    out = struct.pack("<IIIqqHHI", group["id"], *group["words"], *group["values"], *group["shorts"],
                      len(group["hits"]))
    for hit in group["hits"]:
        out += struct.pack("<HHIH", *hit)
    return out


def pack_diagnostics_group(group):
    block = struct.pack("<Qqq", group["key"], group["utctime"], group["localtime"]) + bytes(group["carried"]) + \
        struct.pack("<bB", group["zone"], group["spare"])
    out = struct.pack("<Q", group["key"]) + block + struct.pack("<I", len(group["items"]))
    for item in group["items"]:
        out += struct.pack("<I", item[0]) + bytes(item[1])
    return out


ACTIVITY = event(Kind("transponderactivity", 48, [
    F(0, "utcbegintime", "i64", mask=0x1, read=True), F(8, "utcendtime", "i64", mask=0x2, read=True),
    F(16, "id", "u32", mask=0x4, read=True), F(20, "systemsetupid", "u32", mask=0x8, read=True),
    F(24, "transponderid", "u32", mask=0x10, read=True), F(28, "competitorid", "u32", UNSET, 0x20, True),
    F(32, "localdate", "u32", mask=0x40, read=True), F(36, "firsttrackoffset", "u32", UNSET, 0x80, True),
    F(40, "flags", "u32", mask=0x100, read=True), spare(44, 4),
], ["utcbegintime", "utcendtime", "id", "systemsetupid", "transponderid", "competitorid", "localdate",
    "firsttrackoffset", "flags"]), keys="block")


def group_goldens():
    hits = {"id": 12, "words": [0x11111111, 0x22222222], "values": [-5, 1 << 40], "shorts": [0x3333, 0x4444],
            "hits": [[1, 2, 0x30000003, 4], [5, 6, 7, 0xFFFF]]}
    utc = 1767225600000000
    diagnostics = {"key": 0x0011223344556677, "utctime": utc, "localtime": 0, "carried": list(range(1, 15)),
                   "zone": -8, "spare": 0x99, "items": [[7, list(range(20))], [9, [0xEE] * 20], [7, [1] * 20]]}
    read_diagnostics = dict(diagnostics, localtime=utc - 8 * 900000000)
    activity = sample(ACTIVITY, 3, 21)
    activity["flags"] = 0xFC083001
    return {"hitgroup": {"fields": hits, "wire": pack_hit_group(hits).hex()},
            "diagnostics": {"wire": pack_diagnostics_group(diagnostics).hex(),
                            "read": pack_diagnostics_group(read_diagnostics).hex()},
            "activity": {"block": pack_block(ACTIVITY, activity).hex(),
                         "wire": (struct.pack("<II", activity["systemsetupid"], activity["id"]) +
                                  pack_block(ACTIVITY, activity)).hex(),
                         "named": write_named(ACTIVITY, activity, 0x1FF)}}


# -- device information ------------------------------------------------------------------------

# The records that are one block after the device id: (class, block size, offset of the zone byte
# or None, defaults as (offset, bytes)).
DEVICE_BLOCKS = {
    "dmkinterfacediagnostics": (144, None, [(88, b"\xff" * 8)]),
    "devicentpinfo": (48, None, []),
    "deviceconnectioninfo": (80, None, []),
    "rfbasestationreceiverinfo": (376, None, []),
    "rfbasestationdiagnostics": (296, 290, []),
    "rfbasestationreceiverdiagnostics": (568, 546, []),
    "devicesysteminfo": (62, None, []),
    "devicegpsinfo": (72, None, []),
}
# The GPS block at its legacy places: (legacy offset, block offset, width); the three second counts
# at 32 travel as microseconds at 24, 32 and 40.
GPS_LEGACY = [(0, 0, 8), (8, 8, 16), (48, 24, 8), (56, 35, 1), (57, 36, 8), (65, 44, 4), (69, 48, 8), (77, 56, 4),
              (81, 60, 8), (89, 68, 4)]


def device_block(size, key, zone_at, seed):
    block = bytearray((seed + i * 7) & 0xFF for i in range(size))
    struct.pack_into("<Q", block, 0, key)
    if zone_at is not None:
        struct.pack_into("<q", block, 8, 1767225600000000 + seed)
        block[zone_at] = 0xFC
    return block


def read_device_block(block, key, zone_at):
    read = bytearray(block)
    struct.pack_into("<Q", read, 0, key)
    if zone_at is not None:
        utc = struct.unpack_from("<q", read, 8)[0]
        zone = struct.unpack_from("<b", read, zone_at)[0]
        struct.pack_into("<q", read, 16, utc + zone * 900000000)
    return bytes(read)


def gps_legacy(block):
    legacy = bytearray(96)
    for at, current, width in GPS_LEGACY:
        legacy[at:at + width] = block[current:current + width]
    for i in range(3):
        struct.pack_into("<q", legacy, 24 + 8 * i, block[32 + i] * 1000000)
    return bytes(legacy)


def pack_log_item(item):
    return (struct.pack("<IHq", item["id"], item["module"], item["time"]) + text(item["label"]) +
            text(item["message"]) + struct.pack("<Bq", item["level"], item["user"]))


def text(value):
    raw = value.encode()
    return struct.pack("<I", len(raw)) + raw


def device_goldens():
    key, other = 0x0102030405060708, 0x1112131415161718
    out = []
    for name, (size, zone_at, _) in DEVICE_BLOCKS.items():
        for version in EVENT_VERSIONS:
            block = device_block(size, key, zone_at, size)
            if name == "devicegpsinfo":
                block[32:35] = bytes([5, 0, 255])
            if name == "devicegpsinfo" and version <= LEGACY_LAST:
                wire = struct.pack("<Q", key) + gps_legacy(block)
                read = bytes(block)  # the legacy block's own device id is taken
            else:
                wire = struct.pack("<Q", key) + bytes(block)
                read = read_device_block(block, other, zone_at)
            out.append({"kind": name, "version": version, "key": key, "read_key": other, "block": bytes(block).hex(),
                        "wire": wire.hex(), "read_block": read.hex()})
    box = device_block(224, 0, None, 3)
    struct.pack_into("<q", box, 0, 1767225600000000)
    box[214] = 8
    read_box = bytearray(box)
    struct.pack_into("<q", read_box, 8, 1767225600000000 + 8 * 900000000)
    out.append({"kind": "canmessageboxdiangostics", "version": 0x1000045, "block": bytes(box).hex(),
                "wire": bytes(box).hex(), "read_block": bytes(read_box).hex()})
    k = struct.pack("<Q", key)
    log_items = [{"id": 3, "module": 7, "time": 1767225600000000, "label": "sync", "message": "GPS lost", "level": 2,
                  "user": -1}, {"id": 4, "module": 7, "time": 0, "label": "", "message": "", "level": 5, "user": 0}]
    fields = {
        "devicefirmwareupdateinfo": (k + struct.pack("<III", 42, 7, 9), {"words": [42, 7, 9]}),
        "deviceresenddatainfo": (k + struct.pack("<II", 5, 6), {"words": [5, 6]}),
        "deviceversioninfo": (k + struct.pack("<IB", 0x01020304, 9) + text("4.2.1") + text("") +
                              struct.pack("<IHHIBB", 11, 12, 13, 14, 15, 49),
                              {"first": 0x01020304, "second": 9, "text1": "4.2.1", "text2": "", "third": 11,
                               "fourth": 12, "fifth": 13, "sixth": 14, "seventh": 15, "last": 49}),
        "loopreceiverinfo": (k + struct.pack("<BqI", 2, 1767225600000000, 3) + struct.pack("<3H", 100, 200, 65535),
                             {"byte": 2, "time": 1767225600000000, "readings": [100, 200, 65535]}),
        "deviceloginfo": (k + struct.pack("<qqI", 10, 20, 2) + b"".join(pack_log_item(i) for i in log_items),
                          {"begin": 10, "end": 20, "items": log_items}),
        "latencyhistogram": (k + struct.pack("<IIIqII", 1, 2, 3, -9, 10, 3) +
                             struct.pack("<18I", *range(100, 118)),
                             {"words": [1, 2, 3], "time": -9, "scale": 10, "arrays": [list(range(100 + 3 * a, 103 + 3 * a))
                                                                                      for a in range(6)]}),
        "passinginfo": (k + struct.pack("<IIBq", 77, 78, 79, 80) + bytes(range(208)),
                        {"recordid": 77, "word": 78, "byte": 79, "time": 80, "area": list(range(208))}),
    }
    for name, (wire, values) in fields.items():
        for version in EVENT_VERSIONS:
            out.append({"kind": name, "version": version, "key": key, "wire": wire.hex(), "fields": values})
    for version, size in ((0x1000042, 22), (0x1000043, 22), (0x1000044, 22), (0x1000045, 23)):
        wire = struct.pack("<IIIIIH", 3, 4, 5, 6, 0x0A000001, 5403) + (b"\xff" if size == 23 else b"")
        out.append({"kind": "hmdeviceconnectparams", "version": version, "wire": wire.hex(),
                    "fields": {"connectionip": 0x0A000001, "connectionport": 5403, "systemsetupid": 3, "loopid": 4,
                               "ioterminalid": 5, "rfbasestationid": 6, "syncmethod": 255}})
    connection = bytearray(72)
    struct.pack_into("<q", connection, 0, UNSET_TIME)
    struct.pack_into("<I", connection, 40, 9)
    out.append({"kind": "edsconnectioninfo", "version": 0x1000045, "key": 9,
                "wire": (struct.pack("<I", 9) + bytes(connection)).hex()})
    return out


# -- samples -------------------------------------------------------------------------------------

def sample(kind, setup, number):
    """Distinct values in every member, texts at their longest, spare bytes set (they travel)."""
    values = defaults(kind, setup, number)
    seed = 0x1000 + number * 7
    for f in kind.fields:
        if f.name in ("id", "systemsetupid"):
            continue
        seed += 0x1357
        if f.kind == "text":
            values[f.name] = ("%s-%x-" % (f.name, seed) * 8)[:f.count - 1]
            continue
        bits = struct.calcsize(FORMATS[f.kind]) * 8
        items = [(seed * (i + 3) + 0x29) & ((1 << (bits - 1)) - 1) for i in range(f.count)]
        if f.kind == "i32":
            items = [-item for item in items]
        values[f.name] = items if f.count > 1 else items[0]
    if kind is LOOP:
        values["twowayid"] = 42
    if kind is RFBASESTATION:
        values["mode"] = 2
    return values


def sample_extras(number):
    return {"databaseid": 9000 + number, "utcbegintime": 1767225600000000 + number,
            "utcendtime": UNSET_TIME if number % 2 else 1798761600000000,
            "userdata": {"colour": "red", "note": "kept %d" % number}}


def sample_device_data():
    return {"gateway": 0x0A000001, "dnsserver": 0x08080808, "word0": 1, "word1": 2, "word2": 3, "word3": 4,
            "leapsecondswhen": 1483228800000000, "leapsecondsbefore": 36, "leapsecondsafter": 37,
            "rtcoffset": -1234567, "tcxoadjustment": 0xBEEF, "lock": True, "settings": {100: 5, 172: -7, 195: 1 << 40}}


def json_input(kind):
    """A JSON text as a caller writes it: numbers as numbers or texts, texts longer than their
    members, keys the reader ignores; and the texts the parser hands the reader."""
    values = sample(kind, 77, 5)
    doc = {}
    for key, f, index in keyed_fields(kind):
        value = values[f.name] if index is None else values[f.name][index]
        if f.kind == "text":
            doc[key] = (value + "-and-more-than-fits") * 4
        elif index is not None or f.kind in ("u16", "u8"):
            doc[key] = str(value)
        else:
            doc[key] = value
    doc["databaseid"] = 5
    # Taken by the kinds that read status flags; the RF base-station group has none.
    doc["statusflags"] = 12345
    text = json.dumps(doc)
    texts = {key: value if isinstance(value, str) else json.dumps(value) for key, value in doc.items()}
    return text, texts


def goldens():
    records = []
    for kind in KINDS.values():
        for version in VERSIONS:
            values = sample(kind, 3, 21)
            if kind is LOOPPRESET:
                values["id"] = 21
            extras = None if kind is LOOPPRESET else sample_extras(21)
            data = sample_device_data() if kind is DEVICE else None
            if kind is DEVICE:
                values["id"] = 0x0123456789ABCDEF
            wire = pack_record(kind, version, values, extras, data)
            prior = defaults(kind, 4, 0x7777 if kind is not DEVICE else 0xFEDCBA9876543210)
            read, read_extras, read_data = read_record(kind, version, wire, prior)
            entry = {"kind": kind.name, "version": version, "keys": [values.get("systemsetupid", UNSET), values["id"]],
                     "read_keys": [prior.get("systemsetupid", UNSET), prior["id"]],
                     "block": pack_block(kind, values).hex(), "wire": wire.hex(),
                     "read_block": pack_block(kind, read).hex()}
            if extras is not None:
                entry["extras"] = extras
                assert read_extras["databaseid"] == extras["databaseid"]
            if data is not None:
                entry["device"] = dict(data, settings=[[k, v] for k, v in sorted(data["settings"].items())])
                entry["read_device"] = dict(read_data, settings=[[k, v] for k, v in sorted(read_data["settings"].items())])
            records.append(entry)
    settings = [99] + list(range(-16, 17))
    settings_wire = struct.pack("<I", 99) + struct.pack("<34i", *settings)
    texts = []
    for kind in KINDS.values():
        text, parsed = json_input(kind)
        fresh = defaults(kind, UNSET, UNSET)
        if kind is LOOPPRESET:
            fresh = defaults(kind, UNSET, 0)
        read = read_named(kind, fresh, parsed)
        texts.append({"kind": kind.name, "text": text, "keys": [UNSET, fresh["id"]],
                      "block": pack_block(kind, read).hex()})
    written = []
    for kind in KINDS.values():
        if kind.json_mask is None and kind is not RFBASESTATION:
            continue
        for flags in (0x11, 0x12):
            values = sample(kind, 3, 21)
            values["flags"] = flags
            mask = json_mask(kind, values)
            written.append({"kind": kind.name, "keys": [3, 21], "block": pack_block(kind, values).hex(),
                            "extras": sample_extras(21), "mask": "%d" % mask,
                            "fields": write_named(kind, values, mask)})
    return {"records": records, "json": texts, "to_json": written,
            "settings": {"wire": settings_wire.hex(), "words": settings},
            "settings_defaults": SETTINGS_DEFAULTS}


def track_defaults(kind, setup, number):
    values = defaults(kind, setup, number)
    if kind is TRACKSOLUTION:
        values["inputs"] = TRACK_INPUT * 4
    return values


def pack_track(kind, values, extras, bitmask=None):
    """A track-model object's wire form: key words, block, extras, and a segment's counted bitmask."""
    out = struct.pack("<II", values["systemsetupid"], values["id"]) + pack_block(kind, values) + pack_extras(extras)
    if kind is SEGMENT:
        out += struct.pack("<I", len(bitmask or b"")) + (bitmask or b"")
    return out


def write_track_named(kind, values, mask):
    """The named texts of a track-model object under mask (extras left out)."""
    out = write_named(kind, values, mask)
    if kind is TRACKSOLUTION:
        for key, bit, _ in TRACK_HEX:
            if mask & bit:
                out[key] = bytes(values[key]).hex().upper()
    return out


def track_goldens():
    """For every track-model kind a sample object: its block, extras and wire bytes (the segment
    with 8 bitmask bytes and with none), and the texts its JSON holds under the C interface's mask."""
    records = []
    for kind in TRACK_KINDS.values():
        for bitmask in ([bytes(range(0x11, 0x19)), b""] if kind is SEGMENT else [None]):
            values = track_defaults(kind, 3, 21)
            values.update({k: v for k, v in sample(kind, 3, 21).items() if k not in TRACK_HEX_KEYS})
            if kind is TRACKSOLUTION:
                values["pitins"] = [1, 2, 3, 4, 5, 6, 7, 8]
                values["blendline"] = [0xA1, 0xB2, 0xC3, 0xD4]
            if kind is SEGMENT:
                values.update(bitmaskwidth=16, bitmaskheight=3 if bitmask else 0)
            extras = sample_extras(21)
            entry = {"kind": kind.name, "keys": [3, 21], "block": pack_block(kind, values).hex(), "extras": extras,
                     "wire": pack_track(kind, values, extras, bitmask).hex(), "mask": "%d" % kind.json_mask,
                     "fields": write_track_named(kind, values, kind.json_mask)}
            if kind is SEGMENT:
                entry["bitmask"] = bitmask.hex()
            records.append(entry)
    return {"records": records}


TRACK_HEX_KEYS = {key for key, _, _ in TRACK_HEX}


def read_track(kind, data, at):
    """One track-model object of a batch from at: its values, extras, a segment's bitmask bytes
    (None for the other kinds) and where the next object starts."""
    setup, number = struct.unpack_from("<II", data, at)
    values = unpack_block(kind, data[at + 8:at + 8 + kind.size])
    values.update(systemsetupid=setup, id=number)
    at += 8 + kind.size
    databaseid, begin, end = struct.unpack_from("<Iqq", data, at)
    userdata, at = read_parameters(data, at + 20)
    extras = {"databaseid": databaseid, "utcbegintime": begin, "utcendtime": end, "userdata": userdata}
    bitmask = None
    if kind is SEGMENT:
        (count,) = struct.unpack_from("<I", data, at)
        bitmask = data[at + 4:at + 4 + count]
        if len(bitmask) != count:
            raise ValueError("the bitmask runs past the body")
        at += 4 + count
    return values, extras, bitmask, at


def track_batch(name, items):
    """A batch body: u32 count, then each item (its values over the kind's defaults) packed."""
    kind = TRACK_KINDS[name]
    body = struct.pack("<I", len(items))
    for given in items:
        values = track_defaults(kind, given.get("systemsetupid", 0), given["id"])
        values.update({k: v for k, v in given.items() if k in values})
        extras = {"databaseid": 0, "utcbegintime": UNSET_TIME, "utcendtime": UNSET_TIME, "userdata": {}}
        extras.update({k: v for k, v in given.items() if k in extras})
        body += pack_track(kind, values, extras, bytes.fromhex(given.get("bitmask", "")))
    return body


def batch_item(name, version, given):
    """One configuration batch item (its values over the kind's defaults): the key words (the
    setup id also for a loop preset, whose filter tests it), the record."""
    kind = KINDS[name]
    values = defaults(kind, given.get("systemsetupid", 0), given["id"])
    values.update({k: v for k, v in given.items() if k in values})
    extras = {"databaseid": 0, "utcbegintime": UNSET_TIME, "utcendtime": UNSET_TIME, "userdata": {}}
    extras.update({k: v for k, v in given.items() if k in extras})
    data = None
    if kind is DEVICE:
        data = device_defaults()
        data.update(given.get("device", {}))
    packed = pack_record(kind, version, values, extras, data)
    if kind is LOOPPRESET:
        packed = struct.pack("<I", given.get("systemsetupid", 0)) + packed[4:]
    return packed


def main(argv):
    command = argv[1]
    if command == "goldens":
        print(json.dumps(goldens()))
    elif command == "devices":
        print(json.dumps(device_goldens()))
    elif command == "os":
        import os_manager
        print(json.dumps(os_manager.goldens()))
    elif command == "events":
        print(json.dumps(event_goldens()))
    elif command == "mirror":
        import mirror_graphics
        print(json.dumps(mirror_graphics.goldens()))
    elif command == "trackmodel":
        print(json.dumps(track_goldens()))
    elif command == "trackbatch":
        print(track_batch(argv[2], json.loads(argv[3])).hex())
    elif command == "pack":
        kind = KINDS[argv[2]]
        given = json.loads(argv[4])
        values = defaults(kind, given.get("systemsetupid", 0), given["id"])
        values.update({k: v for k, v in given.items() if k in values})
        extras = {"databaseid": 0, "utcbegintime": UNSET_TIME, "utcendtime": UNSET_TIME, "userdata": {}}
        extras.update({k: v for k, v in given.items() if k in extras})
        print(pack_record(kind, int(argv[3], 0), values, extras, given.get("device")).hex())
    elif command == "batch":
        # A batch body: u32 count, then each item (its values over the kind's defaults) packed.
        items = json.loads(argv[4])
        version = int(argv[3], 0)
        body = struct.pack("<I", len(items))
        # Transponder activities batch like the event kinds but have no event goldens.
        events = dict(EVENTS, **{ACTIVITY.name: ACTIVITY})
        for given in items:
            if argv[2] in events:
                kind = events[argv[2]]
                values = defaults(kind, given.get("systemsetupid", 0), given["id"])
                values.update({k: v for k, v in given.items() if k in values})
                body += pack_event(kind, version, values, {name: given.get(name, 0) for name, _, _ in kind.own})
            else:
                body += batch_item(argv[2], version, given)
        print(body.hex())
    elif command == "read":
        kind = KINDS[argv[2]]
        data = bytes.fromhex(argv[4])
        setup, number = (struct.unpack_from("<IQ", data) if kind is DEVICE else struct.unpack_from("<II", data))
        values, extras, _ = read_record(kind, int(argv[3], 0), data, defaults(kind, setup, number))
        print(json.dumps({"values": values, "extras": extras}))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
