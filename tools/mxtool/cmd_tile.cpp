// mxtool tile build SOURCE OUT.dt1 and mxtool tile list FILE.dt1: tile files from our text
// source (tools/tile/tile_writer.h), and a file's tiles as the game reads them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "tool_files.h"
#include "levels/tile_file.h"
#include "tile_writer.h"

namespace
{
constexpr const char* kUsage =
    "usage: mxtool tile build SOURCE OUT.dt1 | mxtool tile list FILE.dt1\n"
    "SOURCE holds one tile a line: tile ORIENTATION MAIN SUB [key=value ...], with the keys\n"
    "weight, flags, height, direction, texture, subtiles (50 hex digits) and blocks; '#' starts\n"
    "a comment line. list prints one line per tile: index, the three keys, weight, flags, height.\n";

int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}


int sList(const char* path)
{
    std::string bytes;
    if (!MxReadFile(path, &bytes))
        return std::fprintf(stderr, "mxtool tile: cannot read %s\n", path), 1;
    const char* reason = nullptr;
    TileFile* file =
        TileFileRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), path, &reason);
    if (!file)
        return std::fprintf(stderr, "mxtool tile: %s: %s\n", path, reason), 1;
    std::printf("%s: %u tiles\n", path, file->tileCount);
    for (std::uint32_t i = 0; i < file->tileCount; ++i)
    {
        const TileRecord& t = file->tiles[i];
        std::printf("%u\t%u %u %u\tweight %u\tflags 0x%04x\theight %d\n", i, t.keyA, t.keyB, t.keyC, t.weight,
                    t.flags, t.height);
    }
    TileFileFree(file);
    return 0;
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("tile", argv[2], argv[3], TileBuild);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return sList(argv[2]);
    return sUsage();
}
} // namespace

MX_COMMAND(tile, "tile", "tile build SOURCE OUT.dt1 | tile list FILE.dt1", sRun);
