#!/usr/bin/env python3
"""The client missiles of the ranger's, the shapeshifter's and the shadowblade's skills, each
class its own look: the ranger's fletched shot, the shapeshifter's thorn and leaf, the
shadowblade's dagger and trap blade. One frame in 16 directions each, drawn as
make_missile_art.py draws its missiles. Writes <name>.ppm and <name>.txt beside this script.
Usage: make_cfx_ranger_art.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_missile_art as art  # noqa: E402


def draw(name, parts):
    art.draw(name, parts, maker="make_cfx_ranger_art.py")


def main():
    entries = art.palette()
    green = art.nearest(entries, (60, 170, 60))
    white = art.nearest(entries, (240, 240, 240))
    brown = art.nearest(entries, (120, 80, 30))
    leaf = art.nearest(entries, (120, 200, 40))
    violet = art.nearest(entries, (140, 60, 180))
    steel = art.nearest(entries, (210, 210, 220))
    draw("rng_shot", [(-1.0, -0.6, 3, green), (-0.6, 0.6, 1, white), (0.6, 1.0, 3, green)])
    draw("shp_thorn", [(-0.8, 0.3, 3, brown), (0.3, 1.0, 1, leaf)])
    draw("shp_leaf", [(-0.5, 0.5, 4, leaf), (-0.7, -0.5, 1, brown)])
    draw("shd_dagger", [(-0.6, 0.0, 2, violet), (0.0, 0.9, 2, steel)])
    draw("shd_blade", [(-0.9, 0.9, 2, steel), (-0.2, 0.2, 4, violet)])


if __name__ == "__main__":
    main()
