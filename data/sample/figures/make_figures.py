#!/usr/bin/env python3
"""The fallback figure of the layered figure screens, drawn at build time: a plain standing
figure of two layers (a green body "TR" and a teal head "HD"), eight directions of four
frames, in mode TN with weapon class hth. Usage: make_figures.py PALETTE.ppm OUT_DIR
[MXTOOL STAGE]. Writes each layer's sprite descriptions (both forms) over one picture, and the
component-file description rotnhth_cof.txt; with MXTOOL and STAGE it builds them where the
figures look: data/global/monsters/ro/cof/rotnhth.cof and data/global/monsters/ro/<layer>/."""
import os
import subprocess
import sys

DIRECTIONS = 8
FRAMES = 4
# layer, palette index, width, height, x offset, y offset (bottom row at y + offset)
LAYERS = [("tr", 40, 16, 24, -8, 0), ("hd", 200, 8, 8, -4, -24)]

COF = """# The fallback figure: body behind head, every direction and frame.
directions %d
frames %d
rate 256
box -8 8 -32 0
layer TR shadow select wclass hth
layer HD shadow select wclass hth
""" % (DIRECTIONS, FRAMES)


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def main():
    pal = read_palette(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "rotnhth_cof.txt"), "w") as f:
        f.write(COF)
    built = []
    for name, index, w, h, ox, oy in LAYERS:
        with open(os.path.join(out, name + ".ppm"), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h))
            f.write(bytes(pal[index]) * (w * h))
        for form in ("dc6", "dcc"):
            desc = os.path.join(out, "%s_%s.txt" % (name, form))
            with open(desc, "w") as f:
                f.write("format %s\ndirections %d\nframes %d\npalette %s\n" %
                        (form, DIRECTIONS, FRAMES, os.path.abspath(sys.argv[1])))
                for d in range(DIRECTIONS):
                    for fr in range(FRAMES):
                        f.write("frame %d %d %s.ppm %d %d\n" % (d, fr, name, ox, oy))
            built.append((desc, "data/global/monsters/ro/%s/RO%slitTNhth.%s" % (name, name.upper(), form)))
    if len(sys.argv) > 4:
        mxtool, stage = sys.argv[3], sys.argv[4]
        for desc, target in built:
            os.makedirs(os.path.dirname(os.path.join(stage, target)), exist_ok=True)
            subprocess.run([mxtool, "sprite", "build", desc, os.path.join(stage, target)], check=True)
        cof = os.path.join(stage, "data/global/monsters/ro/cof/rotnhth.cof")
        os.makedirs(os.path.dirname(cof), exist_ok=True)
        subprocess.run([mxtool, "cof", "build", os.path.join(out, "rotnhth_cof.txt"), cof], check=True)


if __name__ == "__main__":
    main()
