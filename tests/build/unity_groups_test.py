#!/usr/bin/env python3
"""The unity groups: sources that could see each other's file-local names never share a group."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "unity_groups.py")


def groups(sources, size=8, headers=None):
    """{source name: group} of one target's sources (name -> text); absent: compiles alone."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in (headers or {}).items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        lines = []
        for name, text in sources.items():
            path = os.path.join(root, name)
            with open(path, "w") as f:
                f.write(text)
            lines.append(f"lib\t{path}\n")
        listing = os.path.join(root, "sources.txt")
        with open(listing, "w") as f:
            f.writelines(lines)
        out = subprocess.run([sys.executable, SCRIPT, str(size), listing, root], check=True,
                             capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        target, group, path = line.split("\t")
        result[os.path.basename(path)] = group
    return result


PLAIN = "namespace ravelo {\nint Plain%d() { return %d; }\n}\n"


class UnityGroupsTest(unittest.TestCase):
    def test_which_sources_share_a_group(self):
        cases = [
            # (what, sources, pairs that share a group, pairs kept apart, sources alone)
            ("unrelated sources share one",
             {"a.cpp": PLAIN % (1, 1), "b.cpp": PLAIN % (2, 2)}, [("a.cpp", "b.cpp")], [], []),
            ("one file-local function name in both",
             {"a.cpp": "namespace {\nint Parse(const char* s) { return 1; }\n}\n",
              "b.cpp": "namespace {\nint Parse(long v) { return 2; }\n}\nint B() { return Parse(3L); }\n"},
             [], [("a.cpp", "b.cpp")], []),
            ("a static function's name used by the other",
             {"a.cpp": "static int Limit(int v) { return v; }\n",
              "b.cpp": "int Limit(double v);\nint B() { return Limit(1.5); }\n"},
             [], [("a.cpp", "b.cpp")], []),
            ("a file-local constant named in the other's header",
             {"a.cpp": "namespace ravelo {\nnamespace {\nconstexpr int kColumns = 3;\n}\n}\n",
              "b.cpp": '#include "columns.h"\nint B() { return ravelo::kColumns; }\n'},
             [], [("a.cpp", "b.cpp")], []),
            ("a file-local type and alias",
             {"a.cpp": "namespace {\nstruct SRow { int a; };\nusing B = SRow;\n}\n",
              "b.cpp": "struct SRow;\nint F(SRow*);\n", "c.cpp": PLAIN % (3, 3)},
             [("a.cpp", "c.cpp")], [("a.cpp", "b.cpp")], []),
            ("a macro and a using directive change what follows: alone",
             {"a.cpp": "#define LIMIT 3\nint A() { return LIMIT; }\n",
              "b.cpp": "namespace ravelo {\nusing namespace std;\n}\n",
              "c.cpp": PLAIN % (4, 4), "d.cpp": PLAIN % (5, 5)},
             [("c.cpp", "d.cpp")], [], ["a.cpp", "b.cpp"]),
            ("a using directive inside a function changes nothing after it",
             {"a.cpp": "void A() { using namespace std; }\n", "b.cpp": PLAIN % (6, 6)},
             [("a.cpp", "b.cpp")], [], []),
            ("names in comments and strings are no names",
             {"a.cpp": 'namespace {\nconst char* kText = "Parse(";  // Parse\n}\n',
              "b.cpp": "namespace {\nint Parse() { return 0; }\n}\n"},
             [("a.cpp", "b.cpp")], [], []),
        ]
        for what, sources, together, apart, alone in cases:
            with self.subTest(what):
                got = groups(sources, headers={"columns.h": "namespace ravelo { extern int kColumns; }\n"})
                for a, b in together:
                    self.assertIn(a, got)
                    self.assertEqual(got[a], got.get(b))
                for a, b in apart:
                    self.assertNotEqual(got.get(a, "alone-a"), got.get(b, "alone-b"))
                for a in alone:
                    self.assertNotIn(a, got)

    def test_a_group_holds_at_most_its_size(self):
        got = groups({f"s{i}.cpp": PLAIN % (i, i) for i in range(5)}, size=2)
        sizes = sorted(list(got.values()).count(g) for g in set(got.values()))
        self.assertEqual(sizes, [2, 2])  # the fifth source is a group of one: it compiles alone


if __name__ == "__main__":
    unittest.main()
