// Fuzz target: any bytes as a tile's blocks (count, then per block x, y, flags and a data
// length, all little-endian, then the data), decoded into floor images of both pitches and
// into wall-block images: every write must stay inside the image and every read inside
// the block's bytes.
#include <cstdint>
#include <vector>

#include "gfx/gl/gl_tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int count = data[0] % 9;
    std::size_t at = 1;
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<GfxTileBlock> blocks;
    for (int i = 0; i < count && at + 8 <= size; ++i)
    {
        auto word = [&](std::size_t k)
        { return static_cast<std::uint16_t>(data[at + k] | data[at + k + 1] << 8); };
        GfxTileBlock b{
            static_cast<std::int16_t>(word(0)), static_cast<std::int16_t>(word(2)), 0, word(4), nullptr, 0};
        std::size_t length = word(6);
        at += 8;
        if (length > size - at)
            length = size - at;
        // Each block's bytes in an allocation of their own, so a read past them is caught.
        bytes.emplace_back(data + at, data + at + length);
        at += length;
        blocks.push_back(b);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        blocks[i].data = bytes[i].empty() ? nullptr : bytes[i].data();
        blocks[i].dataLength = static_cast<std::uint32_t>(bytes[i].size());
    }
    GfxTile tile{};
    tile.blocks = blocks.data();
    tile.blockCount = static_cast<std::int32_t>(blocks.size());
    std::vector<std::uint8_t> floor256(256 * 128), floor160(160 * 128), wall(32 * 32);
    oglBlocksDecodeFloor(tile, floor256.data(), 256);
    oglBlocksDecodeFloor(tile, floor160.data(), 160);
    for (const GfxTileBlock& b : blocks)
        oglBlocksDecodeWall(b, wall.data());
    return 0;
}
