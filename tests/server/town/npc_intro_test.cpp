// NPC introduction and news marks: one bit per table class, bit 0 for every other class,
// one record per difficulty.
#include "town_fixture.h"

#include "server/town/npc_intro.h"

TEST_F(TownTest, IntroMarksUseTheClassTableAndStayPerDifficulty)
{
    EXPECT_EQ(PlrIntroGetBit(147), 1);
    EXPECT_EQ(PlrIntroGetBit(520), 34);
    EXPECT_EQ(PlrIntroGetBit(9999), 0);
    EXPECT_EQ(PlrIntroGetBit(-1), 0);

    Unit* p = MakeOwner(20, 20);
    // An unlisted class marks bit 0, which every unlisted class then reads.
    PlrIntroSetIntroduced(p, Game(), 9999);
    EXPECT_EQ(PlrIntroIsIntroduced(p, Game(), 7777), 1);
    EXPECT_EQ(PlrIntroIsIntroduced(p, Game(), 148), 0);
    std::uint8_t bytes[PLR_INTRO_BYTES] = {};
    PlrIntroReadIntroduced(PlrIntroGetRecord(Game(), p, Game()->difficulty), bytes);
    EXPECT_EQ(bytes[0], 0x01);

    // News of class 148 (bit 2) on every difficulty; clearing it on difficulty 1 leaves 0 and 2.
    for (int d = 0; d < PLR_INTRO_DIFFICULTIES; ++d)
        PlrIntroSetNews(PlrIntroGetRecord(Game(), p, d), 148);
    Game()->difficulty = 1;
    const std::uint8_t choice[3] = {0x4D, 148, 0};
    EXPECT_EQ(PlrMsgRunCommand(Game(), p, choice, 3), CCMD_DONE);
    EXPECT_EQ(PlrIntroHasNews(PlrIntroGetRecord(Game(), p, 0), 148), 1);
    EXPECT_EQ(PlrIntroHasNews(PlrIntroGetRecord(Game(), p, 1), 148), 0);
    EXPECT_EQ(PlrIntroHasNews(PlrIntroGetRecord(Game(), p, 2), 148), 1);
    PlrIntroReadNews(PlrIntroGetRecord(Game(), p, 2), bytes);
    EXPECT_EQ(bytes[0], 0x04);
    // A class beyond the monster table is refused.
    const std::uint8_t bad[3] = {0x4D, 0xFF, 0xFF};
    EXPECT_EQ(PlrMsgRunCommand(Game(), p, bad, 3), CCMD_OUT_OF_RANGE);
    // The image round-trips for the character file.
    const std::uint8_t image[PLR_INTRO_BYTES] = {1, 2, 3, 4, 5, 6, 7, 8};
    PlrIntroWriteIntroduced(PlrIntroGetRecord(Game(), p, 0), image);
    PlrIntroReadIntroduced(PlrIntroGetRecord(Game(), p, 0), bytes);
    EXPECT_EQ(std::memcmp(bytes, image, sizeof image), 0);
}
