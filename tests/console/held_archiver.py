#!/usr/bin/env python3
"""An archiver that does not end by itself: a restore still unpacking when the test stops the
server or the console. It ends when it is stopped, or when its console has gone."""
import os
import time

console = os.getppid()
while os.getppid() == console:
    time.sleep(0.05)
