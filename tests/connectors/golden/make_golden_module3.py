#!/usr/bin/env python3
"""Writes the messages of the N6 link's module 3 byte by byte, from the record tables: a line's
decoder as message 65, the same decoder on timeline 2 as message 66, the decoder list 64 holding
it, a passing of message 80 and the connection records of 288 (the reply and the broadcast of a
streaming link); of the appliance's module 3 a loop's decoder in the list 64, its port (33, 32), a
status record (81) and the appliance list (289).

The layouts are stated here field by field, apart from the C++ code, so that the module-3 tests
compare the server's writers against an independent statement of what the decoder-manager clients
read.

    make_golden_module3.py            write the n6_*.bin files next to this script
    make_golden_module3.py --check    exit 1 when a committed file differs
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'data', 'golden'))

import golden_bytes  # noqa: E402
from golden_bytes import i64, text, u8, u16, u32  # noqa: E402

NONE = 0xFFFFFFFF
NO_TIME = 0x7FFFFFFFFFFFFFFF


def decoder(line_id, line_name, port, timeline, loop3, connected, loop_connected):
    """The decoder record: 44 fields in table order, with the link decoder's defaults."""
    fields = [
        u32(line_id),         # 1 decoderId
        u32(line_id),         # 2 decoderKey
        u32(port),            # 3 portId
        u32(NONE),            # 4 reserved A
        u32(NONE),            # 5 reserved B
        text(''),             # 6 name (the settings record's text; empty until a client sets it)
        u32(0),               # 7 setting 0
        u32(timeline),        # 8 timelineId
        u32(loop3),           # 9 setting 1
        u32(connected),       # 10 connected
        u32(loop_connected),  # 11 loopConnected
        u32(0),               # 12 detached
        u8(0),                # 13 flag byte A
        u32(39),              # 14 decoderType: the N6 link decoder
        text(line_name),      # 15 description: the line's name
        u8(0),                # 16 origin
        text(''), text(''), text(''),  # 17-19
        u32(0),               # 20 value C
        i64(0),               # 21 value D
        u16(0),               # 22 value E
        u32(0),               # 23 value F
        u32(240),             # 24 setting 2
        u16(0),               # 25 setting 3
        u32(40),              # 26 setting 4
        u32(40),              # 27 setting 5
        u32(5000),            # 28 setting 6
        u32(0),               # 29 value G
        u8(0), u8(1), u8(0),  # 30-32 flag bytes B, C, D
        u32(0),               # 33 address
        u32(0),               # 34 second address
        u32(0), u32(0),       # 35-36 values H, I
        u8(0),                # 37 flag byte E
        u8(0),                # 38 flag byte F
        u8(0),                # 39 portNumber
        u32(1),               # 40 photocell1Input
        u32(0),               # 41 photocell2Input
        u32(2),               # 42 startPulseInput
        u32(3),               # 43 value J
        u32(NONE),            # 44 deviceId
    ]
    return b''.join(fields)


def extra():
    """The extra record: four u64, the synchronisation method (0 for the link), two u64."""
    return i64(0) + i64(0) + i64(NO_TIME) + i64(0) + u8(0) + i64(0) + i64(0)


LINE = (3, 'Finish')


def added():
    return decoder(LINE[0], LINE[1], NONE, NONE, NONE, 0, 1)


def changed():
    # On timeline 2 through 66: connected, port 1, the loop-3 timeline 0xFFFF.
    return decoder(LINE[0], LINE[1], 1, 2, 0xFFFF, 1, 1)


def decoder_list():
    return u32(1) + changed() + extra() + u8(0) + u32(0) + u32(0) + text('')


def passing():
    """Message 80: u32 0xFFFFFFFF, u32 1, one passing in its buffer form."""
    time = 1_766_138_400_123_456
    offset = 3_600_000_000
    fields = [
        u32(100),          # id
        u8(0),             # bits
        u32(4711),         # transponder
        u8(255),           # driver
        i64(0),            # timeofday
        u16(0),            # hits
        u16(0),            # strength
        u8(0),             # noise
        u8(2),             # passingbits
        u32(2),            # timelineid
        u32(NONE),         # competitorid
        u32(0),            # calculatedbits
        u32(100),          # decoderpassingid
        u32(LINE[0]),      # decoderid
        i64(time),         # rtctime
        i64(time),         # utctime
        i64(offset),       # offsettime
        i64(offset),       # utcoffsettime
        u32(0),            # reserved
    ]
    return u32(NONE) + u32(1) + b''.join(fields)


def connection(host, address, version, user, connected, allow):
    # The password keeps its place and is always empty.
    return text(host) + text(address) + u32(version) + text(user) + text('') + u32(connected) + u32(0) + u32(allow)


def reply_288():
    return connection('localhost', '127.0.0.1', 1, '', 0, 0)


def broadcast_288():
    return connection('n6.example', '127.0.0.5', 0, 'timer', 1, 1)


# The appliance's module 3: loop 1 "L1" ("Start") served by device 4097 (type 51, GPS, 10.0.0.10).
APPLIANCE_ADDRESS = 0x0A00000A


def loop_decoder():
    """The decoder record of a loop's decoder as the appliance connector builds it."""
    fields = [
        u32(1), u32(1), u32(NONE), u32(NONE), u32(NONE),  # 1-5: the loop id twice, no port
        text('Start'),        # 6 name: the loop's
        u32(0), u32(0), u32(NONE),  # 7-9 setting 0, timelineId, setting 1
        u32(0), u32(1), u32(0),  # 10-12 connected, loopConnected, detached
        u8(0), u32(51),       # 13-14 flag byte A, decoderType
        text('L1'),           # 15 description: the loop's short name
        u8(0),                # 16 origin: a loop
        text(''), text(''), text(''),
        u32(0), i64(0), u16(0), u32(0),  # 20-23 values C to F
        u32(240), u16(0), u32(40), u32(40), u32(5000), u32(0),  # 24-29
        u8(0), u8(1), u8(0),  # 30-32
        u32(APPLIANCE_ADDRESS), u32(0), u32(0), u32(0),  # 33-36
        u8(0), u8(0), u8(0),  # 37-39
        u32(1), u32(0), u32(2), u32(3),  # 40-43
        u32(4097),            # 44 deviceId
    ]
    return b''.join(fields)


def kor_decoder_list():
    gps_extra = i64(0) + i64(0) + i64(NO_TIME) + i64(0) + u8(1) + i64(0) + i64(0)
    # No system setup in use: 0, two zero words, an empty time-zone name.
    return u32(1) + loop_decoder() + gps_extra + u8(0) + u32(0) + u32(0) + text('')


def kor_port():
    """The network port made for the decoder's address."""
    return (u32(0) + u8(1) + u32(1) + u32(1) + u8(1) + u32(9600) + u8(8) + u8(0) + u8(0) + text('10.0.0.10') +
            u32(0) + text('') + text('') + u32(0) + u32(0))


def kor_port_list():
    return u32(1) + kor_port()


def kor_status():
    """81: GPS lost and not synchronised, high noise, -20 dB on receiver kind 2, 31 degrees."""
    return (u32(1) + u16(231) + u8(1) + u8(0) + u8(2) + u8(31) + u8(0) + u8(121) + u8(2) + u8(0) + u32(0) +
            u32(2 | 8))


def kor_appliances():
    return u32(1) + i64(0x0000A1B2C3D4E5F6) + text('appliance.example') + u32(0x0100007F) + u8(1)


if __name__ == '__main__':
    sys.exit(golden_bytes.main(HERE, {
        'n6_msg65.bin': added,
        'n6_msg66.bin': changed,
        'n6_msg64.bin': decoder_list,
        'n6_msg80.bin': passing,
        'n6_msg288_reply.bin': reply_288,
        'n6_msg288_broadcast.bin': broadcast_288,
        'kor_msg32.bin': kor_port_list,
        'kor_msg33.bin': kor_port,
        'kor_msg64.bin': kor_decoder_list,
        'kor_msg81.bin': kor_status,
        'kor_msg289.bin': kor_appliances,
    }))
