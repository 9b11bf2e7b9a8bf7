#!/usr/bin/env python3
"""Our overlay art, drawn at build time: for every file the overlay table names, a ring in the
row's light colour that widens and thins over the row's frames, lying flat around the unit's
feet. Usage: make_overlay_art.py OVERLAY.tab PALETTE.ppm OUT_DIR [MXTOOL STAGE]. Writes a
sprite description per file and form (NAME_dcc.txt, NAME_dc6.txt, frames NAME_N.ppm); with
MXTOOL and STAGE it builds both forms into STAGE/data/global/overlays/NAME.dcc and .dc6."""
import math
import os
import subprocess
import sys

W, H = 48, 32


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def nearest(pal, rgb):
    return min(range(1, 256), key=lambda i: sum((a - b) ** 2 for a, b in zip(pal[i], rgb)))


def rows(table):
    """(file name, frames, directions, (r, g, b)) of each row that names a file, once a file."""
    header, seen = None, {}
    for line in open(table):
        line = line.rstrip("\n")
        if not line or line.startswith("#") or line.startswith("@"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            continue
        row = dict(zip(header, cells))
        name = row.get("Filename", "")
        if not name or name.lower() == "none" or name in seen:
            continue
        num = lambda key, default: int(row.get(key) or default)
        rgb = (num("Red", 0), num("Green", 0), num("Blue", 0))
        seen[name] = (max(1, num("Frames", 1)), max(1, num("NumDirections", 1)), rgb)
    return [(name,) + value for name, value in seen.items()]


def ring(frame, frames, colour, rim):
    t = frame / max(1, frames - 1)
    radius = 8 + 14 * t
    width = 3.5 - 2.0 * t
    px = []
    for y in range(H):
        for x in range(W):
            # Flat on the ground: the ring is twice as wide as it is high.
            d = math.hypot(x - (W - 1) / 2, (y - (H - 1) / 2) * 2.0)
            px.append(colour if abs(d - radius) < width - 1 else rim if abs(d - radius) < width else 0)
    return px


def main():
    table, palette, out = sys.argv[1], sys.argv[2], sys.argv[3]
    pal = read_palette(palette)
    built = []
    for name, frames, directions, rgb in rows(table):
        if rgb == (0, 0, 0):
            rgb = (230, 230, 230)
        colour = nearest(pal, rgb)
        rim = nearest(pal, tuple(c // 2 for c in rgb))
        lines = []
        for f in range(frames):
            image = "%s_%d.ppm" % (name, f)
            with open(os.path.join(out, image), "wb") as fp:
                fp.write(b"P6\n%d %d\n255\n" % (W, H))
                fp.write(b"".join(bytes(pal[i]) for i in ring(f, frames, colour, rim)))
            for d in range(directions):
                lines.append("frame %d %d %s %d %d" % (d, f, image, -W // 2, H // 2))
        for form in ("dcc", "dc6"):
            desc = os.path.join(out, "%s_%s.txt" % (name, form))
            with open(desc, "w") as fp:
                fp.write("format %s\ndirections %d\nframes %d\npalette %s\n%s\n"
                         % (form, directions, frames, palette, "\n".join(lines)))
            built.append((desc, "%s.%s" % (name, form)))
    if len(sys.argv) > 5:
        folder = os.path.join(sys.argv[5], "data", "global", "overlays")
        os.makedirs(folder, exist_ok=True)
        for desc, target in built:
            subprocess.run([sys.argv[4], "sprite", "build", desc, os.path.join(folder, target)], check=True)


if __name__ == "__main__":
    main()
