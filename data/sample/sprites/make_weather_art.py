#!/usr/bin/env python3
"""The weather's ground art: rain splashes (rain1 to rain4, a crown of droplets that widens and
fades on the ground) and mud bubbles (bubble1 to bubble4, a dome that swells and bursts), each
one direction of a few frames side by side. Writes <name>.ppm and <name>.txt beside this
script; weather.targets places them under data/global/UncompOverlays, where the weather loads
them. Usage: make_weather_art.py."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_missile_art as art  # noqa: E402

W, H = 16, 12


def write(name, frames):
    width = W * len(frames)
    with open(os.path.join(HERE, name + ".ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, H))
        for y in range(H):
            f.write(bytes(c for frame in frames for pixel in frame[y] for c in pixel))
    lines = ["# Our own art: %s.txt, drawn by make_weather_art.py." % name, "format dc6",
             "directions 1", "frames %d" % len(frames), "palette palette.ppm"]
    for i in range(len(frames)):
        lines.append("frame 0 %d %s.ppm -%d %d %d 0 %d %d" % (i, name, W // 2, H // 2, i * W, W, H))
    with open(os.path.join(HERE, name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def blank():
    return [[(0, 0, 0)] * W for _ in range(H)]


def put(img, x, y, colour):
    x, y = int(round(x)), int(round(y))
    if 0 <= x < W and 0 <= y < H:
        img[y][x] = colour


def splash(count, spread, light, dark):
    """A ring on the ground that widens, with droplets thrown up and falling back."""
    frames = []
    for f in range(count):
        t = f / max(1, count - 1)
        img = blank()
        radius = 1.5 + spread * t
        colour = light if t < 0.6 else dark
        for k in range(16):
            a = 2 * math.pi * k / 16
            put(img, W / 2 + math.cos(a) * radius, H - 3 + math.sin(a) * radius / 2, colour)
        # Droplets: up, then down again.
        height = 6 * math.sin(math.pi * min(1.0, t * 1.3))
        for dx in (-1, 1):
            put(img, W / 2 + dx * (1 + 3 * t), H - 4 - height, light)
        frames.append(img)
    return frames


def bubble(count, size, light, dark):
    """A dome of mud that swells, then bursts into a ring."""
    frames = []
    for f in range(count):
        t = f / max(1, count - 1)
        img = blank()
        if t < 0.75:
            r = 1 + size * t / 0.75
            for y in range(H):
                for x in range(W):
                    dx, dy = x - W / 2, (y - (H - 3)) * 1.4
                    if dy <= 0 and dx * dx + dy * dy <= r * r:
                        img[y][x] = light if dx * dx + dy * dy > (r - 1.2) ** 2 else dark
        else:
            r = size + 2 * (t - 0.75) / 0.25
            for k in range(12):
                a = 2 * math.pi * k / 12
                put(img, W / 2 + math.cos(a) * r, H - 3 + math.sin(a) * r / 2, light)
        frames.append(img)
    return frames


def main():
    entries = art.palette()
    water = art.nearest(entries, (170, 190, 210))
    shade = art.nearest(entries, (110, 125, 140))
    mud = art.nearest(entries, (110, 85, 50))
    deep = art.nearest(entries, (60, 45, 25))
    write("rain1", splash(4, 3, water, shade))
    write("rain2", splash(5, 4, water, shade))
    write("rain3", splash(6, 5, water, shade))
    write("rain4", splash(7, 6, water, shade))
    write("bubble1", bubble(6, 2, mud, deep))
    write("bubble2", bubble(7, 3, mud, deep))
    write("bubble3", bubble(8, 4, mud, deep))
    write("bubble4", bubble(9, 5, mud, deep))


if __name__ == "__main__":
    main()
