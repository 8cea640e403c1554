#!/usr/bin/env python3
"""Whether words of a PDF page are struck through, read from the page's pixels.

  struck_word.py <pdf> <page> <word>...

For every occurrence of each word on the page (pdftotext -bbox) prints "<word> <ratio>": the
longest run of dark pixels on one pixel row through the middle of the word, over the word's
width, on the page rendered by pdftoppm. A line through the word gives about 1; digits alone
leave gaps between and inside the glyphs.
"""
import re
import subprocess
import sys
import tempfile

SCALE = 4  # pixels per PDF point


def read_pgm(path):
    data = open(path, "rb").read()
    fields = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


def main():
    pdf, page, words = sys.argv[1], sys.argv[2], sys.argv[3:]
    boxes = subprocess.run(["pdftotext", "-bbox", "-f", page, "-l", page, pdf, "-"], check=True,
                           capture_output=True, text=True).stdout
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdftoppm", "-gray", "-r", str(72 * SCALE), "-f", page, "-l", page, "-singlefile", pdf,
                        folder + "/page"], check=True)
        width, height, pixels = read_pgm(folder + "/page.pgm")
    for match in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                             boxes):
        x0, y0, x1, y1 = (float(v) * SCALE for v in match.groups()[:4])
        word = match.group(5)
        if word not in words:
            continue
        left, right = int(x0), min(int(x1) + 1, width)
        best = 0
        top = int(y0 + (y1 - y0) * 0.35)
        bottom = int(y0 + (y1 - y0) * 0.75)
        for y in range(max(top, 0), min(bottom, height)):
            row = pixels[y * width + left:y * width + right]
            run = longest = 0
            for value in row:
                run = run + 1 if value < 128 else 0
                longest = max(longest, run)
            best = max(best, longest)
        print("%s %.2f" % (word, best / max(right - left, 1)))


if __name__ == "__main__":
    main()
