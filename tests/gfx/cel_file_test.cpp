// Cel files: preparing and refusing images, frame lookup, the direction maps, and
// plain sprites round-tripped through our writer and the game's reader and blitter.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gfx/sprites/cel_file.h"
#include "sprite_fixture.h"

namespace
{
std::vector<std::uint8_t> sBuild(const SpriteSource& s)
{
    std::vector<std::uint8_t> file;
    std::string error;
    // EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value. On
    // failure the caller gets whatever bytes were written.
    EXPECT_TRUE(Dc6Build(s, &file, &error)) << error;
    return file;
}

int sHookCalls = 0;
// Kept beside the call count: equal numbers of calls and of distinct blocks show that no block is
// handed over twice.
std::set<CelRenderBlock*> sHookBlocks;
void sCountingHook(CelRenderBlock* block)
{
    ++sHookCalls;
    sHookBlocks.insert(block);
}
} // namespace

TEST(CelFile, FileOrderMapOfEightDirections)
{
    // Directions 0-3 and 60-63 show file direction 4, 4-11 show 0, and so on round the circle.
    const DWORD expected[9] = {4, 0, 5, 1, 6, 2, 7, 3, 4};
    // Adding 4, half a sector of 8, rounds to the nearest sector: 3 gives 0, 4 gives 1, and 60
    // gives 8. The ninth entry repeats the first, to close the circle.
    for (DWORD d = 0; d < 64; ++d)
        EXPECT_EQ(CelCmpMapDirection(d, 8), expected[(d + 4) / 8]) << d;
}

TEST(CelFile, FileOrderMapsArePermutationsWhoseFirstHalfIsTheEvenSectors)
{
    for (DWORD n : {4u, 8u, 16u, 32u, 64u})
    {
        std::set<DWORD> seen;
        for (DWORD s = 0; s < n; ++s)
        {
            const DWORD direction = s * 64 / n; // the centre of sector s
            const DWORD index = CelCmpMapDirection(direction, n);
            // From a sector's centre this gives the plain sector number, while the map gives the
            // place in the file. With 8 directions, direction 8 is sector 1 but file index 0.
            EXPECT_EQ(CelCmpGetFileDirection(direction, n), s);
            seen.insert(index);
            // Four directions are left out because they are stored in plain sector order, as the
            // formula further down shows.
            if (n >= 8)
            {
                // Eight is the exception to the test's name: there the odd sectors fill the first
                // half of the file. From 16 on it is the even ones.
                EXPECT_EQ(index < n / 2, (s & 1) == (n == 8 ? 1u : 0u)) << n << " sector " << s;
            }
        }
        // As many different results as sectors means that no two sectors share a file direction.
        EXPECT_EQ(seen.size(), n) << n;
    }
    for (DWORD d = 0; d < 64; ++d)
    {
        EXPECT_EQ(CelCmpMapDirection(d, 1), 0u);
        EXPECT_EQ(CelCmpMapDirection(d, 2), 0u);
        // Rounds to the nearest quarter: 7 gives 60 / 64 = 0, 8 gives 64 / 64 = 1, and 56 gives
        // 256 / 64 = 4, which the remainder brings back to 0.
        EXPECT_EQ(CelCmpMapDirection(d, 4), ((d * 4 + 32) / 64) % 4);
    }
    // Sector 1 of 16 follows the first half; sector 2 is sector 1 of 8, which is file index 0.
    EXPECT_EQ(CelCmpMapDirection(4, 16), 8u);
    EXPECT_EQ(CelCmpMapDirection(8, 16), 0u);
    // Counts from outside that are not powers of two still give an index inside the file.
    for (DWORD d = 0; d < 64; ++d)
    {
        EXPECT_LT(CelCmpMapDirection(d, 3), 3u);
        // A count of 0 must give 0 and not end in a division by zero.
        EXPECT_EQ(CelCmpMapDirection(d, 0), 0u);
    }
}

TEST(CelFile, ConvertDirectionTablesAndSecondGroup)
{
    // Neighbouring directions fold in pairs onto one result. The second row, chosen by the last
    // argument, is the first moved on by one pair, wrapping at the end: 7 becomes 1 here, and 14
    // becomes 0 in the table for 16.
    const DWORD eight[2][8] = {{1, 1, 3, 3, 5, 5, 7, 7}, {3, 3, 5, 5, 7, 7, 1, 1}};
    const DWORD sixteen[2][16] = {{0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14},
                                  {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0}};
    for (DWORD c = 0; c < 2; ++c)
    {
        for (DWORD i = 0; i < 8; ++i)
            EXPECT_EQ(CelCmpConvertDirection(i, 8, 4, c), eight[c][i]);
        for (DWORD i = 0; i < 16; ++i)
            EXPECT_EQ(CelCmpConvertDirection(i, 16, 8, c), sixteen[c][i]);
    }
    // Going from 32 to 8 has no table above, and the answer is 0.
    EXPECT_EQ(CelCmpConvertDirection(5, 32, 8, 0), 0u);
    EXPECT_EQ(CelCmpGetSecondGroupDirection(4, 8), 0u);
    EXPECT_EQ(CelCmpGetSecondGroupDirection(8, 16), 1u);
    EXPECT_EQ(CelCmpGetSecondGroupDirection(2, 4), 0u);
}

TEST(CelFile, PlainSpritesRoundTripPixelForPixel)
{
    struct Case
    {
        DWORD directions, frames, w, h;
    };
    for (const Case c : {Case{1, 1, 1, 1}, Case{2, 3, 7, 5}, Case{4, 2, 128, 3}, Case{8, 2, 13, 17},
                         Case{16, 1, 3, 200}, Case{32, 1, 2, 2}, Case{64, 2, 5, 4}, Case{1, 1, 256, 256}})
    {
        SpriteSource s = PatternSprite(false, c.directions, c.frames, c.w, c.h);
        s.frames[0] = SpriteFrameSource{}; // an empty frame among them
        // In a file of one frame the empty frame would be all there is to compare, so a drawn one
        // is put back.
        if (s.frames.size() == 1)
            s.frames[0] = PatternFrame(c.w, c.h, -1, 2, 9);
        // The vector must outlive the cel: preparing works on these very bytes, as the flag test
        // further down shows.
        std::vector<std::uint8_t> file = sBuild(s);
        CelFile cel = CelOf(file);
        CelFile* out = nullptr;
        ASSERT_TRUE(CelCmpInitCelFile(&cel, &out, __FILE__, __LINE__, -1));
        ASSERT_EQ(out, &cel);
        ASSERT_EQ(CelCmpGetFramesPerDirection(&cel), c.frames);
        for (DWORD i = 0; i < s.frames.size(); ++i)
        {
            const CelFrame& f = cel.frames[i];
            // The size and offsets are asserted before the image is drawn, so a wrong header stops
            // the test there and not in a confusing pixel difference.
            ASSERT_EQ(f.width, s.frames[i].width);
            ASSERT_EQ(f.height, s.frames[i].height);
            ASSERT_EQ(f.offsetX, s.frames[i].offsetX);
            ASSERT_EQ(f.offsetY, s.frames[i].offsetY);
            ASSERT_EQ(DrawFrameImage(f), s.frames[i].pixels) << c.directions << " dirs, frame " << i;
        }
        EXPECT_TRUE(CelCmpFreeCelFile(&cel));
    }
}

TEST(CelFile, FramesAreFoundThroughTheFileOrderMap)
{
    const SpriteSource s = PatternSprite(false, 8, 3, 2, 2);
    std::vector<std::uint8_t> file = sBuild(s);
    CelFile cel = CelOf(file);
    ASSERT_TRUE(CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, 6));
    DrawRequest r{};
    r.celFile = &cel;
    for (DWORD d = 0; d < 64; ++d)
        for (DWORD f = 0; f < 3; ++f)
        {
            r.direction = d;
            r.frame = f;
            // Frames lie direction by direction in file order. Direction 0 maps to 4, so its three
            // frames are 12 to 14; direction 4 maps to 0 and has 0 to 2.
            EXPECT_EQ(CelCmpGetFrame(&r), &cel.frames[CelCmpMapDirection(d, 8) * 3 + f]);
        }
    // Freed before the vector is given new contents below, since the cel still refers to the old
    // bytes.
    CelCmpFreeCelFile(&cel);

    // A two-direction file shows its first direction whatever the direction.
    const SpriteSource two = PatternSprite(false, 2, 1, 2, 2);
    file = sBuild(two);
    CelFile cel2 = CelOf(file);
    ASSERT_TRUE(CelCmpInitCelFile(&cel2, nullptr, __FILE__, __LINE__, -1));
    r.celFile = &cel2;
    r.frame = 0;
    for (DWORD d = 0; d < 64; ++d)
    {
        r.direction = d;
        EXPECT_EQ(CelCmpGetFrame(&r), &cel2.frames[0]);
    }
    CelCmpFreeCelFile(&cel2);
}

TEST(CelFile, PreparingTwiceChangesNothingAndFreeingHandsEachBlockToTheHook)
{
    std::vector<std::uint8_t> file = sBuild(PatternSprite(false, 4, 2, 3, 3));
    CelFile cel = CelOf(file);
    ASSERT_TRUE(CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1));
    // The mark is set in the flags word of the file's own bytes, at offset 4, so it belongs to the
    // data and not just to the CelFile.
    EXPECT_TRUE(CelReadWord(file.data() + 4) & CEL_FLAG_PREPARED);
    const CelFrame* frames = cel.frames;
    const std::vector<std::uint8_t> prepared = file;
    // A made-up pointer that is compared but never followed; a null could not tell "left alone"
    // from "set to null".
    CelFile* out = reinterpret_cast<CelFile*>(0x1);
    EXPECT_TRUE(CelCmpInitCelFile(&cel, &out, __FILE__, __LINE__, -1));
    EXPECT_EQ(out, reinterpret_cast<CelFile*>(0x1)); // not written the second time
    EXPECT_EQ(cel.frames, frames);
    EXPECT_EQ(file, prepared);
    for (DWORD i = 0; i < 8; ++i)
        for (std::uint32_t w : cel.frames[i].renderBlock->words)
            EXPECT_EQ(w, 0u);

    sHookCalls = 0;
    sHookBlocks.clear();
    // The hook is global. It is taken away again right after the free, so that later frees, here
    // and in other tests, don't count.
    CelCmpSetEvictionHook(sCountingHook);
    EXPECT_TRUE(CelCmpFreeCelFile(&cel));
    CelCmpSetEvictionHook(nullptr);
    // Four directions of two frames make eight blocks, one for each frame.
    EXPECT_EQ(sHookCalls, 8);
    EXPECT_EQ(sHookBlocks.size(), 8u);
    EXPECT_FALSE(CelCmpFreeCelFile(nullptr));
    EXPECT_EQ(CelCmpCountCelLists(), 0u); // the cel-list table exists and nothing fills it

    // Without a hook the blocks simply go.
    CelFile again = CelOf(file);
    // The same bytes are used again, so the free above must have left them in a state that
    // preparing accepts.
    ASSERT_TRUE(CelCmpInitCelFile(&again, nullptr, __FILE__, __LINE__, -1));
    sHookCalls = 0;
    EXPECT_TRUE(CelCmpFreeCelFile(&again));
    EXPECT_EQ(sHookCalls, 0);
}

TEST(CelFile, DamagedFilesAreRefused)
{
    const std::vector<std::uint8_t> good = sBuild(PatternSprite(false, 2, 1, 4, 3));
    // The word right after the header is the first frame's offset; the last three cases add to it
    // to reach the width, height and data length fields.
    const DWORD frame0 = CelReadWord(good.data() + CEL_HEADER_SIZE);
    struct Case
    {
        const char* what;
        DWORD offset;
        DWORD value;
    };
    // Each case changes one word of a file that is otherwise good. Where a limit counts, the value
    // sits close to it: a frame offset equal to the file size is the first one outside, and 128 is
    // the next power of two after 64.
    const Case cases[] = {
        {"version 5", 0, 5},
        {"flags bit 0 clear", 4, 0},
        {"encoding 1", 8, 1},
        {"3 directions", 16, 3},
        {"128 directions", 16, 128},
        {"frame table past the end", 20, 0x40000000},
        {"frame offset past the end", CEL_HEADER_SIZE, DWORD(good.size())},
        {"data length past the end", frame0 + 28, 0x1000},
        {"rows fewer than the height", frame0 + 8, 40},
        {"rows wider than the frame", frame0 + 4, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that a refusal can only come from its own change.
        std::vector<std::uint8_t> bad = good;
        CelWriteWord(bad.data() + c.offset, c.value);
        CelFile cel = CelOf(bad);
        EXPECT_FALSE(CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1)) << c.what;
        // A refusal must leave no frame table behind, because the caller won't free a cel that
        // never opened.
        EXPECT_EQ(cel.frames, nullptr) << c.what;
    }
    // Twenty bytes end just before the word at offset 20, so the header itself is incomplete.
    std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + 20);
    CelFile cel = CelOf(shortFile);
    EXPECT_FALSE(CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1));
    EXPECT_FALSE(CelCmpInitCelFile(nullptr, nullptr, __FILE__, __LINE__, -1));
    std::vector<std::uint8_t> copy = good;
    CelFile v7 = CelOf(copy);
    // The last argument is the version asked for. This kind of file opens with 6 or -1 above, so
    // asking for 7 is refused though the bytes are good.
    EXPECT_FALSE(CelCmpInitCelFile(&v7, nullptr, __FILE__, __LINE__, 7));
}

TEST(CelFileDeath, AFrameIndexEqualToTheFramesPerDirectionIsOurBug)
{
    std::vector<std::uint8_t> file = sBuild(PatternSprite(false, 1, 2, 2, 2));
    CelFile cel = CelOf(file);
    ASSERT_TRUE(CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1));
    DrawRequest r{};
    r.celFile = &cel;
    r.frame = 2;
    // The exit happens in a child process, so this one goes on and can still free the cel. With
    // two frames only 0 and 1 are valid, and 2 would read past the table.
    EXPECT_EXIT(CelCmpGetFrame(&r), testing::ExitedWithCode(1), "Unrecoverable internal error");
    CelCmpFreeCelFile(&cel);
}
