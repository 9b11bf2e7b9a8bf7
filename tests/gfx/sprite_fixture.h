// Sprites for the graphics tests: patterned frames built with our writers, and the
// frames drawn back out through the game's own drawing code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/sprite_decode.h"
#include "gfx/sprites/sprite_draw_rle.h"
#include "sprite_writer.h"
#include "tables/seed.h"
#include "util/mem.h"

// Frame f of the pattern: its own four colours (one of them transparent) scattered by the
// seed, so that no cell holds more than four and every direction has many colours.
inline SpriteFrameSource PatternFrame(std::uint32_t w, std::uint32_t h, std::int32_t ox, std::int32_t oy,
                                      std::uint32_t salt)
{
    SpriteFrameSource f;
    f.width = w;
    f.height = h;
    f.offsetX = ox;
    f.offsetY = oy;
    Seed seed;
    SeedInitLow(&seed, 0x5EED + salt * 7919);
    const std::uint8_t colours[4] = {0, std::uint8_t(1 + salt * 37 % 255),
                                     std::uint8_t(1 + (salt * 37 + 85) % 255),
                                     std::uint8_t(1 + (salt * 37 + 170) % 255)};
    f.pixels.resize(std::size_t{w} * h);
    for (auto& p : f.pixels)
        p = colours[SeedRandom(&seed, 4)];
    return f;
}

inline SpriteSource PatternSprite(bool compressed, std::uint32_t directions, std::uint32_t frames, std::uint32_t w,
                                  std::uint32_t h)
{
    SpriteSource s;
    s.compressed = compressed;
    s.directions = directions;
    s.framesPerDirection = frames;
    for (std::uint32_t i = 0; i < directions * frames; ++i)
        s.frames.push_back(PatternFrame(w, h, -std::int32_t(w / 2) + std::int32_t(i % 3), std::int32_t(i % 5), i));
    return s;
}

inline CelFile CelOf(std::vector<std::uint8_t>& file)
{
    CelFile cel{};
    cel.image = file.data();
    cel.size = DWORD(file.size());
    return cel;
}

// The frame drawn by CelCmpDrawFrame into an image of its own size, rows from the top.
inline std::vector<std::uint8_t> DrawFrameImage(const CelFrame& f)
{
    std::vector<std::uint8_t> pixels(std::size_t{f.width} * f.height, 0);
    if (!f.width || !f.height)
        return pixels;
    DrawRequest request{};
    request.frameOut = &f;
    const LONG y = (f.orientation & CEL_ORIENT_TOP_DOWN) ? -f.offsetY : LONG(f.height) - 1 - f.offsetY;
    CelCmpDrawFrame(&request, -f.offsetX, y, 0, 0, pixels.data(), LONG(f.height), LONG(f.width), nullptr, nullptr,
                    nullptr);
    return pixels;
}

// Every frame of a compressed file decoded through the game's decoder (empty when refused).
struct DecodedSprite
{
    BYTE* buffer = nullptr;
    DWORD size = 0;
    std::vector<CelFrame> frames;
    DecodedSprite() = default;
    DecodedSprite(const DecodedSprite&) = delete;
    ~DecodedSprite()
    {
        if (buffer)
            POOL_FREE(0, buffer);
    }
};

inline bool DecodeDccFile(const std::vector<std::uint8_t>& file, DecodedSprite* out)
{
    CelDataHeader header{};
    const DWORD size = DWORD(file.size());
    if (!CodecParseDccHeader(file.data(), size, size, &header))
        return false;
    if (header.directionCount == 0)
        return true;
    DWORD offsets[CEL_DATA_MAX_DIRECTIONS + 1] = {};
    const DWORD base = header.directionOffset[0];
    CodecLockInit();
    out->buffer = CodecDecodeDcc(file.data() + base, 0, size - base, &header, offsets, 0, header.directionCount,
                                 &out->size, "test");
    CodecLockRelease();
    if (!out->buffer)
        return false;
    for (DWORD d = 0; d < header.directionCount; ++d)
    {
        DWORD at = offsets[d];
        for (DWORD f = 0; f < header.framesPerDirection; ++f)
        {
            CelFrame frame{};
            if (!CelReadFrame(out->buffer, out->size, at, &frame, &at))
                return false;
            out->frames.push_back(frame);
        }
    }
    return true;
}
