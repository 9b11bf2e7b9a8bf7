// The compressed-sprite decoder: our encoder's files round-trip pixel for pixel, and
// hand-built bit streams reach every coding path (colour stacks ended early or full,
// masks reusing the previous cell's colours, raw pixels, equal cells, optional bytes,
// top-down frames, empty frames) and every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/sprites/sprite_decode.h"
#include "sprite_fixture.h"

namespace
{
// The colour list of every hand-built direction: list index i is palette index 30 + i.
constexpr int kFirstColour = 30;
constexpr int kColours = 12;

struct HandFrame
{
    DWORD variable0 = 0;
    DWORD width = 0, height = 0;
    LONG offsetX = 0, offsetY = 0;
    DWORD bottomUp = 0;
    std::vector<BYTE> optional;
    std::vector<BYTE> expected; // palette indexes, rows from the top
    LONG codedDelta = 0;        // added to the true coded length, to build broken files
};

// One direction of frames with the streams a test writes bit by bit.
struct HandDirection
{
    DWORD flags = 0;
    std::vector<HandFrame> frames;
    DccBitWriter equal, mask, type, raw, codes;
    LONG decodedDelta = 0;
    int colours = kColours;

    std::vector<BYTE> file(DWORD framesPerDirection = 0) const
    {
        DccBitWriter d;
        DWORD decoded = 0;
        std::vector<DWORD> coded;
        for (const HandFrame& f : frames)
        {
            std::vector<BYTE> rows(f.width * f.height * 2 + f.height + 1);
            // A frame whose expected pixels do not match its size (a broken file) codes as nothing.
            const bool rle = f.width && f.height && f.expected.size() == std::size_t{f.width} * f.height;
            const DWORD n = rle ? CodecEncodeRleRows(f.expected.data(), f.width, f.width, f.height, f.bottomUp,
                                                     rows.data(), DWORD(rows.size()))
                                : 0;
            coded.push_back(DWORD(LONG(n) + f.codedDelta));
            decoded += CEL_FRAME_HEADER_SIZE + coded.back() + CEL_FRAME_FILL;
        }
        d.put(DWORD(LONG(decoded) + decodedDelta), 32);
        d.put(flags, 2);
        for (int i = 0; i < 7; ++i)
            d.put(15, 4); // every field 32 bits wide
        std::size_t optional = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            const HandFrame& f = frames[i];
            for (DWORD v : {f.variable0, f.width, f.height, DWORD(f.offsetX), DWORD(f.offsetY),
                            DWORD(f.optional.size()), coded[i]})
                d.put(v, 32);
            d.put(f.bottomUp, 1);
            optional += f.optional.size();
        }
        if (optional)
        {
            d.align();
            for (const HandFrame& f : frames)
                for (BYTE b : f.optional)
                    d.put(b, 8);
        }
        if (flags & DCC_FLAG_EQUAL_CELLS)
            d.put(DWORD(equal.bitCount()), 20);
        d.put(DWORD(mask.bitCount()), 20);
        if (flags & DCC_FLAG_RAW_STREAMS)
        {
            d.put(DWORD(type.bitCount()), 20);
            d.put(DWORD(raw.bitCount()), 20);
        }
        for (int word = 0; word < 8; ++word)
        {
            DWORD bits = 0;
            for (int b = 0; b < 32; ++b)
                if (word * 32 + b >= kFirstColour && word * 32 + b < kFirstColour + colours)
                    bits |= 1u << b;
            d.put(bits, 32);
        }
        d.append(equal);
        d.append(mask);
        d.append(type);
        d.append(raw);
        d.append(codes);
        d.align();
        std::vector<BYTE> out{DCC_SIGNATURE, 6, 1};
        const DWORD fpd = framesPerDirection ? framesPerDirection : DWORD(frames.size());
        for (DWORD v : {fpd, 0u, 0u, DCC_HEADER_SIZE + 4})
            for (int k = 0; k < 4; ++k)
                out.push_back(BYTE(v >> (8 * k)));
        out.insert(out.end(), d.bytes().begin(), d.bytes().end());
        return out;
    }
};

HandFrame sFrame(DWORD w, DWORD h, std::vector<BYTE> expected)
{
    HandFrame f;
    f.width = w;
    f.height = h;
    f.offsetY = LONG(h); // top row 0
    f.expected = std::move(expected);
    return f;
}

// Colour stack values are list indexes; each code is 4 bits, 15 meaning "and more".
void sCodes(DccBitWriter* w, std::initializer_list<DWORD> codes)
{
    for (DWORD c : codes)
        w->put(c, 4);
}

void sPixels(DccBitWriter* w, unsigned bits, std::initializer_list<DWORD> indexes)
{
    for (DWORD i : indexes)
        w->put(i, bits);
}

BYTE C(int listIndex) { return BYTE(kFirstColour + listIndex); }

void sExpectDecodes(const HandDirection& dir, const char* what)
{
    DecodedSprite out;
    ASSERT_TRUE(DecodeDccFile(dir.file(), &out)) << what << ": " << CodecLastRefusal();
    ASSERT_EQ(out.frames.size(), dir.frames.size()) << what;
    for (std::size_t i = 0; i < dir.frames.size(); ++i)
    {
        const HandFrame& f = dir.frames[i];
        EXPECT_EQ(out.frames[i].width, f.width) << what;
        EXPECT_EQ(out.frames[i].orientation, f.variable0) << what;
        EXPECT_EQ(out.frames[i].offsetX, f.offsetX) << what;
        EXPECT_EQ(out.frames[i].offsetY, f.offsetY) << what;
        EXPECT_EQ(DrawFrameImage(out.frames[i]), f.expected) << what << ", frame " << i;
    }
}

// Refused, and for the reason given when there is one.
void sExpectRefused(const std::vector<BYTE>& file, const char* what, const char* reason = nullptr)
{
    DecodedSprite out;
    EXPECT_FALSE(DecodeDccFile(file, &out)) << what;
    if (reason)
    {
        EXPECT_STREQ(CodecLastRefusal(), reason) << what;
    }
}
} // namespace

TEST(SpriteDecode, CompressedSpritesRoundTripPixelForPixel)
{
    struct Case
    {
        DWORD directions, frames, w, h;
    };
    for (const Case c : {Case{1, 1, 1, 1}, Case{2, 4, 6, 5}, Case{4, 3, 17, 9}, Case{8, 2, 33, 31},
                         Case{16, 1, 5, 6}, Case{32, 2, 3, 2}, Case{1, 1, 256, 256}, Case{1, 20, 64, 48}})
    {
        SpriteSource s = PatternSprite(true, c.directions, c.frames, c.w, c.h);
        if (s.frames.size() > 1)
            s.frames[1] = SpriteFrameSource{}; // an empty frame among them
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(DccBuild(s, &file, &error)) << error;
        DecodedSprite out;
        ASSERT_TRUE(DecodeDccFile(file, &out)) << CodecLastRefusal();
        ASSERT_EQ(out.frames.size(), s.frames.size());
        for (std::size_t i = 0; i < s.frames.size(); ++i)
        {
            ASSERT_EQ(out.frames[i].width, s.frames[i].width);
            ASSERT_EQ(out.frames[i].offsetX, s.frames[i].offsetX);
            ASSERT_EQ(out.frames[i].offsetY, s.frames[i].offsetY);
            ASSERT_EQ(out.frames[i].orientation, 0u);
            ASSERT_EQ(DrawFrameImage(out.frames[i]), s.frames[i].pixels) << c.directions << " dirs, frame " << i;
        }
    }
}

TEST(SpriteDecode, TheEncoderRefusesCellsOfFiveColours)
{
    SpriteSource s = PatternSprite(true, 1, 1, 4, 4);
    s.frames[0].pixels = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_FALSE(DccBuild(s, &file, &error));
    EXPECT_NE(error.find("more than four colours"), std::string::npos) << error;
}

TEST(SpriteDecode, ColourStacksEndedEarlyOrFull)
{
    {
        // Codes 5, 0: the second value equals the first, so the stack is 5, 0, 0, 0 at one bit a pixel.
        HandDirection d;
        d.frames.push_back(sFrame(4, 4, {}));
        sCodes(&d.codes, {5, 0});
        const DWORD bits[16] = {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0};
        for (DWORD b : bits)
        {
            d.codes.put(b, 1);
            d.frames[0].expected.push_back(b ? C(0) : C(5));
        }
        sExpectDecodes(d, "codes 5, 0");
    }
    {
        // A first value of 0 ends the stack at once: no pixel bits, the first colour everywhere.
        HandDirection d;
        d.frames.push_back(sFrame(3, 2, std::vector<BYTE>(6, C(0))));
        sCodes(&d.codes, {0});
        sExpectDecodes(d, "first value 0");
    }
    {
        // Four values without a repeat: the stack holds the last value first, at two bits a pixel.
        HandDirection d;
        d.frames.push_back(sFrame(2, 2, {C(9), C(4), C(2), C(1)}));
        sCodes(&d.codes, {1, 1, 2, 5});
        sPixels(&d.codes, 2, {0, 1, 2, 3});
        sExpectDecodes(d, "four values");
    }
    {
        // A code of 15 is followed by another: 15 then 0 steps from 0 to 15.
        HandDirection d;
        d.colours = 16;
        d.frames.push_back(sFrame(2, 1, {C(15), C(0)}));
        sCodes(&d.codes, {15, 0, 0});
        sPixels(&d.codes, 1, {0, 1});
        sExpectDecodes(d, "a code of 15 continues");
    }
}

TEST(SpriteDecode, CellWidthsFollowTheGridAndAOnePixelTailJoinsTheCellBefore)
{
    {
        // Five pixels from a grid line: one cell five wide, so one stack and five pixel bits.
        HandDirection d;
        d.frames.push_back(sFrame(5, 1, {C(3), C(0), C(3), C(3), C(0)}));
        sCodes(&d.codes, {3, 0});
        sPixels(&d.codes, 1, {0, 1, 0, 0, 1});
        sExpectDecodes(d, "five wide");
    }
    {
        // Six pixels: cells of four and two, each with its own stack.
        HandDirection d;
        d.frames.push_back(sFrame(6, 1, {C(3), C(0), C(3), C(3), C(7), C(7)}));
        sCodes(&d.codes, {3, 0, 7, 0});
        sPixels(&d.codes, 1, {0, 1, 0, 0});
        sPixels(&d.codes, 1, {0, 0});
        sExpectDecodes(d, "six wide");
    }
}

TEST(SpriteDecode, MasksReusePreviousColoursWithoutTheEqualCellStream)
{
    HandDirection d;
    d.frames.push_back(sFrame(2, 2, {C(5), C(3), C(0), C(5)}));
    d.frames.push_back(sFrame(2, 2, {C(7), C(3), C(3), C(0)}));
    d.frames.push_back(sFrame(2, 2, {C(3), C(7), C(7), C(0)}));
    // Frame 0: values 3, 5 then a repeat: stack 5, 3, 0, 0 at two bits.
    sCodes(&d.codes, {3, 2, 0});
    // Frame 1: mask 1 decodes only position 0 (7); positions 1 to 3 keep 3, 0, 0.
    d.mask.put(0x1, 4);
    sCodes(&d.codes, {7});
    // Frame 2: mask 0 takes the previous stack whole, reading no codes.
    d.mask.put(0x0, 4);
    sPixels(&d.codes, 2, {0, 1, 2, 0});
    sPixels(&d.codes, 2, {0, 1, 1, 2});
    sPixels(&d.codes, 2, {1, 0, 0, 2});
    sExpectDecodes(d, "masks");
}

TEST(SpriteDecode, RawPixelsComeFromTheirOwnStream)
{
    HandDirection d;
    d.flags = DCC_FLAG_RAW_STREAMS;
    d.frames.push_back(sFrame(2, 2, {C(4), C(9), C(0), C(4)}));
    d.type.put(1, 1); // raw
    for (DWORD v : {9u, 4u, 4u})
        d.raw.put(v, 8); // 9, 4, then a repeat: stack 4, 9, 0, 0
    sPixels(&d.codes, 2, {0, 1, 2, 0});
    sExpectDecodes(d, "raw pixels");

    HandDirection coded = d;
    coded.type = DccBitWriter{};
    coded.type.put(0, 1); // not raw: codes as usual
    coded.raw = DccBitWriter{};
    coded.codes = DccBitWriter{};
    sCodes(&coded.codes, {9, 11, 0}); // 9, then 9 + 11, then a repeat: stack 20, 9, 0, 0
    coded.colours = 21;
    coded.frames[0].expected = {C(20), C(9), C(0), C(20)};
    sPixels(&coded.codes, 2, {0, 1, 2, 0});
    sExpectDecodes(coded, "coded beside raw");

    HandDirection missing = d;
    missing.raw = DccBitWriter{}; // raw asked for, stream absent
    sExpectRefused(missing.file(), "raw stream absent");
}

TEST(SpriteDecode, EqualCellsCopyOrTurnTransparent)
{
    {
        HandDirection d;
        d.flags = DCC_FLAG_EQUAL_CELLS;
        const std::vector<BYTE> pixels = {C(2), C(0), C(0), C(2)};
        d.frames.push_back(sFrame(2, 2, pixels));
        d.frames.push_back(sFrame(2, 2, pixels));
        d.frames[1].offsetX = 0;
        sCodes(&d.codes, {2, 0});
        sPixels(&d.codes, 1, {0, 1, 1, 0});
        d.equal.put(1, 1); // frame 1's cell equals frame 0's
        sExpectDecodes(d, "equal cell copied");
    }
    {
        HandDirection d;
        d.flags = DCC_FLAG_EQUAL_CELLS;
        d.frames.push_back(sFrame(2, 2, {C(2), C(0), C(0), C(2)}));
        d.frames.push_back(sFrame(2, 1, {0, 0})); // same grid cell, another size: transparent
        d.frames[1].offsetY = 1;
        sCodes(&d.codes, {2, 0});
        sPixels(&d.codes, 1, {0, 1, 1, 0});
        d.equal.put(1, 1);
        sExpectDecodes(d, "equal cell of another size");
    }
    {
        // A 0 in the equal-cell stream decodes the cell as usual, reading its mask.
        HandDirection d;
        d.flags = DCC_FLAG_EQUAL_CELLS;
        d.frames.push_back(sFrame(2, 2, {C(2), C(0), C(0), C(2)}));
        d.frames.push_back(sFrame(2, 2, {C(2), C(2), C(0), C(0)}));
        sCodes(&d.codes, {2, 0});
        d.equal.put(0, 1);
        d.mask.put(0x0, 4);
        sPixels(&d.codes, 1, {0, 1, 1, 0});
        sPixels(&d.codes, 1, {0, 0, 1, 1});
        sExpectDecodes(d, "not equal");
    }
}

TEST(SpriteDecode, OptionalBytesTopDownAndEmptyFrames)
{
    HandDirection d;
    d.frames.push_back(sFrame(0, 0, {}));
    d.frames.push_back(sFrame(2, 2, {C(1), C(0), C(0), C(0)}));
    d.frames[1].optional = {0xAA, 0xBB, 0xCC};
    d.frames[1].variable0 = 1; // rows stored and drawn from the top
    d.frames[1].bottomUp = 1;
    d.frames[1].offsetY = 0;
    sCodes(&d.codes, {1, 0});
    sPixels(&d.codes, 1, {0, 1, 1, 1});
    sExpectDecodes(d, "optional bytes, top-down, empty");

    DecodedSprite out;
    ASSERT_TRUE(DecodeDccFile(d.file(), &out));
    // The empty frame is a record with no rows: 35 bytes.
    EXPECT_EQ(out.frames[1].data - out.buffer, 35 + 32);
    EXPECT_EQ(out.frames[0].dataLength, 0u);
}

TEST(SpriteDecode, DamagedDirectionsAreRefused)
{
    HandDirection good;
    good.frames.push_back(sFrame(4, 4, std::vector<BYTE>(16, C(3))));
    good.frames[0].expected[5] = C(0);
    sCodes(&good.codes, {3, 0});
    for (int i = 0; i < 16; ++i)
        good.codes.put(i == 5 ? 1 : 0, 1);
    sExpectDecodes(good, "the good one");

    const std::vector<BYTE> file = good.file();
    sExpectRefused(std::vector<BYTE>(file.begin(), file.end() - 2), "truncated", "pixel indexes run out");
    sExpectRefused(std::vector<BYTE>(file.begin(), file.begin() + 40), "cut inside the headers",
                   "frame headers run past the direction");
    HandDirection d = good;
    d.decodedDelta = 1;
    sExpectRefused(d.file(), "decoded size one more than its frames", "decoded size differs from its frames");
    d = good;
    d.frames[0].codedDelta = -1;
    sExpectRefused(d.file(), "coded length one short", "Sprite Decompression Error");
    d = good;
    d.colours = 3; // index 3 is outside a three-colour list
    sExpectRefused(d.file(), "colour outside the list", "colour index outside the colour map");
    d = good;
    d.frames[0].width = 400;
    d.frames[0].height = 400;
    sExpectRefused(d.file(), "frame larger than the bitmap", "frame larger than the work bitmap");
    d = good;
    d.frames.push_back(sFrame(4, 4, std::vector<BYTE>(16, C(3))));
    d.frames[1].offsetX = 300; // a box of 304 x 304: inside the bitmap's pixels, but 5,776 cells
    d.frames[1].offsetY = 300;
    sExpectRefused(d.file(), "box of too many cells", "bounding box has too many cells");
    d = good;
    d.frames.push_back(sFrame(4, 4, std::vector<BYTE>(16, C(3)))); // a second cell needs a mask it lacks
    sExpectRefused(d.file(), "pixel-mask stream runs out", "pixel-mask stream runs out");
    sExpectRefused(good.file(257), "more than 256 frames", "too many frames per direction");

    std::vector<BYTE> bad = file;
    bad[0] = 0x75;
    CelDataHeader header{};
    EXPECT_FALSE(CodecParseDccHeader(bad.data(), DWORD(bad.size()), DWORD(bad.size()), &header));
    bad = file;
    bad[2] = 33;
    EXPECT_FALSE(CodecParseDccHeader(bad.data(), DWORD(bad.size()), DWORD(bad.size()), &header));
    bad = file;
    bad[2] = 2; // the table grows over the first offset, which then points inside it
    EXPECT_FALSE(CodecParseDccHeader(bad.data(), DWORD(bad.size()), DWORD(bad.size()), &header));
    EXPECT_FALSE(CodecParseDccHeader(file.data(), 14, DWORD(file.size()), &header));
}
