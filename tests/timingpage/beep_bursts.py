#!/usr/bin/env python3
"""Prints the tone bursts of a WAV file: one line "start_ms length_ms frequency_hz" per burst.

A burst is a run of frames with sound; a gap of silence over 2 ms ends it. The frequency is
counted from the rising zero crossings of the left channel."""
import struct
import sys
import wave

with wave.open(sys.argv[1], "rb") as w:
    rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
    data = w.readframes(w.getnframes())
assert width == 2 and channels == 2, (width, channels)
left = struct.unpack("<%dh" % (len(data) // 2), data)[0::2]
gap = rate * 2 // 1000
start = None
last = None
for i, v in enumerate(left + (0,) * (gap + 1)):
    if v != 0:
        if start is None:
            start = i
        last = i
    elif start is not None and i - last > gap:
        burst = left[start:last + 1]
        rising = sum(1 for a, b in zip(burst, burst[1:]) if a < 0 <= b)
        seconds = (last + 1 - start) / rate
        print("%.1f %.1f %.0f" % (start * 1000 / rate, seconds * 1000, rising / seconds))
        start = None
