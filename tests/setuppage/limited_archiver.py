#!/usr/bin/env python3
"""7za writing to a target that is full after 16 KiB: every write past that fails as on a full disk."""
import os
import resource
import signal
import sys

LIMIT = 16 * 1024

# Ignored, the signal leaves 7za a failing write to report (EFBIG), as a full disk does (ENOSPC).
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))
os.execv("/usr/bin/7za", ["7za"] + sys.argv[1:])
