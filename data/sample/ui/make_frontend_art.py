#!/usr/bin/env python3
"""Our front-end art, drawn at build time: the seven class figures at the fire (five phases
each, 88 x 184, a few frames) with their eight overlays, the fire, the hand cursor and the
select and deselect sounds of each class (16-bit 22,050 Hz mono).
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
    # The front end's cursor is the game's open hand (make_panel_art.py draws its frames).


if __name__ == "__main__":
    main()
