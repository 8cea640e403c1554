"""Reads a competitor file with Python's csv module and prints each row's fields joined by '|'.

    read_competitors.py <file> <comma|tab>

The file is UTF-8 with or without its mark; quoted fields follow RFC 4180.
"""
import csv
import sys


def main():
    path, kind = sys.argv[1], sys.argv[2]
    delimiter = "\t" if kind == "tab" else ","
    with open(path, encoding="utf-8-sig", newline="") as f:
        for row in csv.reader(f, delimiter=delimiter, quotechar='"', strict=True):
            print("|".join(row))


if __name__ == "__main__":
    main()
