#!/usr/bin/env python3
"""The track model's routes worked out apart from the SDK's code: sequence segments are edges from
their entry to their exit loop, ordered by their sequence's weight and their order; a sector's route
runs from its entry to its exit loop (every route, or with flag bit 3 the first found, following the
sequence in hand at a branch); its length sums the segments' lengths, or is 0 where two ways out of
one loop are both on the route.

    routes.py TRACK_JSON     {"sectors": {id: {"ids": [...], "length": n}}, "sequences": {id: [...]}}

TRACK_JSON holds "segments", "sequences", "sequencesegments", "sectors" and "tracksolutions" as lists
of objects with the record fields (missing ones at their defaults).
"""
import functools
import json
import sys

UNSET = 0xFFFFFFFF


def signed(value):
    return value - (1 << 32) if value >= 1 << 31 else value


class Track:
    def __init__(self, data):
        self.segments = {s["id"]: s for s in data.get("segments", [])}
        self.sequences = {s["id"]: dict({"weight": UNSET}, **s) for s in data.get("sequences", [])}
        self.parts = [dict({"tracksolutionid": 0, "sequenceid": UNSET, "segmentid": UNSET, "order": 0,
                            "entryloopid": UNSET, "exitloopid": UNSET}, **p) for p in data.get("sequencesegments", [])]
        self.by_id = {p["id"]: p for p in self.parts}
        self.sectors = [dict({"tracksolutionid": 0, "flags": 0, "order": UNSET, "entryloopid": UNSET,
                              "exitloopid": UNSET}, **s) for s in data.get("sectors", [])]
        self.solutions = [s["id"] for s in data.get("tracksolutions", [])]
        self.rank = {id(p): n for n, p in enumerate(self.parts)}  # stands for the object address

    def sequence_key(self, a, b):
        sa, sb = self.sequences.get(a["sequenceid"]), self.sequences.get(b["sequenceid"])
        if (sa is None) != (sb is None):
            return -1 if sa is None else 1
        if sa is not None:
            if a["sequenceid"] == b["sequenceid"] and sa["weight"] == sb["weight"]:
                ka, kb = a["order"], b["order"]
            else:
                ka, kb = (signed(sa["weight"]), a["sequenceid"]), (signed(sb["weight"]), b["sequenceid"])
            if ka != kb:
                return -1 if ka < kb else 1
        return self.rank[id(a)] - self.rank[id(b)]

    def preferred_key(self, preferred):
        def key(a, b):
            if a["sequenceid"] != b["sequenceid"]:
                if a["sequenceid"] == preferred:
                    return -1
                if b["sequenceid"] == preferred:
                    return 1
            sa, sb = self.sequences.get(a["sequenceid"]), self.sequences.get(b["sequenceid"])
            if (sa is None) != (sb is None):
                return -1 if sa is None else 1
            if sa is not None:
                ka, kb = (signed(sa["weight"]), a["order"]), (signed(sb["weight"]), b["order"])
                if ka != kb:
                    return -1 if ka < kb else 1
            return self.rank[id(a)] - self.rank[id(b)]
        return key

    def successors(self, solution):
        ordered = sorted([p for p in self.parts if p["tracksolutionid"] == solution],
                         key=functools.cmp_to_key(self.sequence_key))
        out = {}
        for p in ordered:
            out.setdefault(p["entryloopid"], []).append(p)
        return out

    def walk(self, nexts, avoid, target, all_routes, start, out):
        visited = []
        current = start
        while True:
            if current["id"] in out:
                if all_routes:
                    out.extend(visited)
                return None
            if current["id"] in visited:
                return None
            visited.append(current["id"])
            exit_loop = current["exitloopid"]
            if exit_loop == target:
                out.extend(visited)
                return current
            following = nexts.get(exit_loop, [])
            if not following or exit_loop == avoid:
                return None
            if len(following) >= 2:
                out.extend(visited)
                return current
            current = following[0]

    def route(self, solution, entry, exit_loop, all_routes):
        nexts = self.successors(solution)
        out = []
        candidates = list(nexts.get(entry, []))
        while candidates:
            c = candidates.pop(0)
            reached = self.walk(nexts, entry, exit_loop, all_routes, c, out)
            if reached is None:
                continue
            if reached["exitloopid"] == exit_loop:
                if not all_routes:
                    break
                continue
            following = nexts[reached["exitloopid"]]
            candidates.extend(following)
            if len(following) >= 2:
                key = self.sequence_key if all_routes else self.preferred_key(reached["sequenceid"])
                candidates.sort(key=functools.cmp_to_key(key))
        length = 0
        for part_id in out:
            p = self.by_id.get(part_id)
            if p is None:
                continue
            following = nexts.get(p["exitloopid"], [])
            if len(following) >= 2 and sum(1 for n in following if n["id"] in out) >= 2:
                length = 0
                break
            length += self.segments.get(p["segmentid"], {}).get("length", 0)
        return out, length

    def results(self):
        sectors = {}
        for s in self.sectors:
            if s["tracksolutionid"] in self.solutions:
                ids, length = self.route(s["tracksolutionid"], s["entryloopid"], s["exitloopid"],
                                         s["flags"] & 8 == 0)
                sectors[str(s["id"])] = {"ids": ids, "length": length}
        sequences = {}
        for solution in sorted({p["tracksolutionid"] for p in self.parts}):
            ordered = sorted([p for p in self.parts if p["tracksolutionid"] == solution],
                             key=functools.cmp_to_key(self.sequence_key))
            for p in ordered:
                if p["sequenceid"] in self.sequences:
                    sequences.setdefault(str(p["sequenceid"]), []).append(p["id"])
        return {"sectors": sectors, "sequences": sequences}


if __name__ == "__main__":
    print(json.dumps(Track(json.loads(sys.argv[1])).results()))
