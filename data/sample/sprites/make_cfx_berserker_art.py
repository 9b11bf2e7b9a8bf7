#!/usr/bin/env python3
"""The berserker's client missiles: the gore a corpse burst throws, in three sizes, and the
hurled axe, each one frame in 16 directions (a clot with a trail behind it, a haft with a
broad head, along the direction's line on screen).
Writes <name>.ppm and <name>.txt beside this script with the helpers of make_missile_art.py.
Usage: make_cfx_berserker_art.py."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_missile_art as art  # noqa: E402


def write(name, parts):
    art.draw(name, parts, maker="make_cfx_berserker_art.py")


def main():
    entries = art.palette()
    blood = art.nearest(entries, (150, 20, 20))
    flesh = art.nearest(entries, (200, 90, 80))
    write("brs_gore", [(-0.7, 0.1, 1, blood), (0.1, 0.6, 3, flesh)])
    write("brs_gore_small", [(-0.4, 0.1, 1, blood), (0.1, 0.4, 2, flesh)])
    write("brs_gore_large", [(-0.9, 0.2, 2, blood), (0.2, 0.8, 4, flesh)])
    wood = art.nearest(entries, (120, 80, 40))
    steel = art.nearest(entries, (190, 190, 200))
    write("brs_hurled_axe", [(-0.8, 0.4, 2, wood), (0.35, 0.75, 5, steel)])


if __name__ == "__main__":
    main()
