#!/usr/bin/env python3
"""Draws the kelumo application icon and writes it as SVG, Windows .ico and PNG.

The artwork is the dumbbell of the app's fitness-center icon, white on the
program's default primary blue, in a rounded square. Everything is drawn here
from the same geometry, with the standard library only, so the .ico kept in
the tree can be made again on any machine:

    host/icon/make_icon.py                    # rewrites kelumo.svg and kelumo.ico beside this file
    host/icon/make_icon.py --png 48 out.png   # one PNG of the given size (for icon themes)
"""
import argparse
import pathlib
import re
import struct
import zlib

BLUE = (0x21, 0x96, 0xF3)
WHITE = (0xFF, 0xFF, 0xFF)

# The dumbbell of app/resources/icons/fitness-center.svg, on its 24-unit grid.
DUMBBELL = ("M20.57 14.86L22 13.43 20.57 12 17 15.57 8.43 7 12 3.43 10.57 2 9.14 3.43 7.71 2 "
            "5.57 4.14 4.14 2.71 2.71 4.14l1.43 1.43L2 7.71l1.43 1.43L2 10.57 3.43 12 7 8.43 "
            "15.57 17 12 20.57 13.43 22l1.43-1.43L16.29 22l2.14-2.14 1.43 1.43 1.43-1.43-1.43-1.43L22 16.29z")

# Layout on a 256-unit canvas.
CANVAS = 256.0
MARGIN = 8.0          # around the rounded square
RADIUS = 56.0         # corner radius of the square
GLYPH_SCALE = 8.4     # canvas units per grid unit: the glyph spans 20 grid units
GLYPH_OFFSET = CANVAS / 2 - 12 * GLYPH_SCALE


def parse_path(d):
    """Polygons of an SVG path made of M, L, l and z commands."""
    tokens = re.findall(r"[MLlz]|-?\d*\.?\d+", d)
    polygons, current, x, y, command, i = [], [], 0.0, 0.0, None, 0
    while i < len(tokens):
        t = tokens[i]
        if t in "MLlz":
            command = t
            i += 1
            if t == "z":
                polygons.append(current)
                current = []
            continue
        dx, dy = float(tokens[i]), float(tokens[i + 1])
        i += 2
        if command == "l":
            x, y = x + dx, y + dy
        else:
            x, y = dx, dy
            if command == "M":
                if current:
                    polygons.append(current)
                current = []
                command = "L"
        current.append((x, y))
    if current:
        polygons.append(current)
    return polygons


def rounded_square():
    import math
    lo, hi, r = MARGIN, CANVAS - MARGIN, RADIUS
    points = []
    for cx, cy, start in ((hi - r, lo + r, -90), (hi - r, hi - r, 0), (lo + r, hi - r, 90), (lo + r, lo + r, 180)):
        for k in range(25):
            a = math.radians(start + 90 * k / 24)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [points]


def glyph():
    return [[(GLYPH_OFFSET + x * GLYPH_SCALE, GLYPH_OFFSET + y * GLYPH_SCALE) for x, y in poly]
            for poly in parse_path(DUMBBELL)]


def coverage(polygons, size, rows_per_pixel=16):
    """Fraction of each pixel covered by the polygons (even-odd rule)."""
    scale = size / CANVAS
    edges = []
    for poly in polygons:
        for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
            if y0 != y1:
                edges.append((x0 * scale, y0 * scale, x1 * scale, y1 * scale))
    cover = [[0.0] * size for _ in range(size)]
    step = 1.0 / rows_per_pixel
    for row in range(size):
        acc = cover[row]
        for sub in range(rows_per_pixel):
            y = row + (sub + 0.5) * step
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        for x0, y0, x1, y1 in edges if (y0 <= y < y1) or (y1 <= y < y0))
            for a, b in zip(xs[0::2], xs[1::2]):
                a, b = max(a, 0.0), min(b, float(size))
                px = int(a)
                while px < size and px < b:
                    left, right = max(a, px), min(b, px + 1)
                    if right > left:
                        acc[px] += (right - left) * step
                    px += 1
    return cover


def render(size):
    """Rows of (r, g, b, a) pixels, top row first."""
    square, mark = coverage(rounded_square(), size), coverage(glyph(), size)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            a = min(square[y][x], 1.0)
            g = min(mark[y][x], 1.0)
            r, gr, b = (round(BLUE[i] + (WHITE[i] - BLUE[i]) * g) for i in range(3))
            row.append((r, gr, b, round(255 * a)))
        rows.append(row)
    return rows


def png(size):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in render(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(size):
    """A 32-bit icon bitmap: header, BGRA rows bottom-up, then an empty AND mask."""
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(render(size)) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    return header + pixels + bytes(mask_row * size)


def ico(sizes=(16, 20, 24, 32, 40, 48, 64, 256)):
    images = [(s, png(s) if s >= 256 else dib(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in images:
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def svg():
    def path(polys):
        return " ".join("M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in p) + "Z" for p in polys)
    side = CANVAS - 2 * MARGIN
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {CANVAS:g} {CANVAS:g}">'
            f'<rect x="{MARGIN:g}" y="{MARGIN:g}" width="{side:g}" height="{side:g}" rx="{RADIUS:g}" '
            f'fill="#{BLUE[0]:02X}{BLUE[1]:02X}{BLUE[2]:02X}"/>'
            f'<path fill="#FFFFFF" d="{path(glyph())}"/></svg>\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--png", nargs=2, metavar=("SIZE", "FILE"), help="write one PNG instead")
    args = parser.parse_args()
    if args.png:
        pathlib.Path(args.png[1]).write_bytes(png(int(args.png[0])))
        return
    here = pathlib.Path(__file__).resolve().parent
    (here / "kelumo.svg").write_text(svg())
    (here / "kelumo.ico").write_bytes(ico())


if __name__ == "__main__":
    main()
