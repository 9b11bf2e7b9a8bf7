#!/usr/bin/env python3
"""Our inventory pictures, drawn at build time: for every picture the item tables name, a plain
shape the size of the item's cells (29 pixels a cell, less one), in a colour of its type: a blade
for weapons, a plate for armour, a flask, a scroll or a stone for the rest. Items of one look
share one built sprite, copied under each name.
Usage: make_item_art.py TABLES_DIR PALETTE.ppm WORK_DIR MXTOOL STAGE. Builds
STAGE/data/global/items/INVFILE.dc6."""
import os
import shutil
import subprocess
import sys
import zlib

CELL = 29
# Pictures the sample draws elsewhere (sprites/ring.txt).
KEEP = {"invrin"}
WEAPON_TYPES = {"axe", "swor", "knif", "club", "hamm", "mace", "scep", "wand", "staf", "spea", "pole", "bow",
                "xbow", "jave", "taxe", "tkni", "h2h", "h2h2", "orb", "abow", "aspe", "ajav"}
FLASKS = {"hpot", "mpot", "rpot", "spot", "apot", "wpot", "elix"}
SCROLLS = {"scro", "book", "bowq", "xboq"}


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def rows(path):
    header = None
    for line in open(path, encoding="latin-1"):
        line = line.rstrip("\n")
        if not line or line.startswith("#") or line.startswith("@"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            continue
        yield dict(zip(header, cells))


def shape(kind, w, h, x, y):
    # 0 outside, 1 body, 2 edge.
    if kind == "blade":
        # A blade down the middle, a cross-guard a quarter up from the bottom, a grip below it.
        guard = h - h // 4
        if guard - 2 <= y <= guard + 1:
            return 2 if abs(x - w // 2) <= w // 2 - 2 else 0
        half = max(2, w // 6) if y < guard else max(1, w // 10)
        d = abs(x - w // 2)
        return 0 if d > half or y < 2 or y >= h - 1 else 2 if d == half or y == 2 else 1
    if kind == "flask":
        cx, cy, r = w / 2, h * 0.62, min(w, h) * 0.36
        if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return 2 if (x - cx) ** 2 + (y - cy) ** 2 > (r - 1.5) ** 2 else 1
        return 1 if abs(x - cx) < w * 0.12 and h * 0.15 <= y < cy else 0
    if kind == "scroll":
        inside = 3 <= x < w - 3 and 4 <= y < h - 4
        return (2 if x in (3, w - 4) or y in (4, h - 5) else 1) if inside else 0
    if kind == "stone":
        cx, cy, r = w / 2, h / 2, min(w, h) * 0.3
        d = (x - cx) ** 2 + (y - cy) ** 2
        return 0 if d > r * r else 2 if d > (r - 1.5) ** 2 else 1
    # A plate: the cells less a margin, corners cut.
    m = 2
    if x < m or y < m or x >= w - m or y >= h - m or min(x - m, w - 1 - m - x) + min(y - m, h - 1 - m - y) < 3:
        return 0
    return 2 if x in (m, w - 1 - m) or y in (m, h - 1 - m) else 1


def kind_of(table, item_type):
    if table == "weapons" or item_type in WEAPON_TYPES:
        return "blade"
    if item_type in FLASKS:
        return "flask"
    if item_type in SCROLLS:
        return "scroll"
    if table == "armor":
        return "plate"
    return "stone"


def main():
    tables, palette, work, mxtool, stage = sys.argv[1:6]
    pal = read_palette(palette)
    out_dir = os.path.join(stage, "data", "global", "items")
    os.makedirs(work, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)
    built = {}
    for table in ("weapons", "armor", "misc"):
        for row in rows(os.path.join(tables, table + ".tab")):
            name = row.get("invfile", "")
            if not name or name in KEEP:
                continue
            cw, ch = max(1, int(row.get("invwidth") or 1)), max(1, int(row.get("invheight") or 1))
            item_type = row.get("type", "")
            kind = kind_of(table, item_type)
            # A colour of the type, kept off the text colours (1-14) and the fonts' greys (240-255).
            colour = 20 + zlib.crc32(item_type.encode()) % 200
            look = (kind, cw, ch, colour)
            if look not in built:
                w, h = cw * CELL - 1, ch * CELL - 1
                base = "%s_%dx%d_%d" % look
                edge = 255 if colour < 128 else 15
                index = [0, colour, edge]
                with open(os.path.join(work, base + ".ppm"), "wb") as f:
                    f.write(b"P6\n%d %d\n255\n" % (w, h))
                    f.write(b"".join(bytes(pal[index[shape(kind, w, h, x, y)]]) for y in range(h) for x in range(w)))
                desc = os.path.join(work, base + ".txt")
                with open(desc, "w") as f:
                    f.write("format dc6\ndirections 1\nframes 1\npalette %s\nframe 0 0 %s.ppm 0 %d\n" %
                            (palette, base, h - 1))
                sprite = os.path.join(work, base + ".dc6")
                subprocess.check_call([mxtool, "sprite", "build", desc, sprite])
                built[look] = sprite
            shutil.copyfile(built[look], os.path.join(out_dir, name + ".dc6"))


if __name__ == "__main__":
    main()
