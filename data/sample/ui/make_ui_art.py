#!/usr/bin/env python3
"""Our UI art, drawn at build time: the list marker (8 frames of a turning star), the
monster indicators (one small mark each) and the button click (16-bit 22,050 Hz mono).
Usage: make_ui_art.py PALETTE.ppm OUT_DIR. Writes sprite descriptions over PPM frames whose
colours are entries of the palette, and button.wav."""
import math
import struct
import sys
import wave


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def write_ppm(path, w, h, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for c in pixels:
            f.write(bytes(c))


def star(size, turn, fill, edge, clear):
    pixels = []
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx) + turn
            limit = c * (0.55 + 0.45 * abs(math.cos(2.5 * a)))
            pixels.append(fill if r < limit - 1 else edge if r < limit else clear)
    return pixels


def main():
    pal = read_palette(sys.argv[1])
    out = sys.argv[2]
    clear = pal[0]
    gold, dark = pal[184], pal[172]
    frames = []
    for i in range(8):
        name = "pentspin%d.ppm" % i
        write_ppm(out + "/" + name, 16, 16, star(16, i * math.pi / 20, gold, dark, clear))
        frames.append("frame 0 %d %s 0 0" % (i, name))
    open(out + "/Pentspin.txt", "w").write(
        "format dc6\ndirections 1\nframes 8\npalette %s\n%s\n" % (sys.argv[1], "\n".join(frames)))
    marks = [pal[92], pal[27], pal[58], pal[185]]
    frames = []
    for i, colour in enumerate(marks):
        name = "indicator%d.ppm" % i
        px = [colour if (abs(x - 4) + abs(y - 4)) <= 3 else clear for y in range(9) for x in range(9)]
        write_ppm(out + "/" + name, 9, 9, px)
        frames.append("frame 0 %d %s 0 0" % (i, name))
    open(out + "/MonsterIndicators.txt", "w").write(
        "format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (len(marks), sys.argv[1], "\n".join(frames)))
    rate, samples = 22050, []
    for n in range(int(rate * 0.04)):
        t = n / rate
        samples.append(int(12000 * math.exp(-t * 120) * math.sin(2 * math.pi * 1800 * t)))
    with wave.open(out + "/button.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
