#!/usr/bin/env python3
"""The elementalist's client missiles: bolts, a spear, a stream, sparks, a ring, a wall runner,
a shard and the returned shot in 16 directions along their flight, and three that stand (a
flame, a frost patch, an orb) in one. Writes <name>.ppm (the frames side by side, 24 x 24
each) and <name>.txt (the description mxtool sprite build reads) beside this script.
Usage: make_cfx_charged_art.py. At most two palette colours a picture."""
import math

from make_missile_art import draw, nearest, palette
from make_missile_art import write as art_write

SIZE = 24


def write(name, image, directions):
    art_write(name, image, directions, "make_cfx_charged_art.py")


def flying(name, parts):
    """parts: (from, to, thickness, colour) along the line, -1 the tail and 1 the head."""
    draw(name, parts, maker="make_cfx_charged_art.py")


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
