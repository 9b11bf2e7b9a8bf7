/*
 * Turns a text list of tiles into the bytes of a tile file. TileParseSource reads each line into a
 * TileSpec, loading palettes and pictures as it meets them, and test-encodes any art so that a bad
 * picture is reported with its line. TileFileEncode then encodes every tile's blocks before it
 * lays out the header, the records and the block data, because the file's size and the block
 * offsets depend on the encoded lengths. TileEncodeArt serves both steps: it cuts a picture into
 * floor diamonds or wall squares and puts the block headers in front of their pixels.
 */
#include "tile_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "levels/tiles/tile_file.h"
#include "line_reader.h"
#include "sprite_writer.h"

namespace
{
// Low byte first, over bytes that must already exist: the vector is not grown. Taking the vector
// and an index, not a pointer, keeps this usable while the vector reallocates between calls.
void sPut32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void sPut16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The whole text has to be a number. Base 0 takes decimal and 0x hex, and reads a leading 0 as
// octal, so 010 is 8. A value too large for long long comes back as the nearest limit, which the
// callers' range checks then refuse.
bool sNumber(const std::string& text, long long* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *out = std::strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

// Two characters make one byte, in order, and the length must match exactly: 25 bytes need 50
// digits. On false, the bytes before the bad pair are already written.
bool sHexBytes(const std::string& text, std::uint8_t* out, std::size_t count)
{
    if (text.size() != count * 2)
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The closing 0 stops strtoul after two characters; without it the following digits would
        // be read too.
        char pair[3] = {text[2 * i], text[2 * i + 1], 0};
        char* end = nullptr;
        out[i] = static_cast<std::uint8_t>(std::strtoul(pair, &end, 16));
        if (!end || *end)
            return false;
    }
    return true;
}

constexpr int kBlockSide = 32;
constexpr int kDiamondRows = 15;
constexpr std::uint16_t kBlockFloor = 0x1;
// Set on floor blocks alone. Wall blocks carry flags 0 although their rows are run-length as well.
constexpr std::uint16_t kBlockRle = 0x4;

// A cut-out block before its header is written. For a floor, x and y count from the picture's top
// left corner; for a wall, y is negative and counts up from the picture's bottom edge.
struct EncodedBlock
{
    std::int16_t x, y;
    std::uint16_t flags;
    std::vector<std::uint8_t> data;
};

// (first column, width) of a diamond block's row.
void sDiamondRow(int row, int* start, int* width)
{
    *start = row <= 7 ? 14 - 2 * row : 2 * (row - 7);
    *width = row <= 7 ? 4 * (row + 1) : 4 * (kDiamondRows - row);
}

// One run-length row of a block: (skip, count) pairs then count indexes, (0, 0) at the end.
// pixel(column) gives the block row's index there, 0 for transparent.
template <typename Pixel>
void sRleRow(std::vector<std::uint8_t>& out, Pixel pixel)
{
    // The column after the last run, from which the next skip is counted. Opaque columns 3 to 5
    // and 10 give 3 3 and three indexes, 4 1 and one index, then 0 0. A row holds at most 16 runs
    // and so at most 51 bytes, which keeps a block of 32 rows at 1632, well inside the 16-bit
    // length field.
    int column = 0;
    for (int x = 0; x < kBlockSide;)
    {
        if (!pixel(x))
        {
            ++x;
            continue;
        }
        int end = x;
        // The run holds at least column x, so no pair has a count of 0 and the closing (0, 0)
        // cannot be taken for a run. Transparent columns after the last run are not written.
        while (end < kBlockSide && pixel(end))
            ++end;
        out.push_back(static_cast<std::uint8_t>(x - column));
        out.push_back(static_cast<std::uint8_t>(end - x));
        for (int i = x; i < end; ++i)
            out.push_back(pixel(i));
        column = x = end;
    }
    out.push_back(0);
    out.push_back(0);
}

// Needs the 160 x 80 picture that TileEncodeArt has checked, since pixels are fetched without a
// bounds test. Blocks come out row by row of the 5 x 5 grid.
std::vector<EncodedBlock> sFloorBlocks(const TileSpec& t)
{
    std::vector<EncodedBlock> blocks;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
        {
            // A step in c moves 16 right and 8 down, a step in r 16 left and 8 down: r = 1, c = 3
            // is at (96, 32). bx stays within 0 to 128 and by within 0 to 64, so every block lies
            // inside the picture.
            const int bx = 64 + 16 * (c - r), by = 8 * (r + c);
            auto at = [&](int x, int y) { return t.art[std::size_t(by + y) * t.artWidth + std::size_t(bx + x)]; };
            std::vector<std::uint8_t> diamond, rle;
            bool any = false;
            for (int row = 0; row < kDiamondRows; ++row)
            {
                int start = 0, width = 0;
                sDiamondRow(row, &start, &width);
                for (int i = 0; i < width; ++i)
                {
                    diamond.push_back(at(start + i, row));
                    any = any || diamond.back();
                }
                // Columns outside the diamond read as transparent, so the row's left margin
                // becomes part of its first skip and neighbouring blocks' pixels are not picked
                // up.
                sRleRow(rle,
                        [&](int x) -> std::uint8_t { return x >= start && x < start + width ? at(x, row) : 0; });
            }
            if (!any)
                continue;
            // The diamond's rows are 4, 8 and so on up to 32 and back to 4 pixels wide, 256 bytes
            // in all. With no hole the run-length form adds 4 bytes to each of 15 rows and takes
            // 316, so the plain rows win; a block with just its top row opaque takes 36. A tie
            // keeps the plain rows.
            const bool useRle = rle.size() < diamond.size();
            blocks.push_back({static_cast<std::int16_t>(bx), static_cast<std::int16_t>(by),
                              static_cast<std::uint16_t>(kBlockFloor | (useRle ? kBlockRle : 0)),
                              useRle ? std::move(rle) : std::move(diamond)});
        }
    return blocks;
}

// Works from the bottom up, so a height that is not a multiple of 32 leaves its short block at the
// top.
std::vector<EncodedBlock> sWallBlocks(const TileSpec& t)
{
    std::vector<EncodedBlock> blocks;
    const int height = static_cast<int>(t.artHeight);
    for (int k = 0; kBlockSide * k < height; ++k)
        for (int c = 0; c < 5; ++c)
        {
            // For a height of 80, k = 0, 1, 2 gives 48, 16 and -16; the last block's first 16 rows
            // lie above the picture and read as transparent below.
            const int top = height - kBlockSide * (k + 1); // image row of the block's first row
            std::vector<std::uint8_t> data;
            bool any = false;
            for (int row = 0; row < kBlockSide; ++row)
                sRleRow(data,
                        [&](int x) -> std::uint8_t
                        {
                    const int y = top + row;
                    const std::uint8_t v =
                        y < 0 ? 0 : t.art[std::size_t(y) * t.artWidth + std::size_t(kBlockSide * c + x)];
                    any = any || v;
                    return v;
                });
            if (any)
                blocks.push_back({static_cast<std::int16_t>(kBlockSide * c),
                                  static_cast<std::int16_t>(-kBlockSide * (k + 1)), 0, std::move(data)});
        }
    return blocks;
}

// A tile's block data and its number of blocks: its art's, or its empty blocks.
std::vector<std::uint8_t> sBlockData(const TileSpec& t, std::uint32_t* count)
{
    std::vector<std::uint8_t> out;
    *count = 0;
    if (t.art.empty())
    {
        // Empty blocks are all-zero headers with no pixel data behind them.
        out.assign(std::size_t(t.blocks) * TILE_BLOCK_SIZE, 0);
        *count = t.blocks;
        return out;
    }
    std::string error;
    // The result and the message are dropped because TileFileEncode has no way to report them;
    // refused art leaves no data and a count of 0.
    TileEncodeArt(t, &out, count, &error);
    return out;
}
} // namespace

bool TileEncodeArt(const TileSpec& t, std::vector<std::uint8_t>* blockData, std::uint32_t* blockCount,
                   std::string* error)
{
    // Cleared before the checks, so refused art and a tile without art both leave empty results.
    blockData->clear();
    *blockCount = 0;
    if (t.art.empty())
        return true;
    const bool floor = t.orientation == 0;
    // The block cutters index the art by width and height without further checks, so the pixel
    // count has to agree with both. The height limit keeps a wall's lowest y at -2048.
    if (t.artWidth != TILE_ART_WIDTH || (floor && t.artHeight != TILE_FLOOR_ART_HEIGHT) ||
        t.art.size() != std::size_t(t.artWidth) * t.artHeight || t.artHeight == 0 ||
        t.artHeight > TILE_WALL_ART_MAX_HEIGHT)
    {
        *error = floor ? "floor art must be 160 x 80" : "wall art must be 160 wide and at most 2048 high";
        return false;
    }
    const std::vector<EncodedBlock> blocks = floor ? sFloorBlocks(t) : sWallBlocks(t);
    // Pixel data starts after all the headers. at equals the size of blockData at the top of each
    // turn, and offsets count from the start of this tile's block data, not from the file.
    std::size_t at = blocks.size() * TILE_BLOCK_SIZE;
    blockData->assign(at, 0);
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        const EncodedBlock& b = blocks[i];
        const std::size_t head = i * TILE_BLOCK_SIZE;
        // The cast keeps the two's complement bits: a wall's y of -32 is stored as 0xFFE0.
        sPut16(*blockData, head + TILE_BLOCK_AT_X, static_cast<std::uint16_t>(b.x));
        sPut16(*blockData, head + TILE_BLOCK_AT_Y, static_cast<std::uint16_t>(b.y));
        sPut16(*blockData, head + TILE_BLOCK_AT_FLAGS, b.flags);
        sPut16(*blockData, head + TILE_BLOCK_AT_LENGTH, static_cast<std::uint16_t>(b.data.size()));
        sPut32(*blockData, head + TILE_BLOCK_AT_DATA, static_cast<std::uint32_t>(at));
        blockData->insert(blockData->end(), b.data.begin(), b.data.end());
        at += b.data.size();
    }
    *blockCount = static_cast<std::uint32_t>(blocks.size());
    return true;
}

std::vector<std::uint8_t> TileFileEncode(const std::vector<TileSpec>& tiles)
{
    const std::size_t records = TILE_FILE_HEADER_SIZE + tiles.size() * TILE_RECORD_SIZE;
    std::vector<std::vector<std::uint8_t>> blockData;
    // Sized up front because sBlockData writes each count through a pointer into it.
    std::vector<std::uint32_t> blockCounts(tiles.size(), 0);
    std::size_t blockBytes = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        blockData.push_back(sBlockData(tiles[i], &blockCounts[i]));
        blockBytes += blockData.back().size();
    }
    // Zero filled, so record fields that are not set below read as 0.
    std::vector<std::uint8_t> out(records + blockBytes, 0);
    sPut32(out, TILE_FILE_AT_VERSION, TILE_FILE_VERSION);
    sPut32(out, TILE_FILE_AT_FLAGS, TILE_FILE_FLAG_UNPREPARED);
    sPut32(out, TILE_FILE_AT_COUNT, static_cast<std::uint32_t>(tiles.size()));
    sPut32(out, TILE_FILE_AT_OFFSET, TILE_FILE_HEADER_SIZE);
    std::size_t blockAt = records;
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        const TileSpec& t = tiles[i];
        const std::size_t at = TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE;
        sPut32(out, at + TILE_AT_DIRECTION, static_cast<std::uint32_t>(t.direction));
        sPut16(out, at + TILE_AT_FLAGS, t.flags);
        sPut32(out, at + TILE_AT_HEIGHT, static_cast<std::uint32_t>(t.height));
        sPut32(out, at + TILE_AT_KEY_A, t.orientation);
        sPut32(out, at + TILE_AT_KEY_B, t.main);
        sPut32(out, at + TILE_AT_KEY_C, t.sub);
        sPut32(out, at + TILE_AT_WEIGHT, t.weight);
        std::memcpy(&out[at + TILE_AT_SUBTILE_FLAGS], t.subtiles, sizeof t.subtiles);
        sPut16(out, at + TILE_AT_FLOOR_TEXTURE, t.texture);
        const std::vector<std::uint8_t>& data = blockData[i];
        // A tile without block data keeps offset, size and count at 0. The test also keeps
        // out[blockAt] in range, as blockAt may equal the file's size by then.
        if (!data.empty())
        {
            // Counted from the start of the file, unlike the offsets inside the block headers.
            sPut32(out, at + TILE_AT_BLOCK_OFFSET, static_cast<std::uint32_t>(blockAt));
            sPut32(out, at + TILE_AT_BLOCK_SIZE, static_cast<std::uint32_t>(data.size()));
            sPut32(out, at + TILE_AT_BLOCK_COUNT, blockCounts[i]);
            std::memcpy(&out[blockAt], data.data(), data.size());
            blockAt += data.size();
        }
    }
    return out;
}

// Tiles are added to what the vector already holds. After a failure, the tiles of the lines before
// the bad one stay in it.
bool TileParseSource(std::string_view source, const std::string& baseFolder, std::vector<TileSpec>* tiles,
                     std::string* error)
{
    LineReader lines(source);
    // A later palette line replaces it, and each picture is read with the palette as it stands at
    // that line, so the order of lines matters.
    std::vector<std::uint8_t> palette;
    auto path = [&](const std::string& name)
    { return name.empty() || name[0] == '/' || baseFolder.empty() ? name : baseFolder + "/" + name; };
    int number = 0;
    // why may refer to *error itself, as in fail(*error): the new message is built in full before
    // it is assigned.
    auto fail = [&](const std::string& why)
    {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    for (std::string_view line; lines.next(&line);)
    {
        ++number;
        // Words are split at white space, so a file name cannot hold a space. A # starts a comment
        // just as the line's first word; further on it is read as an ordinary word and refused.
        std::istringstream words{std::string(line)};
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "palette")
        {
            std::string file, extra;
            if (!(words >> file) || (words >> extra))
                return fail("palette FILE");
            if (!SpriteReadPalette(path(file), &palette, error))
                return fail(*error);
            continue;
        }
        if (word != "tile")
            return fail("expected \"tile\" or \"palette\"");
        TileSpec t;
        long long key[3];
        for (long long& k : key)
        {
            std::string text;
            if (!(words >> text) || !sNumber(text, &k) || k < 0 || k > 0xFFFFFFFFll)
                return fail("a tile needs an orientation, a main index and a sub index");
        }
        t.orientation = std::uint32_t(key[0]), t.main = std::uint32_t(key[1]), t.sub = std::uint32_t(key[2]);
        while (words >> word)
        {
            // Splits at the first =, so a file name may contain another one. When a key is
            // repeated, the last value stands.
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos)
                return fail("expected key=value, got \"" + word + "\"");
            const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
            // subtiles and art are taken before the number test, since their values are not
            // numbers.
            if (name == "subtiles")
            {
                if (!sHexBytes(value, t.subtiles, sizeof t.subtiles))
                    return fail("subtiles takes 50 hex digits");
                continue;
            }
            if (name == "art")
            {
                if (!SpriteReadIndexedImage(path(value), palette, &t.artWidth, &t.artHeight, &t.art, error))
                    return fail(*error);
                continue;
            }
            long long v = 0;
            if (!sNumber(value, &v))
                return fail("\"" + value + "\" is not a number");
            // A known key with a value out of range fails its condition and falls through to the
            // last else, which is why that message names both causes.
            if (name == "weight" && v >= 0 && v <= 0xFFFFFFFFll)
                t.weight = std::uint32_t(v);
            else if (name == "flags" && v >= 0 && v <= 0xFFFF)
                t.flags = std::uint16_t(v);
            else if (name == "height" && v >= INT32_MIN && v <= INT32_MAX)
                t.height = std::int32_t(v);
            else if (name == "direction" && v >= INT32_MIN && v <= INT32_MAX)
                t.direction = std::int32_t(v);
            else if (name == "texture" && v >= 0 && v <= 0xFFFF)
                t.texture = std::uint16_t(v);
            else if (name == "blocks" && v >= 0 && v <= 1024)
                t.blocks = std::uint32_t(v);
            else
                return fail("unknown key or value out of range: " + word);
        }
        // Done after the whole line is read, so art and blocks clash in either order. The encoded
        // data is thrown away: the point is to refuse a wrong size while the line number is known.
        if (!t.art.empty())
        {
            std::vector<std::uint8_t> data;
            std::uint32_t count = 0;
            if (t.blocks)
                return fail("a tile takes art or blocks, not both");
            if (!TileEncodeArt(t, &data, &count, error))
                return fail(*error);
        }
        tiles->push_back(std::move(t));
    }
    return true;
}

bool TileParseSource(std::string_view source, std::vector<TileSpec>* tiles, std::string* error)
{
    return TileParseSource(source, ".", tiles, error);
}

// image is assigned after a successful parse, so a failure leaves it unchanged.
bool TileBuild(std::string_view source, const std::string& baseFolder, std::vector<std::uint8_t>* image,
               std::string* error)
{
    std::vector<TileSpec> tiles;
    if (!TileParseSource(source, baseFolder, &tiles, error))
        return false;
    *image = TileFileEncode(tiles);
    return true;
}

bool TileBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    return TileBuild(source, ".", image, error);
}
