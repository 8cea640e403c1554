#!/usr/bin/env python3
"""An independent model of a championship's standings, read from the championship documents the
console writes, checked against the standings export the console wrote of the same document.

  championship_model.py <folder> <count>

For season k (0 <= k < count) the folder holds "season<k>.xml" (the document), "season<k>.again.xml"
(the document read and written again) and "season<k>.export.xml" (the export, inside one
"export" element). Prints "FAIL <k>: <why>" for a season whose export differs from the model or
whose document changed on the second write (the first five), then "seasons <count> ok <n>".

The model: records join entries by the duplicate rule (case-blind bytes, against each entry's
most common values so far); group totals sum the effective points of the rows of the round's
results; "validruns" and "validevents" drop all but the best validcount rows or rounds; entries
rank by net points, then the tie rules from the chosen one on (tie orders only when both entries
have one; places below 1 after every real place), then tie orders, then numbers by bytes, in a
bottom-up merge sort that takes the left entry unless the right one ranks first.
"""
import sys
import xml.etree.ElementTree as ET

OPTIONS = {
    "sort": ["mostpoints", "lesspoints"],
    "tie": ["mostrunswon", "mostroundswon", "lastrun", "lastround", "pointsallrounds", "pointslastround",
            "pointslastrun"],
    "duplicate": ["no", "noclass", "driverregistration", "name"],
    "validmethod": ["all", "validruns", "validevents"],
    "viewmode": ["viewevent", "viewrun", "viewrunevent"],
}
DEFAULTS = {"sort": 0, "tie": 0, "duplicate": 1, "validmethod": 0, "viewmode": 0}


def whole_number(text):
    """Leading digits after blanks and a sign; 0 without digits."""
    text = text.lstrip(" \t")
    sign = 1
    if text[:1] in ("+", "-"):
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    digits = ""
    for ch in text:
        if not ch.isdigit() or not ch.isascii():
            break
        digits += ch
    return sign * int(digits) if digits else 0


def place_of(text):
    return -1 if text == "" else whole_number(text)


def number(text):
    try:
        return float(text)
    except ValueError:
        return 0.0


def short_number(value):
    if value > 0.0001:
        return "%g" % value
    if value < -0.0001:
        return "-%g" % -value
    return "0"


def fold(text):
    return text.encode("utf-8").upper()


# --- Reading the document ---------------------------------------------------------------------------

def read_document(path):
    root = ET.parse(path).getroot()
    if root.tag != "championship":
        raise ValueError("no championship")
    c = dict(DEFAULTS)
    for option, words in OPTIONS.items():
        word = root.get(option, "")
        if word in words:
            c[option] = words.index(word)
    c["validcount"] = 0
    c["dqaszero"] = False
    if c["validmethod"] in (1, 2):
        c["validcount"] = whole_number(root.get("validcount", ""))
    if c["validmethod"] == 1 and root.get("dqaszero", ""):
        c["dqaszero"] = whole_number(root.get("dqaszero")) == 1
    c["rounds"] = []
    for index, element in enumerate(root.findall("round"), start=1):
        results = [{"id": whole_number(r.get("id", "")), "name": r.get("name", "")} for r in element.findall("result")]
        records = []
        for rec in element.findall("competitor"):
            rows = []
            for row in rec.findall("resultrow"):
                qualified = row.get("qualified", "")
                rows.append({"id": whole_number(row.get("id", "")), "points": number(row.get("points", "0")),
                             "position": row.get("position", ""),
                             "qualified": 1 if qualified in ("", "-1") else whole_number(qualified)})
            records.append({key: rec.get(key, "") for key in
                            ("firstname", "lastname", "driverregistration", "no", "class", "position")}
                           | {"tiesolver": whole_number(rec.get("tiesolver", "")) if rec.get("tiesolver") else 0,
                              "rows": rows})
        c["rounds"].append({"index": index, "results": results, "records": records})
    return c


def tree(element):
    return (element.tag, dict(element.attrib), (element.text or "").strip(), [tree(child) for child in element])


# --- The standings ----------------------------------------------------------------------------------

class Entry:
    FIELDS = ("no", "class", "firstname", "lastname", "driverregistration")

    def __init__(self, ordinal):
        self.ordinal = ordinal
        self.groups = []
        self.counts = {field: {} for field in self.FIELDS}
        self.total = 0.0
        self.dropped = 0.0
        self.best = 0.0
        self.worst = float(2 ** 63)
        self.run_places = {1: 0, 2: 0, 3: 0}
        self.round_places = {1: 0, 2: 0, 3: 0}

    def most_common(self, field):
        counts = self.counts[field]
        if not counts:
            return ""
        top = max(counts.values())
        return min((text for text, n in counts.items() if n == top), key=lambda t: t.encode("utf-8"))

    def add(self, record, round_):
        for field in self.FIELDS:
            self.counts[field][record[field]] = self.counts[field].get(record[field], 0) + 1
        group = {"record": record, "round": round_, "items": [], "valid": True, "total": 0.0}
        self.groups.append(group)
        return group

    def net(self):
        return self.total - self.dropped


def belongs(duplicate, record, entry):
    same = lambda a, b: fold(a) == fold(b)
    number_and_class = same(record["no"], entry.most_common("no")) and same(record["class"], entry.most_common("class"))
    if duplicate == 0:
        return same(record["no"], entry.most_common("no"))
    if duplicate == 1:
        return number_and_class
    if duplicate == 2:
        if record["driverregistration"] == "":
            return number_and_class
        return same(record["driverregistration"], entry.most_common("driverregistration"))
    if duplicate == 3:
        return same(record["firstname"], entry.most_common("firstname")) and \
            same(record["lastname"], entry.most_common("lastname"))
    return False


def effective(c, row):
    return 0.0 if c["dqaszero"] and row["qualified"] == 0 else row["points"]


def calculate(c):
    descending = c["sort"] == 0
    entries = []
    for round_ in c["rounds"]:
        for record in round_["records"]:
            entry = next((e for e in entries if belongs(c["duplicate"], record, e)), None)
            if entry is None:
                entry = Entry(len(entries))
                entries.append(entry)
            group = entry.add(record, round_)
            for result in round_["results"]:
                row = next((r for r in record["rows"] if r["id"] == result["id"]), None)
                if row is not None:
                    group["items"].append({"row": row, "valid": True})
    for e in entries:
        for g in e.groups:
            g["total"] = sum(effective(c, item["row"]) for item in g["items"])
            e.best = max(e.best, g["total"])
            e.worst = min(e.worst, g["total"])
            for item in g["items"]:
                place = place_of(item["row"]["position"])
                if place in (1, 2, 3):
                    e.run_places[place] += 1
            place = place_of(g["record"]["position"])
            if place in (1, 2, 3):
                e.round_places[place] += 1
        e.total = sum(g["total"] for g in e.groups)
        count = c["validcount"]
        if c["validmethod"] == 2:
            ordered = sorted(e.groups, key=lambda g: g["total"], reverse=descending)
            for g in ordered[count:] if count >= 0 else []:
                g["valid"] = False
            e.dropped = sum(g["total"] for g in ordered[max(count, 0):])
        elif c["validmethod"] == 1:
            items = [item for g in e.groups for item in g["items"]]
            if c["dqaszero"]:
                unqualified = [i for i in items if i["row"]["qualified"] == 0]
                qualified = sorted((i for i in items if i["row"]["qualified"] != 0), key=lambda i: i["row"]["points"],
                                   reverse=descending)
                ordered = unqualified + qualified
            else:
                ordered = sorted(items, key=lambda i: i["row"]["points"], reverse=descending)
            e.dropped = sum(effective(c, i["row"]) for i in ordered[max(count, 0):])
    if c["sort"] in (0, 1):
        entries = merge_sort(entries, lambda a, b: rank(c, a, b, descending) < 0)
    leader = entries[0].net() if entries else 0.0
    previous = leader
    for position, e in enumerate(entries, start=1):
        e.position = position
        e.diff = leader - e.net()
        e.gap = previous - e.net()
        previous = e.net()
    return entries


def merge_sort(items, less):
    items = list(items)
    width = 1
    while width < len(items):
        merged = []
        for low in range(0, len(items), 2 * width):
            left = items[low:low + width]
            right = items[low + width:low + 2 * width]
            i = j = 0
            while i < len(left) and j < len(right):
                if less(right[j], left[i]):
                    merged.append(right[j])
                    j += 1
                else:
                    merged.append(left[i])
                    i += 1
            merged += left[i:] + right[j:]
        items = merged
        width *= 2
    return items


def by_place(a, b):
    key = lambda p: p if p >= 1 else float("inf")
    return (key(a) > key(b)) - (key(a) < key(b))


def by_count(a, b):
    return (a < b) - (a > b)


def by_points(a, b, descending):
    if a == b:
        return 0
    return -1 if (a > b) == descending else 1


def last_item(e):
    return e.groups[-1]["items"][-1] if e.groups and e.groups[-1]["items"] else None


def apply_rule(rule, a, b, descending):
    if rule in (0, 1):
        pa, pb = (a.run_places, b.run_places) if rule == 0 else (a.round_places, b.round_places)
        for place in (1, 2, 3):
            order = by_count(pa[place], pb[place])
            if order:
                return order
        return 0
    if rule == 2:
        ia, ib = last_item(a), last_item(b)
        return by_place(place_of(ia["row"]["position"]), place_of(ib["row"]["position"])) if ia and ib else 0
    if rule == 3:
        for x, y in zip(reversed(a.groups), reversed(b.groups)):
            if x["round"]["index"] != y["round"]["index"]:
                return -1 if x["round"]["index"] > y["round"]["index"] else 1
            order = by_place(place_of(x["record"]["position"]), place_of(y["record"]["position"]))
            if order:
                return order
        return 0
    if rule == 4:
        return by_points(a.best, b.best, True) if descending else by_points(a.worst, b.worst, False)
    if rule == 5:
        return by_points(a.groups[-1]["total"], b.groups[-1]["total"], descending) if a.groups and b.groups else 0
    if rule == 6:
        ia, ib = last_item(a), last_item(b)
        return by_points(ia["row"]["points"], ib["row"]["points"], descending) if ia and ib else 0
    return 0


def tie_order(e):
    return e.groups[0]["record"]["tiesolver"] if e.groups else 0


def rank(c, a, b, descending):
    if a is b:
        return 0
    order = by_points(a.net(), b.net(), descending)
    if order:
        return order
    ta, tb = tie_order(a), tie_order(b)
    both = ta != 0 and tb != 0
    rule = c["tie"]
    while 0 <= rule <= 6:
        order = apply_rule(rule, a, b, descending)
        if order:
            return order
        if both:
            break
        rule += 1
    if both and ta != tb:
        return -1 if ta < tb else 1
    na, nb = a.most_common("no").encode("utf-8"), b.most_common("no").encode("utf-8")
    return (na > nb) - (na < nb)


# --- The comparison ---------------------------------------------------------------------------------

def compare(c, entries, export):
    competitors = export.find("competitors")
    rows = list(competitors) if competitors is not None else []
    if len(rows) != len(entries):
        return "%d entries exported, %d in the model" % (len(rows), len(entries))
    for e, row in zip(entries, rows):
        want = {"position": str(e.position), "no": e.most_common("no"), "firstname": e.most_common("firstname"),
                "lastname": e.most_common("lastname"), "class": e.most_common("class"),
                "total": short_number(e.net()), "diff": short_number(e.diff), "gap": short_number(e.gap)}
        if c["validmethod"] != 0:
            want["dropped"] = short_number(e.dropped)
        for key, value in want.items():
            if row.get(key) != value:
                return "position %d %s: exported %r, model %r" % (e.position, key, row.get(key), value)
        events = row.findall("event")
        if len(events) != len(c["rounds"]):
            return "position %d: %d events for %d rounds" % (e.position, len(events), len(c["rounds"]))
        for round_, event in zip(c["rounds"], events):
            group = next((g for g in e.groups if g["round"] is round_), None)
            points = short_number(group["total"]) if group else None
            if event.get("points") != points:
                return "position %d round %d: exported %r, model %r" % (e.position, round_["index"],
                                                                        event.get("points"), points)
        if "%g" % (e.total) != "%g" % (e.net() + e.dropped):
            return "position %d: total is not net and dropped" % e.position
    return None


def difference(a, b):
    """The first element whose tag, attributes or text differ, as both trees have it."""
    if a[:3] != b[:3] or len(a[3]) != len(b[3]):
        return "%r / %r" % (a[:3], b[:3])
    for x, y in zip(a[3], b[3]):
        if x != y:
            return difference(x, y)
    return "-"


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    ok = 0
    failures = []
    for k in range(count):
        base = "%s/season%d" % (folder, k)
        try:
            first, again = tree(ET.parse(base + ".xml").getroot()), tree(ET.parse(base + ".again.xml").getroot())
            if first != again:
                failures.append("FAIL %d: the document changed when read and written again: %s"
                                % (k, difference(first, again)))
                continue
            c = read_document(base + ".xml")
            wrong = compare(c, calculate(c), ET.parse(base + ".export.xml").getroot())
        except (ET.ParseError, ValueError, KeyError, IndexError) as error:
            wrong = "%s: %s" % (type(error).__name__, error)
        if wrong:
            failures.append("FAIL %d: %s" % (k, wrong))
        else:
            ok += 1
    for failure in failures[:5]:
        print(failure)
    print("seasons %d ok %d" % (count, ok))


if __name__ == "__main__":
    main()
