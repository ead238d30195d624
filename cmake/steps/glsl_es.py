#!/usr/bin/env python3
"""Turns a GLSL 330 core shader into GLSL ES 3.00 for WebGL 2.

    glsl_es.py IN OUT

Only the version line changes, and default precisions follow it (ES has no
default float precision in fragment shaders, and none for shadow samplers).
A #line directive keeps the line numbers of compile errors those of IN.
Anything else GLSL 330 has and ES lacks is left for the browser's compiler
to report. Exits 1 with a message when IN has no GLSL 330 version line.
"""
import os
import re
import sys

VERSION = re.compile(r"^\s*#\s*version\s+330(\s+core)?\s*$")
PREAMBLE = ("#version 300 es\n"
            "precision highp float; precision highp int; precision highp sampler2DShadow;\n")


def convert(source):
    """Returns the ES version of source, or None if it is not GLSL 330."""
    lines = source.splitlines(keepends=True)
    in_comment = False
    for i, line in enumerate(lines):
        text = line.strip()
        if in_comment:
            in_comment = "*/" not in text
            continue
        if not text or text.startswith("//"):
            continue
        if text.startswith("/*"):
            in_comment = "*/" not in text[2:]
            continue
        if not VERSION.match(line):
            return None
        # #line N: the line after it is line N of the original file.
        return "".join(lines[:i]) + PREAMBLE + "#line %d\n" % (i + 2) + "".join(lines[i + 1:])
    return None


def main(argv):
    if len(argv) != 3:
        print("usage: glsl_es.py IN OUT", file=sys.stderr)
        return 2
    source_path, out_path = argv[1], argv[2]
    with open(source_path, encoding="utf-8") as f:
        converted = convert(f.read())
    if converted is None:
        print("glsl_es: %s: does not begin with '#version 330 core'" % source_path, file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(out_path) or ".", exist_ok=True)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(converted)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
