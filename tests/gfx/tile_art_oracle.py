#!/usr/bin/env python3
"""Checks tile files written from art against the art, by the format alone.

  tile_art_oracle.py write DIR             writes DIR/palette.ppm, two pictures and DIR/tiles.txt:
                                           a floor with holes (so both floor codings are due)
                                           and a wall whose height is not a whole number of blocks
  tile_art_oracle.py compare SOURCE FILE   reads the tile source's art (palette and PPM pictures),
                                           decodes FILE (".dt1") and prints
                                           "tiles T pixels P off K diamond D rle R wall W"

The tile file decoding comes from tile_scene_oracle.py, which shares no code with the game.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tile_scene_oracle import decode_diamond, decode_rle, read_ppm  # noqa: E402


def hashed(*k):
    h = 2166136261
    for v in k:
        h = ((h ^ v) * 16777619) & 0xFFFFFFFF
    return h ^ (h >> 11)


def write(folder):
    palette = [(0, 0, 0)] + [(i, 255 - i, (7 * i) & 255) for i in range(1, 256)]
    with open(folder + "/palette.ppm", "wb") as f:
        f.write(b"P6\n256 1\n255\n" + bytes(v for c in palette for v in c))

    def picture(name, w, h, index):
        with open(folder + "/" + name, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h) +
                    bytes(v for y in range(h) for x in range(w) for v in palette[index(x, y)]))

    # The floor: noise everywhere (outside the diamond too, which is not kept), a round hole,
    # and a wholly empty left corner block.
    def floor(x, y):
        if (x - 90) ** 2 + (y - 30) ** 2 < 14 ** 2 or (x < 40 and 30 <= y < 50):
            return 0
        return 1 + hashed(x, y) % 255

    # The wall: 70 rows, stripes of holes, an empty block column, runs that start at column 0.
    def wall(x, y):
        if 64 <= x < 96 or (x + y) % 9 == 0:
            return 0
        return 1 + hashed(x, y, 3) % 255

    picture("floor.ppm", 160, 80, floor)
    picture("wall.ppm", 160, 70, wall)
    with open(folder + "/tiles.txt", "w") as f:
        f.write("palette palette.ppm\ntile 0 0 0 art=floor.ppm\ntile 1 0 0 height=80 art=wall.ppm\n"
                "tile 2 0 0 blocks=2\n")


def read_source(path):
    """[(orientation, {(x, y): index} or None, height)] in file order."""
    folder = os.path.dirname(path)
    colours = {}
    tiles = []
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "palette":
            w, h, px = read_ppm(os.path.join(folder, words[1]))
            for i in reversed(range(w * h)):
                colours[tuple(px[3 * i:3 * i + 3])] = i
            continue
        art = [w[4:] for w in words if w.startswith("art=")]
        pixels, height = None, 0
        if art:
            w, height, px = read_ppm(os.path.join(folder, art[0]))
            pixels = {(i % w, i // w): colours[tuple(px[3 * i:3 * i + 3])] for i in range(w * height)}
        tiles.append((int(words[1]), pixels, height))
    return tiles


def read_blocks(path):
    b = open(path, "rb").read()
    version, flags = struct.unpack_from("<II", b, 0)
    count, offset = struct.unpack_from("<II", b, 268)
    assert version == 7 and flags & 2 and offset == 276
    out = []
    for t in range(count):
        rec = offset + 96 * t
        data_at, size, nblocks = struct.unpack_from("<III", b, rec + 72)
        data = b[data_at:data_at + size]
        assert len(data) == size
        blocks = []
        for i in range(nblocks):
            x, y, _, _, bflags, length, _, off = struct.unpack_from("<hhHHHHII", data, 20 * i)
            assert off + length <= size
            blocks.append((x, y, bflags, data[off:off + length]))
        out.append(blocks)
    return out


def diamond_cover():
    cover = set()
    for r in range(5):
        for c in range(5):
            bx, by = 64 + 16 * (c - r), 8 * (r + c)
            cover |= {(bx + x, by + y) for (x, y) in decode_diamond(bytes(range(256)) * 2)}
    return cover


def compare(source, path):
    tiles = read_source(source)
    files = read_blocks(path)
    assert len(tiles) == len(files), (len(tiles), len(files))
    cover = diamond_cover()
    pixels = off = diamonds = rles = walls = 0
    for (orientation, art, height), blocks in zip(tiles, files):
        if art is None:
            continue
        got = {}
        for bx, by, bflags, data in blocks:
            if orientation == 0:
                assert bflags & 1
                cells = decode_rle(data, 15) if bflags & 4 else decode_diamond(data)
                rles += bool(bflags & 4)
                diamonds += not bflags & 4
            else:
                cells = decode_rle(data, 32)
                walls += 1
                by += height  # wall rows stand on the tile's drawing point
            for (x, y), v in cells.items():
                assert (bx + x, by + y) not in got, "blocks overlap"
                got[(bx + x, by + y)] = v
        if orientation == 0:
            want = {p: v for p, v in art.items() if p in cover}
        else:
            want = dict(art)
        for p in set(want) | set(got):
            pixels += 1
            if want.get(p, 0) != got.get(p, 0):
                if off < 10:
                    sys.stderr.write("tile %d %s: got %s, art %s\n" % (orientation, p, got.get(p), want.get(p)))
                off += 1
    print("tiles %d pixels %d off %d diamond %d rle %d wall %d" % (len(tiles), pixels, off, diamonds, rles, walls))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        compare(sys.argv[2], sys.argv[3])
