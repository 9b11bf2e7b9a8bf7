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
    ("cursor/Gaunt", 1, 24, 28, "glove"),
    ("cursor/grasp", 8, 24, 28, "glove"),
    ("cursor/ohand", 8, 24, 28, "glove"),  # the front end's cursor too (its frame 0)
    ("cursor/orotate", 8, 24, 28, "glove"),
    ("cursor/ppress", 8, 24, 28, "glove"),
    ("cursor/protate", 8, 24, 28, "glove"),
    ("cursor/buysell", 4, 24, 28, "coin"),
    ("menu/boxpieces", 22, 12, 12, "frame"),
    ("panel/buysellbtn", 20, 32, 32, "button"),
    ("menu/dialogbackground", 1, 224, 180, "frame"),
    ("menu/textslid", 17, 16, 12, "button"),
    ("menu/spinner", 4, 12, 10, "button"),
    ("Loading/Loadingscreen", 4, 256, 64, "loading"),
    ("menu/scroin", 4, 256, 60, "frame"),   # the readable scroll in four quarters
    ("menu/scroin2", 5, 40, 40, "button"),  # the five stone symbols
    ("menu/scroin3", 21, 48, 48, "glass"),  # their glow, frame by frame
    # The level-up and stat buttons, the mini panel, the help screen, the menu's slider and
    # the portraits along the top.
    ("panel/Level", 3, 32, 32, "button"),
    ("panel/Levelsocket", 1, 40, 40, "glass"),
    ("panel/minipanel", 1, 176, 27, "strip"),
    ("panel/minipanel_s", 1, 156, 27, "strip"),
    ("panel/minipanelbtn", 16, 20, 20, "button"),
    ("menu/800helpborder", 7, 256, 256, "frame"),
    ("menu/helpborder", 8, 256, 256, "frame"),
    ("menu/helpwhitebullet", 1, 8, 8, "glass"),
    ("menu/helpyellowbullet", 1, 8, 8, "button"),
    ("widgets/OptBar", 1, 300, 31, "strip"),
    ("widgets/OptBarC", 1, 300, 31, "frame"),
    ("widgets/OptSkull", 1, 20, 30, "glass"),
    ("hireables/RangerIcon", 1, 46, 36, "button"),
    ("hireables/ElementalistIcon", 1, 46, 36, "button"),
    ("hireables/GravecallerIcon", 1, 46, 36, "button"),
    ("hireables/WardenIcon", 1, 46, 36, "button"),
    ("hireables/BerserkerIcon", 1, 46, 36, "button"),
    ("hireables/ShapeshifterIcon", 1, 46, 36, "button"),
    ("hireables/ShadowbladeIcon", 1, 46, 36, "button"),
    ("hireables/SpiritIcon", 1, 46, 36, "glass"),
    ("hireables/ThrallIcon", 1, 46, 36, "glass"),
    ("hireables/GolemIcon", 1, 46, 36, "glass"),
    ("hireables/HawkIcon", 1, 46, 36, "glass"),
    ("hireables/SentinelIcon", 1, 46, 36, "glass"),
    ("hireables/WolfIcon", 1, 46, 36, "glass"),
    ("hireables/HirelingIcon", 1, 46, 36, "frame"),
    ("hireables/BearIcon", 1, 46, 36, "glass"),
    ("hireables/CloneIcon", 1, 46, 36, "glass"),
]


def glove(name, frame, w, h, pal):
    """A pointing gauntlet with its tip at the top-left pixel. The open cels spread the
    fingers by frame, the turning ones narrow it as if it turned about its long axis, the
    press bends the finger down and back."""
    clear, rim, metal, shine = pal[0], pal[100], pal[114], pal[121]
    open_by = {"ohand": frame / 7.0, "orotate": 1.0}.get(name, 0.0)
    turn = abs(math.cos(frame * math.pi / 8)) if name in ("orotate", "protate") else 1.0
    press = math.sin(frame * math.pi / 7) if name == "ppress" else 0.0
    grasp = frame / 7.0 if name == "grasp" else 0.0
    cx = w * 0.45
    def inside(x, y):
        # Mirror the figure about its centre line to show the turn.
        x = cx + (x - cx) / max(turn, 0.25)
        finger = y < h * (0.5 + 0.15 * press + 0.2 * grasp)
        if finger:
            # The pointing finger runs from the tip down the diagonal; open fingers fan out.
            t = x - y * 0.55
            if -1 <= t <= 3.5:
                return True
            return open_by > 0 and y > h * 0.2 and -1 <= (x - y * (0.55 + 0.6 * open_by)) <= 3
        palm = (x - cx) ** 2 / (w * 0.32) ** 2 + (y - h * 0.68) ** 2 / (h * 0.28) ** 2
        return palm <= 1.0
    px = []
    for y in range(h):
        for x in range(w):
            if not inside(x, y):
                px.append(clear)
            elif not (inside(x - 1, y) and inside(x + 1, y) and inside(x, y - 1) and inside(x, y + 1)):
                px.append(rim)
            else:
                px.append(shine if (x + y) % 7 == 0 else metal)
    return px


def draw(kind, frame, w, h, pal, name=""):
    if kind == "glove":
        return glove(name, frame, w, h, pal)
    clear = pal[0]
    stone, light, dark = pal[28], pal[31], pal[24]
    colours = [pal[98], pal[150], pal[120], pal[184], pal[60], pal[200]]
    # Life red, mana blue, poisoned life green, as the panel draws frames 0, 1 and 2.
    globes = [pal[27], pal[90], pal[60]]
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
                px.append(globes[frame % 3] if r < min(w, h) / 2 else clear)
            elif kind == "glass":
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                px.append(light if min(w, h) / 2 - 3 < r < min(w, h) / 2 else clear)
            elif kind == "coin":
                # The store's cursor: a coin whose mark changes with the frame (buy, sell, ...).
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                mark = abs(x - w // 2) < 2 and abs(y - h // 2) < 3 + frame * 2
                px.append(clear if r >= min(w, h) / 2 else dark if mark or r > min(w, h) / 2 - 2 else pal[184])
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
            write_ppm(out + "/" + image, w, h, draw(kind, f, w, h, pal, path.split("/")[-1]))
            # The cursor's point is its top-left pixel; other cels sit on their bottom row.
            lines.append("frame 0 %d %s 0 %d" % (f, image, h if path.startswith("cursor/") and kind != "glass" else 0))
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
