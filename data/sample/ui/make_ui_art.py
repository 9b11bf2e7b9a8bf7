#!/usr/bin/env python3
"""Our UI art, drawn at build time: the list marker (8 frames of a turning star), the
monster indicators (one small mark each) and the button click (16-bit 22,050 Hz mono).
the automap's cels (a frame for every cel the automap table names) and the towns' map pictures.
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


def sprite(out, name, frames, palette):
    lines = ["frame 0 %d %s 0 0" % (i, f) for i, f in enumerate(frames)]
    open(out + "/" + name + ".txt", "w").write(
        "format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (len(frames), palette, "\n".join(lines)))


# Cels the automap table gives to floors; the others are walls, doors and corners.
FLOORS = {0, 1, 2, 3, 20, 21, 22, 40, 41, 60, 70, 80, 90}
MAP_CELS = 100


def map_cel(w, h, cel, edge, wall, clear):
    px = [clear] * (w * h)
    cx, cy = w // 2, h // 2
    for y in range(h):
        for x in range(w):
            dx, dy = abs(x - cx) / (w / 2), abs(y - cy) / (h / 4)
            if cel in FLOORS:
                # A diamond's rim, so floors read as ground without hiding the walls.
                if 0.8 <= dx + dy <= 1.0:
                    px[y * w + x] = edge
            elif cel % 2 == 0:
                if abs((x - cx) * h / 4 / (w / 2) + (y - cy)) < 1.0 and abs(x - cx) < w / 2:
                    px[y * w + x] = wall
            elif abs((x - cx) * h / 4 / (w / 2) - (y - cy)) < 1.0 and abs(x - cx) < w / 2:
                px[y * w + x] = wall
    return px


def town_frame(w, h, frame, street, house, clear):
    # Streets every few pixels and a block of houses, shifted by the frame so neighbours differ.
    px = [clear] * (w * h)
    step = max(8, w // 6)
    for y in range(h):
        for x in range(w):
            if (x + frame * 7) % step == 0 or (y + frame * 5) % step == 0:
                px[y * w + x] = street
            elif ((x + frame * 3) // step + (y // step)) % 3 == 0 and (x % step) > 2 and (y % step) > 2:
                px[y * w + x] = house
    return px


def automap(pal, out, clear):
    edge, wall = pal[172], pal[184]
    street, house = pal[184], pal[92]
    for name, w, h in (("MaxiMap", 16, 32), ("MaxiMapS", 8, 16)):
        frames = []
        for cel in range(MAP_CELS):
            f = "%s%d.ppm" % (name.lower(), cel)
            write_ppm(out + "/" + f, w, h, map_cel(w, h, cel, edge, wall, clear))
            frames.append(f)
        sprite(out, name, frames, sys.argv[1])
    # The three town grids: act 2 (5 x 4, two variants of 20), act 4 (2 x 2), act 5 (3 x 2).
    for name, count, w, h in (("Act2Map", 40, 160, 100), ("Act4Map", 4, 136, 90), ("ExTnMap", 6, 180, 170)):
        for suffix, scale in (("", 1), ("S", 2)):
            frames = []
            for i in range(count):
                f = "%s%s%d.ppm" % (name.lower(), suffix.lower(), i)
                write_ppm(out + "/" + f, w // scale, h // scale,
                          town_frame(w // scale, h // scale, i, street, house, clear))
                frames.append(f)
            sprite(out, name + suffix, frames, sys.argv[1])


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
    automap(pal, out, clear)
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
