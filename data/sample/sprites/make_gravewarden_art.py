#!/usr/bin/env python3
"""The gravecaller's and the warden's client missiles: bone shards, a corpse burst, a raising
glow, a hallowed bolt, shield sparks and an aura's glint, each one frame in 16 directions (the
flying ones drawn along the direction's line on screen, the still ones as a blot). Writes
<name>.ppm and <name>.txt beside this script, as make_missile_art.py does for the plain shots.
Usage: make_gravewarden_art.py."""
import os

import make_missile_art as base

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = base.SIZE
DIRECTIONS = base.DIRECTIONS


def draw(name, parts, blot=None):
    """parts as make_missile_art.draw; blot (radius, colour) a round spot at the centre."""
    width = SIZE * DIRECTIONS
    image = [[(0, 0, 0)] * width for _ in range(SIZE)]
    for sector in range(DIRECTIONS):
        column = base.file_order(sector, DIRECTIONS)
        ux, uy = base.screen_vector(sector * 4)
        half = SIZE / 2 - 2
        if blot:
            radius, colour = blot
            for py in range(SIZE):
                for px in range(SIZE):
                    if (px - SIZE / 2) ** 2 + ((py - SIZE / 2) * 2) ** 2 <= radius * radius:
                        image[py][column * SIZE + px] = colour
        for start, end, thick, colour in parts:
            for k in range(41):
                t = start + (end - start) * k / 40
                cx, cy = SIZE / 2 + ux * t * half, SIZE / 2 + uy * t * half
                for ox in range(-thick // 2, thick - thick // 2):
                    for oy in range(-thick // 2, thick - thick // 2):
                        px, py = int(round(cx + ox)), int(round(cy + oy))
                        if 0 <= px < SIZE and 0 <= py < SIZE:
                            image[py][column * SIZE + px] = colour
    with open(os.path.join(HERE, name + ".ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, SIZE))
        for row in image:
            f.write(bytes(c for pixel in row for c in pixel))
    lines = ["# Our own art: %s.txt, drawn by make_gravewarden_art.py." % name, "format dcc",
             "directions %d" % DIRECTIONS, "frames 1", "palette palette.ppm"]
    for d in range(DIRECTIONS):
        lines.append("frame %d 0 %s.ppm -%d %d %d 0 %d %d" % (d, name, SIZE // 2, SIZE // 2, d * SIZE, SIZE, SIZE))
    with open(os.path.join(HERE, name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    entries = base.palette()
    bone = base.nearest(entries, (230, 225, 200))
    ash = base.nearest(entries, (120, 110, 100))
    blood = base.nearest(entries, (150, 20, 30))
    sickly = base.nearest(entries, (150, 200, 120))
    holy = base.nearest(entries, (255, 235, 150))
    white = base.nearest(entries, (250, 250, 250))
    steel = base.nearest(entries, (200, 200, 215))
    draw("grv_bonespike", [(-0.9, 0.4, 2, ash), (0.4, 1.0, 2, bone)])
    draw("grv_corpseburst", [(-0.5, 0.5, 2, bone)], blot=(9, blood))
    draw("grv_bonechip", [(-0.4, 0.4, 2, bone)])
    draw("grv_raise", [], blot=(7, sickly))
    draw("wrd_bolt", [(-1.0, 0.2, 2, holy), (0.2, 1.0, 3, white)])
    draw("wrd_spark", [(-0.3, 0.3, 1, steel)])
    draw("wrd_glint", [(-0.2, 0.2, 2, white)], blot=(4, holy))


if __name__ == "__main__":
    main()
