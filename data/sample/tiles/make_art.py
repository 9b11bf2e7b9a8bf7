#!/usr/bin/env python3
"""Writes the sample tile art: plain patterns in the sample palette, as PPM pictures the tile
sources name with art=FILE. Run it from anywhere; it rewrites the pictures beside this script.

Floors are 160 x 80 pictures of the tile's diamond; walls are 160 x 192 pictures whose bottom
row stands on the tile's drawing point (the x of the diamond's left corner, the y of its bottom
corner), so the diamond's left, top and right corners lie at (0, 152), (80, 112), (160, 152).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PALETTE = os.path.join(HERE, "..", "sprites", "palette.ppm")

# The sample palette's ramps: (first index, last index), dark to light.
GREY = (94, 124)
GOLD = (125, 155)
GREEN = (32, 62)
BROWN = (218, 253)

FLOOR_W, FLOOR_H = 160, 80
WALL_W, WALL_H = 160, 192
WALL_RISE = 96  # how far a wall face rises above its base line


def read_palette():
    """The entries of the sample palette, a P6 picture written one field a line."""
    magic, size, depth, px = open(PALETTE, "rb").read().split(b"\n", 3)
    assert magic == b"P6" and depth == b"255"
    count = int(size.split()[0]) * int(size.split()[1])
    return [tuple(px[i * 3:i * 3 + 3]) for i in range(count)]


def shade(ramp, t):
    """The ramp's entry at t in [0, 1]."""
    lo, hi = ramp
    t = min(max(t, 0.0), 1.0)
    return lo + int(round(t * (hi - lo)))


def noise(*k):
    """A small deterministic hash in [0, 1)."""
    h = 2166136261
    for v in k:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 0x5BD1E995) & 0xFFFFFFFF
    h ^= h >> 15
    return (h & 0xFFFF) / 65536.0


def diamond_pixels():
    """The pixels the 5 x 5 diamond blocks of a floor cover: the only ones a floor keeps."""
    cover = set()
    for r in range(5):
        for c in range(5):
            bx, by = 64 + 16 * (c - r), 8 * (r + c)
            for row in range(15):
                start, n = (14 - 2 * row, 4 * (row + 1)) if row <= 7 else (2 * (row - 7), 4 * (15 - row))
                cover.update((bx + start + i, by + row) for i in range(n))
    return cover


DIAMOND = diamond_pixels()


def map_coords(x, y):
    """The floor pixel's position along the tile's two map axes, 0 to 80 each."""
    return (x - 80) / 2 + y, y - (x - 80) / 2


def floor(pixel):
    img = [[0] * FLOOR_W for _ in range(FLOOR_H)]
    for y in range(FLOOR_H):
        for x in range(FLOOR_W):
            if (x, y) in DIAMOND:
                u, v = map_coords(x, y)
                img[y][x] = pixel(int(u), int(v), x, y)
    return img


def cobbles(ramp, base, spread, seed):
    def pixel(u, v, x, y):
        cu, cv = u // 16, (v + (8 if (u // 16) % 2 else 0)) // 16
        if u % 16 < 2 or (v + (8 if (u // 16) % 2 else 0)) % 16 < 2:
            return shade(BROWN, 0.25)
        return shade(ramp, base + spread * (noise(seed, cu, cv) - 0.5) + 0.06 * (noise(seed, u, v) - 0.5))
    return pixel


def flagstones(u, v, x, y):
    if u % 40 < 2 or v % 40 < 2:
        return shade(GREY, 0.2)
    return shade(GREY, 0.62 + 0.1 * (noise(7, u // 40, v // 40) - 0.5) + 0.05 * (noise(8, u, v) - 0.5))


def ground(ramp, base, speck):
    def pixel(u, v, x, y):
        n = noise(11, u // 2, v // 2)
        if n > 1 - speck:
            return shade(GREY, 0.55)
        return shade(ramp, base + 0.16 * (n - 0.5))
    return pixel


def checker(u, v, x, y):
    return shade(GREY, 0.7 if (u // 10 + v // 10) % 2 else 0.45)


# Walls: faces along the diamond's two far edges. (x, wy) has wy = row - WALL_H, so the
# drawing point is wy = 0 and the far edges run from (0, -40) over (80, -80) to (160, -40).
def left_base(x):
    return -40 - x // 2


def right_base(x):
    return -80 + (x - 80) // 2


def wall(faces, brick):
    img = [[0] * WALL_W for _ in range(WALL_H)]
    for row in range(WALL_H):
        wy = row - WALL_H
        for x in range(WALL_W):
            for side in faces:
                if side == "left" and x < 80:
                    base, light = left_base(x), 1.0
                elif side == "right" and x >= 80:
                    base, light = right_base(x), 0.7
                else:
                    continue
                t = base - 1 - wy  # height above the base line
                if 0 <= t < WALL_RISE:
                    img[row][x] = brick(x, t, light)
    return img


def bricks(ramp, seed):
    def pixel(x, t, light):
        if t >= WALL_RISE - 4:  # the coping along the top
            return shade(GREY, 0.8 * light)
        course = t // 8
        along = x + (8 if course % 2 else 0)
        if t % 8 == 0 or along % 16 == 0:
            return shade(GREY, 0.25 * light)
        return shade(ramp, (0.5 + 0.25 * (noise(seed, course, along // 16) - 0.5)) * light + 0.1)
    return pixel


def rock(x, t, light):
    n = noise(21, x // 3, t // 3) + 0.5 * noise(22, x // 9, t // 7)
    if n > 1.35:
        return shade(BROWN, 0.2)
    return shade(GREY, (0.3 + 0.25 * n) * light)


def write(palette, name, img):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    body = bytearray()
    for row in img:
        for v in row:
            body += bytes(palette[v])
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (len(img[0]), len(img)) + bytes(body))


def main():
    palette = read_palette()
    art = {
        "Act1/Town/art/cobbles_a.ppm": floor(cobbles(GREY, 0.55, 0.2, 1)),
        "Act1/Town/art/cobbles_b.ppm": floor(cobbles(GOLD, 0.45, 0.2, 2)),
        "Act1/Town/art/cobbles_c.ppm": floor(cobbles(GREY, 0.4, 0.35, 3)),
        "Act1/Town/art/flagstones.ppm": floor(flagstones),
        "Act1/Town/art/dirt.ppm": floor(ground(BROWN, 0.45, 0.04)),
        "Act1/Town/art/grass.ppm": floor(ground(GREEN, 0.4, 0.02)),
        "Act1/Town/art/checker.ppm": floor(checker),
        "Act1/Town/art/wall_left.ppm": wall(["left"], bricks(GOLD, 4)),
        "Act1/Town/art/wall_right.ppm": wall(["right"], bricks(GOLD, 4)),
        "Act1/Town/art/wall_corner.ppm": wall(["left", "right"], bricks(GOLD, 4)),
        "Act1/Caves/art/earth_a.ppm": floor(ground(BROWN, 0.35, 0.05)),
        "Act1/Caves/art/earth_b.ppm": floor(ground(BROWN, 0.28, 0.08)),
        "Act1/Caves/art/earth_c.ppm": floor(ground(GREY, 0.3, 0.05)),
        "Act1/Caves/art/pebbles.ppm": floor(cobbles(BROWN, 0.4, 0.3, 5)),
        "Act1/Caves/art/checker.ppm": floor(checker),
        "Act1/Caves/art/rock_left.ppm": wall(["left"], rock),
        "Act1/Caves/art/rock_right.ppm": wall(["right"], rock),
        "Act1/Caves/art/rock_corner.ppm": wall(["left", "right"], rock),
    }
    for name, img in art.items():
        write(palette, name, img)


if __name__ == "__main__":
    main()
