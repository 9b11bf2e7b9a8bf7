// mxtool figure build SOURCE ANIMDATA PALETTE OUTDIR: the sample set's player and monster
// figures, drawn here from plain shapes: for each class and mode a component file and one sprite
// per layer (the frames the animation data gives), at the paths the game reads them from, and the
// acts' common component files of all the monsters' files.
//
// Source: one statement a line, '#' starts a comment.
//   modes TOKEN...                   the player modes drawn (bare-handed, and with the kit but for
//                                    death and dead, which use the bare-handed files); 16 directions
//   tiers TOKEN...                   the armour tiers the body layers are drawn in (else "lit" only)
//   class TOKEN KIT SKIN CLOTH TRIM [LAYER=CODE...]   a class token, its kit's weapon class, three
//                                    colours R,G,B and the kit's items the hands and shield layers
//                                    show (RH, LH or SH by the item's graphics code)
//   monster CODE WEAPON SKIN CLOTH TRIM MODE... [plain]   a monster class's code, base weapon
//                                    class and modes (8 directions; death and dead bare-handed);
//                                    plain: each sprite in the plain form as well
//   object TOKEN SHAPE BODY MARK NU OP ON   an object row's token, its shape (box jar door portal
//                                    shrine stairs waypoint well trap), two colours and the frames
//                                    of its neutral, operating and opened modes (one direction,
//                                    one body layer TR)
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
#include <utility>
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
    std::vector<std::string> modes;                         // monsters' own
    std::vector<std::pair<std::string, std::string>> items; // layer, graphics code
    bool plain = false; // sprites in the plain form too, for the compressed setting off
    std::map<std::string, std::vector<std::string>> variants; // layer -> variant codes ("lit" alone else)
};

bool sIsTierLayer(const std::string& l) { return l == "TR" || l == "LG" || l == "RA" || l == "LA"; }

bool sIsComponent(const std::string& token)
{
    constexpr int kComponents = 16;
    for (int i = 0; i < kComponents; ++i)
        if (token == CofComponentToken(i))
            return true;
    return false;
}

constexpr int kPlayerDirections = 16;
constexpr int kMonsterDirections = 8;
constexpr double kPi = 3.14159265358979323846;

bool sParseRgb(const std::string& text, Rgb* out)
{
    return std::sscanf(text.c_str(), "%d,%d,%d", &out->r, &out->g, &out->b) == 3;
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

// The acts' palette keeps this picture palette but for the text colours (1-12) and the glyphs' grey
// ramp (240-255), so a figure picks among the entries between.
constexpr int kFirstFigureColour = 13, kLastFigureColour = 239;

std::uint8_t sNearest(const std::vector<std::uint8_t>& palette, Rgb c)
{
    int best = kFirstFigureColour, bestDistance = 1 << 30;
    for (int i = kFirstFigureColour; i <= kLastFigureColour && 3 * i + 2 < static_cast<int>(palette.size()); ++i)
    {
        const int dr = palette[3 * i] - c.r, dg = palette[3 * i + 1] - c.g, db = palette[3 * i + 2] - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return static_cast<std::uint8_t>(best);
}

// The palette holds pure ramps and one grey ramp, so the nearest entry of a muted colour is a
// grey: a monster's colour takes the ramp of its own hue instead, then the entry of that ramp
// whose brightest channel is nearest its own. Colours with next to no hue stay on the greys.
std::uint8_t sNearestHue(const std::vector<std::uint8_t>& palette, Rgb c)
{
    const int low = std::min({c.r, c.g, c.b});
    const double cr = c.r - low, cg = c.g - low, cb = c.b - low;
    const double chroma = std::sqrt(cr * cr + cg * cg + cb * cb);
    if (chroma < 16)
        return sNearest(palette, c);
    const int light = std::max({c.r, c.g, c.b});
    int best = kFirstFigureColour;
    double bestScore = 1e30;
    for (int i = kFirstFigureColour; i <= kLastFigureColour && 3 * i + 2 < static_cast<int>(palette.size()); ++i)
    {
        const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
        const int pl = std::min({r, g, b});
        const double pr = r - pl, pg = g - pl, pb = b - pl;
        const double pc = std::sqrt(pr * pr + pg * pg + pb * pb);
        if (pc < 8)
            continue;
        const double cosine = (cr * pr + cg * pg + cb * pb) / (chroma * pc);
        const double score = (1 - cosine) * 4000 + std::abs(std::max({r, g, b}) - light);
        if (score < bestScore)
            best = i, bestScore = score;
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
    else if (mode == "A1" || mode == "A2" || mode == "SC")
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

// A body layer grows by its armour tier (0 cloth, 1 mail, 2 plate); a hand or shield layer takes
// the shape of its item's code.
void sDrawLayer(Canvas& c, const std::string& component, const Pose& p, std::uint8_t colour, bool facingRight,
                int tier = 0, const std::string& code = "lit")
{
    const int fx = Canvas::kFootX, fy = Canvas::kFootY;
    if (p.lying)
    {
        // Flat on the ground, pointing the way it faced.
        const int side = facingRight ? 1 : -1;
        if (component == "TR")
            c.rect(fx - 12 - tier, fy - 8 - tier, 24 + 2 * tier, 7 + tier, colour);
        else if (component == "HD")
            c.rect(side > 0 ? fx + 12 : fx - 20, fy - 9, 8, 8, colour);
        else if (component == "LG")
            c.rect(side > 0 ? fx - 24 : fx + 12, fy - 7, 12, 5 + tier, colour);
        else if (component == "RA" || component == "LA")
            c.rect(fx - 6 + (component == "RA" ? 0 : 4), fy - 12, 8, 3 + tier, colour);
        else if (component == "SH")
            c.rect(fx - 4 * side - 5, fy - 16, 10, 4, colour);
        else
            c.rect(fx + 4 * side, fy - 14, 12, 2, colour);
        return;
    }
    const int top = fy - 60 + p.drop;
    const int x = fx + p.lean;
    if (component == "HD")
        c.rect(x - 5, top, 10, 10, colour);
    else if (component == "TR")
    {
        c.rect(x - 8 - tier, top + 11, 16 + 2 * tier, 22, colour);
        if (tier == 2) // plate shoulders
            c.rect(x - 12, top + 10, 24, 4, colour);
    }
    else if (component == "LG")
    {
        c.rect(fx - 7 + p.stride - tier / 2, top + 33, 6 + tier / 2, fy - top - 33, colour);
        c.rect(fx + 1 - p.stride, top + 33, 6 + tier / 2, fy - top - 33, colour);
    }
    else if (component == "RA")
        c.rect(x + 8, top + 12 - p.swing / 2, 4 + tier / 2, 18, colour);
    else if (component == "LA")
        c.rect(x - 12 - tier / 2, top + 12, 4 + tier / 2, 18, colour);
    else if (component == "RH")
    {
        // Staves and long hafts reach high, knives stay short, axes and clubs carry a head.
        const bool staff = code == "sst" || code == "lst" || code == "cst" || code == "bst" || code == "wst";
        const bool knife = code == "dgr" || code == "dir" || code == "kri" || code == "bld";
        const int length = staff ? 44 : knife ? 14 : 28;
        const int y0 = top + 32 - length - p.swing;
        c.rect(x + 11, y0, staff ? 4 : 3, length, colour);
        if (code == "hax" || code == "axe" || code == "clb" || code == "mac")
            c.rect(x + 9, y0, 7, 6, colour);
    }
    else if (component == "LH") // a bow held out on the left
    {
        c.rect(x - 16, top + 6, 2, 30, colour);
        c.rect(x - 14, top + 4, 2, 3, colour);
        c.rect(x - 14, top + 35, 2, 3, colour);
    }
    else if (component == "SH")
        c.rect(x - 17, top + 14 - p.swing / 3, 9, 13, colour);
    else if (component == "S4" || component == "S5")
        c.rect(component == "S4" ? x - 11 : x + 6, top + 10, 5, 4, colour);
}

struct FigureObject
{
    std::string token, shape;
    Rgb body, mark;
    int frames[3]; // NU OP ON
};

// An object's one layer in a mode (0 neutral, 1 operating, 2 opened) at a frame: lids lift,
// doors swing to their edge, portals open, shrines and waypoints show their mark while lit.
void sDrawObject(Canvas& c, const std::string& shape, int mode, int frame, int frames, std::uint8_t body,
                 std::uint8_t mark)
{
    const int fx = Canvas::kFootX, fy = Canvas::kFootY;
    // How far the operation has come: 0 standing, 1 done.
    const double t = mode == 2 ? 1.0 : mode == 1 && frames > 1 ? double(frame) / (frames - 1) : 0.0;
    const int step = static_cast<int>(std::lround(t * 8));
    if (shape == "box")
    {
        c.rect(fx - 14, fy - 14, 28, 14, body);
        c.rect(fx - 15, fy - 18 - step, 30, 4, mark);
    }
    else if (shape == "jar")
    {
        const int h = mode == 2 ? 8 : 20 - step;
        c.rect(fx - 8, fy - h, 16, h, body);
        if (mode != 2)
            c.rect(fx - 5, fy - h - 4, 10, 4, mark);
    }
    else if (shape == "door")
    {
        const int w = 24 - 2 * step;
        c.rect(fx - 12, fy - 60, w, 60, body);
        c.rect(fx - 12 + w - 3, fy - 34, 2, 4, mark);
    }
    else if (shape == "portal")
    {
        const int r = mode == 0 ? 4 : 6 + 2 * step;
        for (int y = -r * 2; y < 0; ++y)
            c.rect(fx - r + std::abs(y + r) / 3, fy - 4 + y, 2 * r - 2 * (std::abs(y + r) / 3), 1, body);
        c.rect(fx - 2, fy - 2 * r - 2, 4, 2 * r - 2, mark);
    }
    else if (shape == "shrine")
    {
        c.rect(fx - 12, fy - 6, 24, 6, body);
        c.rect(fx - 6, fy - 40, 12, 34, body);
        if (mode != 2)
            c.rect(fx - 4, fy - 46 - step / 2, 8, 6, mark);
    }
    else if (shape == "stairs")
        for (int i = 0; i < 3; ++i)
            c.rect(fx - 24 + 8 * i, fy - 8 * (i + 1), 48 - 16 * i, 8, i % 2 ? mark : body);
    else if (shape == "waypoint")
    {
        for (int y = -12; y < 0; ++y)
        {
            const int half = 28 - 2 * std::abs(y + 6);
            c.rect(fx - half, fy + y, 2 * half, 1, body);
        }
        if (mode != 0)
            c.rect(fx - 10, fy - 9, 20, 6, mark);
    }
    else if (shape == "well")
    {
        c.rect(fx - 16, fy - 16, 32, 16, body);
        c.rect(fx - 10, fy - 14, 20, 6, mark);
        c.rect(fx - 15, fy - 40, 3, 24, body);
        c.rect(fx + 12, fy - 40, 3, 24, body);
        c.rect(fx - 15, fy - 42, 30, 3, body);
    }
    else // a trap: a plate, its mark rising while it fires
    {
        c.rect(fx - 10, fy - 4, 20, 4, body);
        if (mode == 1)
            c.rect(fx - 4, fy - 4 - step * 2, 8, step * 2, mark);
    }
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
    std::vector<std::string> modes, tiers;
    std::vector<FigureClass> classes;
    std::vector<FigureObject> objects;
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
            else if (word == "tiers")
                for (std::string t; words >> t;)
                    tiers.push_back(sLower(t));
            else if (word == "class")
            {
                FigureClass c;
                std::string skin, cloth, trim;
                if (!(words >> c.token >> c.kit >> skin >> cloth >> trim) || !sParseRgb(skin, &c.skin) ||
                    !sParseRgb(cloth, &c.cloth) || !sParseRgb(trim, &c.trim))
                    return std::fprintf(stderr, "mxtool figure build: %s:%d: bad class\n", sourcePath, lineNo), 1;
                for (std::string item; words >> item;)
                {
                    const auto eq = item.find('=');
                    const std::string layer = sUpper(item.substr(0, eq == std::string::npos ? 0 : eq));
                    if (eq == std::string::npos || eq + 1 >= item.size() || item.size() - eq - 1 > 3 ||
                        (layer != "RH" && layer != "LH" && layer != "SH"))
                        return std::fprintf(stderr, "mxtool figure build: %s:%d: bad item %s\n", sourcePath,
                                            lineNo, item.c_str()),
                               1;
                    c.items.emplace_back(layer, sLower(item.substr(eq + 1)));
                }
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
                    if (m == "plain")
                        c.plain = true;
                    else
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
            else if (word == "object")
            {
                FigureObject o;
                std::string body, mark;
                static const char* const kShapes[] = {"box",    "jar",      "door", "portal", "shrine",
                                                      "stairs", "waypoint", "well", "trap"};
                if (!(words >> o.token >> o.shape >> body >> mark >> o.frames[0] >> o.frames[1] >> o.frames[2]) ||
                    !sParseRgb(body, &o.body) || !sParseRgb(mark, &o.mark) ||
                    std::none_of(std::begin(kShapes), std::end(kShapes),
                                 [&](const char* k) { return o.shape == k; }) ||
                    std::any_of(std::begin(o.frames), std::end(o.frames), [](int f) { return f < 1 || f > 255; }))
                    return std::fprintf(stderr, "mxtool figure build: %s:%d: bad object\n", sourcePath, lineNo), 1;
                o.token = sUpper(o.token);
                objects.push_back(o);
            }
            else
                return std::fprintf(stderr, "mxtool figure build: %s:%d: unknown %s\n", sourcePath, lineNo,
                                    word.c_str()),
                       1;
        }
    }
    if (tiers.empty())
        tiers.push_back("lit");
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
        // Each layer with the variants it is drawn in: the armour tiers of the body, the kit's
        // items in the hands (a bow's right hand is its empty "lit" one) and on the arm.
        std::vector<std::pair<std::string, std::vector<std::string>>> layers;
        const bool lying = mode == "DT" || mode == "DD";
        for (const char* l : {"LG", "LA", "TR", "RA", "HD"})
            layers.push_back(
                {l, sIsTierLayer(l) && !lying && !fc.monster ? tiers : std::vector<std::string>{"lit"}});
        if (weapon != "hth")
        {
            std::vector<std::pair<std::string, std::vector<std::string>>> hands;
            bool right = false;
            for (const auto& [layer, code] : fc.items)
                if (layer == "RH")
                    right = true;
            if (!right)
                hands.push_back({"RH", {"lit"}});
            for (const auto& [layer, code] : fc.items)
                hands.push_back({layer, {code}});
            layers.insert(layers.end(), hands.begin(), hands.end());
        }
        // A monster's listed layers are drawn once a variant code, its own or one more.
        for (const auto& variant : fc.variants)
        {
            const std::string& name = variant.first;
            auto at = std::find_if(layers.begin(), layers.end(), [&](const auto& e) { return e.first == name; });
            if (at != layers.end())
                at->second = variant.second;
            else
                layers.push_back(variant);
        }
        std::string cof =
            "directions " + std::to_string(directions) + "\nframes " + std::to_string(f) + "\nbox -24 24 -72 6\n";
        for (const auto& layer : layers)
        {
            const std::string& l = layer.first;
            cof += "layer " + l + (l == "TR" || l == "LG" || l == "HD" ? " shadow" : "") + " select wclass " +
                   weapon + "\n";
        }
        std::vector<std::uint8_t> bytes;
        if (!CofBuild(cof, &bytes, &error))
            return std::fprintf(stderr, "mxtool figure build: %s: %s\n", base.c_str(), error.c_str()), 1;
        if (!sWrite(folder / "cof" / (base + ".cof"), bytes))
            return std::fprintf(stderr, "mxtool figure build: cannot write %s\n", base.c_str()), 1;
        if (fc.monster)
            common.push_back({base + ".cof", bytes});
        ++files;
        for (const auto& [l, variants] : layers)
            for (std::size_t v = 0; v < variants.size(); ++v)
            {
                const std::string& variant = variants[v];
                const int tier = sIsTierLayer(l) ? static_cast<int>(v) : 0;
                // Mail greys the cloth, plate is steel; weapons are steel, shields and bows wood.
                Rgb rgb = l == "HD" || l == "RA" || l == "LA" ? fc.skin
                          : l == "TR"                         ? fc.cloth
                          : l == "LG"                         ? fc.trim
                          : l == "SH" || l == "LH"            ? Rgb{105, 71, 36}
                                                              : Rgb{180, 180, 190};
                if (tier == 1)
                    rgb = {(rgb.r + 150) / 2, (rgb.g + 150) / 2, (rgb.b + 160) / 2};
                else if (tier == 2)
                    rgb = {196, 196, 210};
                if (l == "RH" && (variant == "sst" || variant == "clb"))
                    rgb = {94, 63, 32};
                if (fc.variants.count(l))
                {
                    const int shade = 100 - 18 * static_cast<int>(v);
                    rgb = {rgb.r * shade / 100, rgb.g * shade / 100, rgb.b * shade / 100};
                }
                const std::uint8_t colour = fc.monster ? sNearestHue(palette, rgb) : sNearest(palette, rgb);
                SpriteSource s;
                s.compressed = true;
                s.directions = static_cast<std::uint32_t>(directions);
                s.framesPerDirection = static_cast<std::uint32_t>(f);
                for (int d = 0; d < directions; ++d)
                    for (int i = 0; i < f; ++i)
                    {
                        Canvas c;
                        sDrawLayer(c, l, sPose(mode, d, directions, i, f), colour, d < directions / 2, tier,
                                   variant);
                        s.frames.push_back(sCrop(c));
                    }
                for (const bool compressed : {true, false})
                {
                    if (!compressed && !fc.plain)
                        continue;
                    s.compressed = compressed;
                    std::vector<std::uint8_t> sprite;
                    if (!SpriteBuild(s, &sprite, &error))
                        return std::fprintf(stderr, "mxtool figure build: %s %s: %s\n", base.c_str(), l.c_str(),
                                            error.c_str()),
                               1;
                    const std::string name =
                        fc.token + l + variant + mode + sUpper(weapon) + (compressed ? ".dcc" : ".dc6");
                    if (!sWrite(folder / sLower(l) / name, sprite))
                        return std::fprintf(stderr, "mxtool figure build: cannot write %s\n", name.c_str()), 1;
                }
                ++files;
            }
    }
    // The objects: one body layer, one direction, each mode's frames as its row counts them.
    for (const FigureObject& o : objects)
    {
        static const char* const kObjectModes[] = {"NU", "OP", "ON"};
        const std::filesystem::path folder = global / "objects" / sLower(o.token);
        const std::uint8_t body = sNearest(palette, o.body), mark = sNearest(palette, o.mark);
        for (int m = 0; m < 3; ++m)
        {
            const std::string base = o.token + kObjectModes[m] + "hth";
            const std::string cof = "directions 1\nframes " + std::to_string(o.frames[m]) +
                                    "\nbox -32 32 -64 8\nlayer TR shadow select wclass hth\n";
            std::vector<std::uint8_t> bytes;
            if (!CofBuild(cof, &bytes, &error))
                return std::fprintf(stderr, "mxtool figure build: %s: %s\n", base.c_str(), error.c_str()), 1;
            if (!sWrite(folder / "cof" / (base + ".cof"), bytes))
                return std::fprintf(stderr, "mxtool figure build: cannot write %s\n", base.c_str()), 1;
            SpriteSource sprite;
            sprite.compressed = true;
            sprite.directions = 1;
            sprite.framesPerDirection = static_cast<std::uint32_t>(o.frames[m]);
            for (int f = 0; f < o.frames[m]; ++f)
            {
                Canvas c;
                sDrawObject(c, o.shape, m, f, o.frames[m], body, mark);
                sprite.frames.push_back(sCrop(c));
            }
            std::vector<std::uint8_t> out;
            if (!SpriteBuild(sprite, &out, &error))
                return std::fprintf(stderr, "mxtool figure build: %s: %s\n", base.c_str(), error.c_str()), 1;
            const std::string name = o.token + "TRlit" + kObjectModes[m] + "HTH.dcc";
            if (!sWrite(folder / "tr" / name, out))
                return std::fprintf(stderr, "mxtool figure build: cannot write %s\n", name.c_str()), 1;
            files += 2;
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
