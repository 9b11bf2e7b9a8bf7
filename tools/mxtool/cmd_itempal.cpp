// mxtool itempal build SOURCE OUT.dat: an item colour-transform file (21 remaps of 256
// palette indexes, the layout model/items/item_palettes.h reads) from our text source. Each
// line "VARIANT FIRST LAST TO" maps indexes FIRST..LAST of that variant onto TO, TO + 1,
// ... (kept at 255 and below); indexes no line names map to themselves; '#' starts a
// comment.
#include <cstdio>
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
bool sBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    image->assign(ITEM_PALETTE_FILE_SIZE, 0);
    for (int v = 0; v < ITEM_PALETTE_VARIANTS; ++v)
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
        if (!(in >> first >> last >> to) || (in >> extra) || variant < 0 || variant >= ITEM_PALETTE_VARIANTS ||
            first < 0 || last > 255 || first > last || to < 0 || to > 255)
        {
            *error = "line " + std::to_string(number) + ": want VARIANT(0-20) FIRST LAST TO(0-255)";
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
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("itempal", argv[2], argv[3], sBuild);
    std::fputs("usage: mxtool itempal build SOURCE OUT.dat\n", stderr);
    return 2;
}
} // namespace

MX_COMMAND(itempal, "itempal", "itempal build SOURCE OUT.dat", sRun);
