#!/usr/bin/env python3
"""Reads a championship page (standings or overview) with Python's HTML parser, independently of
the writer, and prints what an operator's browser would show, one line each:

  title <text>
  div <depth> <class> <text>            every div (depth: divs around it)
  a <href> <class> <text>               every link
  row <table class> <tr class>: <cells>  every table row; a cell is
                                         <tag>[.<class>][{<style>}][w<width>][c<colspan>]:<text>
                                         with a link in it written as [<href>]
  unstyled <class>                       a class that no rule of the page's style sheet names
  badlink <href>                         a link that is not "?action=<n>" or "?action=<n>&id=<n>"
"""
import html.parser
import re
import sys

# Classes that have no rule of their own on purpose.
UNSTYLED_OK = {"headerbottom", "even", "header"}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []
        self.stack = []  # open elements: [tag, attrs, text parts]
        self.tables = []
        self.row = None
        self.classes = set()
        self.style = ""

    def handle_starttag(self, tag, attrs):
        self.open(tag, dict(attrs))

    def handle_startendtag(self, tag, attrs):
        self.open(tag, dict(attrs))
        self.end(tag)

    def open(self, tag, attrs):
        if "class" in attrs:
            self.classes.add((tag, attrs["class"]))
        if tag == "table":
            self.tables.append(attrs.get("class", "-"))
        if tag == "tr":
            self.row = []
        self.stack.append([tag, attrs, []])

    def handle_data(self, data):
        if self.stack:
            self.stack[-1][2].append(data)

    def handle_endtag(self, tag):
        self.end(tag)

    def end(self, tag):
        while self.stack:
            top_tag, attrs, parts = self.stack.pop()
            # The writer's line breaks and indents between elements are no text.
            text = re.sub(r"\n\s*", "", "".join(parts))
            self.finish(top_tag, attrs, text)
            if top_tag == tag:
                return

    def finish(self, tag, attrs, text):
        cls = attrs.get("class", "-")
        if tag == "title":
            self.lines.append("title " + text)
        elif tag == "style":
            self.style += text
        elif tag == "div":
            depth = sum(1 for t in self.stack if t[0] == "div")
            self.lines.append(("div %d %s %s" % (depth, cls, text.strip())).rstrip())
        elif tag == "a":
            href = attrs.get("href", "")
            self.lines.append("a %s %s %s" % (href, cls, text))
            if not re.fullmatch(r"\?action=\d+(&id=\d+)?", href):
                self.lines.append("badlink " + href)
            if self.stack:
                self.stack[-1][2].append("[%s]" % href)
        elif tag in ("td", "th"):
            cell = tag
            if "class" in attrs:
                cell += "." + attrs["class"]
            if "style" in attrs:
                cell += "{%s}" % attrs["style"]
            if "width" in attrs:
                cell += "w" + attrs["width"]
            if "colspan" in attrs:
                cell += "c" + attrs["colspan"]
            if self.row is not None:
                self.row.append(cell + ":" + text)
        elif tag == "tr":
            table = self.tables[-1] if self.tables else "-"
            self.lines.append("row %s %s: %s" % (table, cls, " | ".join(self.row or [])))
            self.row = None
        elif tag == "table":
            self.tables.pop()
        elif self.stack:
            self.stack[-1][2].append(text)


def main():
    page = Page()
    page.feed(open(sys.argv[1], encoding="utf-8").read())
    page.close()
    for line in page.lines:
        print(line)
    for tag, cls in sorted(page.classes):
        if cls in UNSTYLED_OK:
            continue
        selector = re.compile(r"(^|[\s,}])%s\.%s\s*[{,]" % (re.escape(tag), re.escape(cls)))
        if not selector.search(page.style):
            print("unstyled %s.%s" % (tag, cls))


if __name__ == "__main__":
    main()
