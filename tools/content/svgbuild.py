#!/usr/bin/env python3
"""Render one picture of the game from an SVG source.

The source may use {{name}} placeholders (filled from --set name=value) and may refer
to anything in the shared defs folder (palette, outlines, ingredient drawings) with
<use href="#id"/>. The defs are merged into the document before rsvg-convert renders it,
so every picture shares the same colours, outlines and shapes.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT_OPEN = re.compile(r"<svg\b[^>]*>", re.S)


def fail(msg):
    sys.stderr.write("svgbuild: " + msg + "\n")
    sys.exit(1)


def inner_of(path):
    text = open(path, encoding="utf-8").read()
    m = ROOT_OPEN.search(text)
    end = text.rfind("</svg>")
    if not m or end < 0:
        fail("%s: not an <svg> document" % path)
    return text[m.end():end]


def fast_to_load(optipng, png, src):
    """Re-encodes a PNG so that it loads quickly: every row stored unfiltered (undoing the
    Paeth and average filters is most of a large picture's load time) and deflated as hard as
    zlib goes, so that the pictures together take no more room than the renderer's files did.
    The pixels and the colour type stay as they are."""
    r = subprocess.run([optipng, "-quiet", "-force", "-nx", "-f0", "-zc9", "-zm8", "-zs0", "-strip", "all", png],
                       capture_output=True, text=True)
    if r.returncode != 0:
        fail("%s: optipng failed: %s" % (src, (r.stderr or r.stdout).strip()))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--defs", required=True, help="folder of shared defs (*.svg)")
    ap.add_argument("--set", action="append", default=[], metavar="NAME=VALUE")
    ap.add_argument("--params", default="", help='"NAME=VALUE, NAME=VALUE" (a row of pictures.txt)')
    ap.add_argument("--out", required=True)
    ap.add_argument("--keep-svg", action="store_true", help="also write OUT.svg for inspection")
    ap.add_argument("--optipng", default="", help="optipng, to store the rows unfiltered (see below)")
    a = ap.parse_args()

    values = {}
    # a comma starts a new item only when NAME= follows, so values may hold commas
    items = [p for p in re.split(r",\s*(?=[A-Za-z_][A-Za-z0-9_]*=)", a.params) if p.strip()] + a.set
    for item in items:
        if "=" not in item:
            fail("--set wants NAME=VALUE, got %r" % item)
        k, v = item.split("=", 1)
        values[k.strip()] = v.strip()

    text = open(a.src, encoding="utf-8").read()

    def sub(m):
        expr = m.group(1).strip()
        if expr in values:
            return values[expr]
        # a small arithmetic expression over numeric values, e.g. {{w / 2}}
        names = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", expr))
        missing = sorted(n for n in names if n not in values)
        if missing or not re.fullmatch(r"[A-Za-z0-9_+\-*/(). ]+", expr):
            fail("%s: placeholder {{%s}} has no value for %s (use --params %s=...)"
                 % (a.src, expr, ", ".join(missing) or "it", (missing or [expr])[0]))
        try:
            env = {n: float(values[n]) for n in names}
            v = eval(expr, {"__builtins__": {}}, env)
        except (ValueError, ZeroDivisionError, SyntaxError) as e:
            fail("%s: cannot work out {{%s}}: %s" % (a.src, expr, e))
        return ("%d" % v) if float(v).is_integer() else ("%.3f" % v)

    text = re.sub(r"\{\{([^}]+)\}\}", sub, text)

    defs_files = sorted(f for f in os.listdir(a.defs) if f.endswith(".svg"))
    defs = "".join(inner_of(os.path.join(a.defs, f)) for f in defs_files)
    m = ROOT_OPEN.search(text)
    if not m:
        fail("%s: no <svg> root element" % a.src)
    doc = text[:m.end()] + "\n<defs>" + defs + "</defs>\n" + text[m.end():]

    ids = set(re.findall(r'\bid="([^"]+)"', doc))
    for ref in re.findall(r'href="#([^"]+)"', doc) + re.findall(r'url\(#([^)]+)\)', doc):
        if ref not in ids:
            fail("%s: refers to #%s, which no source or defs file defines" % (a.src, ref))

    out_dir = os.path.dirname(os.path.abspath(a.out))
    os.makedirs(out_dir, exist_ok=True)
    fd, tmp_svg = tempfile.mkstemp(suffix=".svg", dir=out_dir)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(doc)
    tmp_png = tmp_svg[:-4] + ".png"
    try:
        r = subprocess.run(["rsvg-convert", "-f", "png", "-o", tmp_png, tmp_svg],
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail("%s: rsvg-convert failed: %s" % (a.src, r.stderr.strip()))
        if a.optipng:
            fast_to_load(a.optipng, tmp_png, a.src)
        os.replace(tmp_png, a.out)
        if a.keep_svg:
            os.replace(tmp_svg, a.out + ".svg")
    finally:
        for p in (tmp_svg, tmp_png):
            if os.path.exists(p):
                os.remove(p)


if __name__ == "__main__":
    main()
