#!/usr/bin/env python3
"""The elementalist's client missiles: bolts, a spear, a stream, sparks, a ring, a wall runner,
a shard and the returned shot in 16 directions along their flight, and three that stand (a
flame, a frost patch, an orb) in one. Writes <name>.ppm (the frames side by side, 24 x 24
each) and <name>.txt (the description mxtool sprite build reads) beside this script.
Usage: make_cfx_charged_art.py. At most two palette colours a picture."""
import math
import os

from make_missile_art import file_order, nearest, palette, screen_vector

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 24


def write(name, image, directions):
    width = SIZE * directions
    with open(os.path.join(HERE, name + ".ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, SIZE))
        for row in image:
            f.write(bytes(c for pixel in row for c in pixel))
    lines = ["# Our own art: %s.txt, drawn by make_cfx_charged_art.py." % name, "format dcc",
             "directions %d" % directions, "frames 1", "palette palette.ppm"]
    for d in range(directions):
        lines.append("frame %d 0 %s.ppm -%d %d %d 0 %d %d" % (d, name, SIZE // 2, SIZE // 2, d * SIZE, SIZE, SIZE))
    with open(os.path.join(HERE, name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def flying(name, parts):
    """parts: (from, to, thickness, colour) along the line, -1 the tail and 1 the head."""
    image = [[(0, 0, 0)] * (SIZE * 16) for _ in range(SIZE)]
    for sector in range(16):
        column = file_order(sector, 16)
        ux, uy = screen_vector(sector * 4)
        half = SIZE / 2 - 2
        for start, end, thick, colour in parts:
            for k in range(41):
                t = start + (end - start) * k / 40
                cx, cy = SIZE / 2 + ux * t * half, SIZE / 2 + uy * t * half
                for ox in range(-thick // 2, thick - thick // 2):
                    for oy in range(-thick // 2, thick - thick // 2):
                        px, py = int(round(cx + ox)), int(round(cy + oy))
                        if 0 <= px < SIZE and 0 <= py < SIZE:
                            image[py][column * SIZE + px] = colour
    write(name, image, 16)


def standing(name, inner, outer, shape):
    """One frame: a shape ('flame', 'patch' or 'orb') in two colours."""
    image = [[(0, 0, 0)] * SIZE for _ in range(SIZE)]
    c = SIZE / 2
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            if shape == "flame":
                # A tongue: wide at the foot, pointed at the top.
                width = max(0.0, (dy + 10) * 0.35)
                inside, core = abs(dx) <= width and dy <= 9, abs(dx) <= width * 0.45 and dy > -2
            elif shape == "patch":
                r = math.hypot(dx, dy * 2)
                inside, core = r <= 10, r <= 5
            else:
                r = math.hypot(dx, dy)
                inside, core = r <= 7, r <= 3
            if inside:
                image[y][x] = inner if core else outer
    write(name, image, 1)


def main():
    e = palette()
    red, orange = nearest(e, (200, 40, 20)), nearest(e, (255, 150, 30))
    yellow, white = nearest(e, (255, 240, 80)), nearest(e, (240, 240, 255))
    ice, blue = nearest(e, (150, 200, 255)), nearest(e, (40, 80, 220))
    violet, pink = nearest(e, (150, 60, 200)), nearest(e, (240, 150, 240))
    flying("elebolt", [(-0.9, 0.2, 2, red), (0.2, 0.8, 4, orange)])
    flying("elespear", [(-1.0, 0.5, 1, blue), (0.5, 1.0, 3, ice)])
    flying("elestream", [(-1.0, 1.0, 4, orange), (-0.3, 0.9, 2, yellow)])
    flying("elespark", [(-0.3, 0.1, 1, orange), (0.1, 0.4, 2, yellow)])
    flying("elering", [(-0.5, 0.5, 3, red), (0.0, 0.5, 2, orange)])
    flying("elewall", [(-0.6, 0.6, 5, red), (0.2, 0.7, 3, yellow)])
    flying("eleshard", [(-0.4, 0.3, 2, ice), (0.3, 0.6, 2, white)])
    flying("elereturn", [(-0.8, 0.4, 2, violet), (0.4, 0.9, 3, pink)])
    standing("elefire", yellow, red, "flame")
    standing("elefrost", white, ice, "patch")
    standing("eleorb", white, violet, "orb")


if __name__ == "__main__":
    main()
