#!/usr/bin/env python3
"""Writes archives (zip, which the archiver unpacks by its signature) whose names or entries lead
out of the folder they are unpacked in. usage: hostile_archive_writer.py CASE OUTPUT OUTSIDE"""
import stat
import sys
import zipfile


def main():
    case, output, outside = sys.argv[1], sys.argv[2], sys.argv[3]
    with zipfile.ZipFile(output, "w") as archive:
        archive.writestr("Points/points.dat", b"from-archive")
        if case == "dotdot":
            archive.writestr("../../escaped.txt", b"escape")
            archive.writestr("Points/../../../escaped.txt", b"escape")
        elif case == "absolute":
            archive.writestr(outside + "/absolute.txt", b"escape")
        elif case == "symlink":
            info = zipfile.ZipInfo("Tracks")
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            archive.writestr(info, outside)
            archive.writestr("Tracks/through-link.txt", b"escape")


if __name__ == "__main__":
    main()
