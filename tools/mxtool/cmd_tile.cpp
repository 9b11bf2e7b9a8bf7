// mxtool tile build SOURCE OUT.dt1 and mxtool tile list FILE.dt1: tile files from our text
// source (tools/tile/tile_writer.h), and a file's tiles as the game reads them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "tool_files.h"
#include "levels/tiles/tile_file.h"
#include "tile_writer.h"

namespace
{
constexpr const char* kUsage =
    "usage: mxtool tile build SOURCE OUT.dt1 | mxtool tile list FILE.dt1\n"
    "SOURCE holds one tile a line: tile ORIENTATION MAIN SUB [key=value ...], with the keys\n"
    "weight, flags, height, direction, texture, subtiles (50 hex digits), blocks and art (an\n"
    "indexed picture; \"palette FILE\" maps PPM colours); '#' starts a comment line. list prints\n"
    "one line per tile: index, the three keys, weight, flags, height.\n";

// Exit status 2 marks a wrong command line, while unreadable, malformed or unwritable files give
// 1.
int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}


// The error returns use the comma operator: the message is printed, its character count is
// dropped, and 1 becomes the exit status.
int sList(const char* path)
{
    std::string bytes;
    if (!MxReadFile(path, &bytes))
        return std::fprintf(stderr, "mxtool tile: cannot read %s\n", path), 1;
    // Printed only when TileFileRead returns null, which is how a rejected file is told from one
    // that was read.
    const char* reason = nullptr;
    TileFile* file =
        TileFileRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), path, &reason);
    if (!file)
        return std::fprintf(stderr, "mxtool tile: %s: %s\n", path, reason), 1;
    std::printf("%s: %u tiles\n", path, file->tileCount);
    for (std::uint32_t i = 0; i < file->tileCount; ++i)
    {
        const TileRecord& t = file->tiles[i];
        // Tabs separate the fields and spaces separate the three keys, so a script can split on
        // tabs and keep the keys together as the second field.
        std::printf("%u\t%u %u %u\tweight %u\tflags 0x%04x\theight %d\n", i, t.keyA, t.keyB, t.keyC, t.weight,
                    t.flags, t.height);
    }
    // Each `t` refers into file->tiles, so the file is released only after the last record has
    // been printed.
    TileFileFree(file);
    return 0;
}

// Art is read relative to the source's folder.
int sBuild(const char* sourcePath, const char* outPath)
{
    std::string source, error;
    if (!MxReadFile(sourcePath, &source))
        return std::fprintf(stderr, "mxtool tile: cannot read %s\n", sourcePath), 1;
    std::string folder = sourcePath;
    const auto slash = folder.find_last_of('/');
    // "art/floor.txt" gives the folder "art", and a bare "floor.txt" gives ".", the current
    // folder. Only a forward slash counts as a separator.
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    std::vector<std::uint8_t> image;
    // The image is built fully in memory before anything is written, so an error in the source
    // leaves an existing output file untouched.
    if (!TileBuild(source, folder, &image, &error))
        return std::fprintf(stderr, "mxtool tile: %s: %s\n", sourcePath, error.c_str()), 1;
    if (!MxWriteFile(outPath, image))
        return std::fprintf(stderr, "mxtool tile: cannot write %s\n", outPath), 1;
    return 0;
}

int sRun(int argc, char** argv)
{
    // The argument counts are exact, so an extra argument leads to the usage text and is not
    // silently ignored.
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return sBuild(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return sList(argv[2]);
    return sUsage();
}
} // namespace

MX_COMMAND(tile, "tile", "tile build SOURCE OUT.dt1 | tile list FILE.dt1", sRun);
