#!/usr/bin/env python3
"""An archiver that fails half-way: writes part of the archive it was asked for, exits 2."""
import sys

# arguments as the backup gives them: a -t7z -ssw ARCHIVE FOLDER...
with open(sys.argv[4], "wb") as out:
    out.write(b"7z\xbc\xaf\x27\x1c partial")
sys.exit(2)
