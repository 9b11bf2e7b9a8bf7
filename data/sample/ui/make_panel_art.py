#!/usr/bin/env python3
"""Our control panel art, drawn at build time: the strip at the bottom, the globes and their
glass, the buttons, the belt rows, the side frames of 800 x 600 and the small cels the other
panels load, each at the frame count the game indexes. Usage: make_panel_art.py PALETTE.ppm
OUT_DIR [MXTOOL STAGE]. Writes one sprite description (NAME.txt, its frames NAME_N.ppm) per
cel; with MXTOOL and STAGE it builds each into STAGE/data/global/ui/PATH.dc6."""
import math
import os
import subprocess
import sys


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def write_ppm(path, w, h, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for c in pixels:
            f.write(bytes(c))


# (archive path below data/global/ui, frames, width, height, kind)
CELS = [
    ("panel/CtrlPnl7", 5, 128, 47, "strip"),
    ("panel/800CtrlPnl7", 6, 128, 47, "strip"),
    ("panel/800BorderFrame", 10, 32, 32, "frame"),
    ("panel/Hlthmana", 3, 78, 80, "globe"),
    ("panel/overlap", 2, 80, 80, "glass"),
    ("panel/menubutton", 4, 14, 27, "button"),
    ("panel/runbutton", 4, 18, 21, "button"),
    ("panel/ctrlpnl_popbelt", 1, 123, 32, "frame"),
    ("panel/hostilepic", 1, 20, 20, "button"),
    ("panel/btn", 4, 32, 32, "button"),
    ("panel/Arrow", 2, 16, 16, "button"),
    ("panel/GemSocket", 1, 28, 28, "glass"),
    ("panel/InvChar", 8, 32, 32, "frame"),
    ("panel/Invwarn", 15, 16, 16, "button"),
    ("panel/DuroIcon", 33, 16, 24, "button"),
    ("panel/menupanel", 1, 64, 32, "frame"),
    ("panel/skillpoints", 2, 40, 40, "button"),
    ("cursor/focus16", 7, 16, 16, "glass"),
    ("menu/boxpieces", 22, 12, 12, "frame"),
    ("panel/buysellbtn", 20, 32, 32, "button"),
    ("menu/dialogbackground", 1, 224, 180, "frame"),
    ("menu/textslid", 17, 16, 12, "button"),
    ("menu/spinner", 4, 12, 10, "button"),
    ("Loading/Loadingscreen", 4, 256, 64, "loading"),
]


def draw(kind, frame, w, h, pal):
    clear = pal[0]
    stone, light, dark = pal[28], pal[31], pal[24]
    colours = [pal[98], pal[150], pal[120], pal[184], pal[60], pal[200]]
    px = []
    for y in range(h):
        for x in range(w):
            edge = x in (0, w - 1) or y in (0, h - 1)
            if kind == "strip":
                px.append(light if y == 0 else dark if edge else stone)
            elif kind == "frame":
                px.append(light if edge else clear if 2 < x < w - 3 and 2 < y < h - 3 else dark)
            elif kind == "globe":
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                px.append(colours[frame % 3] if r < min(w, h) / 2 else clear)
            elif kind == "glass":
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                px.append(light if min(w, h) / 2 - 3 < r < min(w, h) / 2 else clear)
            elif kind == "loading":
                # A bright band that moves along the strip, one step a frame.
                band = (x // 16 - frame * 4) % 16 == 0
                px.append(light if edge else pal[184] if band else dark)
            else:
                px.append(light if edge else colours[frame % len(colours)])
    return px


def main():
    pal = read_palette(sys.argv[1])
    out = sys.argv[2]
    names = []
    for path, frames, w, h, kind in CELS:
        name = path.replace("/", "_")
        lines = []
        for f in range(frames):
            image = "%s_%d.ppm" % (name, f)
            write_ppm(out + "/" + image, w, h, draw(kind, f, w, h, pal))
            lines.append("frame 0 %d %s 0 0" % (f, image))
        open(out + "/" + name + ".txt", "w").write(
            "format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (frames, sys.argv[1], "\n".join(lines)))
        names.append((path, name))
    if len(sys.argv) > 4:
        for path, name in names:
            target = os.path.join(sys.argv[4], "data", "global", "ui", path + ".dc6")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            subprocess.run([sys.argv[3], "sprite", "build", os.path.join(out, name + ".txt"), target], check=True)


if __name__ == "__main__":
    main()
