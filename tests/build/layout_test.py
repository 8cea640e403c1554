#!/usr/bin/env python3
"""RaveloConsole's folders in the order it is built: console/ (the controls, the shell the pages
stand on, the widgets), then the page libraries in Libraries/, then the program in RaveloConsole/.
A folder includes and links only what lies below it."""
import os
import re
import sys
import unittest

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
# Lowest first.
LAYERS = ["console", "Libraries", "RaveloConsole"]
SOURCE_ENDINGS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ADD_LIBRARY = re.compile(r"\badd_library\(\s*([\w-]+)")
LINK = re.compile(r"\btarget_link_libraries\(\s*([\w-]+)([^)]*)\)", re.DOTALL)


def layer_of(path):
    """The layer index of a path relative to ROOT; None outside the layers."""
    top = path.replace(os.sep, "/").split("/", 1)[0]
    return LAYERS.index(top) if top in LAYERS else None


def files_under(layer, endings):
    for folder, _, names in os.walk(os.path.join(ROOT, layer)):
        for name in sorted(names):
            if name.endswith(endings):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, ROOT), f.read()


class LayoutTest(unittest.TestCase):
    def test_sources_include_nothing_above_their_folder(self):
        seen = {layer: 0 for layer in LAYERS}
        upward = []
        for index, layer in enumerate(LAYERS):
            for path, text in files_under(layer, SOURCE_ENDINGS):
                seen[layer] += 1
                for included in INCLUDE.findall(text):
                    above = layer_of(included)
                    if above is not None and above > index:
                        upward.append(f'{path}: #include "{included}"')
        # A renamed folder must not leave the check with nothing to read.
        self.assertTrue(all(seen.values()), seen)
        self.assertEqual(upward, [])

    def test_targets_link_nothing_above_their_folder(self):
        defined = {}
        links = []
        for layer in LAYERS:
            for path, text in files_under(layer, ("CMakeLists.txt",)):
                for name in ADD_LIBRARY.findall(text):
                    defined[name] = layer_of(path)
                links += [(path, target, used.split()) for target, used in LINK.findall(text)]
        self.assertIn("ravelo_console_shell", defined)
        self.assertIn("ravelo_console_program", defined)
        upward = [f"{path}: {target} links {name}" for path, target, used in links for name in used
                  if name in defined and defined[name] > layer_of(path)]
        self.assertEqual(upward, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
