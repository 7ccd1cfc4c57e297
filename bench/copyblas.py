#!/usr/bin/env python3
"""Copies a directory of fixed-form Fortran sources (the BLAS) N times under distinct names, so that
the copies together form one large program rather than N copies of one: copy k gets a fixed-width
suffix on every routine and COMMON block name defined in the sources (in code outside character
constants; comments untouched) and on every file name. A copy keeps each file's line count and
stays valid Fortran; a renamed code line that would pass column 72 stops the script."""
import argparse
import glob
import os
import re
import sys

HEADING = re.compile(r"^[ \t][^!]*\b(?:SUBROUTINE|FUNCTION|ENTRY|BLOCK\s*DATA)\s+([A-Z][A-Z0-9_]*)", re.I)
COMMON = re.compile(r"^[ \t][^!]*\bCOMMON\s*/\s*([A-Z][A-Z0-9_]*)\s*/", re.I)
STRING = re.compile(r"('[^']*'|\"[^\"]*\")")


def is_comment(line):
    return line[:1] in "cC*!" or line.lstrip().startswith("!")


def outside_strings(line, edit):
    """Applies edit to the parts of a code line outside its character constants."""
    parts = STRING.split(line)
    return "".join(p if i % 2 else edit(p) for i, p in enumerate(parts))


def defined_names(texts):
    names = set()
    for text in texts.values():
        for line in text.splitlines():
            if is_comment(line):
                continue
            code = STRING.sub("''", line)
            for pat in (HEADING, COMMON):
                m = pat.match(code)
                if m:
                    names.add(m.group(1).upper())
    return names


def write_copy(texts, rename, suffix, out):
    for name, text in texts.items():
        lines = []
        for line in text.split("\n"):
            if not is_comment(line):
                line = outside_strings(line, lambda p: rename.sub(lambda m: m.group(0) + suffix, p))
                if len(line.rstrip("\r")) > 72:
                    sys.exit("copyblas: renaming passes column 72 in %s: %s" % (name, line))
            lines.append(line)
        stem, ext = os.path.splitext(name)
        with open(os.path.join(out, stem + suffix.lower() + ext), "w", encoding="latin-1", newline="") as fp:
            fp.write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True, help="directory of the .f sources")
    ap.add_argument("--out", required=True)
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--copies", type=int, help="number of copies")
    group.add_argument("--lines", type=int, help="about this many lines in all (at least one copy)")
    args = ap.parse_args()
    texts = {}
    for path in sorted(glob.glob(os.path.join(args.src, "*.f"))):
        with open(path, encoding="latin-1", newline="") as fp:
            texts[os.path.basename(path)] = fp.read()
    if not texts:
        sys.exit("copyblas: no .f files in %s" % args.src)
    per_copy = sum(t.count("\n") for t in texts.values())
    copies = args.copies or max(1, round(args.lines / per_copy))
    names = sorted(defined_names(texts), key=len, reverse=True)
    rename = re.compile(r"\b(?:%s)\b" % "|".join(names), re.I)
    os.makedirs(args.out, exist_ok=True)
    width = len(str(copies))
    for k in range(copies):
        write_copy(texts, rename, "%0*d" % (width, k), args.out)
    print(copies)


if __name__ == "__main__":
    main()
