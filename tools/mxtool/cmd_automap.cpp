// mxtool automap dump FILE: a character's map index ("*.map": version, next slot, the four map
// seeds, valid or not) or map data file (the layer index's entries that are not 0 and each
// layer's records with offset, link, layer, art kind, object key and the cell count of each
// list). Exit 0 when the game would read the file whole, 1 with the first reason it would cut
// or ignore something. Cels are checked against the art only by the game; a negative one is
// bad for every art.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_files.h"
#include "platform/byte_order.h"
#include "tool_files.h"

namespace
{
bool sEndsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int sDumpIndex(const std::vector<std::uint8_t>& bytes)
{
    AutomapFileIndex index;
    std::string why;
    const bool valid = AutomapParseIndex(bytes.data(), bytes.size(), &index, &why);
    std::printf("index version %u next %u seeds %u %u %u %u size %zu\n", index.version, index.nextSlot,
                index.seeds[0], index.seeds[1], index.seeds[2], index.seeds[3], bytes.size());
    if (valid)
    {
        std::printf("valid\n");
        return 0;
    }
    std::printf("invalid: %s (the game starts a new index)\n", why.c_str());
    return 1;
}

int sDumpData(const std::vector<std::uint8_t>& file)
{
    if (file.size() < AUTOMAP_LAYER_INDEX_BYTES)
    {
        std::printf("data size %zu\nbad: the file is shorter than its 400-byte layer index\n", file.size());
        return 1;
    }
    std::printf("data size %zu\n", file.size());
    std::string first;
    for (std::uint32_t layer = 0; layer < AUTOMAP_FILE_LAYERS; ++layer)
    {
        const std::uint32_t entry = ReadLe32(file.data() + layer * 4);
        if (!entry)
            continue;
        std::printf("layer %u first %u\n", layer, entry);
        const AutomapChain chain = AutomapWalkChain(file, layer);
        for (const AutomapRecordInfo& r : chain.records)
        {
            std::printf("record %u link %u layer %u kind %u key %u cells %u %u %u %u\n", r.offset, r.link, r.layer,
                        r.artKind, r.objectKey, r.sizes[0] / 6, r.sizes[1] / 6, r.sizes[2] / 6, r.sizes[3] / 6);
            std::size_t at = r.offset + AUTOMAP_RECORD_HEADER_BYTES;
            for (std::uint32_t size : r.sizes)
            {
                for (std::size_t i = 0; i < size / 6 && first.empty(); ++i)
                    if (static_cast<std::int16_t>(ReadLe16(file.data() + at + i * 6)) < 0)
                        first = "layer " + std::to_string(layer) + ": a record holds a negative cel";
                at += size;
            }
        }
        if (chain.cut && first.empty())
            first = "layer " + std::to_string(layer) + ": " + chain.why;
    }
    if (first.empty())
    {
        std::printf("whole\n");
        return 0;
    }
    std::printf("bad: %s\n", first.c_str());
    return 1;
}

int sRun(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "dump") != 0)
    {
        std::fprintf(stderr, "usage: mxtool automap dump FILE\n");
        return 2;
    }
    std::string bytes;
    if (!MxReadFile(argv[2], &bytes))
    {
        std::fprintf(stderr, "mxtool automap: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    return sEndsWith(argv[2], ".map") ? sDumpIndex(file) : sDumpData(file);
}
} // namespace

MX_COMMAND(automap, "automap", "automap dump FILE   a character's map index or map data file", sRun);
