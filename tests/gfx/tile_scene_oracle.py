#!/usr/bin/env python3
"""An independent writer and reference of tile pictures, from the tile file's own bytes.

  tile_scene_oracle.py write DIR    writes DIR/palette.ppm, DIR/tiles.dt1 and DIR/scene.txt
  tile_scene_oracle.py compare DIR  decodes DIR/tiles.dt1 itself, builds the picture the scene
                                    should give and compares DIR/out.ppm with it; prints
                                    "compared N off M"; pixels that DIR/mask.ppm (when
                                    present) marks non-zero are left to the caller

Nothing here shares code with the game: the file layout, the block codings and the drawing
rules (flat view, even light) are written from the format's description.
"""
import os
import struct
import sys

PALETTE = [(0, 0, 0), (255, 0, 0), (0, 132, 255), (66, 255, 66), (132, 66, 0), (16, 206, 90), (247, 247, 8),
           (99, 99, 99)]
BACKGROUND = 7
W, H = 640, 480
FLOOR_AT = (40, 300, 255)  # diamond top-left, light level
WALL_AT = (300, 400, 128)  # standing point, light level
DAMAGED_AT = (500, 200, 255)
TOLERANCE = 3

SCENE = """palette palette.ppm
fill 0 0 640 480 %d 5
tile tiles.dt1 0 0 0 %d %d %d
tile tiles.dt1 1 0 0 %d %d %d
tile tiles.dt1 2 0 0 %d %d %d
""" % ((BACKGROUND,) + FLOOR_AT + WALL_AT + DAMAGED_AT)


def floor_index(x, y):
    return 1 + (x // 8 + y // 4) % 6


def wall_index(x, y):
    return 1 + (x // 4 + (y + 96) // 3) % 6


def diamond_row(r):
    """(first column, width) of row r of a 32 x 15 diamond block."""
    return (14 - 2 * r, 4 * (r + 1)) if r <= 7 else (2 * (r - 7), 4 * (15 - r))


def floor_blocks():
    blocks = []
    for r in range(5):
        for c in range(5):
            bx, by = 64 + 16 * (c - r), 8 * (r + c)
            rle = (r + c) % 2 == 1
            data = bytearray()
            for row in range(15):
                start, n = diamond_row(row)
                pixels = bytes(floor_index(bx + start + i, by + row) for i in range(n))
                data += (bytes([start, n]) + pixels + b"\0\0") if rle else pixels
            blocks.append((bx, by, 0x1 | (0x4 if rle else 0), bytes(data)))
    return blocks


def wall_block(bx, by, c):
    data = bytearray()
    for y in range(32):
        skip = (y + 3 * c) % 6
        count = 32 - skip - y % 4
        data += bytes([skip, count]) + bytes(wall_index(bx + skip + i, by + y) for i in range(count)) + b"\0\0"
    return (bx, by, 0, bytes(data))


def wall_blocks():
    return [wall_block(32 * c, -32 * (r + 1), c) for r in range(3) for c in range(5)]


def encode(tiles):
    """tiles: list of (orientation, direction, blocks, bad block indexes)."""
    header = 276
    records = bytearray()
    block_data = bytearray()
    at = header + 96 * len(tiles)
    for orientation, direction, blocks, bad in tiles:
        heads = bytearray()
        body = bytearray()
        for i, (x, y, flags, data) in enumerate(blocks):
            offset = 20 * len(blocks) + len(body)
            if i in bad:
                offset += 1000  # past the tile's block data
            heads += struct.pack("<hhHHHHII", x, y, 0, 0, flags, len(data), 0, offset)
            body += data
        size = len(heads) + len(body)
        rec = bytearray(96)
        struct.pack_into("<i", rec, 0, direction)
        struct.pack_into("<III", rec, 20, orientation, 0, 0)
        struct.pack_into("<I", rec, 32, 1)
        struct.pack_into("<III", rec, 72, at + len(block_data), size, len(blocks))
        records += rec
        block_data += heads + body
    head = bytearray(header)
    struct.pack_into("<II", head, 0, 7, 2)
    struct.pack_into("<II", head, 268, len(tiles), header)
    return bytes(head + records + block_data)


def write(folder):
    with open(folder + "/palette.ppm", "wb") as f:
        f.write(b"P6\n%d 1\n255\n" % len(PALETTE) + bytes(v for c in PALETTE for v in c))
    damaged = [wall_block(0, -32, 0), wall_block(32, -32, 1)]
    with open(folder + "/tiles.dt1", "wb") as f:
        f.write(encode([(0, 0, floor_blocks(), ()), (1, 3, wall_blocks(), ()), (2, 3, damaged, (1,))]))
    with open(folder + "/scene.txt", "w") as f:
        f.write(SCENE)


# --- the reference: read the file back by the format alone ---------------------------------

def read_tiles(path):
    b = open(path, "rb").read()
    version, flags = struct.unpack_from("<II", b, 0)
    count, offset = struct.unpack_from("<II", b, 268)
    assert version == 7 and flags & 2
    tiles = {}
    for t in range(count):
        rec = offset + 96 * t
        orientation = struct.unpack_from("<I", b, rec + 20)[0]
        data_at, size, nblocks = struct.unpack_from("<III", b, rec + 72)
        data = b[data_at:data_at + size]
        blocks = []
        for i in range(nblocks):
            x, y, _, _, bflags, length, _, off = struct.unpack_from("<hhHHHHII", data, 20 * i)
            if off + length <= size:  # a block outside its tile's data is left out
                blocks.append((x, y, bflags, data[off:off + length]))
        tiles[orientation] = blocks
    return tiles


def decode_rle(data, rows):
    """{(x, y): index} of run-length rows; (0, 0) ends a row."""
    out, at = {}, 0
    for y in range(rows):
        x = 0
        while True:
            skip, n = data[at], data[at + 1]
            at += 2
            if skip == 0 and n == 0:
                break
            x += skip
            for i in range(n):
                out[(x + i, y)] = data[at + i]
            at += n
            x += n
    return out


def decode_diamond(data):
    out, at = {}, 0
    for y in range(15):
        start, n = diamond_row(y)
        for i in range(n):
            out[(start + i, y)] = data[at + i]
        at += n
    return out


def read_ppm(path):
    b = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while b[at:at + 1].isspace():
            at += 1
        start = at
        while not b[at:at + 1].isspace():
            at += 1
        fields.append(b[start:at])
    assert fields[0] == b"P6"
    w, h = int(fields[1]), int(fields[2])
    return w, h, b[at + 1:at + 1 + 3 * w * h]


def compare(folder):
    tiles = read_tiles(folder + "/tiles.dt1")
    w, h, got = read_ppm(folder + "/out.ppm")
    assert (w, h) == (W, H), (w, h)
    # expected[y][x]: None = not compared, else (low, high) per channel
    bg = PALETTE[BACKGROUND]
    expected = [[(bg, bg)] * W for _ in range(H)]

    # Floor: one texture of the 160 x 80 image, drawn 1:1 under full light. Inside the grid's
    # inner 3 x 3 cells the texture coordinates are exact; in the outer ring they are pulled up
    # to two texels inward and filtered, so a pixel there may take any mixture of the texels
    # within two of its own; the diamond's edge itself is not compared.
    image = {}
    for bx, by, bflags, data in tiles[0]:
        if bflags & 1:
            cells = decode_rle(data, 15) if bflags & 4 else decode_diamond(data)
            for (x, y), v in cells.items():
                image[(bx + x, by + y)] = v
    fx, fy, level = FLOOR_AT
    for y in range(80):
        for x in range(160):
            d = abs(x + 0.5 - 80) / 80 + abs(y + 0.5 - 40) / 40
            if d > 1.08:
                continue
            px, py = fx + x, fy + y
            if d > 0.94:
                expected[py][px] = None
                continue
            near = [image.get((x + i, y + j), 0) for i in range(-2, 3) for j in range(-2, 3)]
            if d <= 0.58 and image.get((x, y), 0):
                c = tuple(v * level // 255 for v in PALETTE[image[(x, y)]])
                expected[py][px] = (c, c)
            elif 0 not in near:
                colours = [PALETTE[v] for v in near]
                expected[py][px] = (tuple(min(c[k] for c in colours) for k in range(3)),
                                    tuple(max(c[k] for c in colours) for k in range(3)))
            else:
                expected[py][px] = None

    # Walls: one 32 x 32 quad a block at (x + block x, y + block y), nearest texels, black
    # transparent, the texel scaled by the light level.
    for orientation, (wx, wy, level) in ((1, WALL_AT), (2, DAMAGED_AT)):
        for bx, by, bflags, data in tiles[orientation]:
            for (x, y), v in decode_rle(data, 32).items():
                if v:
                    c = tuple(ch * level // 255 for ch in PALETTE[v])
                    expected[wy + by + y][wx + bx + x] = (c, c)

    mask = None
    if os.path.exists(folder + "/mask.ppm"):
        mw, mh, mask = read_ppm(folder + "/mask.ppm")
        assert (mw, mh) == (W, H), (mw, mh)
    compared = off = 0
    for y in range(H):
        for x in range(W):
            e = expected[y][x]
            if e is None or (mask and mask[3 * (y * W + x)]):
                continue
            compared += 1
            at = 3 * (y * W + x)
            if any(got[at + k] < e[0][k] - TOLERANCE or got[at + k] > e[1][k] + TOLERANCE for k in range(3)):
                if off < 10:
                    sys.stderr.write("(%d, %d): got %s, expected %s\n" % (x, y, tuple(got[at:at + 3]), e))
                off += 1
    print("compared %d off %d" % (compared, off))


if __name__ == "__main__":
    {"write": write, "compare": compare}[sys.argv[1]](sys.argv[2])
