#!/usr/bin/env python3
"""The plain ranged attack's missiles: an arrow, a thrown weapon and a crossbow bolt, each one
frame in 16 directions, drawn along the direction's line on screen. Writes <name>.ppm (the
16 frames side by side, 24 x 24 each) and <name>.txt (the description mxtool sprite build
reads) beside this script. Usage: make_missile_art.py. Colours are entries of palette.ppm, at
most two a picture, so every 4 x 4 cell of the compressed form holds few enough."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 24
DIRECTIONS = 16


def palette():
    with open(os.path.join(HERE, "palette.ppm"), "rb") as f:
        data = f.read()
    # P6, width, height, max, one whitespace, then the pixels
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    pixels = data[at:]
    return [tuple(pixels[i:i + 3]) for i in range(0, len(pixels), 3)]


def nearest(entries, rgb):
    best = min(range(1, len(entries)), key=lambda i: sum((a - b) ** 2 for a, b in zip(entries[i], rgb)))
    return entries[best]


def file_order(sector, n):
    # The file's order of a direction sector, as the sprite reader maps it.
    if n <= 2:
        return 0
    if n == 4:
        return sector
    if n == 8:
        return (sector - 1) // 2 if sector & 1 else 4 + sector // 2
    return n // 2 + (sector - 1) // 2 if sector & 1 else file_order(sector // 2, n // 2)


def screen_vector(direction64):
    # Direction 0 steps +y in subtiles, turning towards -x as it grows; subtiles to screen.
    angle = math.radians(90 + direction64 * 45 / 8)
    vx, vy = math.cos(angle), math.sin(angle)
    sx, sy = (vx - vy) * 16, (vx + vy) * 8
    length = math.hypot(sx, sy)
    return sx / length, sy / length


def write(name, image, directions, maker="make_missile_art.py"):
    """The picture (directions frames of SIZE x SIZE side by side) and its description."""
    width = SIZE * directions
    with open(os.path.join(HERE, name + ".ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, SIZE))
        for row in image:
            f.write(bytes(c for pixel in row for c in pixel))
    lines = ["# Our own art: %s.txt, drawn by %s." % (name, maker), "format dcc",
             "directions %d" % directions, "frames 1", "palette palette.ppm"]
    for d in range(directions):
        lines.append("frame %d 0 %s.ppm -%d %d %d 0 %d %d" % (d, name, SIZE // 2, SIZE // 2, d * SIZE, SIZE, SIZE))
    with open(os.path.join(HERE, name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def draw(name, parts, maker="make_missile_art.py", blot=None):
    """parts: (from, to, thickness, colour) along the line, -1 the tail and 1 the head; blot
    (radius, colour) a round spot at the centre under them."""
    width = SIZE * DIRECTIONS
    image = [[(0, 0, 0)] * width for _ in range(SIZE)]
    for sector in range(DIRECTIONS):
        column = file_order(sector, DIRECTIONS)
        ux, uy = screen_vector(sector * 4)
        half = SIZE / 2 - 2
        if blot:
            radius, colour = blot
            for py in range(SIZE):
                for px in range(SIZE):
                    if (px - SIZE / 2) ** 2 + ((py - SIZE / 2) * 2) ** 2 <= radius * radius:
                        image[py][column * SIZE + px] = colour
        for start, end, thick, colour in parts:
            steps = 40
            for k in range(steps + 1):
                t = start + (end - start) * k / steps
                cx, cy = SIZE / 2 + ux * t * half, SIZE / 2 + uy * t * half
                for ox in range(-thick // 2, thick - thick // 2):
                    for oy in range(-thick // 2, thick - thick // 2):
                        px, py = int(round(cx + ox)), int(round(cy + oy))
                        if 0 <= px < SIZE and 0 <= py < SIZE:
                            image[py][column * SIZE + px] = colour
    write(name, image, DIRECTIONS, maker)


def main():
    entries = palette()
    wood = nearest(entries, (150, 100, 50))
    steel = nearest(entries, (210, 210, 220))
    dark = nearest(entries, (90, 90, 100))
    draw("arrow", [(-1.0, 0.55, 1, wood), (0.55, 1.0, 2, steel)])
    draw("thrown", [(-0.6, 0.2, 2, wood), (0.2, 0.7, 3, steel)])
    draw("quarrel", [(-0.6, 0.4, 2, dark), (0.4, 0.8, 2, steel)])


if __name__ == "__main__":
    main()
