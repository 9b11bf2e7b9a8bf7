// mxtool figure build SOURCE ANIMDATA PALETTE OUTDIR: the sample set's player and monster
// figures, drawn here from plain shapes: for each class and mode a component file and one sprite
// per layer (the frames the animation data gives), at the paths the game reads them from, and the
// acts' common component files of all the monsters' files.
//
// Source: one statement a line, '#' starts a comment.
//   modes TOKEN...                   the player modes drawn (bare-handed, and with the kit but for
//                                    death and dead, which use the bare-handed files); 16 directions
//   class TOKEN KIT SKIN CLOTH TRIM  a class token, its kit's weapon class and three colours R,G,B
//   monster CODE WEAPON SKIN CLOTH TRIM MODE...   a monster class's code, base weapon class and
//                                    modes (8 directions; death and dead bare-handed)
//   variants CODE LAYER VARIANT...   a layer of that monster (its own or one more) drawn once for
//                                    each component variant code, each a shade darker
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "cof_writer.h"
#include "sprite_writer.h"
#include "tool_files.h"

namespace
{
struct Rgb
{
    int r, g, b;
};
struct FigureClass
{
    std::string token, kit;
    Rgb skin, cloth, trim;
    bool monster = false;
    std::vector<std::string> modes;                           // monsters' own
    std::map<std::string, std::vector<std::string>> variants; // layer -> variant codes ("lit" alone else)
};

constexpr int kPlayerDirections = 16;
constexpr int kMonsterDirections = 8;
constexpr double kPi = 3.14159265358979323846;

bool sParseRgb(const std::string& text, Rgb* out)
{
    return std::sscanf(text.c_str(), "%d,%d,%d", &out->r, &out->g, &out->b) == 3;
}

bool sIsComponent(const std::string& token)
{
    constexpr int kComponents = 16;
    for (int i = 0; i < kComponents; ++i)
        if (token == CofComponentToken(i))
            return true;
    return false;
}

std::string sLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string sUpper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::uint8_t sNearest(const std::vector<std::uint8_t>& palette, Rgb c)
{
    int best = 1, bestDistance = 1 << 30;
    for (int i = 1; i < 256 && 3 * i + 2 < static_cast<int>(palette.size()); ++i)
    {
        const int dr = palette[3 * i] - c.r, dg = palette[3 * i + 1] - c.g, db = palette[3 * i + 2] - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return static_cast<std::uint8_t>(best);
}

// One layer's frame: a canvas with the foot point at (32, 88).
struct Canvas
{
    static constexpr int kW = 64, kH = 96, kFootX = 32, kFootY = 88;
    std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kW * kH, 0);
    void rect(int x0, int y0, int w, int h, std::uint8_t c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && x < kW && y >= 0 && y < kH)
                    px[y * kW + x] = c;
    }
};

// Where the figure stands in a mode and frame: its sway, stride, lift and whether it lies.
struct Pose
{
    int lean, stride, swing, drop;
    bool lying;
};

Pose sPose(const std::string& mode, int direction, int directions, int frame, int frames)
{
    const double t = frames > 1 ? 2 * kPi * frame / frames : 0;
    const int lean = static_cast<int>(std::lround(4 * std::sin(2 * kPi * direction / directions)));
    Pose p{lean, 0, 0, 0, false};
    if (mode == "WL" || mode == "TW")
        p.stride = static_cast<int>(std::lround(4 * std::sin(t)));
    else if (mode == "RN")
        p.stride = static_cast<int>(std::lround(7 * std::sin(t)));
    else if (mode == "A1" || mode == "SC")
        p.swing = static_cast<int>(std::lround(10 * std::sin(t / 2)));
    else if (mode == "GH" || mode == "BL")
        p.lean -= static_cast<int>(std::lround(3 * std::sin(t / 2)));
    else if (mode == "DT")
        p.drop = frames > 1 ? 40 * frame / (frames - 1) : 40;
    else if (mode == "DD")
        p.lying = true;
    if (p.drop >= 40)
        p.lying = true;
    return p;
}

void sDrawLayer(Canvas& c, const std::string& component, const Pose& p, std::uint8_t colour, bool facingRight)
{
    const int fx = Canvas::kFootX, fy = Canvas::kFootY;
    if (p.lying)
    {
        // Flat on the ground, pointing the way it faced.
        const int side = facingRight ? 1 : -1;
        if (component == "TR")
            c.rect(fx - 12, fy - 8, 24, 7, colour);
        else if (component == "HD")
            c.rect(side > 0 ? fx + 12 : fx - 20, fy - 9, 8, 8, colour);
        else if (component == "LG")
            c.rect(side > 0 ? fx - 24 : fx + 12, fy - 7, 12, 5, colour);
        else if (component == "RA" || component == "LA")
            c.rect(fx - 6 + (component == "RA" ? 0 : 4), fy - 12, 8, 3, colour);
        else
            c.rect(fx + 4 * side, fy - 14, 12, 2, colour);
        return;
    }
    const int top = fy - 60 + p.drop;
    const int x = fx + p.lean;
    if (component == "HD")
        c.rect(x - 5, top, 10, 10, colour);
    else if (component == "TR")
        c.rect(x - 8, top + 11, 16, 22, colour);
    else if (component == "LG")
    {
        c.rect(fx - 7 + p.stride, top + 33, 6, fy - top - 33, colour);
        c.rect(fx + 1 - p.stride, top + 33, 6, fy - top - 33, colour);
    }
    else if (component == "RA")
        c.rect(x + 8, top + 12 - p.swing / 2, 4, 18, colour);
    else if (component == "LA")
        c.rect(x - 12, top + 12, 4, 18, colour);
    else if (component == "RH")
        c.rect(x + 11, top + 4 - p.swing, 3, 28, colour);
    else if (component == "SH")
        c.rect(x - 18, top + 14, 7, 14, colour);
    else if (component == "S4" || component == "S5")
        c.rect(component == "S4" ? x - 11 : x + 6, top + 10, 5, 4, colour);
}

// The drawn part of a canvas, placed by its offsets from the foot point.
SpriteFrameSource sCrop(const Canvas& c)
{
    int x0 = Canvas::kW, y0 = Canvas::kH, x1 = -1, y1 = -1;
    for (int y = 0; y < Canvas::kH; ++y)
        for (int x = 0; x < Canvas::kW; ++x)
            if (c.px[y * Canvas::kW + x])
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0)
        x0 = x1 = Canvas::kFootX, y0 = y1 = Canvas::kFootY;
    SpriteFrameSource f;
    f.width = static_cast<std::uint32_t>(x1 - x0 + 1);
    f.height = static_cast<std::uint32_t>(y1 - y0 + 1);
    f.offsetX = x0 - Canvas::kFootX;
    f.offsetY = y1 - Canvas::kFootY;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            f.pixels.push_back(c.px[y * Canvas::kW + x]);
    return f;
}

bool sWrite(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int sBuild(const char* sourcePath, const char* animPath, const char* palettePath, const char* outDir)
{
    std::string source, anim, error;
    if (!MxReadFile(sourcePath, &source) || !MxReadFile(animPath, &anim))
        return std::fprintf(stderr, "mxtool figure build: cannot read %s or %s\n", sourcePath, animPath), 1;
    std::vector<std::uint8_t> palette;
    if (!SpriteReadPalette(palettePath, &palette, &error))
        return std::fprintf(stderr, "mxtool figure build: %s\n", error.c_str()), 1;
    std::map<std::string, int> frames; // "RATNhth" -> frames
    {
        std::istringstream in(anim);
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream words(line);
            std::string name;
            int n = 0;
            if (words >> name && name[0] != '#' && words >> n)
                frames[sLower(name)] = n;
        }
    }
    std::vector<std::string> modes;
    std::vector<FigureClass> classes;
    {
        std::istringstream in(source);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);)
        {
            ++lineNo;
            if (const auto hash = line.find('#'); hash != std::string::npos)
                line.erase(hash);
            std::istringstream words(line);
            std::string word;
            if (!(words >> word))
                continue;
            if (word == "modes")
                for (std::string m; words >> m;)
                    modes.push_back(sUpper(m));
            else if (word == "class")
            {
                FigureClass c;
                std::string skin, cloth, trim;
                if (!(words >> c.token >> c.kit >> skin >> cloth >> trim) || !sParseRgb(skin, &c.skin) ||
                    !sParseRgb(cloth, &c.cloth) || !sParseRgb(trim, &c.trim))
                    return std::fprintf(stderr, "mxtool figure build: %s:%d: bad class\n", sourcePath, lineNo), 1;
                c.token = sUpper(c.token);
                c.kit = sLower(c.kit);
                classes.push_back(c);
            }
            else if (word == "monster")
            {
                FigureClass c;
                c.monster = true;
                std::string skin, cloth, trim;
                if (!(words >> c.token >> c.kit >> skin >> cloth >> trim) || !sParseRgb(skin, &c.skin) ||
                    !sParseRgb(cloth, &c.cloth) || !sParseRgb(trim, &c.trim))
                    return std::fprintf(stderr, "mxtool figure build: %s:%d: bad monster\n", sourcePath, lineNo),
                           1;
                for (std::string m; words >> m;)
                    c.modes.push_back(sUpper(m));
                c.token = sUpper(c.token);
                c.kit = sLower(c.kit);
                classes.push_back(c);
            }
            else if (word == "variants")
            {
                std::string code, layer;
                std::vector<std::string> codes;
                words >> code >> layer;
                for (std::string v; words >> v;)
                    codes.push_back(sLower(v));
                auto it = std::find_if(classes.begin(), classes.end(),
                                       [&](const FigureClass& c) { return c.monster && c.token == sUpper(code); });
                if (it == classes.end() || codes.empty() || codes.size() > 12 || !sIsComponent(sUpper(layer)))
                    return std::fprintf(stderr, "mxtool figure build: %s:%d: bad variants\n", sourcePath, lineNo),
                           1;
                it->variants[sUpper(layer)] = codes;
            }
            else
                return std::fprintf(stderr, "mxtool figure build: %s:%d: unknown %s\n", sourcePath, lineNo,
                                    word.c_str()),
                       1;
        }
    }
    const std::filesystem::path global = std::filesystem::path(outDir) / "data" / "global";
    struct Job
    {
        const FigureClass* figure;
        std::string mode, weapon;
    };
    std::vector<Job> jobs;
    for (const FigureClass& fc : classes)
        if (fc.monster)
            for (const std::string& mode : fc.modes)
                jobs.push_back({&fc, mode, mode == "DT" || mode == "DD" ? std::string("hth") : fc.kit});
        else
            for (const std::string& weapon : {std::string("hth"), fc.kit})
                for (const std::string& mode : modes)
                    if (weapon == "hth" || (mode != "DT" && mode != "DD"))
                        jobs.push_back({&fc, mode, weapon});
    std::vector<CofBundleFile> common;
    int files = 0;
    for (const Job& job : jobs)
    {
        const FigureClass& fc = *job.figure;
        const std::string& mode = job.mode;
        const std::string& weapon = job.weapon;
        const int directions = fc.monster ? kMonsterDirections : kPlayerDirections;
        const std::filesystem::path folder = global / (fc.monster ? "monsters" : "chars") / sLower(fc.token);
        const std::string base = fc.token + mode + weapon;
        const auto it = frames.find(sLower(base));
        if (it == frames.end() || it->second < 1 || it->second > 255)
            return std::fprintf(stderr, "mxtool figure build: %s has no frame count in %s\n", base.c_str(),
                                animPath),
                   1;
        const int f = it->second;
        std::vector<std::string> layers = {"LG", "LA", "TR", "RA", "HD"};
        if (weapon != "hth")
            layers.push_back("RH");
        for (const auto& [layer, codes] : fc.variants)
            if (std::find(layers.begin(), layers.end(), layer) == layers.end())
                layers.push_back(layer);
        std::string cof =
            "directions " + std::to_string(directions) + "\nframes " + std::to_string(f) + "\nbox -24 24 -72 6\n";
        for (const std::string& l : layers)
            cof += "layer " + l + (l == "TR" || l == "LG" || l == "HD" ? " shadow" : "") + " select wclass " +
                   weapon + "\n";
        std::vector<std::uint8_t> bytes;
        if (!CofBuild(cof, &bytes, &error))
            return std::fprintf(stderr, "mxtool figure build: %s: %s\n", base.c_str(), error.c_str()), 1;
        if (!sWrite(folder / "cof" / (base + ".cof"), bytes))
            return std::fprintf(stderr, "mxtool figure build: cannot write %s\n", base.c_str()), 1;
        if (fc.monster)
            common.push_back({base + ".cof", bytes});
        ++files;
        for (const std::string& l : layers)
        {
            const Rgb rgb = l == "HD" || l == "RA" || l == "LA" ? fc.skin
                            : l == "TR"                         ? fc.cloth
                            : l == "LG"                         ? fc.trim
                                                                : Rgb{180, 180, 190};
            const auto listed = fc.variants.find(l);
            const std::vector<std::string> codes =
                listed != fc.variants.end() ? listed->second : std::vector<std::string>{"lit"};
            for (std::size_t v = 0; v < codes.size(); ++v)
            {
                const int shade = 100 - 18 * static_cast<int>(v);
                const std::uint8_t colour =
                    sNearest(palette, Rgb{rgb.r * shade / 100, rgb.g * shade / 100, rgb.b * shade / 100});
                SpriteSource s;
                s.compressed = true;
                s.directions = static_cast<std::uint32_t>(directions);
                s.framesPerDirection = static_cast<std::uint32_t>(f);
                for (int d = 0; d < directions; ++d)
                    for (int i = 0; i < f; ++i)
                    {
                        Canvas c;
                        sDrawLayer(c, l, sPose(mode, d, directions, i, f), colour, d < directions / 2);
                        s.frames.push_back(sCrop(c));
                    }
                std::vector<std::uint8_t> sprite;
                if (!SpriteBuild(s, &sprite, &error))
                    return std::fprintf(stderr, "mxtool figure build: %s %s: %s\n", base.c_str(), l.c_str(),
                                        error.c_str()),
                           1;
                const std::string name = fc.token + l + codes[v] + mode + sUpper(weapon) + ".dcc";
                if (!sWrite(folder / sLower(l) / name, sprite))
                    return std::fprintf(stderr, "mxtool figure build: cannot write %s\n", name.c_str()), 1;
                ++files;
            }
        }
    }
    // Every act's common file holds all the monsters' files: the sample's acts share their people.
    if (!common.empty())
    {
        std::vector<std::uint8_t> bundle;
        if (!CofBundle(common, &bundle, &error))
            return std::fprintf(stderr, "mxtool figure build: common files: %s\n", error.c_str()), 1;
        for (const char* act : {"a1", "a2", "a3", "a4", "a6"})
            if (!sWrite(global / (std::string("cmncof_") + act + ".vr"), bundle))
                return std::fprintf(stderr, "mxtool figure build: cannot write cmncof_%s.vr\n", act), 1;
        files += 5;
    }
    std::printf("%d files\n", files);
    return 0;
}

int sFigure(int argc, char** argv)
{
    if (argc == 6 && !std::strcmp(argv[1], "build"))
        return sBuild(argv[2], argv[3], argv[4], argv[5]);
    std::fputs("usage: mxtool figure build SOURCE ANIMDATA PALETTE OUTDIR\n", stderr);
    return 2;
}
} // namespace

MX_COMMAND(figure, "figure", "figure build SOURCE ANIMDATA PALETTE OUTDIR   the sample's player figures", sFigure);
