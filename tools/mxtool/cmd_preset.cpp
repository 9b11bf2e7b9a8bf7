// mxtool preset build SOURCE OUT and mxtool preset dump FILE: preset map files from our text
// source (tools/preset/preset_writer.h), and a file as the game's reader parses it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/sha1.h"
#include "command.h"
#include "levels/presets/preset_file.h"
#include "preset_writer.h"
#include "tool_files.h"

namespace
{
// Builds preset files from source text and prints a preset file as text that can be compared.
// Building goes from text through PresetSourceParse and PresetSourceEncode to the output file.
// Dumping runs the file through PresetParseMapBytes, the game's own parser, and prints what that
// returned, with sLayer reducing each grid to a count and a digest. A wrong command line returns 2
// and a failed step returns 1.
constexpr const char* kUsage =
    "usage: mxtool preset build SOURCE OUT | mxtool preset dump FILE\n"
    "SOURCE is our preset source (statements preset, act, subst, layers, name, fill, rect, cell,\n"
    "unit, group, path; see tools/preset/preset_writer.h). dump prints the header, each layer's\n"
    "count of non-zero cells with the SHA-1 of its cells, the units (in the reader's order, with\n"
    "their paths) and the groups.\n";

int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The output is written only after the whole source has parsed, so a faulty source leaves an older
// file alone. In the returns below, the comma drops fprintf's count and yields 1.
int sBuild(const char* sourcePath, const char* outPath)
{
    std::string text, error;
    if (!MxReadFile(sourcePath, &text))
        return std::fprintf(stderr, "mxtool preset: cannot read %s\n", sourcePath), 1;
    PresetSource source;
    if (!PresetSourceParse(text, &source, &error))
        return std::fprintf(stderr, "mxtool preset: %s: %s\n", sourcePath, error.c_str()), 1;
    if (!MxWriteFile(outPath, PresetSourceEncode(source)))
        return std::fprintf(stderr, "mxtool preset: cannot write %s\n", outPath), 1;
    return 0;
}

// Prints nothing for a null layer, so sDump can pass each slot without testing it first.
void sLayer(const char* name, const std::uint32_t* cells, std::size_t n)
{
    if (!cells)
        return;
    std::size_t set = 0;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < n; ++i)
    {
        set += cells[i] != 0;
        // Cells are hashed low byte first whatever the host's byte order, so digests agree between
        // machines: 0x01020304 goes in as 04 03 02 01.
        for (int k = 0; k < 4; ++k)
            bytes.push_back(std::uint8_t(cells[i] >> (8 * k)));
    }
    ZSha1Context context;
    ZSha1Init(&context);
    ZSha1Update(&context, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    ZSha1Final(&context, digest);
    std::printf("layer %s set %zu sha1 ", name, set);
    for (std::uint8_t b : digest)
        std::printf("%02x", b);
    std::printf("\n");
}

int sDump(const char* path)
{
    std::string bytes;
    if (!MxReadFile(path, &bytes))
        return std::fprintf(stderr, "mxtool preset: cannot read %s\n", path), 1;
    PresetMap map;
    const char* reason = nullptr;
    // On failure the parser's reason is printed in place of a dump, so no partial listing appears.
    if (!PresetParseMapBytes(&map, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &reason))
        return std::fprintf(stderr, "mxtool preset: %s: %s\n", path, reason), 1;
    std::printf("preset version %d size %d %d act %d subst %u walls %d floors %d\n", map.version, map.width,
                map.height, map.act, map.substType, map.wallLayerCount, map.floorLayerCount);
    // Layers have one more column and row than the size in the header line: a map of 8 by 8 has 81
    // cells.
    const std::size_t n = std::size_t(map.width + 1) * std::size_t(map.height + 1);
    char name[24];
    // Each wall layer is followed by the orientation layer of the same index.
    for (int i = 0; i < map.wallLayerCount; ++i)
    {
        std::snprintf(name, sizeof name, "wall%d", i);
        sLayer(name, map.wallLayers[i], n);
        std::snprintf(name, sizeof name, "orient%d", i);
        sLayer(name, map.orientationLayers[i], n);
    }
    // Goes over each floor slot up to the maximum, not up to floorLayerCount; sLayer passes over
    // the null ones.
    for (int j = 0; j < PRESET_MAX_FLOOR_LAYERS; ++j)
    {
        std::snprintf(name, sizeof name, "floor%d", j);
        sLayer(name, map.floorLayers[j], n);
    }
    sLayer("shadow", map.shadowLayer, n);
    sLayer("subst", map.substLayer, n);
    for (const PresetUnit* u = map.units; u; u = u->next)
    {
        std::printf("unit type %d class %d mode %d at %d %d flags 0x%x", u->unitType, u->classId, u->mode, u->x,
                    u->y, u->flags);
        // Path points follow on the unit's own line as x,y,action, so a unit takes one line with
        // or without a path.
        if (u->path)
            for (std::int32_t k = 0; k < u->path->count; ++k)
                std::printf(" %d,%d,%u", u->path->points[k].x, u->path->points[k].y, u->path->points[k].action);
        std::printf("\n");
    }
    for (std::int32_t g = 0; g < map.groupCount; ++g)
        std::printf("group %d %d %d %d variants %d\n", map.groups[g].x, map.groups[g].y, map.groups[g].width,
                    map.groups[g].height, map.groups[g].variants);
    // The layers, units and groups printed above are reached through map, so it is destroyed only
    // after the last of them.
    PresetDestroyMap(&map);
    return 0;
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return sBuild(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return sDump(argv[2]);
    return sUsage();
}
} // namespace

MX_COMMAND(preset, "preset", "preset build SOURCE OUT | preset dump FILE", sRun);
