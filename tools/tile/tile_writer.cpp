#include "tile_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "levels/tile_file.h"
#include "line_reader.h"

namespace
{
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

bool sNumber(const std::string& text, long long* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *out = std::strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

bool sHexBytes(const std::string& text, std::uint8_t* out, std::size_t count)
{
    if (text.size() != count * 2)
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        char pair[3] = {text[2 * i], text[2 * i + 1], 0};
        char* end = nullptr;
        out[i] = static_cast<std::uint8_t>(std::strtoul(pair, &end, 16));
        if (!end || *end)
            return false;
    }
    return true;
}
} // namespace

std::vector<std::uint8_t> TileFileEncode(const std::vector<TileSpec>& tiles)
{
    const std::size_t records = TILE_FILE_HEADER_SIZE + tiles.size() * TILE_RECORD_SIZE;
    std::size_t blockBytes = 0;
    for (const TileSpec& t : tiles)
        blockBytes += std::size_t(t.blocks) * TILE_BLOCK_SIZE;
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
        if (t.blocks)
        {
            sPut32(out, at + TILE_AT_BLOCK_OFFSET, static_cast<std::uint32_t>(blockAt));
            sPut32(out, at + TILE_AT_BLOCK_SIZE, t.blocks * TILE_BLOCK_SIZE);
            sPut32(out, at + TILE_AT_BLOCK_COUNT, t.blocks);
            blockAt += std::size_t(t.blocks) * TILE_BLOCK_SIZE;
        }
    }
    return out;
}

bool TileParseSource(std::string_view source, std::vector<TileSpec>* tiles, std::string* error)
{
    LineReader lines(source);
    int number = 0;
    auto fail = [&](const std::string& why)
    {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    for (std::string_view line; lines.next(&line);)
    {
        ++number;
        std::istringstream words{std::string(line)};
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word != "tile")
            return fail("expected \"tile\"");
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
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos)
                return fail("expected key=value, got \"" + word + "\"");
            const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
            if (name == "subtiles")
            {
                if (!sHexBytes(value, t.subtiles, sizeof t.subtiles))
                    return fail("subtiles takes 50 hex digits");
                continue;
            }
            long long v = 0;
            if (!sNumber(value, &v))
                return fail("\"" + value + "\" is not a number");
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
        tiles->push_back(t);
    }
    return true;
}

bool TileBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    std::vector<TileSpec> tiles;
    if (!TileParseSource(source, &tiles, error))
        return false;
    *image = TileFileEncode(tiles);
    return true;
}
