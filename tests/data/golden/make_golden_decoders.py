#!/usr/bin/env python3
"""Writes the expected buffer forms of the decoder manager's records, byte
by byte: a decoder's full form and settings form, its sync block, a status
report, a port, a loop-trigger box body, a loop trigger and an appliance body.

Like make_golden_entities.py, the layouts are stated here field by field with
the packers of golden_bytes.py, apart from the C++ code, so that the
decoder-manager tests compare the code against an independent statement of
what module 3 and its clients exchange.

    make_golden_decoders.py            write the dm_*.bin files next to this script
    make_golden_decoders.py --check    exit 1 when a committed file differs
"""

import os
import sys

import golden_bytes
from golden_bytes import f64, i64, text, u8, u16, u32

HERE = os.path.dirname(os.path.abspath(__file__))

NO_TIME = 0x7FFFFFFFFFFFFFFF

# One decoder, every field a value of its own so that a swap shows.
DECODER = {
    'id': 0x00123456,
    'display id': 0x00123456,
    'port id': 7,
    'second device id': 0x00A1B2C3,
    'value 4': 0x44444444,
    'description': 'Start/Finish \u00e9',
    'value 6': 6,
    'timeline id': 0x0101,
    'second timeline id': 0x0A02,
    'connected': 1,
    'enabled': 1,
    'value 11': 11,
    'value 12': 12,
    'decoder type': 23,
    'name': 'RZ-Pro',
    'not configured': 2,
    'version': '4.2.1',
    'firmware date': '2024-05-01',
    'firmware time': '12:34:56',
    'value 19': 19,
    'value 20': -20_000_000_000,
    'value 21': 21,
    'features': 0x8009,            # gps, modem, dev
    'gate time': 250,
    'squelch': 0x1234,
    'input 1 hold-off': 41,
    'input 2 hold-off': 42,
    'input 3 hold-off': 5003,
    'value 28': 28,
    'value 29': 29,
    'value 30': 30,
    'value 31': 31,
    'ip address': bytes([192, 168, 1, 23]),
    'subnet mask': bytes([255, 255, 255, 0]),
    'gateway': bytes([192, 168, 1, 1]),
    'dns server': bytes([8, 8, 4, 4]),
    'loop-trigger choice': 36,
    'value 37': 37,
    'value 38': 38,
    'photocell 1 function': 39,
    'photocell 2 function': 40,
    'external start function': 41,
    'value 42': 42,
    'device id': 0xFF123456,
}


def ip(name):
    # IPv4 addresses travel as their four bytes, first octet first.
    return DECODER[name]


def decoder_full():
    d = DECODER
    return b''.join([
        u32(d['display id']),
        u32(d['port id']),
        u32(d['second device id']),
        u32(d['value 4']),
        text(d['description']),
        u32(d['value 6']),
        u32(d['timeline id']),
        u32(d['second timeline id']),
        u32(d['connected']),
        u32(d['enabled']),
        u32(d['value 11']),
        u8(d['value 12']),
        u32(d['decoder type']),
        text(d['name']),
        u8(d['not configured']),
        text(d['version']),
        text(d['firmware date']),
        text(d['firmware time']),
        u32(d['value 19']),
        i64(d['value 20']),
        u16(d['value 21']),
        u32(d['features']),
        u32(d['gate time']),
        u16(d['squelch']),
        u32(d['input 1 hold-off']),
        u32(d['input 2 hold-off']),
        u32(d['input 3 hold-off']),
        u32(d['value 28']),
        u8(d['value 29']),
        u8(d['value 30']),
        u8(d['value 31']),
        ip('ip address'),
        ip('subnet mask'),
        ip('gateway'),
        ip('dns server'),
        u8(d['loop-trigger choice']),
        u8(d['value 37']),
        u8(d['value 38']),
        u32(d['photocell 1 function']),
        u32(d['photocell 2 function']),
        u32(d['external start function']),
        u32(d['value 42']),
        u32(d['device id']),
    ])


def decoder_settings():
    d = DECODER
    return b''.join([
        u32(d['id']),
        u32(d['timeline id']),
        u32(d['second timeline id']),
        u32(d['value 6']),
        text(d['description']),
        u32(d['gate time']),
        u16(d['squelch']),
        u32(d['input 1 hold-off']),
        u32(d['input 2 hold-off']),
        u32(d['input 3 hold-off']),
        u8(d['value 31']),
        ip('ip address'),
        ip('subnet mask'),
        ip('gateway'),
        ip('dns server'),
        u8(d['loop-trigger choice']),
        u8(d['value 37']),
        u32(d['photocell 1 function']),
        u32(d['photocell 2 function']),
        u32(d['external start function']),
        u32(d['value 42']),
        u32(d['value 28']),
    ])


def sync_block():
    return b''.join([
        i64(1_000_001),            # sync value 1
        i64(-2_000_002),           # sync value 2
        i64(3_003),                # sync value 3: network lag
        i64(4_000_000_004),        # sync value 4
        u8(2),                     # method
        i64(1_700_000_000_000_001),  # hardware RTC sync time
        i64(1_700_000_000_000_002),  # hardware UTC sync time
    ])


def status():
    return b''.join([
        u32(0x00123456),           # decoder id
        u16(0x0102),               # noise
        u8(3),                     # sync state 1
        u8(4),                     # sync state 2
        u8(5),                     # value 5
        u8(215),                   # temperature
        u8(0x03),                  # power flags: AC, charging
        u8(126),                   # voltage, tenths
        u8(9),                     # satellites
        u8(10),                    # value 10
        u32(0x0B0B0B0B),           # value 11
        u32(0x0000000E),           # flags: GPS OK and bits 2, 3
    ])


def port():
    return b''.join([
        u32(7),                    # id
        u8(1),                     # type: TCP/IP
        u32(1),                    # active
        u32(3),                    # value 3
        u8(4),                     # serial port number
        u32(115200),               # baud rate
        u8(7),                     # data bits
        u8(2),                     # parity
        u8(1),                     # stop bits
        text('192.168.1.23'),      # host
        u32(5409),                 # TCP port
        text('text two'),          # text 2
        text('dr\u00fcck'),        # text 3
        u32(13),                   # value 13
        u32(14),                   # value 14
    ])


def ping_box_body():
    return b''.join([
        u32(0x00123456),           # decoder id
        i64(NO_TIME - 1),          # time A
        i64(2_000_000),            # time B
        i64(-3_000_000),           # time C
        u16(5),                    # value 5
        u16(0x0FA0),               # strength
        u16(235),                  # temperature, tenths of a degree
        u8(8),                     # value 8
        u32(0x09090909),           # value 9
        u8(10),                    # value 10
        u8(1),                     # flag
    ])


def loop_trigger():
    return b''.join([
        i64(1_700_000_123_456_789),  # UTC time
        i64(-42),                  # second time
        u32(901),                  # id
        u32(902),                  # system setup id
        u32(903),                  # trigger id
        u32(904),                  # loop id
        f64(12.34),                # strength / 100
        f64(-5.5),                 # temperature / 10
        u16(0xBEEF),               # flags
        u32(0x0A01),               # timeline id
    ])


def appliance_body():
    return b''.join([
        text('Appliance \u00c5'),  # name
        u32(0x00C0FFEE),           # value
        u8(3),                     # state
    ])


FILES = {
    'dm_decoder_full.bin': decoder_full,
    'dm_decoder_settings.bin': decoder_settings,
    'dm_sync_block.bin': sync_block,
    'dm_status.bin': status,
    'dm_port.bin': port,
    'dm_pingbox_body.bin': ping_box_body,
    'dm_loop_trigger.bin': loop_trigger,
    'dm_appliance_body.bin': appliance_body,
}


if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, FILES))
