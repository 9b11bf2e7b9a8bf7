#!/usr/bin/env python3
"""Our control panel art, drawn at build time: the strip at the bottom, the globes and their
glass, the buttons, the belt rows, the side frames of 800 x 600 and the small cels the other
panels load, each at the frame count the game indexes. Usage: make_panel_art.py PALETTE.ppm
OUT_DIR [MXTOOL STAGE]. Writes one sprite description (NAME.txt, its frames NAME_N.ppm) per
cel; with MXTOOL and STAGE it builds each into STAGE/data/global/ui/PATH.dc6."""
import math
import os
import subprocess
import sys


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


def write_ppm(path, w, h, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for c in pixels:
            f.write(bytes(c))


# (archive path below data/global/ui, frames, width, height, kind)
CELS = [
    ("panel/CtrlPnl7", 5, 128, 47, "strip"),
    ("panel/800CtrlPnl7", 6, 128, 47, "strip"),
    ("panel/800BorderFrame", 10, 32, 32, "frame"),
    ("panel/Hlthmana", 3, 78, 80, "globe"),
    ("panel/overlap", 2, 80, 80, "glass"),
    ("panel/menubutton", 4, 14, 27, "button"),
    ("panel/runbutton", 4, 18, 21, "button"),
    ("panel/ctrlpnl_popbelt", 1, 123, 32, "frame"),
    ("panel/hostilepic", 1, 20, 20, "button"),
    ("panel/btn", 4, 32, 32, "button"),
    ("panel/Arrow", 2, 16, 16, "button"),
    ("panel/GemSocket", 1, 28, 28, "glass"),
    ("panel/Invwarn", 15, 16, 16, "button"),
    ("panel/DuroIcon", 33, 16, 24, "button"),
    ("panel/menupanel", 1, 64, 32, "frame"),
    ("panel/skillpoints", 2, 40, 40, "button"),
    ("cursor/focus16", 7, 16, 16, "glass"),
    ("cursor/Gaunt", 1, 24, 28, "glove"),
    ("cursor/grasp", 8, 24, 28, "glove"),
    ("cursor/ohand", 8, 24, 28, "glove"),  # the front end's cursor too (its frame 0)
    ("cursor/orotate", 8, 24, 28, "glove"),
    ("cursor/ppress", 8, 24, 28, "glove"),
    ("cursor/protate", 8, 24, 28, "glove"),
    ("cursor/buysell", 4, 24, 28, "coin"),
    ("menu/boxpieces", 22, 12, 12, "frame"),
    ("panel/buysellbtn", 20, 32, 32, "buysell"),
    ("menu/dialogbackground", 1, 224, 180, "frame"),
    ("menu/textslid", 17, 16, 12, "button"),
    ("menu/spinner", 4, 12, 10, "button"),
    ("Loading/Loadingscreen", 4, 256, 64, "loading"),
    ("menu/scroin", 4, 256, 60, "frame"),   # the readable scroll in four quarters
    ("menu/scroin2", 5, 40, 40, "button"),  # the five stone symbols
    ("menu/scroin3", 21, 48, 48, "glass"),  # their glow, frame by frame
    # The level-up and stat buttons, the mini panel, the help screen, the menu's slider and
    # the portraits along the top.
    ("panel/Level", 3, 32, 32, "button"),
    ("panel/Levelsocket", 1, 40, 40, "glass"),
    ("panel/minipanel", 1, 176, 27, "strip"),
    ("panel/minipanel_s", 1, 156, 27, "strip"),
    ("panel/minipanelbtn", 16, 20, 20, "button"),
    ("menu/800helpborder", 7, 256, 256, "frame"),
    ("menu/helpborder", 8, 256, 256, "frame"),
    ("menu/helpwhitebullet", 1, 8, 8, "glass"),
    ("menu/helpyellowbullet", 1, 8, 8, "button"),
    ("widgets/OptBar", 1, 300, 31, "strip"),
    ("widgets/OptBarC", 1, 300, 31, "frame"),
    ("widgets/OptSkull", 1, 20, 30, "glass"),
    ("hireables/RangerIcon", 1, 46, 36, "button"),
    ("hireables/ElementalistIcon", 1, 46, 36, "button"),
    ("hireables/GravecallerIcon", 1, 46, 36, "button"),
    ("hireables/WardenIcon", 1, 46, 36, "button"),
    ("hireables/BerserkerIcon", 1, 46, 36, "button"),
    ("hireables/ShapeshifterIcon", 1, 46, 36, "button"),
    ("hireables/ShadowbladeIcon", 1, 46, 36, "button"),
    ("hireables/SpiritIcon", 1, 46, 36, "glass"),
    ("hireables/ThrallIcon", 1, 46, 36, "glass"),
    ("hireables/GolemIcon", 1, 46, 36, "glass"),
    ("hireables/HawkIcon", 1, 46, 36, "glass"),
    ("hireables/SentinelIcon", 1, 46, 36, "glass"),
    ("hireables/WolfIcon", 1, 46, 36, "glass"),
    ("hireables/HirelingIcon", 1, 46, 36, "frame"),
    ("hireables/BearIcon", 1, 46, 36, "glass"),
    ("hireables/CloneIcon", 1, 46, 36, "glass"),
    # The inventory's empty-box pictures, the gold and weapon-set buttons, the store's tabs and
    # the cube's glow.
    ("panel/inv_armor", 1, 58, 87, "frame"),
    ("panel/inv_belt", 1, 116, 29, "frame"),
    ("panel/inv_boots", 1, 58, 58, "frame"),
    ("panel/inv_helm_glove", 2, 58, 58, "frame"),
    ("panel/inv_ring_amulet", 2, 29, 29, "frame"),
    ("panel/inv_weapons", 1, 58, 116, "frame"),
    ("panel/goldcoinbtn", 2, 20, 18, "button"),
    ("panel/invchar6Tab", 2, 40, 20, "button"),
    ("panel/buyselltabs", 8, 64, 16, "button"),
    ("menu/mystic", 30, 48, 48, "glass"),
    # The quest log: the act tabs, the socket under each quest, the replay button, the
    # pictures of one quest's state; the quest icons come below.
    ("menu/questtabs", 8, 75, 24, "tab"),
    ("menu/expquesttabs", 10, 60, 24, "tab"),
    ("menu/questsockets", 2, 72, 68, "glass"),
    ("menu/questlast", 2, 30, 32, "button"),
    ("menu/invps", 7, 100, 60, "button"),
    # The store's gold button, the party screen's buttons and boxes, the item use panel's two
    # backgrounds, the waypoint panel's tabs and icons (0-2 this level's, 3-4 another's).
    ("menu/goldbtn", 2, 20, 18, "button"),
    ("menu/partybuttons", 2, 53, 20, "button"),
    ("menu/partyboxes", 16, 20, 20, "button"),
    ("menu/upgrade", 1, 110, 120, "frame"),
    ("menu/mysticback", 1, 110, 120, "frame"),
    ("menu/waygatetabs", 8, 78, 24, "tab"),
    ("menu/expwaygatetabs", 10, 62, 24, "tab"),
    ("menu/waygateicons", 5, 48, 32, "button"),
]

# The 27 quest icons (act, number), 27 frames each: 0-24 a ring filling as the quest's
# completion plays, 24 done, 25 open and pressed, 26 not yet begun.
QUEST_ICONS = ["a%dq%d" % (a, q) for a in range(1, 6) for q in range(1, 7) if not (a == 4 and q > 3)]
ICON_W, ICON_H = 64, 60

CLASS_CODES = ["rng", "ele", "grv", "wrd", "brs", "shp", "shd"]
CLASS_ICON_CELS = ["RaSkillicon", "ElSkillicon", "GrSkillicon", "WaSkillicon", "BeSkillicon", "ShSkillicon",
                   "SdSkillicon"]
TREE_CELS = ["skltree_%s_back" % c for c in "regwbhd"]

# The full panels of a screen half, 320 x 432, cut as the panels draw them: frame 0 the top
# left 256 x 256, 1 the top right 64 x 256, 2 and 3 the bottom 176 rows. (archive path, the
# pictures one after another: each a list of boxes drawn into it.) The boxes come from the
# sample inventory table's rows (of 640 x 480) and the character panel's value fields, so the
# art shows where the panels draw their items and numbers.
PANEL_W, PANEL_H = 320, 432

# The character panel's value fields: (left, right, baseline) as it draws them.
CHAR_FIELDS = [(13, 53, 59), (67, 180, 59), (195, 308, 59), (77, 112, 99), (77, 112, 161), (273, 307, 209),
               (77, 112, 247), (232, 267, 246), (273, 308, 246), (232, 267, 270), (273, 308, 270),
               (77, 112, 308), (232, 267, 308), (273, 308, 308), (273, 307, 348), (273, 307, 372),
               (273, 307, 396), (273, 307, 420), (13, 160, 25), (193, 310, 25)]


def char_boxes():
    return [("field", l - 2, y - 14, r + 2, y + 3) for l, r, y in CHAR_FIELDS]


def table_rows(name):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tables", name)
    rows, header = [], None
    for line in open(path):
        line = line.rstrip("\n")
        if not line or line.startswith("#") or line.startswith("@"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            continue
        rows.append(dict(zip(header, cells)))
    return rows


def icon_frames():
    """Per class code ("" the generic cel) the frames its skill icons need: two (normal,
    pressed) for every iconcel the class's skills name."""
    desc = {r["skilldesc"]: r for r in table_rows("skilldesc.tab")}
    need = {}
    for r in table_rows("skills.tab"):
        cel = desc.get(r.get("skilldesc", ""), {}).get("iconcel", "").strip()
        if cel.isdigit():
            code = r.get("charclass", "")
            need[code] = max(need.get(code, 2), int(cel) + 2)
    return need


def inventory_rows():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tables", "inventory.tab")
    rows, header, at = {}, None, 0
    for line in open(path):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if line.startswith("@at "):
            at = int(line.split()[1])
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            continue
        rows[at] = dict(zip(header, cells))
        at += 1
    return rows


def table_boxes(row):
    """The grid's cells and the body boxes of one inventory row, in the panel's own pixels."""
    num = lambda k: int(row.get(k) or 0)
    left, top = num("invLeft"), num("invTop")
    boxes = []
    cols, lines, cw, ch = num("gridX"), num("gridY"), num("gridBoxWidth"), num("gridBoxHeight")
    if 0 < cols <= 16 and 0 < lines <= 16 and cw > 0 and ch > 0:
        for r in range(lines):
            for c in range(cols):
                x, y = num("gridLeft") - left + c * cw, num("gridTop") - top + r * ch
                boxes.append(("cell", x, y, x + cw - 1, y + ch - 1))
    for part in ("rArm", "torso", "lArm", "head", "neck", "rHand", "lHand", "belt"):
        l, r, t, b = num(part + "Left"), num(part + "Right"), num(part + "Top"), num(part + "Bottom")
        if r > l and b > t:
            boxes.append(("box", l - left, t - top, r - left, b - top))
    return boxes


def store_boxes():
    """The store's page: ten by ten cells of 29 pixels from 19, 63, as the store draws its goods."""
    return [("cell", 19 + 29 * c, 63 + 29 * r, 47 + 29 * c, 91 + 29 * r) for r in range(10) for c in range(10)]


def nearest(pal, rgb):
    # Entry 0's colour reads back as transparent, so it is never picked.
    return min((c for c in pal if c != pal[0]), key=lambda c: sum((a - b) ** 2 for a, b in zip(c, rgb)))


def panel_picture(boxes, pal):
    stone, light, dark, inset = (nearest(pal, c) for c in ((64, 58, 50), (132, 116, 88), (36, 32, 28), (16, 14, 12)))
    rows = []
    for y in range(PANEL_H):
        row = []
        for x in range(PANEL_W):
            edge = min(x, y, PANEL_W - 1 - x, PANEL_H - 1 - y)
            # A raised rim, then stone with a faint grain.
            row.append(light if edge < 2 else dark if edge < 4 else dark if (x * 7 + y * 3) % 23 == 0 else stone)
        rows.append(row)
    for kind, l, t, r, b in boxes:
        l, t, r, b = max(l, 0), max(t, 0), min(r, PANEL_W - 1), min(b, PANEL_H - 1)
        for y in range(t, b + 1):
            for x in range(l, r + 1):
                border = x in (l, r) or y in (t, b)
                rows[y][x] = (light if kind == "box" else dark) if border else inset
    return rows


def panel_frames(rows):
    cuts = [(0, 0, 256, 256), (256, 0, 64, 256), (0, 256, 256, 176), (256, 256, 64, 176)]
    return [(w, h, [c for row in rows[y:y + h] for c in row[x:x + w]]) for x, y, w, h in cuts]


def panels(pal):
    inv = inventory_rows()
    trade = table_boxes(inv.get(6, {})) + table_boxes(inv.get(7, {}))
    # The character panel beside the inventory of a class page (the warden's, as all classes share
    # one layout in the sample).
    worn = panel_frames(panel_picture(table_boxes(inv.get(3, {})), pal))
    sheet = panel_frames(panel_picture(char_boxes(), pal))
    plain = panel_frames(panel_picture([], pal))
    return [
        ("panel/InvChar", sheet + worn),
        ("panel/InvChar6", sheet + worn),
        ("panel/NPCInv", panel_frames(panel_picture(table_boxes(inv.get(13, {})), pal))),
        ("panel/trade", panel_frames(panel_picture(trade, pal))),
        ("panel/bank", panel_frames(panel_picture(table_boxes(inv.get(8, {})), pal))),
        ("panel/TradeStash", panel_frames(panel_picture(table_boxes(inv.get(12, {})), pal))),
        ("panel/supertransmogrifier", panel_frames(panel_picture(table_boxes(inv.get(9, {})), pal))),
        ("menu/recipescroll", plain),
        ("panel/buysell", panel_frames(panel_picture(store_boxes(), pal))),
        ("menu/party", plain),
        ("menu/waygatebackground", plain),
        # The party separator: a left piece from x 12 and a right one from x 267.
        ("menu/partybar", [(255, 3, draw("strip", 0, 255, 3, pal)), (41, 3, draw("strip", 0, 41, 3, pal))]),
    ] + [("panel/miniconvert", [(40, 40, draw("button", f, 40, 40, pal)) for f in range(2)])] + \
        quest_art(pal) + skill_art(pal)


def quest_icon(frame, index, pal):
    """A ring whose filled share follows the animation frame; the quest's number as dots."""
    clear, dark, light, gold = pal[0], pal[24], pal[31], pal[184]
    cx, cy, r = (ICON_W - 1) / 2, (ICON_H - 1) / 2, min(ICON_W, ICON_H) / 2 - 2
    filled = 1.0 if frame == 24 else frame / 24.0 if frame < 24 else 0.0
    px = []
    for y in range(ICON_H):
        for x in range(ICON_W):
            d = math.hypot(x - cx, y - cy)
            a = (math.atan2(x - cx, cy - y) / (2 * math.pi)) % 1.0
            if d > r:
                px.append(clear)
            elif frame == 26:
                px.append(dark if d > r - 3 else clear)
            elif d > r - 6:
                px.append(gold if a < filled else light if frame == 25 else dark)
            elif abs(y - cy) < 3 and abs(x - cx - (index % 6 - 2.5) * 6) < 2:
                px.append(gold)
            else:
                px.append(dark if frame == 25 else clear)
    return px


def quest_art(pal):
    back = panel_picture([("box", x, y, x + 55, y + 51) for x, y in
                          ((32, 65), (128, 65), (224, 65), (32, 163), (128, 163), (224, 163))] +
                         [("field", 12, 252, 308, 380)], pal)
    art = [("menu/questbackground", panel_frames(back)),
           ("menu/questdone", [(ICON_W, ICON_H, quest_icon(25, i, pal)) for i in range(27)])]
    for i, name in enumerate(QUEST_ICONS):
        art.append(("menu/" + name, [(ICON_W, ICON_H, quest_icon(f, i, pal)) for f in range(27)]))
    return art


def skill_icon(cel, pressed, pal):
    """A framed square with the icon cel's number as a row of bars, darker when pressed."""
    light, dark, stone = pal[31], pal[24], pal[28]
    fill = [pal[98], pal[150], pal[120], pal[184], pal[60], pal[200]][(cel // 2) % 6]
    px = []
    for y in range(48):
        for x in range(48):
            edge = min(x, y, 47 - x, 47 - y)
            bar = 8 <= y < 40 and (x - 6) % 6 < 3 and (x - 6) // 6 < cel // 2 % 7 + 1
            px.append((dark if pressed else light) if edge < 2 else dark if bar else stone if pressed else fill)
    return px


def skill_art(pal):
    need = icon_frames()
    art = []
    for code, cel in [("", "Skillicon")] + list(zip(CLASS_CODES, CLASS_ICON_CELS)):
        frames = need.get(code, 2)
        art.append(("spells/" + cel, [(48, 48, skill_icon(f - f % 2, f % 2, pal)) for f in range(frames)]))
    # The tree's background: frames 0-3 the panel, then four per tab with that tab raised. The
    # tabs are the right edge's click bands, the first at the bottom.
    for name in TREE_CELS:
        frames = panel_frames(panel_picture([], pal))
        for tab in range(3):
            top = PANEL_H - 108 * (tab + 1)
            frames += panel_frames(panel_picture([("box", 232, top + 1, PANEL_W - 2, top + 106)], pal))
        art.append(("spells/" + name, frames))
    return art


def glove(name, frame, w, h, pal):
    """A pointing gauntlet with its tip at the top-left pixel. The open cels spread the
    fingers by frame, the turning ones narrow it as if it turned about its long axis, the
    press bends the finger down and back."""
    clear, rim, metal, shine = pal[0], pal[100], pal[114], pal[121]
    open_by = {"ohand": frame / 7.0, "orotate": 1.0}.get(name, 0.0)
    turn = abs(math.cos(frame * math.pi / 8)) if name in ("orotate", "protate") else 1.0
    press = math.sin(frame * math.pi / 7) if name == "ppress" else 0.0
    grasp = frame / 7.0 if name == "grasp" else 0.0
    cx = w * 0.45
    def inside(x, y):
        # Mirror the figure about its centre line to show the turn.
        x = cx + (x - cx) / max(turn, 0.25)
        finger = y < h * (0.5 + 0.15 * press + 0.2 * grasp)
        if finger:
            # The pointing finger runs from the tip down the diagonal; open fingers fan out.
            t = x - y * 0.55
            if -1 <= t <= 3.5:
                return True
            return open_by > 0 and y > h * 0.2 and -1 <= (x - y * (0.55 + 0.6 * open_by)) <= 3
        palm = (x - cx) ** 2 / (w * 0.32) ** 2 + (y - h * 0.68) ** 2 / (h * 0.28) ** 2
        return palm <= 1.0
    px = []
    for y in range(h):
        for x in range(w):
            if not inside(x, y):
                px.append(clear)
            elif not (inside(x - 1, y) and inside(x + 1, y) and inside(x, y - 1) and inside(x, y + 1)):
                px.append(rim)
            else:
                px.append(shine if (x + y) % 7 == 0 else metal)
    return px


# The shared buttons' marks, 7 x 7, by frame pair: buy, sell, repair, close, use (the trade's
# accept), repair all. A pressed frame (odd) shows the same mark one pixel lower.
BUTTON_MARKS = {
    1: ["...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."],
    2: [".......", ".......", ".......", "#######", ".......", ".......", "......."],
    3: ["#######", "#######", "..###..", "..###..", "..###..", "..###..", "..###.."],
    5: ["#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"],
    8: ["......#", ".....##", "....##.", "#..##..", "####...", ".##....", "......."],
    9: ["###.###", "###.###", ".#...#.", ".#...#.", ".#...#.", ".#...#.", ".#...#."],
}


def button_mark(frame, w, h, pal):
    px = draw("button", frame, w, h, pal)
    mark = BUTTON_MARKS.get(frame // 2)
    if not mark:
        return px
    scale = max(1, min(w, h) // 10)
    left = (w - 7 * scale) // 2
    top = (h - 7 * scale) // 2 + frame % 2
    for my, row in enumerate(mark):
        for mx, c in enumerate(row):
            if c != "#":
                continue
            for dy in range(scale):
                for dx in range(scale):
                    x, y = left + mx * scale + dx, top + my * scale + dy
                    if 0 < x < w - 1 and 0 < y < h - 1:
                        px[y * w + x] = pal[24] if frame % 2 else pal[31]
    return px


def draw(kind, frame, w, h, pal, name=""):
    if kind == "glove":
        return glove(name, frame, w, h, pal)
    if kind == "buysell":
        return button_mark(frame, w, h, pal)
    clear = pal[0]
    stone, light, dark = pal[28], pal[31], pal[24]
    colours = [pal[98], pal[150], pal[120], pal[184], pal[60], pal[200]]
    # Life red, mana blue, poisoned life green, as the panel draws frames 0, 1 and 2.
    globes = [pal[27], pal[90], pal[60]]
    px = []
    for y in range(h):
        for x in range(w):
            edge = x in (0, w - 1) or y in (0, h - 1)
            if kind == "strip":
                px.append(light if y == 0 else dark if edge else stone)
            elif kind == "frame":
                px.append(light if edge else clear if 2 < x < w - 3 and 2 < y < h - 3 else dark)
            elif kind == "globe":
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                px.append(globes[frame % 3] if r < min(w, h) / 2 else clear)
            elif kind == "glass":
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                px.append(light if min(w, h) / 2 - 3 < r < min(w, h) / 2 else clear)
            elif kind == "coin":
                # The store's cursor: a coin whose mark changes with the frame (buy, sell, ...).
                r = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
                mark = abs(x - w // 2) < 2 and abs(y - h // 2) < 3 + frame * 2
                px.append(clear if r >= min(w, h) / 2 else dark if mark or r > min(w, h) / 2 - 2 else pal[184])
            elif kind == "tab":
                # Even frames the chosen tab (raised), odd ones the others.
                px.append(light if edge else stone if frame % 2 == 0 else dark)
            elif kind == "loading":
                # A bright band that moves along the strip, one step a frame.
                band = (x // 16 - frame * 4) % 16 == 0
                px.append(light if edge else pal[184] if band else dark)
            else:
                px.append(light if edge else colours[frame % len(colours)])
    return px


def main():
    pal = read_palette(sys.argv[1])
    out = sys.argv[2]
    names = []
    for path, frames, w, h, kind in CELS:
        name = path.replace("/", "_")
        lines = []
        for f in range(frames):
            image = "%s_%d.ppm" % (name, f)
            write_ppm(out + "/" + image, w, h, draw(kind, f, w, h, pal, path.split("/")[-1]))
            # The cursor's point is its top-left pixel; other cels sit on their bottom row.
            lines.append("frame 0 %d %s 0 %d" % (f, image, h if path.startswith("cursor/") and kind != "glass" else 0))
        open(out + "/" + name + ".txt", "w").write(
            "format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (frames, sys.argv[1], "\n".join(lines)))
        names.append((path, name))
    for path, frames in panels(pal):
        name = path.replace("/", "_")
        lines = []
        for f, (w, h, pixels) in enumerate(frames):
            image = "%s_%d.ppm" % (name, f)
            write_ppm(out + "/" + image, w, h, pixels)
            lines.append("frame 0 %d %s 0 0" % (f, image))
        open(out + "/" + name + ".txt", "w").write(
            "format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (len(frames), sys.argv[1], "\n".join(lines)))
        names.append((path, name))
    if len(sys.argv) > 4:
        for path, name in names:
            target = os.path.join(sys.argv[4], "data", "global", "ui", path + ".dc6")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            subprocess.run([sys.argv[3], "sprite", "build", os.path.join(out, name + ".txt"), target], check=True)


if __name__ == "__main__":
    main()
