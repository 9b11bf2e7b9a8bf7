#!/usr/bin/env python3
"""Writes the sample tile art: plain patterns in the sample palette, as PPM pictures the tile
sources name with art=FILE. Run it from anywhere; it rewrites the pictures beside this script.

Floors are 160 x 80 pictures of the tile's diamond; walls are 160 x 192 pictures whose bottom
row stands on the tile's drawing point (the x of the diamond's left corner, the y of its bottom
corner), so the diamond's left, top and right corners lie at (0, 152), (80, 112), (160, 152).
"""
import math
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


# Ramps for the other acts. The act palettes give entries 1-12 to the text colours and
# 240-255 to the glyphs' grey ramp, so their art keeps clear of both.
RED = (13, 31)
BLUE = (63, 93)
CYAN = (187, 217)
PURPLE = (156, 186)
EARTH = (218, 239)


def sand(ramp, base, ripple, seed):
    """Wind ripples across the tile, with a little grain."""
    def pixel(u, v, x, y):
        w = math.sin((u * 0.9 + v * 0.35) / 3.2 + 2.0 * noise(seed, u // 20, v // 20))
        return shade(ramp, base + ripple * w + 0.08 * (noise(seed, u, v) - 0.5))
    return pixel


def slabs(ramp, base, spread, size, seam_ramp, seam, seed):
    """Large square slabs in running bond, seams of another ramp."""
    def pixel(u, v, x, y):
        row = v // size
        along = u + (size // 2 if row % 2 else 0)
        if v % size < 2 or along % size < 2:
            return shade(seam_ramp, seam)
        return shade(ramp, base + spread * (noise(seed, row, along // size) - 0.5) + 0.06 * (noise(seed + 1, u, v) - 0.5))
    return pixel


def planks(ramp, base, width, seed):
    """Boards along one map axis, with gaps, grain and nail heads."""
    def pixel(u, v, x, y):
        board = v // width
        length = 40 + int(noise(seed, board) * 40)
        seg = (u + int(noise(seed + 1, board) * 80)) // length
        if v % width == 0 or (u + int(noise(seed + 1, board) * 80)) % length == 0:
            return shade(EARTH, 0.05)
        if v % width in (2, width - 2) and (u + int(noise(seed + 1, board) * 80)) % length in (3, length - 3):
            return shade(GREY, 0.55)
        grain = 0.08 * (noise(seed + 2, board, u // 6) - 0.5) + 0.05 * ((u + 3 * board) % 7 == 0)
        return shade(ramp, base + 0.2 * (noise(seed + 3, board, seg) - 0.5) + grain)
    return pixel


def water(u, v, x, y):
    """Dark water with light caps."""
    n = noise(31, u // 3, v // 2)
    if n > 0.94:
        return shade(CYAN, 0.6)
    return shade(CYAN, 0.2 + 0.12 * noise(32, u // 8, v // 5))


def moss(ramp, base, patches, seed):
    """Another floor with green moss in patches."""
    def wrap(under):
        def pixel(u, v, x, y):
            if noise(seed, u // 12, v // 12) + 0.3 * noise(seed + 1, u // 4, v // 4) > 1.15 - patches:
                return shade(ramp, base + 0.2 * (noise(seed + 2, u, v) - 0.5))
            return under(u, v, x, y)
        return pixel
    return wrap


def cracks(under, ramp, hot, seed, width=1.6):
    """Glowing cracks of a ramp over another floor, along a cell pattern."""
    def pixel(u, v, x, y):
        # Distance to the nearest edge of a jittered 20-unit cell grid.
        cu, cv = u // 20, v // 20
        ju, jv = u % 20 + 6 * (noise(seed, cu, cv) - 0.5), v % 20 + 6 * (noise(seed + 1, cu, cv) - 0.5)
        edge = min(ju, 20 - ju, jv, 20 - jv)
        if edge < width:
            return shade(ramp, hot + 0.15 * (noise(seed + 2, u, v) - 0.5))
        return under(u, v, x, y)
    return pixel


def lava(u, v, x, y):
    """Molten rock: bright swirls in red, a crust of dark rock in places."""
    import math
    n = noise(41, u // 10, v // 10)
    s = math.sin((u + 14 * n) / 5.0) + math.cos((v - 11 * n) / 6.0)
    if noise(42, u // 14, v // 14) > 0.8:
        return shade(GREY, 0.12 + 0.1 * noise(43, u // 2, v // 2))
    if s > 1.2:
        return shade(GOLD, 0.85 + 0.1 * (s - 1.2))
    return shade(RED, 0.55 + 0.22 * s)


def ice(u, v, x, y):
    """Pale ice with long fractures and a sheen."""
    if (u * 3 + v * 2 + int(8 * noise(51, u // 30, v // 30))) % 53 == 0 or (u - 2 * v) % 71 == 0:
        return shade(GREY, 0.98)
    return shade(CYAN, 0.74 + 0.1 * noise(52, (u + v) // 12, 0) + 0.04 * (noise(53, u, v) - 0.5))


def snow(base, seed):
    """Fresh snow: near white with soft drifts and blue shadows."""
    def pixel(u, v, x, y):
        d = noise(seed, u // 16, v // 16) * 0.6 + noise(seed + 1, u // 5, v // 5) * 0.4
        if d < 0.12:
            return shade(GREY, 0.74)
        return shade(GREY, base + 0.12 * d)
    return pixel


def tuft(under, ramp, base, share, seed):
    """Small clumps of another colour over a floor: dry grass, cinders."""
    def pixel(u, v, x, y):
        if noise(seed, u // 3, v // 3) > 1 - share:
            return shade(ramp, base + 0.2 * noise(seed + 1, u, v))
        return under(u, v, x, y)
    return pixel


def checker_of(ramp, light, dark):
    def pixel(u, v, x, y):
        return shade(ramp, light if (u // 10 + v // 10) % 2 else dark)
    return pixel


def blocks(ramp, base, seed, course, length, mortar_ramp, mortar, cap):
    """Walls of dressed blocks: courses of a height, a run length, and a top cap pixel function."""
    def pixel(x, t, light):
        if t >= WALL_RISE - 5:
            return cap(x, t, light)
        row = t // course
        along = x + (length // 2 if row % 2 else 0)
        if t % course == 0 or along % length == 0:
            return shade(mortar_ramp, mortar * light)
        n = noise(seed, row, along // length)
        return shade(ramp, (base + 0.25 * (n - 0.5) + 0.05 * (noise(seed + 1, x, t) - 0.5)) * light + 0.08)
    return pixel


def cap_of(ramp, level):
    def pixel(x, t, light):
        return shade(ramp, level * light)
    return pixel


def snow_cap(x, t, light):
    return shade(GREY, 0.96 if light > 0.8 else 0.85)


def mossy(under, seed):
    """Green streaks running down from a wall's top."""
    def pixel(x, t, light):
        reach = WALL_RISE - 10 - int(40 * noise(seed, x // 6))
        if t > reach and t < WALL_RISE - 5 and noise(seed + 1, x // 2, t // 3) > 0.35:
            return shade(GREEN, (0.3 + 0.2 * noise(seed + 2, x, t)) * light + 0.05)
        return under(x, t, light)
    return pixel


def icicles(under, seed):
    """Icicles hanging under a snowy top."""
    def pixel(x, t, light):
        hang = int(14 * noise(seed, x // 4)) if (x // 4) % 3 == 0 else 0
        if WALL_RISE - 5 - hang <= t < WALL_RISE - 5 and (x % 4) in (1, 2):
            return shade(CYAN, 0.85)
        return under(x, t, light)
    return pixel


def embers(under, seed):
    """Glowing seams in the lower courses of a wall."""
    def pixel(x, t, light):
        if t < 30 and noise(seed, x // 2, t // 2) > 0.93:
            return shade(GOLD, 0.9)
        return under(x, t, light)
    return pixel


def palisade(x, t, light):
    """Upright logs with pointed tops."""
    log = x // 10
    top = WALL_RISE - 1 - abs(x % 10 - 5) - int(4 * noise(61, log))
    if t > top:
        return 0
    if x % 10 == 0:
        return shade(EARTH, 0.05)
    round_ = 1 - abs(x % 10 - 5) / 6.0
    if t % 30 == 12 and x % 10 in (1, 9):
        return shade(GREY, 0.3)  # the lashing
    return shade(EARTH, (0.3 + 0.35 * round_ + 0.1 * (noise(62, log, t // 4) - 0.5)) * light)


def wall_set(prefix, brick):
    """The three wall pictures the wall sources name, all of one look."""
    return {
        prefix + "_left.ppm": wall(["left"], brick),
        prefix + "_right.ppm": wall(["right"], brick),
        prefix + "_corner.ppm": wall(["left", "right"], brick),
    }


def write(palette, name, img):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    body = bytearray()
    for row in img:
        for v in row:
            body += bytes(palette[v])
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (len(img[0]), len(img)) + bytes(body))


def act2_art():
    """Quillhaven and the desert: sand, sandstone paving and sandstone walls."""
    paving = slabs(GOLD, 0.6, 0.18, 20, EARTH, 0.3, 101)
    art = {
        "Act2/Town/art/paving_a.ppm": floor(paving),
        "Act2/Town/art/paving_b.ppm": floor(slabs(GOLD, 0.52, 0.25, 20, EARTH, 0.28, 102)),
        "Act2/Town/art/paving_c.ppm": floor(tuft(paving, GOLD, 0.75, 0.08, 103)),
        "Act2/Town/art/tiles.ppm": floor(slabs(EARTH, 0.7, 0.15, 10, GOLD, 0.35, 104)),
        "Act2/Town/art/sand.ppm": floor(sand(GOLD, 0.66, 0.07, 105)),
        "Act2/Town/art/clay.ppm": floor(ground(EARTH, 0.7, 0.03)),
        "Act2/Town/art/sand_a.ppm": floor(sand(GOLD, 0.62, 0.08, 106)),
        "Act2/Town/art/sand_b.ppm": floor(tuft(sand(GOLD, 0.58, 0.06, 107), EARTH, 0.5, 0.03, 108)),
        "Act2/Town/art/checker.ppm": floor(checker_of(GOLD, 0.7, 0.45)),
        "Act2/Outdoors/art/dunes_a.ppm": floor(sand(GOLD, 0.6, 0.12, 111)),
        "Act2/Outdoors/art/dunes_b.ppm": floor(sand(GOLD, 0.54, 0.12, 112)),
        "Act2/Outdoors/art/dunes_c.ppm": floor(tuft(sand(GOLD, 0.56, 0.1, 113), GREY, 0.5, 0.02, 114)),
        "Act2/Outdoors/art/scrub.ppm": floor(tuft(sand(GOLD, 0.55, 0.06, 115), GREEN, 0.25, 0.06, 116)),
        "Act2/Outdoors/art/hardpan.ppm": floor(cracks(ground(EARTH, 0.72, 0.02), EARTH, 0.3, 117)),
        "Act2/Outdoors/art/stones.ppm": floor(cobbles(GOLD, 0.45, 0.3, 118)),
    }
    art.update(wall_set("Act2/Town/art/wall", blocks(GOLD, 0.62, 121, 12, 28, EARTH, 0.3, cap_of(GOLD, 0.9))))
    return art


def act3_art():
    """Mirewatch: timber docks over dark water, mossy stone and jungle mud, log palisades."""
    flags = slabs(GREY, 0.5, 0.2, 20, GREEN, 0.2, 201)
    mud = ground(EARTH, 0.35, 0.03)
    art = {
        "Act3/Town/art/boards_a.ppm": floor(planks(EARTH, 0.55, 10, 202)),
        "Act3/Town/art/boards_b.ppm": floor(planks(EARTH, 0.45, 10, 203)),
        "Act3/Town/art/boards_c.ppm": floor(moss(GREEN, 0.35, 0.15, 204)(planks(EARTH, 0.5, 10, 205))),
        "Act3/Town/art/flagstones.ppm": floor(moss(GREEN, 0.3, 0.25, 206)(flags)),
        "Act3/Town/art/mud.ppm": floor(tuft(mud, GREEN, 0.3, 0.05, 207)),
        "Act3/Town/art/grass.ppm": floor(ground(GREEN, 0.32, 0.03)),
        "Act3/Town/art/checker.ppm": floor(checker_of(GREEN, 0.55, 0.3)),
        "Act3/Dockside/art/pier.ppm": floor(planks(EARTH, 0.6, 16, 211)),
        "Act3/Dockside/art/water.ppm": floor(water),
        "Act3/Jungle/art/undergrowth.ppm": floor(tuft(ground(GREEN, 0.28, 0.02), GREEN, 0.5, 0.1, 221)),
        "Act3/Jungle/art/leaf_litter.ppm": floor(tuft(ground(GREEN, 0.24, 0.02), EARTH, 0.45, 0.12, 222)),
        "Act3/Jungle/art/mire.ppm": floor(moss(GREEN, 0.35, 0.35, 223)(ground(EARTH, 0.3, 0.02))),
        "Act3/Jungle/art/ferns.ppm": floor(tuft(ground(GREEN, 0.2, 0.03), GREEN, 0.7, 0.18, 224)),
        "Act3/Jungle/art/old_stones.ppm": floor(moss(GREEN, 0.3, 0.4, 225)(slabs(GREY, 0.42, 0.2, 20, GREEN, 0.15, 226))),
        "Act3/Dockside/art/jungle_a.ppm": floor(tuft(ground(GREEN, 0.3, 0.02), EARTH, 0.4, 0.06, 212)),
        "Act3/Dockside/art/jungle_b.ppm": floor(moss(GREEN, 0.45, 0.3, 213)(mud)),
        "Act3/Dockside/art/jungle_c.ppm": floor(tuft(ground(GREEN, 0.22, 0.03), GREEN, 0.6, 0.08, 214)),
    }
    art.update(wall_set("Act3/Town/art/wall", palisade))
    return art


def act4_art():
    """Embercrag and the mesa: dark rock, ash and cinders, cracks of glowing lava."""
    basalt = slabs(GREY, 0.22, 0.12, 20, RED, 0.45, 301)
    rockfloor = ground(GREY, 0.2, 0.03)
    art = {
        "Act4/Town/art/basalt_a.ppm": floor(basalt),
        "Act4/Town/art/basalt_b.ppm": floor(slabs(GREY, 0.3, 0.12, 20, RED, 0.3, 302)),
        "Act4/Town/art/basalt_c.ppm": floor(cracks(basalt, GOLD, 0.8, 303, 0.8)),
        "Act4/Town/art/ash.ppm": floor(ground(GREY, 0.4, 0.02)),
        "Act4/Town/art/cinders.ppm": floor(tuft(rockfloor, RED, 0.6, 0.04, 304)),
        "Act4/Town/art/glow.ppm": floor(cracks(rockfloor, RED, 0.75, 305)),
        "Act4/Town/art/checker.ppm": floor(checker_of(RED, 0.6, 0.3)),
        "Act4/Outdoors/art/rock_a.ppm": floor(cracks(rockfloor, RED, 0.7, 311, 1.0)),
        "Act4/Outdoors/art/rock_b.ppm": floor(ground(PURPLE, 0.18, 0.04)),
        "Act4/Outdoors/art/rock_c.ppm": floor(tuft(ground(GREY, 0.28, 0.02), RED, 0.55, 0.03, 312)),
        "Act4/Outdoors/art/fissures.ppm": floor(cracks(rockfloor, GOLD, 0.85, 313, 2.4)),
        "Act4/Outdoors/art/ash.ppm": floor(ground(GREY, 0.42, 0.03)),
        "Act4/Outdoors/art/obsidian.ppm": floor(slabs(PURPLE, 0.12, 0.1, 40, PURPLE, 0.35, 314)),
        "Act4/Lava/art/crust.ppm": floor(cracks(ground(GREY, 0.15, 0.02), RED, 0.8, 321, 2.0)),
        "Act4/Lava/art/lava.ppm": floor(lava),
        "Act4/Lava/art/crust_b.ppm": floor(cracks(ground(PURPLE, 0.15, 0.02), GOLD, 0.8, 322, 1.2)),
    }
    rock_blocks = blocks(GREY, 0.26, 331, 16, 20, RED, 0.5, cap_of(GREY, 0.4))
    art.update(wall_set("Act4/Town/art/wall", embers(rock_blocks, 332)))
    # The lava maze's walls: rough dark rock with embers low down.
    art.update(wall_set("Act4/Lava/art/rock", embers(lambda x, t, light: rock(x, t, light * 0.6), 333)))
    return art


def act5_art():
    """Frostmantle and the slopes: snow, ice and grey rock, walls capped with snow."""
    stone = slabs(GREY, 0.5, 0.15, 20, BLUE, 0.4, 401)
    art = {
        "Act5/Town/art/snow_a.ppm": floor(snow(0.84, 402)),
        "Act5/Town/art/snow_b.ppm": floor(snow(0.8, 403)),
        "Act5/Town/art/snow_c.ppm": floor(tuft(snow(0.82, 404), GREY, 0.5, 0.02, 405)),
        "Act5/Town/art/flagstones.ppm": floor(tuft(stone, GREY, 0.92, 0.12, 406)),
        "Act5/Town/art/ice.ppm": floor(ice),
        "Act5/Town/art/path.ppm": floor(ground(GREY, 0.68, 0.04)),
        "Act5/Town/art/checker.ppm": floor(checker_of(CYAN, 0.8, 0.6)),
        "Act5/Outdoors/art/snowfield_a.ppm": floor(snow(0.86, 411)),
        "Act5/Outdoors/art/snowfield_b.ppm": floor(snow(0.78, 412)),
        "Act5/Outdoors/art/snowfield_c.ppm": floor(tuft(snow(0.8, 413), GREY, 0.55, 0.03, 414)),
        "Act5/Outdoors/art/ice.ppm": floor(ice),
        "Act5/Outdoors/art/drift.ppm": floor(sand(GREY, 0.86, 0.06, 415)),
        "Act5/Outdoors/art/frost.ppm": floor(tuft(ground(CYAN, 0.7, 0.02), GREY, 0.95, 0.08, 416)),
        "Act5/Outdoors/art/rock_a.ppm": floor(tuft(ground(GREY, 0.4, 0.04), GREY, 0.9, 0.08, 421)),
        "Act5/Outdoors/art/rock_b.ppm": floor(tuft(ground(GREY, 0.34, 0.05), GREY, 0.92, 0.12, 422)),
        "Act5/Outdoors/art/rock_c.ppm": floor(cobbles(GREY, 0.45, 0.3, 423)),
        "Act5/Outdoors/art/scree.ppm": floor(cobbles(GREY, 0.35, 0.4, 424)),
    }
    frost = blocks(GREY, 0.55, 431, 12, 24, BLUE, 0.35, snow_cap)
    art.update(wall_set("Act5/Town/art/wall", icicles(frost, 432)))
    return art


# Props stand on the centre of their tile's diamond: (80, 152) of a 160 x 192 picture.
PROP_X, PROP_Y = 80, 152


def prop(paint):
    """A free-standing piece: paint(x, y) gives an index or 0 for each pixel."""
    return [[paint(x, y) for x in range(WALL_W)] for y in range(WALL_H)]


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def lit(ramp, x, y, cx, cy, r, base, seed):
    """A ball's shade: lighter towards its upper left, with a little grain."""
    t = base + 0.25 * ((cx - x) + (cy - y)) / (2 * r) + 0.1 * (noise(seed, x // 3, y // 3) - 0.5)
    return shade(ramp, t)


def tree(seed):
    def paint(x, y):
        for k in range(3):
            cx = PROP_X + int(30 * (noise(seed, k) - 0.5))
            cy = 60 + 14 * k + int(10 * noise(seed + 1, k))
            r = 34 - 4 * k
            if in_ellipse(x, y, cx, cy, r, r * 0.85) and noise(seed + 2, x // 4, y // 4) > 0.08:
                return lit(GREEN, x, y, cx, cy, r, 0.35, seed + 3)
        if abs(x - PROP_X) <= 5 and 90 <= y <= PROP_Y:
            return shade(BROWN, 0.2 + 0.04 * (x - PROP_X) / 5 + 0.05 * noise(seed + 4, y // 3))
        return 0
    return prop(paint)


def bush(seed):
    def paint(x, y):
        for k in range(3):
            cx, cy = PROP_X - 22 + 22 * k, PROP_Y - 14 - int(10 * noise(seed, k))
            if in_ellipse(x, y, cx, cy, 20, 16) and noise(seed + 1, x // 3, y // 3) > 0.1:
                return lit(GREEN, x, y, cx, cy, 20, 0.3, seed + 2)
        return 0
    return prop(paint)


def boulder(ramp, base, seed, rx=36, ry=26):
    def paint(x, y):
        cy = PROP_Y - ry + 6
        if in_ellipse(x, y, PROP_X, cy, rx, ry) and y <= PROP_Y + 4:
            if noise(seed, x // 5, y // 5) > 0.93:
                return shade(GREEN, 0.3)  # lichen
            return lit(ramp, x, y, PROP_X, cy, rx, base, seed + 1)
        return 0
    return prop(paint)


def column(ramp, base, top, broken, seed):
    """A stone post from the ground up to row top; a broken one has a jagged head."""
    def paint(x, y):
        if abs(x - PROP_X) > 16 or y > PROP_Y:
            return 0
        head = top + (int(14 * noise(seed, x // 4)) if broken else 0)
        if y < head:
            return 0
        if (PROP_Y - y) % 18 == 0:
            return shade(ramp, base * 0.5)
        return shade(ramp, base + 0.2 * (PROP_X - x) / 16 + 0.08 * (noise(seed + 1, x // 3, y // 3) - 0.5))
    return prop(paint)


def headstone(seed):
    def paint(x, y):
        if abs(x - PROP_X) <= 14 and 112 <= y <= PROP_Y and not (y < 122 and abs(x - PROP_X) > 14 - (122 - y)):
            if abs(x - PROP_X) <= 1 and 118 <= y <= 136 or 124 <= y <= 126 and abs(x - PROP_X) <= 6:
                return shade(GREY, 0.2)  # the cross cut in it
            return shade(GREY, 0.55 + 0.1 * (noise(seed, x // 2, y // 2) - 0.5))
        if in_ellipse(x, y, PROP_X, PROP_Y + 2, 26, 6):
            return shade(BROWN, 0.3)
        return 0
    return prop(paint)


def tent(seed):
    def paint(x, y):
        half = (y - 80) * 0.75
        if 80 <= y <= PROP_Y and abs(x - PROP_X) <= half:
            if abs(x - PROP_X) <= half * 0.25 and y > 120:
                return shade(BROWN, 0.08)  # the opening
            return shade(GOLD, 0.45 + 0.25 * (PROP_X - x) / max(half, 1) * 0.5 + 0.05 * noise(seed, x // 3, y))
        return 0
    return prop(paint)


def hut(wall_ramp, seed):
    """A small house: log walls under a roof of straw."""
    def paint(x, y):
        if abs(x - PROP_X) <= 44 and 116 <= y <= PROP_Y:
            if abs(x - PROP_X) <= 8 and y >= 130:
                return shade(BROWN, 0.08)  # the door
            return shade(wall_ramp, 0.45 + 0.15 * ((y // 6) % 2) + 0.05 * noise(seed, x // 4, y // 6))
        half = (y - 72) * 1.2
        if 72 <= y < 116 and abs(x - PROP_X) <= half:
            return shade(GOLD, 0.5 + 0.2 * noise(seed + 1, x // 2, y // 4))
        return 0
    return prop(paint)


def posts(count, rail, ramp, seed):
    """Upright posts in a row across the tile, with rails between them when rail."""
    def paint(x, y):
        spacing = WALL_W // count
        at = x % spacing
        left = PROP_Y - (x - spacing // 2) // 4 if False else PROP_Y
        if 6 <= at <= 12 and 104 <= y <= left:
            return shade(ramp, 0.3 + 0.1 * noise(seed, x // spacing, y // 4))
        if rail and 12 <= x <= WALL_W - 12 and (y in range(114, 118) or y in range(132, 136)):
            return shade(ramp, 0.45 + 0.05 * noise(seed + 1, x // 5))
        return 0
    return prop(paint)


def arch(seed):
    """Two posts and a lintel: a gate through a fence."""
    def paint(x, y):
        if (abs(x - 40) <= 6 or abs(x - 120) <= 6) and 80 <= y <= PROP_Y:
            return shade(BROWN, 0.28 + 0.08 * noise(seed, x // 3, y // 4))
        if 34 <= x <= 126 and 78 <= y <= 88:
            return shade(BROWN, 0.4 + 0.06 * noise(seed + 1, x // 4))
        return 0
    return prop(paint)


def well(seed):
    def paint(x, y):
        if in_ellipse(x, y, PROP_X, 136, 30, 12):
            return shade(BLUE, 0.15)  # the water far down
        if in_ellipse(x, y, PROP_X, 136, 38, 16) or (abs(x - PROP_X) <= 38 and 136 <= y <= 148 and
                                                      in_ellipse(x, y, PROP_X, 136, 38, 18)):
            return shade(GREY, 0.45 + 0.2 * noise(seed, x // 6, y // 4))
        if (abs(x - (PROP_X - 34)) <= 2 or abs(x - (PROP_X + 34)) <= 2) and 96 <= y <= 136:
            return shade(BROWN, 0.3)
        if abs(x - PROP_X) <= 36 and 94 <= y <= 98:
            return shade(BROWN, 0.4)
        return 0
    return prop(paint)


def cave_mound(seed):
    def paint(x, y):
        if in_ellipse(x, y, PROP_X, PROP_Y - 6, 22, 20) and y <= PROP_Y:
            return shade(BROWN, 0.03)  # the dark mouth
        if in_ellipse(x, y, PROP_X, PROP_Y, 60, 44) and y <= PROP_Y + 2:
            return lit(GREY, x, y, PROP_X, PROP_Y - 22, 60, 0.35, seed)
        return 0
    return prop(paint)


def planks_prop(seed):
    """A plank bridge with its rails."""
    def paint(x, y):
        if abs((x - PROP_X) / 2 + (y - PROP_Y)) <= 14 and 20 <= x <= 140:
            if x % 10 == 0:
                return shade(BROWN, 0.15)
            return shade(BROWN, 0.45 + 0.1 * noise(seed, x // 10))
        return 0
    return prop(paint)


def shadow_blot():
    def paint(x, y):
        return shade(GREY, 0.05) if in_ellipse(x, y, PROP_X + 14, PROP_Y, 46, 16) else 0
    return prop(paint)


def doorway(side, glow_ramp, glow):
    """A warp wall: a stone frame on one face around an opening that glows."""
    def brick(x, t, light):
        u = x if side == "left" else WALL_W - 1 - x
        if 22 <= u <= 58 and t < 70 and not (t > 58 and (u - 40) ** 2 + (t - 58) ** 2 > 18 ** 2):
            return shade(glow_ramp, glow + 0.1 * noise(71, x // 2, t // 2))
        return shade(GREY, (0.5 + 0.15 * noise(72, t // 8, (x + 8 * ((t // 8) % 2)) // 16)) * light)
    return wall([side], brick)


def rune_floor(ramp, base, glow):
    """A warp's floor: flagstones with a ring of glowing marks."""
    stones = slabs(GREY, base, 0.1, 20, GREY, 0.2, 81)

    def pixel(u, v, x, y):
        d = math.hypot(u - 40, v - 40)
        if 24 <= d <= 28 or (d < 24 and (int(math.degrees(math.atan2(v - 40, u - 40))) // 30) % 3 == 0 and d > 18):
            return shade(ramp, glow)
        return stones(u, v, x, y)
    return pixel


def running_water(frame):
    """Water whose caps move one step a frame."""
    def pixel(u, v, x, y):
        w = math.sin((u + v) / 6.0 + frame * math.pi / 2) + 0.6 * math.sin((u - v) / 9.0)
        if w > 1.3:
            return shade(CYAN, 0.6)
        return shade(BLUE, 0.35 + 0.12 * w)
    return pixel


def act1_outdoor_art():
    """The wilderness of the first act: meadows, earth, river, cliffs and the pieces on them."""
    grass = ground(GREEN, 0.42, 0.02)
    art = {
        "Act1/Outdoors/art/grass_a.ppm": floor(grass),
        "Act1/Outdoors/art/grass_b.ppm": floor(ground(GREEN, 0.36, 0.03)),
        "Act1/Outdoors/art/grass_c.ppm": floor(tuft(grass, GOLD, 0.55, 0.05, 501)),
        "Act1/Outdoors/art/meadow.ppm": floor(tuft(grass, GOLD, 0.8, 0.03, 502)),
        "Act1/Outdoors/art/earth.ppm": floor(ground(BROWN, 0.4, 0.05)),
        "Act1/Outdoors/art/stony.ppm": floor(tuft(ground(GREEN, 0.38, 0.02), GREY, 0.6, 0.07, 503)),
        "Act1/Outdoors/art/road.ppm": floor(tuft(ground(BROWN, 0.5, 0.02), GREY, 0.55, 0.05, 505)),
        "Act1/Outdoors/art/lit.ppm": floor(tuft(ground(GOLD, 0.45, 0.03), GREEN, 0.45, 0.1, 504)),
        "Act1/Outdoors/art/checker.ppm": floor(checker_of(GREEN, 0.55, 0.3)),
        "Act1/Outdoors/art/tree_a.ppm": tree(511),
        "Act1/Outdoors/art/tree_b.ppm": tree(512),
        "Act1/Outdoors/art/bush_a.ppm": bush(513),
        "Act1/Outdoors/art/bush_b.ppm": bush(514),
        "Act1/Outdoors/art/boulder_a.ppm": boulder(GREY, 0.4, 515),
        "Act1/Outdoors/art/boulder_b.ppm": boulder(GREY, 0.32, 516, 28, 22),
        "Act1/Outdoors/art/ruin_a.ppm": column(GREY, 0.5, 70, True, 517),
        "Act1/Outdoors/art/ruin_b.ppm": column(GREY, 0.42, 110, True, 518),
        "Act1/Outdoors/art/tent.ppm": tent(519),
        "Act1/Outdoors/art/campfire.ppm": boulder(RED, 0.6, 520, 16, 10),
        "Act1/Outdoors/art/grave_a.ppm": headstone(521),
        "Act1/Outdoors/art/grave_b.ppm": headstone(522),
        "Act1/Outdoors/art/bridge.ppm": planks_prop(523),
        "Act1/Outdoors/art/cottage.ppm": hut(BROWN, 524),
        "Act1/Outdoors/art/fence_a.ppm": posts(4, True, BROWN, 525),
        "Act1/Outdoors/art/fence_b.ppm": posts(3, False, BROWN, 526),
        "Act1/Outdoors/art/gate.ppm": arch(527),
        "Act1/Outdoors/art/milestone.ppm": column(GREY, 0.6, 128, False, 528),
        "Act1/Outdoors/art/tower_a.ppm": column(GREY, 0.45, 8, False, 529),
        "Act1/Outdoors/art/tower_b.ppm": column(GREY, 0.4, 30, True, 530),
        "Act1/Outdoors/art/well.ppm": well(531),
        "Act1/Outdoors/art/cave_a.ppm": cave_mound(532),
        "Act1/Outdoors/art/cave_b.ppm": boulder(GREY, 0.3, 533, 44, 30),
        "Act1/Outdoors/art/shrine_a.ppm": column(GOLD, 0.55, 90, False, 534),
        "Act1/Outdoors/art/shrine_b.ppm": column(GOLD, 0.45, 100, True, 535),
        "Act1/Outdoors/art/shadow.ppm": shadow_blot(),
        "Act1/Outdoors/art/cave_mouth.ppm": doorway("left", BROWN, 0.04),
        "Act1/Outdoors/art/cave_mouth_lit.ppm": doorway("left", GOLD, 0.7),
    }
    for k in range(4):
        art["Act1/Outdoors/art/river_%d.ppm" % k] = floor(running_water(k))
    earth_rock = lambda x, t, light: shade(BROWN, (0.25 + 0.2 * noise(23, x // 4, t // 4)) * light) \
        if noise(24, x // 7, t // 5) > 0.2 else rock(x, t, light)
    art.update(wall_set("Act1/Outdoors/art/cliff", earth_rock))
    art.update(wall_set("Act1/Outdoors/art/drystone", blocks(GREY, 0.5, 541, 10, 18, GREY, 0.2, cap_of(GREEN, 0.35))))
    # Warps: a stone doorway on either face, and the warp floors, plain and lit.
    art["Act1/Barracks/art/door_left.ppm"] = doorway("left", PURPLE, 0.55)
    art["Act1/Barracks/art/door_right.ppm"] = doorway("right", PURPLE, 0.55)
    art["Act1/Barracks/art/warp_floor.ppm"] = floor(rune_floor(PURPLE, 0.45, 0.5))
    art["Act1/Barracks/art/warp_floor_lit.ppm"] = floor(rune_floor(GOLD, 0.55, 0.9))
    return art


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
        "Act1/Caves/art/earth_lit.ppm": floor(ground(GOLD, 0.45, 0.05)),
        "Act1/Caves/art/checker.ppm": floor(checker),
        "Act1/Caves/art/rock_left.ppm": wall(["left"], rock),
        "Act1/Caves/art/rock_right.ppm": wall(["right"], rock),
        "Act1/Caves/art/rock_corner.ppm": wall(["left", "right"], rock),
    }
    art.update(act1_outdoor_art())
    art.update(act2_art())
    art.update(act3_art())
    art.update(act4_art())
    art.update(act5_art())
    for name, img in art.items():
        write(palette, name, img)


if __name__ == "__main__":
    main()
