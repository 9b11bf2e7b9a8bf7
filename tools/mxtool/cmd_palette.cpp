// mxtool palette build SOURCE OUT_DIR: an act's palette pair (pal.dat and pal.pl2, the layout
// ui/ui_palette.h reads) from our palette source; mxtool palette check FILE.pl2 runs the
// loader's own checks (exit 0 accepted, 1 with the reason).
//
// Source, one statement a line, '#' starts a comment:
//   base FILE.ppm       256 colours (a PPM's pixels in order), relative to the source
//   entry N R G B       sets entry N
//   ramp FIRST COUNT    a grey ramp over COUNT entries from FIRST, darkest first, ending white
// Every table is computed from the palette by these rules; "nearest" is the entry of least
// squared distance (first of equals) among entries 1-255, so no table maps onto the
// transparent index 0, and index 0 always maps to 0:
//   shift block, table k of 49: light level, each colour scaled by (48 - k) / 48
//   three blend tables T[a * 256 + b]: a mixed with b at 25, 50 and 75 % of b
//   table 65: additive (a + b, clamped); table 66: multiply (a x b / 255);
//   table 67: the darker of a and b per component
//   128 shift rows: row r tints every colour halfway toward hue r / 128 of the colour wheel
//   table 68: the grey of each colour (its mean component); the 13 small tables: colour
//   c scaled toward text colour n (entries 1-13); the one-colour section at 439,808 then
//   holds the palette's 256 RGB triples (over the 39-byte section and the start of the
//   13 tables: the renderer reads 768 bytes there)
// pal.dat holds the 256 RGB triples.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "line_reader.h"
#include "tool_files.h"
#include "ui/ui_palette.h"

namespace
{
using Rgb = std::array<int, 3>;

struct Nearest
{
    const std::vector<Rgb>* palette;
    std::vector<int> cache = std::vector<int>(1 << 18, -1); // 6 bits a component
    std::uint8_t operator()(int r, int g, int b)
    {
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
        const int key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
        if (cache[key] >= 0)
            return static_cast<std::uint8_t>(cache[key]);
        // The cache keys colours 4 apart: the representative is the key's own colour.
        const int cr = (r >> 2) << 2 | 2, cg = (g >> 2) << 2 | 2, cb = (b >> 2) << 2 | 2;
        int best = 1;
        long bestD = -1;
        for (int i = 1; i < 256; ++i)
        {
            const Rgb& p = (*palette)[i];
            const long d =
                long(p[0] - cr) * (p[0] - cr) + long(p[1] - cg) * (p[1] - cg) + long(p[2] - cb) * (p[2] - cb);
            if (bestD < 0 || d < bestD)
            {
                bestD = d;
                best = i;
            }
        }
        cache[key] = best;
        return static_cast<std::uint8_t>(best);
    }
};

bool sReadPpm(const std::string& path, std::vector<Rgb>* out, std::string* error)
{
    std::string data;
    if (!MxReadFile(path.c_str(), &data))
        return *error = path + ": cannot be read", false;
    std::istringstream in(data);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || max != 255 || w * h < 1)
        return *error = path + ": not an 8-bit binary PPM", false;
    const std::size_t at = static_cast<std::size_t>(in.tellg());
    if (data.size() < at + static_cast<std::size_t>(w) * h * 3)
        return *error = path + ": short", false;
    out->assign(256, Rgb{0, 0, 0});
    for (int i = 0; i < std::min(256, w * h); ++i)
        for (int k = 0; k < 3; ++k)
            (*out)[i][k] = static_cast<unsigned char>(data[at + i * 3 + k]);
    return true;
}

bool sParse(const std::string& sourcePath, std::vector<Rgb>* palette, std::string* error)
{
    std::string text;
    if (!MxReadFile(sourcePath.c_str(), &text))
        return *error = sourcePath + ": cannot be read", false;
    const auto slash = sourcePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : sourcePath.substr(0, slash);
    palette->assign(256, Rgb{0, 0, 0});
    LineReader lines(text);
    std::string_view line;
    for (int number = 1; lines.next(&line); ++number)
    {
        std::istringstream in(std::string(line.substr(0, line.find('#'))));
        std::string op;
        if (!(in >> op))
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (op == "base")
        {
            std::string file;
            in >> file;
            if (!sReadPpm(file[0] == '/' ? file : folder + "/" + file, palette, error))
                return false;
        }
        else if (op == "entry")
        {
            int n = -1, r = -1, g = -1, b = -1;
            if (!(in >> n >> r >> g >> b) || n < 0 || n > 255 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 ||
                b > 255)
                return *error = where + "want entry N(0-255) R G B", false;
            (*palette)[n] = {r, g, b};
        }
        else if (op == "ramp")
        {
            int first = -1, count = 0;
            if (!(in >> first >> count) || first < 0 || count < 2 || first + count > 256)
                return *error = where + "want ramp FIRST COUNT(2 or more) within 0-255", false;
            for (int i = 0; i < count; ++i)
            {
                const int v = (i + 1) * 255 / count;
                (*palette)[first + i] = {v, v, v};
            }
        }
        else
            return *error = where + "unknown statement " + op, false;
    }
    return true;
}

void sBuild(const std::vector<Rgb>& pal, std::vector<std::uint8_t>* pl2)
{
    Nearest near{&pal};
    pl2->assign(PL2_FILE_SIZE, 0);
    std::uint8_t* f = pl2->data();
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            f[PL2_PALETTE_OFFSET + i * 4 + k] = static_cast<std::uint8_t>(pal[i][k]);
    auto map = [&](std::uint8_t* table, auto colourOf)
    {
        for (int i = 1; i < 256; ++i)
        {
            const Rgb c = colourOf(pal[i]);
            table[i] = near(c[0], c[1], c[2]);
        }
        table[0] = 0;
    };
    for (int k = 0; k < 49; ++k)
        map(f + PL2_SHIFT_BLOCK_OFFSET + k * PL2_TABLE,
            [&](const Rgb& c) {
            return Rgb{c[0] * (48 - k) / 48, c[1] * (48 - k) / 48, c[2] * (48 - k) / 48};
        });
    auto pair = [&](std::uint8_t* table, auto combine)
    {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
            {
                const Rgb c = combine(pal[a], pal[b]);
                table[a * 256 + b] = near(c[0], c[1], c[2]);
            }
    };
    for (int t = 0; t < 3; ++t)
    {
        const int w = 25 * (t + 1);
        pair(f + PL2_BIG_TABLES_OFFSET + t * PL2_BIG_TABLE,
             [&](const Rgb& a, const Rgb& b)
             {
            return Rgb{(a[0] * (100 - w) + b[0] * w) / 100, (a[1] * (100 - w) + b[1] * w) / 100,
                       (a[2] * (100 - w) + b[2] * w) / 100};
        });
    }
    pair(f + PL2_TABLE65_OFFSET,
         [](const Rgb& a, const Rgb& b) {
        return Rgb{a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    });
    pair(f + PL2_TABLE66_OFFSET,
         [](const Rgb& a, const Rgb& b) {
        return Rgb{a[0] * b[0] / 255, a[1] * b[1] / 255, a[2] * b[2] / 255};
    });
    pair(f + PL2_TABLE67_OFFSET,
         [](const Rgb& a, const Rgb& b) {
        return Rgb{std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])};
    });
    for (int r = 0; r < 128; ++r)
    {
        const double h = r / 128.0 * 6.0;
        const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
        const double hue[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
        const double* t = hue[static_cast<int>(h) % 6];
        map(f + PL2_SHIFT_ROWS_OFFSET + r * PL2_TABLE,
            [&](const Rgb& c)
            {
            const int v = (c[0] + c[1] + c[2]) / 3;
            return Rgb{(c[0] + static_cast<int>(v * t[0])) / 2, (c[1] + static_cast<int>(v * t[1])) / 2,
                       (c[2] + static_cast<int>(v * t[2])) / 2};
        });
    }
    map(f + PL2_TABLE68_OFFSET,
        [](const Rgb& c)
        {
        const int v = (c[0] + c[1] + c[2]) / 3;
        return Rgb{v, v, v};
    });
    for (int n = 0; n < 13; ++n)
    {
        const Rgb& tc = pal[n + 1];
        map(f + PL2_SMALL_TABLES_OFFSET + n * PL2_TABLE,
            [&](const Rgb& c)
            {
            const int v = (c[0] + c[1] + c[2]) / 3;
            return Rgb{tc[0] * v / 255, tc[1] * v / 255, tc[2] * v / 255};
        });
    }
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            f[PL2_TABLE69_OFFSET + i * 3 + k] = static_cast<std::uint8_t>(pal[i][k]);
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
    {
        std::vector<Rgb> palette;
        std::string error;
        if (!sParse(argv[2], &palette, &error))
        {
            std::fprintf(stderr, "mxtool palette: %s\n", error.c_str());
            return 1;
        }
        std::vector<std::uint8_t> pl2, dat;
        sBuild(palette, &pl2);
        for (const Rgb& c : palette)
            dat.insert(dat.end(), {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                   static_cast<std::uint8_t>(c[2])});
        const std::string out = argv[3];
        if (!MxWriteFile((out + "/pal.pl2").c_str(), pl2) || !MxWriteFile((out + "/pal.dat").c_str(), dat))
        {
            std::fprintf(stderr, "mxtool palette: %s: cannot write the pair\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
    {
        std::string data;
        if (!MxReadFile(argv[2], &data))
        {
            std::fprintf(stderr, "mxtool palette: %s: cannot be read\n", argv[2]);
            return 1;
        }
        if (const char* why =
                VrWinPaletteCheckPl2(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()))
        {
            std::printf("refused: %s\n", why);
            return 1;
        }
        std::printf("accepted\n");
        return 0;
    }
    std::fputs("usage: mxtool palette build SOURCE OUT_DIR | palette check FILE.pl2\n", stderr);
    return 2;
}
} // namespace

MX_COMMAND(palette, "palette", "palette build SOURCE OUT_DIR | check FILE.pl2   act palette pairs", sRun);
