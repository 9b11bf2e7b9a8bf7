#!/usr/bin/env python3
"""The monsters' skill missiles: the ones that fly drawn in 16 directions along their line
(as make_missile_art.py draws the plain shots), the ones that stand still as one frame of a
ring or a burst. Writes <name>.ppm and <name>.txt beside this script. Usage:
make_cfx_monsters_art.py."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_missile_art as shots  # noqa: E402

SIZE = 24


def still(name, rings):
    """rings: (radius, thickness, colour, spokes) drawn around the centre; spokes 0 is a ring."""
    image = [[(0, 0, 0)] * SIZE for _ in range(SIZE)]
    c = SIZE / 2
    for radius, thick, colour, spokes in rings:
        if spokes:
            for s in range(spokes):
                a = 2 * math.pi * s / spokes
                for k in range(int(radius * 4) + 1):
                    t = k / 4
                    px, py = int(round(c + math.cos(a) * t)), int(round(c + math.sin(a) * t / 2))
                    if 0 <= px < SIZE and 0 <= py < SIZE:
                        image[py][px] = colour
            continue
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - c, (y - c) * 2)
                if radius - thick <= d <= radius:
                    image[y][x] = colour
    shots.write(name, image, 1, "make_cfx_monsters_art.py")


def fly(name, parts):
    shots.draw(name, parts, maker="make_cfx_monsters_art.py")


def main():
    entries = shots.palette()
    fire = shots.nearest(entries, (255, 120, 20))
    ember = shots.nearest(entries, (200, 40, 10))
    bone = shots.nearest(entries, (230, 220, 190))
    stone = shots.nearest(entries, (120, 110, 100))
    ice = shots.nearest(entries, (150, 200, 255))
    venom = shots.nearest(entries, (90, 200, 60))
    # Flying: a long fire bolt, a bone dart, a stone that falls, a bolt of frost.
    fly("mon_firebolt", [(-1.0, 0.2, 2, ember), (0.2, 1.0, 3, fire)])
    fly("mon_sideshot", [(-0.7, 0.6, 1, bone), (0.6, 1.0, 2, bone)])
    fly("mon_fallstone", [(-0.3, 0.5, 4, stone)])
    fly("mon_frostbolt", [(-0.9, 0.4, 1, ice), (0.4, 1.0, 3, ice)])
    fly("mon_shard", [(-0.4, 0.4, 2, venom)])
    # Still: rings, bursts and spikes.
    still("mon_spike", [(8, 2, bone, 6)])
    still("mon_bossspike", [(10, 2, ice, 4), (4, 2, ice, 0)])
    still("mon_stoneburst", [(10, 3, stone, 0), (5, 2, stone, 8)])
    still("mon_dust", [(11, 2, stone, 0)])
    still("mon_rise", [(7, 3, fire, 0)])
    still("mon_standfire", [(9, 2, ember, 0), (4, 4, fire, 0)])
    still("mon_corpseburst", [(10, 2, venom, 12)])


if __name__ == "__main__":
    main()
