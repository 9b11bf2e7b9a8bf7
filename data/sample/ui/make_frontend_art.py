#!/usr/bin/env python3
"""Our front-end art, drawn at build time: the seven class figures at the fire (five phases
each, 88 x 184, a few frames) with their eight overlays, the fire, the hand cursor, the
screens' backgrounds and panels (tiles of 256 pixels, rows from the top), the buttons (their
normal, pressed and disabled looks, each cut into tiles) and the pop-ups, and the select and
deselect sounds of each class (16-bit 22,050 Hz mono).
Usage: make_frontend_art.py PALETTE.ppm WORK_DIR MXTOOL STAGE SOUND_STAGE. Writes sprite
descriptions over PPM frames, builds them with `mxtool sprite build` under STAGE and writes
the sounds under SOUND_STAGE."""
import math
import os
import struct
import subprocess
import sys
import wave

CLASSES = [("ranger", "ra", 92), ("elementalist", "el", 27), ("gravecaller", "gr", 58), ("warden", "wa", 185),
           ("berserker", "be", 172), ("shapeshifter", "sh", 120), ("shadowblade", "sd", 140)]
PHASES = [("nu1", 2), ("nu2", 2), ("fw", 4), ("nu3", 2), ("bw", 4)]
OVERLAYS = ["gravecaller/grfws", "gravecaller/grnu3s", "gravecaller/grbws", "berserker/befws",
            "elementalist/elfws", "elementalist/elnu3s", "elementalist/elbws", "warden/wafws"]


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def write_ppm(path, w, h, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for c in pixels:
            f.write(bytes(c))


def figure(w, h, body, edge, clear, step, lit):
    # A standing shape: head, shoulders, robe; the step sways it, lit brightens the edge.
    px = []
    sway = int(3 * math.sin(step * math.pi / 2))
    for y in range(h):
        for x in range(w):
            cx = w / 2 + sway * (y / h)
            head = (x - cx) ** 2 + (y - 30) ** 2 < 13 ** 2
            width = 0 if y < 46 else 14 + (y - 46) * 0.16
            robe = 46 <= y < h - 4 and abs(x - cx) < width
            if head or robe:
                near = (head and (x - cx) ** 2 + (y - 30) ** 2 > 11 ** 2) or (robe and abs(x - cx) > width - 2)
                px.append(edge if near or (lit and y % 9 == 0) else body)
            else:
                px.append(clear)
    return px


def flame(w, h, pal, k, clear):
    px = []
    for y in range(h):
        for x in range(w):
            cx, t = w / 2, 1 - y / h
            reach = (w / 2.5) * (1 - t) ** 0.7 * (0.8 + 0.2 * math.sin(y / 6 + k * 2))
            px.append(pal[184] if abs(x - cx) < reach * 0.5 else pal[172] if abs(x - cx) < reach else clear)
    return px


def build(mxtool, work, name, frames, pal_path, out):
    desc = os.path.join(work, name.replace("/", "_") + ".txt")
    lines = ["frame 0 %d %s 0 0" % (i, f) for i, f in enumerate(frames)]
    open(desc, "w").write("format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (len(frames), pal_path,
                                                                                   "\n".join(lines)))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subprocess.check_call([mxtool, "sprite", "build", desc, out])


TILE = 256
# Backgrounds of both editions: (folder, name, ramp): the ramp is the first of a palette run of 31
# shades (reds 1, greens 32, blues 63, greys 94, golds 125, purples 156, teals 187, browns 218).
BACKGROUNDS = [("FrontEnd", "trademark", 63), ("FrontEnd", "trademarkscreenEXP", 156),
               ("FrontEnd", "TitleScreen", 63), ("FrontEnd", "gameselectscreenEXP", 156),
               ("CharSelect", "creditsbckg", 218), ("CharSelect", "creditsbckgexpand", 218),
               ("CharSelect", "charselectbckg", 187), ("CharSelect", "characterselectscreenEXP", 187),
               ("FrontEnd", "tcpipbckg", 94), ("FrontEnd", "tcpipscreen", 94),
               ("FrontEnd", "CharacterCreate", 1), ("FrontEnd", "charactercreationscreenEXP", 1)]
# Panels and pop-ups: (folder, name, width, height, ramp).
PANELS = [("FrontEnd", "CinematicsSelection", 326, 341, 218), ("FrontEnd", "CinematicsSelectionEXP", 326, 427, 218),
          ("CharSelect", "DifficultyLevels", 326, 200, 94), ("FrontEnd", "PopUpOK", 320, 180, 94),
          ("FrontEnd", "PopUpOK2", 320, 180, 218), ("FrontEnd", "PopUpOKCancel", 264, 176, 218),
          ("FrontEnd", "PopUpOKCancel2", 264, 176, 94), ("CharSelect", "CreateNewCharImage", 84, 86, 125),
          ("FrontEnd", "textbox", 169, 26, 94), ("FrontEnd", "PopUpWide", 500, 240, 94),
          ("FrontEnd", "PopUpLargest", 600, 420, 94), ("FrontEnd", "TileableDialog", 500, 240, 218)]
# Selection frames, drawn over a slot's text: only their edge is painted. (folder, name, w, h, ramp).
FRAMES = [("CharSelect", "charselectbox", 272, 93, 125), ("CharSelect", "charselectboxgrey", 272, 93, 94)]
# Buttons: (folder, name, width, height, ramp).
BUTTONS = [("FrontEnd", "WideButtonBlank", 272, 35, 218), ("FrontEnd", "WideButtonBlank02", 272, 35, 218),
           ("FrontEnd", "NarrowButtonBlank", 272, 25, 218), ("FrontEnd", "MediumButtonBlank", 128, 35, 218),
           ("CharSelect", "ShortButtonBlank", 135, 25, 218), ("FrontEnd", "CancelButtonBlank", 96, 32, 218),
           ("FrontEnd", "OkCancelButtonBlank", 96, 32, 218), ("CharSelect", "TallButtonBlank", 168, 60, 218),
           ("FrontEnd", "MediumSelButtonBlank", 128, 35, 218), ("FrontEnd", "clickbox", 15, 16, 125)]
# The online screens' art: the log-on button, the entry frames, the terms' panel, the
# connecting pop-up, and the realm frame, button and picker of the selection.
BUTTONS += [("FrontEnd", "3WideButtonBlank", 272, 35, 218), ("FrontEnd", "NarrowButtonBlank02", 272, 25, 218),
            ("CharSelect", "RealmSelectbuttonthin", 182, 30, 218)]
PANELS += [("FrontEnd", "textbox2", 169, 26, 94), ("FrontEnd", "EditTextBoxWide", 300, 26, 94),
           ("FrontEnd", "TermsofUseBckg", 593, 451, 94), ("FrontEnd", "PopUp_340x224", 340, 224, 94),
           ("FrontEnd", "CurRealm", 272, 73, 94), ("CharSelect", "Realmselect", 182, 71, 94),
           ("FrontEnd", "GWListBox", 340, 340, 94)]


def shade(pal, ramp, level):
    # A shade of the run, 0 darkest to 30 brightest, kept off the entries the palette source
    # gives to the text colours (1-14) and the fonts' grey ramp (240-255).
    lo, hi = max(ramp, 15), min(ramp + 30, 239)
    return pal[lo + (hi - lo) * max(0, min(30, int(level))) // 30]


def background(w, h, pal, ramp):
    # A night sky lightening to a horizon two thirds down, the ground below, a gold frame.
    rows, frame, horizon = [], pal[150], int(h * 2 / 3)
    for y in range(h):
        level = 4 + 14 * y / horizon if y < horizon else 12 - 10 * (y - horizon) / max(1, h - horizon)
        row = [shade(pal, ramp, level)] * w
        if y % 24 == 0 and y < horizon:
            for x in range((y * 7) % 40, w, 40):
                row[x] = pal[124]  # a star
        if y < 3 or y >= h - 3:
            row = [frame] * w
        else:
            row[0] = row[1] = row[2] = row[w - 1] = row[w - 2] = row[w - 3] = frame
        rows.append(row)
    return rows


def panel(w, h, pal, ramp):
    rows, edge = [], pal[150]
    for y in range(h):
        row = [shade(pal, ramp, 6 + 6 * y / h)] * w
        if y < 2 or y >= h - 2:
            row = [edge] * w
        else:
            row[0] = row[1] = row[w - 1] = row[w - 2] = edge
        rows.append(row)
    return rows


def frame(w, h, pal, ramp, clear):
    # A bright edge 3 pixels wide around a clear inside.
    edge = shade(pal, ramp, 26)
    return [[edge if x < 3 or x >= w - 3 or y < 3 or y >= h - 3 else clear for x in range(w)] for y in range(h)]


def button(w, h, pal, ramp, look):
    # 0 normal, 1 pressed (darker, its bevel turned), 2 disabled (grey).
    base = 94 if look == 2 else ramp
    top, bottom = (pal[124], pal[96]) if look == 0 else (pal[96], pal[124]) if look == 1 else (pal[110], pal[100])
    rows = []
    for y in range(h):
        row = [shade(pal, base, (14 if look == 0 else 9) + 6 * (1 - y / h))] * w
        row[0] = row[1] = top
        row[w - 1] = row[w - 2] = bottom
        if y < 2:
            row = [top] * w
        elif y >= h - 2:
            row = [bottom] * w
        rows.append(row)
    return rows


def tiles(rows):
    # Tiles of 256 from the top left, rows of tiles first: (w, h, pixels) each.
    h, w = len(rows), len(rows[0])
    out = []
    for ty in range(0, h, TILE):
        for tx in range(0, w, TILE):
            part = [r[tx:tx + TILE] for r in rows[ty:ty + TILE]]
            out.append((len(part[0]), len(part), [c for r in part for c in r]))
    return out


def build_tiles(mxtool, work, pal_path, out, name, pictures):
    frames = []
    for k, (w, h, px) in enumerate(pictures):
        ppm = "%s_%d.ppm" % (name, k)
        write_ppm(os.path.join(work, ppm), w, h, px)
        frames.append(ppm)
    build(mxtool, work, name, frames, pal_path, out)


def tone(path, rising):
    rate, samples = 22050, []
    for n in range(int(rate * 0.3)):
        t = n / rate
        f = (330 + 500 * t) if rising else (660 - 500 * t)
        samples.append(int(9000 * math.exp(-t * 6) * math.sin(2 * math.pi * f * t)))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    pal_path, work, mxtool, stage, sounds = sys.argv[1:6]
    pal = read_palette(pal_path)
    clear = pal[0]
    os.makedirs(work, exist_ok=True)
    front = os.path.join(stage, "data", "global", "ui", "FrontEnd")
    for folder, prefix, colour in CLASSES:
        for phase, count in PHASES:
            frames = []
            for k in range(count):
                name = "%s%s%d.ppm" % (prefix, phase, k)
                write_ppm(os.path.join(work, name), 88, 184,
                          figure(88, 184, pal[colour], pal[255], clear, k, phase in ("nu2", "nu3")))
                frames.append(name)
            build(mxtool, work, prefix + phase, frames, pal_path,
                  os.path.join(front, folder, prefix + phase + ".dc6"))
        for what in ("select", "deselect"):
            tone(os.path.join(sounds, "data", "global", "sfx", "cursor", "intro", "%s %s.wav" % (folder, what)),
                 what == "select")
    for overlay in OVERLAYS:
        name = overlay.replace("/", "_") + ".ppm"
        write_ppm(os.path.join(work, name), 88, 184,
                  [pal[184] if (x + y) % 23 == 0 else clear for y in range(184) for x in range(88)])
        build(mxtool, work, overlay, [name], pal_path, os.path.join(front, overlay.replace("/", os.sep) + ".dc6"))
    frames = []
    for k in range(3):
        name = "fire%d.ppm" % k
        write_ppm(os.path.join(work, name), 110, 127, flame(110, 127, pal, k, clear))
        frames.append(name)
    build(mxtool, work, "fire", frames, pal_path, os.path.join(front, "fire.dc6"))
    ui = os.path.join(stage, "data", "global", "ui")
    for folder, name, ramp in BACKGROUNDS:
        build_tiles(mxtool, work, pal_path, os.path.join(ui, folder, name + ".dc6"), name,
                    tiles(background(800, 600, pal, ramp)))
    for folder, name, w, h, ramp in PANELS:
        build_tiles(mxtool, work, pal_path, os.path.join(ui, folder, name + ".dc6"), name, tiles(panel(w, h, pal, ramp)))
    for folder, name, w, h, ramp in FRAMES:
        build_tiles(mxtool, work, pal_path, os.path.join(ui, folder, name + ".dc6"), name,
                    tiles(frame(w, h, pal, ramp, clear)))
    for folder, name, w, h, ramp in BUTTONS:
        looks = [p for look in range(3) for p in tiles(button(w, h, pal, ramp, look))]
        build_tiles(mxtool, work, pal_path, os.path.join(ui, folder, name + ".dc6"), name, looks)
    # The front end's cursor is the game's open hand (make_panel_art.py draws its frames).


if __name__ == "__main__":
    main()
