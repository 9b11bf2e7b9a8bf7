#!/usr/bin/env python3
"""Our game menu's pictures: each entry's words drawn at build time with the system's DejaVu
faces (the font file is read where it is installed, never copied into the data). Usage:
make_menu_art.py PALETTE.ppm FONT_DIR OUT_DIR [MXTOOL STAGE]. Writes one sprite description
per picture (NAME.txt and its frames NAME_N.ppm, strips of at most 256 pixels); with MXTOOL and
STAGE it builds each into STAGE/data/local/UI/ENG/NAME.dc6."""
import os
import subprocess
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # Debian's Pillow belongs to the system interpreter; another one first on the path lacks it.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

# Picture name, words, size: "big" for the pages of 50-pixel lines, "small" for the settings
# rows of 45 and their values.
PICTURES = [
    ("Options", "Options", "big"),
    ("Exit", "Save and Exit Game", "big"),
    ("ReturnToGame", "Return to Game", "big"),
    ("SoundOptions", "Sound Options", "big"),
    ("VideoOptions", "Video Options", "big"),
    ("AutoMapOptions", "Automap Options", "big"),
    ("CfgOptions", "Configure Controls", "big"),
    ("Previous", "Previous Menu", "big"),
    ("SPrevious", "Previous Menu", "small"),
    ("QuitMorvex2", "Quit Morvex II?", "big"),
    ("SaveAndExitGame", "Save and Exit Game?", "big"),
    ("BigYes", "Yes", "big"),
    ("BigNo", "No", "big"),
    ("KeysAndButtons", "Keys and Buttons", "big"),
    ("MouseSensitivity", "Mouse Sensitivity", "big"),
    ("Sound", "Sound", "small"),
    ("Music", "Music", "small"),
    ("3DSound", "3D Sound", "small"),
    ("EAX", "Room Effects", "small"),
    ("3DBias", "3D Bias", "small"),
    ("NPCSpeech", "NPC Speech", "small"),
    ("Resolution", "Resolution", "small"),
    ("LightQuality", "Light Quality", "small"),
    ("BlendShadow", "Blended Shadows", "small"),
    ("Perspective", "Perspective", "small"),
    ("Gamma", "Gamma", "small"),
    ("Contrast", "Contrast", "small"),
    ("AutoMapMode", "Automap Size", "small"),
    ("AutoMapFade", "Fade", "small"),
    ("AutoMapCenter", "Centre While Moving", "small"),
    ("AutoMapParty", "Show Party", "small"),
    ("AutoMapPartyNames", "Show Names", "small"),
    ("SmallOff", "Off", "value"),
    ("SmallOn", "On", "value"),
    ("SmallNo", "No", "value"),
    ("SmallYes", "Yes", "value"),
    ("AudioOnly", "Audio Only", "value"),
    ("TextOnly", "Text Only", "value"),
    ("AudioText", "Audio and Text", "value"),
    ("640x480", "640 x 480", "value"),
    ("800x600", "800 x 600", "value"),
    ("Low", "Low", "value"),
    ("Medium", "Medium", "value"),
    ("High", "High", "value"),
    ("Full", "Full Screen", "value"),
    ("Mini", "Mini", "value"),
    ("Center", "Centre", "value"),
    ("Everything", "Everything", "value"),
    ("Auto", "Auto", "value"),
    # The death screen: its title and what brings the hero back.
    ("youdiedhardcore", "You have died", "death"),
    ("youdiedinst", "Press Escape to continue", "big"),
]

# Face, pixel size, picture height, ink colour for each size.
STYLES = {
    "big": ("DejaVuSerif-Bold.ttf", 28, 36, (214, 180, 92)),
    "small": ("DejaVuSerif-Bold.ttf", 21, 30, (214, 180, 92)),
    "value": ("DejaVuSerif-Bold.ttf", 21, 30, (224, 224, 224)),
    "death": ("DejaVuSerif-Bold.ttf", 40, 50, (200, 32, 24)),
}


def read_palette(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    return [tuple(parts[3][i * 3:i * 3 + 3]) for i in range(256)]


class Inks:
    """Nearest palette colours; a colour equal to entry 0's would read back as transparent."""

    def __init__(self, pal):
        self.pal = pal
        self.cache = {}

    def nearest(self, rgb):
        if rgb not in self.cache:
            best = None
            for c in self.pal:
                if c == self.pal[0]:
                    continue
                d = sum((a - b) ** 2 for a, b in zip(c, rgb))
                if best is None or d < best[0]:
                    best = (d, c)
            self.cache[rgb] = best[1]
        return self.cache[rgb]


def render(words, style, font_dir, inks):
    face, size, height, ink = STYLES[style]
    font = ImageFont.truetype(os.path.join(font_dir, face), size)
    left, top, right, bottom = font.getbbox(words)
    width = right - left + 4
    mask = Image.new("L", (width, height), 0)
    # Baseline a few pixels above the bottom: the menu draws a picture up from its row.
    ImageDraw.Draw(mask).text((2 - left, height - 4 - bottom), words, font=font, fill=255)
    clear = inks.pal[0]
    shadow = inks.nearest((16, 12, 8))
    cover = mask.load()
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            c = cover[x, y]
            if c >= 64:
                # The edge darkens toward the shadow instead of blending into what lies behind.
                t = c / 255.0
                row.append(inks.nearest(tuple(int(s + (i - s) * t) // 8 * 8 for s, i in zip(shadow, ink))))
            elif x > 0 and y > 0 and cover[x - 1, y - 1] >= 96:
                row.append(shadow)
            else:
                row.append(clear)
        rows.append(row)
    return width, height, rows


# Pictures drawn as a strip centred on the screen: the strip takes 256 pixels a frame, so the
# words sit in the middle of whole frames.
CENTRED = {"youdiedhardcore", "youdiedinst"}


def centre_in_frames(width, rows, clear):
    whole = (width + 255) // 256 * 256
    left = (whole - width) // 2
    return whole, [[clear] * left + row + [clear] * (whole - width - left) for row in rows]


def write_ppm(path, rows, x0, x1):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (x1 - x0, len(rows)))
        for row in rows:
            for c in row[x0:x1]:
                f.write(bytes(c))


def main():
    pal = read_palette(sys.argv[1])
    font_dir, out = sys.argv[2], sys.argv[3]
    os.makedirs(out, exist_ok=True)
    inks = Inks(pal)
    for name, words, style in PICTURES:
        width, height, rows = render(words, style, font_dir, inks)
        if name in CENTRED:
            width, rows = centre_in_frames(width, rows, pal[0])
        lines = []
        for f, x0 in enumerate(range(0, width, 256)):
            image = "%s_%d.ppm" % (name, f)
            write_ppm(os.path.join(out, image), rows, x0, min(width, x0 + 256))
            lines.append("frame 0 %d %s 0 0" % (f, image))
        open(os.path.join(out, name + ".txt"), "w").write(
            "format dc6\ndirections 1\nframes %d\npalette %s\n%s\n" % (len(lines), sys.argv[1], "\n".join(lines)))
        if len(sys.argv) > 5:
            target = os.path.join(sys.argv[5], "data", "local", "UI", "ENG", name + ".dc6")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            subprocess.run([sys.argv[4], "sprite", "build", os.path.join(out, name + ".txt"), target], check=True)


if __name__ == "__main__":
    main()
