// mxtool itempal build [--count N] SOURCE OUT.dat: a colour-transform file (21 remaps of 256
// palette indexes by default, the layout model/items/item_palettes.h reads; N remaps for the
// monsters' files: 8 for a class, 30 random ones, 1 green-blood map) from our text source.
// Each line "VARIANT FIRST LAST TO" maps indexes FIRST..LAST of that variant onto TO, TO + 1,
// ... (kept at 255 and below); indexes no line names map to themselves; '#' starts a
// comment.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "line_reader.h"
#include "model/items/item_palettes.h"
#include "tool_files.h"

namespace
{
constexpr long kMaxRemaps = 64;
long sRemaps = ITEM_PALETTE_VARIANTS;

bool sBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    image->assign(static_cast<std::size_t>(sRemaps) * ITEM_PALETTE_SIZE, 0);
    for (long v = 0; v < sRemaps; ++v)
        for (std::size_t i = 0; i < ITEM_PALETTE_SIZE; ++i)
            (*image)[v * ITEM_PALETTE_SIZE + i] = static_cast<std::uint8_t>(i);
    LineReader lines(source);
    std::string_view line;
    for (int number = 1; lines.next(&line); ++number)
    {
        std::string text(line.substr(0, line.find('#')));
        std::istringstream in(text);
        long variant = 0, first = 0, last = 0, to = 0;
        std::string extra;
        if (!(in >> variant))
            continue;
        if (!(in >> first >> last >> to) || (in >> extra) || variant < 0 || variant >= sRemaps || first < 0 ||
            last > 255 || first > last || to < 0 || to > 255)
        {
            *error = "line " + std::to_string(number) + ": want VARIANT(0-" + std::to_string(sRemaps - 1) +
                     ") FIRST LAST TO(0-255)";
            return false;
        }
        for (long i = first; i <= last; ++i)
            (*image)[static_cast<std::size_t>(variant) * ITEM_PALETTE_SIZE + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::min(255L, to + (i - first)));
    }
    return true;
}

int sRun(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "build") == 0 && std::strcmp(argv[2], "--count") == 0)
    {
        char* end = nullptr;
        sRemaps = std::strtol(argv[3], &end, 10);
        if (*end || sRemaps < 1 || sRemaps > kMaxRemaps)
        {
            std::fprintf(stderr, "itempal: --count wants 1 to %ld\n", kMaxRemaps);
            return 2;
        }
        return MxBuildImageFile("itempal", argv[4], argv[5], sBuild);
    }
    sRemaps = ITEM_PALETTE_VARIANTS;
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("itempal", argv[2], argv[3], sBuild);
    std::fputs("usage: mxtool itempal build [--count N] SOURCE OUT.dat\n", stderr);
    return 2;
}
} // namespace

MX_COMMAND(itempal, "itempal", "itempal build [--count N] SOURCE OUT.dat", sRun);
