// Palettes: the table slots against the file's sections, the maps built from the palette,
// the act folders, refusals of short files, and the fade schedule on a manual clock.
#include <cstring>

#include "gfx/gl/gl_state.h"
#include "platform/clock.h"
#include "ui_fixture.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

using PaletteTest = UiWindowTest;

TEST_F(PaletteTest, SlotsPointIntoOneCopyOfTheFile)
{
    std::uint32_t size = 0;
    auto* pl2 = static_cast<std::uint8_t*>(VrHellLoadFile(nullptr, "data\\global\\palette\\act1\\pal.pl2", &size));
    ASSERT_TRUE(pl2);
    ASSERT_EQ(VrWinPaletteLoadImage(pl2, size, "act1"), 1);
    // Slot 0 lies PL2_BIG_TABLES_OFFSET into the copy, so this is the copy's first byte. Measuring
    // the other slots from it shows that they share one block.
    const std::uint8_t* base = VrWinPaletteGetSlot(0) - PL2_BIG_TABLES_OFFSET;
    struct Row
    {
        int slot;
        std::size_t offset;
    };
    for (Row r : {Row{1, 79104}, Row{2, 144640}, Row{3, 1024}, Row{51, 13312}, Row{52, 439847}, Row{64, 442919},
                  Row{65, 210176}, Row{66, 275712}, Row{67, 374016}, Row{68, 439552}, Row{69, 439808}})
        EXPECT_EQ(VrWinPaletteGetSlot(r.slot), base + r.offset) << "slot " << r.slot;
    // The renderer reads 768 bytes at the one-colour slot: the palette's triples, in the copy.
    EXPECT_EQ(std::memcmp(OglPaletteTable(kPaletteColoursPointer), pl2 + 439808, 768), 0);
    // Each shift row is 256 bytes. Row 127 starts at 341248 + 32512 = 373760 and ends at 374016,
    // where slot 67 begins; a row 128 would run into that slot, so null is expected.
    EXPECT_EQ(VrWinPaletteGetShiftRow(127), base + 341248 + 127 * 256);
    EXPECT_EQ(VrWinPaletteGetShiftRow(128), nullptr);
    const std::uint8_t* pal = VrWinPaletteGet();
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(pal[i * 4 + 3], PALETTE_ENTRY_FLAGS);
        const std::uint8_t* e = pal + i * 4;
        // Brightens by 1.7 and caps at 255: 100 becomes 170, while 151 * 170 = 25670 passes 25600
        // and is capped.
        auto up = [](int c) { return c * 170 >= 25600 ? 255 : c * 170 / 100; };
        EXPECT_EQ(VrWinPaletteGetSlot(PALETTE_SLOT_BRIGHT)[i],
                  VrWinPaletteFindNearest(up(e[0]), up(e[1]), up(e[2])));
        EXPECT_EQ(VrWinPaletteGetSlot(PALETTE_SLOT_RED)[i], VrWinPaletteFindNearest(e[0], 0, 0));
    }
    // Freed last, because the comparison above still reads the loaded file.
    MEM_FREE(pl2);
}

TEST_F(PaletteTest, ShortOrEmptyFilesAreRefusedAndThePaletteStays)
{
    const std::uint8_t* before = VrWinPaletteGetSlot(69);
    // One byte under the required size, the closest a file can come and still be refused.
    std::vector<std::uint8_t> shortFile(PL2_FILE_SIZE - 1, 7);
    EXPECT_EQ(VrWinPaletteLoadImage(shortFile.data(), shortFile.size(), "short"), 0);
    EXPECT_EQ(VrWinPaletteLoadImage(shortFile.data(), 0, "empty"), 0);
    EXPECT_EQ(VrWinPaletteLoad("data\\global\\palette\\act1\\pal.dat", "no\\such\\pal.pl2"), 0);
    // The same address as before shows that a refused load did not swap out the palette in use.
    EXPECT_EQ(VrWinPaletteGetSlot(69), before);
    EXPECT_NE(VrWinPaletteCheckPl2(shortFile.data(), shortFile.size()), nullptr);
}

TEST_F(PaletteTest, ActIndexesOutsideTheActsLoadActOne)
{
    // Acts count from 0 and folders from 1, so act 4 loads folder 5. Both 7 and -1 fall back to
    // folder 1.
    for (auto [act, folder] : {std::pair{0, 1}, std::pair{4, 5}, std::pair{7, 1}, std::pair{-1, 1}})
    {
        VrWinPaletteLoadAct(act);
        EXPECT_EQ(VrWinPaletteGetLoadedAct(), folder) << act;
    }
}

TEST_F(PaletteTest, FadeReappliesAtOnceThenTwiceTwoSecondsApart)
{
    ClockSetManual(0xFFFFF000u); // across the tick count's wrap
    const std::vector<std::uint8_t> marker(1024, 0);
    const std::uint8_t* pal = VrWinPaletteGet();
    ASSERT_TRUE(pal);
    // Each re-application puts the act palette back over the marker set before it.
    auto reapplied = [&] { return OglPaletteTable(0) && gOgl.palette32[200] != 0; };
    std::vector<int> times;
    VrGfxSetPalette(marker.data());
    VrWinPaletteSetFade(1);
    if (reapplied())
        times.push_back(0);
    for (int ms = 40; ms <= 10000; ms += 40)
    {
        ClockAdvance(40);
        VrGfxSetPalette(marker.data());
        VrWinPaletteStepFade();
        if (reapplied())
            times.push_back(ms);
    }
    // 2000 ms is itself one of the 40 ms steps, yet the palette returns at 2040: the interval has
    // to be exceeded, not just reached. The tick count wraps 4096 ms after the start, so the quiet
    // steps from 4120 on also show that the wrap sets off no further change.
    EXPECT_EQ(times, (std::vector<int>{0, 2040, 4080}));
    ClockSetReal();
}
