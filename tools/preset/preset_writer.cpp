/*
 * Turns a line-based map description into the bytes of a preset file, in two steps that share one
 * PresetSource. PresetSourceParse checks statements against the declared version and fills the
 * structure, and PresetSourceEncode writes its fields in the order that version uses. The encoder
 * checks nothing itself, so it counts on what the parser leaves behind: layer arrays that match
 * the layer counts, five numbers per group and three per path point. Statement order matters too:
 * preset comes first, layers before any cells, and subst before group.
 */
#include "preset_writer.h"

#include <cstdlib>
#include <sstream>

#include "line_reader.h"
#include "platform/byte_order.h"

namespace
{
// Base 0 lets strtoll pick the radix from the prefix: 0x10 is 16, and a leading 0 means octal, so
// 010 is 8.
bool sNumber(const std::string& text, std::int64_t* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *out = std::strtoll(text.c_str(), &end, 0);
    // The whole text must be used up, so "12x" is refused rather than read as 12.
    return end && *end == 0;
}

void sPut(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    std::uint8_t b[4];
    WriteLe32(b, v);
    out->insert(out->end(), b, b + 4);
}

// Finds the cells a layer name stands for, or null when there is no such layer. The pointer leads
// into the source's own vectors, so it must not be kept across sAllocLayers, which replaces them.
std::vector<std::uint32_t>* sLayer(PresetSource* s, const std::string& name)
{
    auto indexed = [&](const char* prefix,
                       std::vector<std::vector<std::uint32_t>>& layers) -> std::vector<std::uint32_t>*
    {
        const std::size_t n = std::char_traits<char>::length(prefix);
        // A bare "wall" without an index is no layer name.
        if (name.compare(0, n, prefix) != 0 || name.size() == n)
            return nullptr;
        const int i = std::atoi(name.c_str() + n);
        // The index is held against the layers really allocated: with two wall layers, wall1 is
        // found and wall2 gives null.
        return i >= 0 && std::size_t(i) < layers.size() ? &layers[std::size_t(i)] : nullptr;
    };
    if (name == "shadow")
        return &s->shadowCells;
    if (name == "subst")
        return &s->substCells;
    if (auto* l = indexed("wall", s->wallCells))
        return l;
    if (auto* l = indexed("orient", s->orientCells))
        return l;
    return indexed("floor", s->floorCells);
}

// Sizes the layers from the current width, height and counts and zeroes their cells. It must run
// after the counts are final and before any cell is drawn, since a second run would wipe the
// drawing.
void sAllocLayers(PresetSource* s)
{
    // One more column and row than tiles: a 10 x 5 map has 11 * 6 = 66 cells per layer.
    const std::size_t n = std::size_t(s->width + 1) * std::size_t(s->height + 1);
    s->wallCells.assign(std::size_t(s->walls), std::vector<std::uint32_t>(n, 0));
    s->orientCells.assign(std::size_t(s->walls), std::vector<std::uint32_t>(n, 0));
    s->floorCells.assign(std::size_t(s->floors), std::vector<std::uint32_t>(n, 0));
    s->shadowCells.assign(n, 0);
    s->substCells.assign(n, 0);
}
} // namespace

bool PresetSourceParse(std::string_view text, PresetSource* out, std::string* error)
{
    *out = PresetSource{};
    LineReader reader(text);
    std::string_view raw;
    int lineNo = 0;
    // Set once the layers are allocated; from then on the layer counts may not change.
    bool layersMade = false;
    auto fail = [&](const std::string& why)
    { return *error = "line " + std::to_string(lineNo) + ": " + why, false; };
    while (reader.next(&raw))
    {
        // Counted before blank and comment lines are skipped, so that errors give the position
        // among all the lines read.
        ++lineNo;
        std::string line(raw);
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line);
        std::string op;
        words >> op;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        std::vector<std::int64_t> nums;
        // Reads count arguments starting at from into nums, which is refilled from index 0: for
        // "rect wall0 2 3 4 5 7" read from argument 1, nums[0] is the X of 2. Too few arguments or
        // a bad number give false.
        auto numbers = [&](std::size_t from, std::size_t count)
        {
            nums.clear();
            for (std::size_t i = from; i < from + count; ++i)
            {
                std::int64_t v = 0;
                if (i >= args.size() || !sNumber(args[i], &v))
                    return false;
                nums.push_back(v);
            }
            return true;
        };
        if (op == "preset")
        {
            // Version 0 doubles as "no preset statement yet", which is why a version must be at
            // least 1.
            if (out->version != 0 || args.size() != 3 || !numbers(0, 3))
                return fail("preset VERSION WIDTH HEIGHT must come first, once");
            // Checked while still 64 bits wide, before the sizes are narrowed. The limit keeps a
            // layer to at most 1024 * 1024 cells.
            if (nums[0] < 1 || nums[1] < 0 || nums[2] < 0 || nums[1] > 1023 || nums[2] > 1023)
                return fail("a version from 1 and sizes of 0-1023");
            out->version = std::int32_t(nums[0]), out->width = std::int32_t(nums[1]),
            out->height = std::int32_t(nums[2]);
            // Below version 4 the file holds no layer counts, and the encoder writes layer 0 of
            // each kind.
            if (out->version < 4)
                out->walls = 1, out->floors = 1;
            continue;
        }
        if (out->version == 0)
            return fail("the source must start with a preset statement");
        const std::int32_t v = out->version;
        if (op == "act" || op == "subst")
        {
            if (args.size() != 1 || !numbers(0, 1))
                return fail(op + " takes one number");
            // The encoder writes act from version 8 and subst from version 10; refusing them
            // earlier keeps a value from being dropped silently.
            if ((op == "act" && v < 8) || (op == "subst" && v < 10))
                return fail("version " + std::to_string(v) + " has no " + op + " field");
            (op == "act" ? out->act : out->subst) = std::int32_t(nums[0]);
        }
        else if (op == "layers")
        {
            // Once a cell statement has allocated the arrays, new counts would no longer match
            // them.
            if (layersMade || args.size() != 2 || !numbers(0, 2))
                return fail("layers WALLS FLOORS comes before the cells, once");
            // Versions 4 to 15 store a wall count but no floor count, so the floor count must be
            // 1: version 10 takes "layers 2 1" but not "layers 2 2".
            if (v < 4 || (v < 16 && nums[1] != 1))
                return fail("version " + std::to_string(v) + " cannot have these layer counts");
            out->walls = std::int32_t(nums[0]), out->floors = std::int32_t(nums[1]);
            if (out->walls < 0 || out->walls > 4 || out->floors < 0 || out->floors > 2)
                return fail("at most 4 wall and 2 floor layers");
        }
        else if (op == "name")
        {
            if (v < 3)
                return fail("version " + std::to_string(v) + " has no names");
            // Cut from the raw line, not joined from args, so that spacing inside the text
            // survives: "name a  b" keeps both blanks.
            out->names.push_back(line.substr(line.find("name") + 5));
        }
        else if (op == "fill" || op == "rect" || op == "cell")
        {
            // Allocation waits for the first cell statement, to give a layers line the chance to
            // come before it.
            if (!layersMade)
                sAllocLayers(out), layersMade = true;
            // The counts include the layer name, which is why the numbers start at argument 1 and
            // are one fewer.
            const std::size_t want = op == "fill" ? 2 : op == "rect" ? 6 : 4;
            if (args.size() != want || !numbers(1, want - 1))
                return fail(op + " has the wrong number of fields");
            std::vector<std::uint32_t>* layer = sLayer(out, args[0]);
            if (!layer)
                return fail("no layer " + args[0]);
            // These starting values cover the whole layer, as fill needs; rect and cell narrow
            // them.
            std::int64_t x = 0, y = 0, w = out->width + 1, h = out->height + 1;
            if (op == "rect")
                x = nums[0], y = nums[1], w = nums[2], h = nums[3];
            if (op == "cell")
                x = nums[0], y = nums[1], w = 1, h = 1;
            // The limits are in cells, not tiles: at width 10, X 8 with W 3 ends at 11 and fits,
            // while W 4 does not. A zero W or H is accepted and draws nothing.
            if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > out->width + 1 || y + h > out->height + 1)
                return fail("cells outside the map");
            const auto value = std::uint32_t(nums.back());
            // Cells are stored row by row: at width 10, cell (3, 2) has index 2 * 11 + 3 = 25.
            // Later statements overwrite earlier ones.
            for (std::int64_t j = y; j < y + h; ++j)
                for (std::int64_t i = x; i < x + w; ++i)
                    (*layer)[std::size_t(j * (out->width + 1) + i)] = value;
        }
        else if (op == "unit")
        {
            if (v < 2 || (args.size() != 4 && args.size() != 5) || !numbers(0, args.size()))
                return fail("unit TYPE CLASS X Y [FLAGS], version 2 and later");
            if (args.size() == 5 && v < 6)
                return fail("unit flags need version 6");
            out->units.push_back({std::int32_t(nums[0]), std::int32_t(nums[1]), std::int32_t(nums[2]),
                                  std::int32_t(nums[3]), args.size() == 5 ? std::uint32_t(nums[4]) : 0});
        }
        else if (op == "group")
        {
            // Tests the substitution type read so far, so the subst line must stand above the
            // first group.
            if (v < 12 || (out->subst != 1 && out->subst != 2) || (args.size() != 4 && args.size() != 5) ||
                !numbers(0, args.size()))
                return fail("group X Y W H [VARIANTS] needs version 12 and substitution type 1 or 2");
            if (args.size() == 5 && v < 13)
                return fail("group variants need version 13");
            // A group takes five numbers here even when the version has no variants field, because
            // the encoder steps through the list in fives.
            for (std::size_t i = 0; i < 4; ++i)
                out->groups.push_back(std::int32_t(nums[i]));
            out->groups.push_back(args.size() == 5 ? std::int32_t(nums[4]) : 0);
        }
        else if (op == "path")
        {
            if (v < 14 || args.size() < 2 || !numbers(0, 2))
                return fail("path X Y POINTS... needs version 14");
            PresetSourcePath path{std::int32_t(nums[0]), std::int32_t(nums[1]), {}};
            for (std::size_t i = 2; i < args.size(); ++i)
            {
                // One argument is one point, split at its commas: "4,5,2" becomes 4, 5, 2, and
                // "4,5" becomes 4, 5, 1 with the default action.
                std::vector<std::int64_t> p;
                std::stringstream parts(args[i]);
                for (std::string part; std::getline(parts, part, ',');)
                {
                    std::int64_t n = 0;
                    if (!sNumber(part, &n))
                        return fail("a path point is X,Y[,ACTION]");
                    p.push_back(n);
                }
                if (p.size() < 2 || p.size() > 3 || (p.size() == 3 && v < 15))
                    return fail("a path point is X,Y (actions need version 15)");
                path.points.push_back(std::int32_t(p[0]));
                path.points.push_back(std::int32_t(p[1]));
                path.points.push_back(p.size() == 3 ? std::int32_t(p[2]) : 1);
            }
            out->paths.push_back(path);
        }
        else
            return fail("unknown statement " + op);
    }
    if (out->version == 0)
        return lineNo = 0, fail("no preset statement");
    // A source that draws no cells still needs its zeroed layers, since the encoder indexes them
    // by the counts.
    if (!layersMade)
        sAllocLayers(out);
    return true;
}

// Expects a source that PresetSourceParse accepted. Fields follow each other without tags or
// offsets, so each version test must match the layout exactly: one word too many shifts everything
// after it.
std::vector<std::uint8_t> PresetSourceEncode(const PresetSource& s)
{
    std::vector<std::uint8_t> out;
    const std::int32_t v = s.version;
    const bool subst = s.subst == 1 || s.subst == 2;
    sPut(&out, std::uint32_t(v));
    sPut(&out, std::uint32_t(s.width));
    sPut(&out, std::uint32_t(s.height));
    if (v >= 8)
        sPut(&out, std::uint32_t(s.act));
    if (v >= 10)
        sPut(&out, std::uint32_t(s.subst));
    if (v >= 3)
    {
        sPut(&out, std::uint32_t(s.names.size()));
        // The range runs one past the text to take in the terminating zero, so "ab" occupies three
        // bytes.
        for (const std::string& name : s.names)
            out.insert(out.end(), name.c_str(), name.c_str() + name.size() + 1);
    }
    // These versions carry two more words at this place, written as zero.
    if (v >= 9 && v <= 13)
        sPut(&out, 0), sPut(&out, 0);
    auto block = [&](const std::vector<std::uint32_t>& cells)
    {
        for (std::uint32_t c : cells)
            sPut(&out, c);
    };
    // The old layout has no counts and its own layer order, with the substitution cells written
    // whatever the substitution type.
    if (v < 4)
    {
        block(s.wallCells[0]), block(s.floorCells[0]), block(s.orientCells[0]), block(s.substCells);
        block(s.shadowCells);
    }
    else
    {
        sPut(&out, std::uint32_t(s.walls));
        if (v >= 16)
            sPut(&out, std::uint32_t(s.floors));
        // Wall and orientation layers alternate: wall 0, orientation 0, wall 1, orientation 1.
        for (std::int32_t i = 0; i < s.walls; ++i)
            block(s.wallCells[std::size_t(i)]), block(s.orientCells[std::size_t(i)]);
        for (std::int32_t j = 0; j < s.floors; ++j)
            block(s.floorCells[std::size_t(j)]);
        block(s.shadowCells);
        // Present only for types 1 and 2, the same condition that governs the groups below.
        if (subst)
            block(s.substCells);
    }
    // Version 1 ends with the layers.
    if (v < 2)
        return out;
    sPut(&out, std::uint32_t(s.units.size()));
    for (const PresetSourceUnit& u : s.units)
    {
        sPut(&out, std::uint32_t(u.type)), sPut(&out, std::uint32_t(u.classId));
        sPut(&out, std::uint32_t(u.x)), sPut(&out, std::uint32_t(u.y));
        if (v >= 6)
            sPut(&out, u.flags);
    }
    if (v >= 12 && subst)
    {
        if (v >= 18)
            sPut(&out, 0);
        // Ten stored numbers make two groups. Version 12 writes only the first four of each five,
        // and the parser has refused variants there, so nothing given is lost.
        sPut(&out, std::uint32_t(s.groups.size() / 5));
        for (std::size_t g = 0; g < s.groups.size(); g += 5)
            for (std::size_t k = 0; k < (v >= 13 ? 5u : 4u); ++k)
                sPut(&out, std::uint32_t(s.groups[g + k]));
    }
    if (v < 14)
        return out;
    sPut(&out, std::uint32_t(s.paths.size()));
    for (const PresetSourcePath& p : s.paths)
    {
        // The point count comes before the path's own position, and counts triples, not numbers.
        sPut(&out, std::uint32_t(p.points.size() / 3));
        sPut(&out, std::uint32_t(p.x)), sPut(&out, std::uint32_t(p.y));
        for (std::size_t i = 0; i < p.points.size(); i += 3)
        {
            sPut(&out, std::uint32_t(p.points[i])), sPut(&out, std::uint32_t(p.points[i + 1]));
            // Version 14 has no action field; the stored value is then the parser's default of 1.
            if (v >= 15)
                sPut(&out, std::uint32_t(p.points[i + 2]));
        }
    }
    return out;
}
