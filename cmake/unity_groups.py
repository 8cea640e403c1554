#!/usr/bin/env python3
"""Groups a library's sources for a unity build: the sources of one group compile as one file.

usage: unity_groups.py <group size> <list file of "<target>\t<source>" lines> <source root>
Prints "<target>\t<group>\t<source>" lines; a source it leaves out compiles alone.

Sources of one file see each other's file-local names there, and a name two of them both define
would be a redefinition at best and, for a function of another signature, an overload that a call
could silently pick. So a source that defines a file-local name (in an unnamed namespace or static at
namespace scope) never shares a group with one that names it, itself or in the tree's headers it
includes, and a source that defines macros or a using
directive outside a function, which would change the sources after it, compiles alone.
"""
import os
import re
import sys

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_cast",
    "const_cast", "reinterpret_cast", "dynamic_cast", "noexcept", "operator", "void", "int", "char",
    "bool", "auto", "const", "constexpr", "static", "inline", "unsigned", "signed", "long", "short",
    "double", "float", "template", "typename", "struct", "class", "enum", "union", "using", "new",
    "delete", "throw", "default", "explicit", "friend", "virtual", "override", "final", "this",
    "requires", "co_await", "namespace", "extern", "mutable", "volatile", "thread_local", "typedef",
}


_TOKENS = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def strip(text):
    """The text without comments, string and character literals."""
    def keep(m):
        token = m.group(0)
        if token.startswith("/"):
            return " "
        return '""' if token.endswith('"') else "''"
    return _TOKENS.sub(keep, text)


def names_at_namespace_scope(text):
    """(file-local names, whether the file alters what follows it) of one source."""
    alters = bool(re.search(r"^\s*#\s*define\b", text, re.M))
    text = strip(text)
    text = re.sub(r"^\s*#.*$", "", text, flags=re.M)
    # Walk the braces: a namespace's body is walked, any other body (function, class, initialiser)
    # is left to remove_bodies; the chunks at namespace scope are kept with whether they are unnamed.
    chunks = []
    stack = []  # the open namespaces: whether each is unnamed
    other = 0  # the depth of other bodies
    start = 0
    for m in re.finditer(r"[{}]", text):
        i = m.start()
        if m.group(0) == "{":
            if other == 0:
                head = text[max(start, i - 200):i]
                ns = re.search(r"\bnamespace\s*([\w:]*)\s*$", head)
                if ns or re.search(r'extern\s*""\s*$', head):
                    cut = i - len(head) + (ns.start() if ns else len(head))
                    chunks.append((text[start:cut], any(stack)))
                    stack.append(bool(ns) and not ns.group(1))
                    start = i + 1
                    continue
            other += 1
        elif other > 0:
            other -= 1
        elif stack:
            chunks.append((text[start:i], any(stack)))
            stack.pop()
            start = i + 1
    chunks.append((text[start:], any(stack)))
    local = set()
    for chunk, unnamed in chunks:
        body = remove_bodies(chunk)
        if re.search(r"\busing\s+namespace\b", body):
            alters = True
        for statement in re.split(r"[;}]", body):
            # A using declaration brings its name into the namespace for the sources after it.
            using = re.match(r"\s*using\s+[\w:]*::(\w+)\s*$", statement)
            if using:
                local.add(using.group(1))
            elif unnamed or re.search(r"(^|\s)static\s", statement):
                local.update(declared(statement))
    return local, alters


def remove_bodies(chunk):
    """The chunk with every brace body left out (a body ends the declaration before it)."""
    out, depth, last = [], 0, 0
    for m in re.finditer(r"[{}]", chunk):
        if m.group(0) == "{":
            if depth == 0:
                out.append(chunk[last:m.start()])
                out.append(";")
            depth += 1
        elif depth > 0:
            depth -= 1
            if depth == 0:
                last = m.end()
    if depth == 0:
        out.append(chunk[last:])
    return "".join(out)


def declared(statement):
    names = set()
    for m in re.finditer(r"\b(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)", statement):
        names.add(m.group(1))
    for m in re.finditer(r"\busing\s+(\w+)\s*=", statement):
        names.add(m.group(1))
    # A function's or variable's name: the identifier before its parameters, initialiser or
    # bounds, at the statement's own parenthesis level.
    level = 0
    flat = []
    for c in statement:
        if c == "(":
            if level == 0:
                flat.append("(")
            level += 1
        elif c == ")":
            level = max(0, level - 1)
        elif level == 0:
            flat.append(c)
    flat = "".join(flat)
    m = re.search(r"[=(\[]", flat)
    head = flat[: m.start()] if m else flat
    words = [w for w in re.findall(r"\w+", head) if w not in KEYWORDS and not w[0].isdigit()]
    if words:
        names.add(words[-1])
    return names


_identifiers = {}


def identifiers(path, root):
    """Every identifier of a file and of the tree's headers it includes, however deep."""
    if path in _identifiers:
        return _identifiers[path]
    _identifiers[path] = set()
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return set()
    words = set(re.findall(r"[A-Za-z_]\w*", strip(text)))
    for include in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
        for base in (os.path.dirname(path), root):
            candidate = os.path.normpath(os.path.join(base, include))
            if os.path.isfile(candidate):
                words |= identifiers(candidate, root)
                break
    _identifiers[path] = words
    return words


def main():
    size = int(sys.argv[1])
    root = sys.argv[3]
    by_target = {}
    with open(sys.argv[2], encoding="utf-8") as f:
        for line in f:
            if "\t" in line:
                target, source = line.rstrip("\n").split("\t", 1)
                by_target.setdefault(target, []).append(source)
    for target, sources in by_target.items():
        groups = []  # [file-local names, every identifier, sources]
        for source in sources:
            try:
                with open(source, encoding="utf-8", errors="replace") as f:
                    local, alters = names_at_namespace_scope(f.read())
            except OSError:
                continue
            if alters:
                continue
            words = identifiers(source, root)
            for group in groups:
                # Neither file's own names may be a name the other one sees.
                if len(group[2]) < size and not (group[0] & words) and not (local & group[1]):
                    group[0] |= local
                    group[1] |= words
                    group[2].append(source)
                    break
            else:
                groups.append([set(local), set(words), [source]])
        for index, (_, _, members) in enumerate(groups):
            if len(members) > 1:
                for source in members:
                    print(f"{target}\tu{index}\t{source}")


if __name__ == "__main__":
    main()
