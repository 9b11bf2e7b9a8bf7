#!/usr/bin/env python3
"""The gravecaller's and the warden's client missiles: bone shards, a corpse burst, a raising
glow, a hallowed bolt, shield sparks and an aura's glint, each one frame in 16 directions (the
flying ones drawn along the direction's line on screen, the still ones as a blot). Writes
<name>.ppm and <name>.txt beside this script, as make_missile_art.py does for the plain shots.
Usage: make_gravewarden_art.py."""
import make_missile_art as base


def draw(name, parts, blot=None):
    base.draw(name, parts, maker="make_gravewarden_art.py", blot=blot)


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
