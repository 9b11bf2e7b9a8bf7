// The figure rules: the weapon class of two hands as a table of pairs, colour sets, titles,
// the frame advance of a 10-frame file, the name plate's text and cut, the box's place.
#include <string>

#include "ui/ui_composite.h"
#include "ui_fixture.h"

// Checks the rules for a character's figure by passing plain values to the VrComp functions and
// comparing the results with small tables. The rules up to the info box need no window. The name
// plate test runs on the window fixture, because cutting a name measures it in the current font.
TEST(CompositeRules, TwoHandsMakeOneWeaponClass)
{
    struct Case
    {
        int right, left;
        const char* token;
    };
    // The order of the hands matters: 4 with 2 gives "1js " but 2 with 4 gives "1st ". Pairs that
    // make no class, such as 3 with 3, give an empty token.
    for (const Case c :
         {Case{0, 0, "hth "}, Case{4, 4, "1ss "}, Case{4, 2, "1js "}, Case{2, 4, "1st "}, Case{2, 2, "1jt "},
          Case{6, 0, "bow "}, Case{6, 6, "bow "}, Case{7, 7, "xbw "}, Case{8, 3, "stf "}, Case{0, 5, "2hs "},
          Case{5, 5, "1ss "}, Case{5, 2, "1ss "}, Case{13, 13, "ht1 "}, Case{14, 14, "ht1 "}, Case{1, 1, "hth "},
          Case{3, 3, ""}, Case{6, 2, ""}, Case{13, 14, ""}})
        EXPECT_STREQ(VrCompWeaponClassToken(VrCompPairWeaponClass(c.right, c.left)), c.token)
            << c.right << "," << c.left;
    // Found without the trailing space that the tokens carry, while the next line finds one with
    // it.
    EXPECT_EQ(VrCompWeaponClassIndex("1hs"), 4);
    EXPECT_EQ(VrCompWeaponClassIndex("ht2 "), 14);
    EXPECT_EQ(VrCompWeaponClassIndex("zzz"), 1) << "a token not in the table is hand to hand";
}

TEST(CompositeRules, ColourBytesSelectASetAndAMap)
{
    struct Case
    {
        int colour;
        const char* set; // "" none
        int map;
    };
    // The rows fit a set in the top three bits and a map in the low five: 33 is set 1, map 1, and
    // 244 is set 7, map 20. Map 20 is accepted but 21 is not, and 96 and 128 (sets 3 and 4) select
    // nothing.
    for (const Case c :
         {Case{64, "grey2", 0}, Case{96, "", 0}, Case{128, "", 0}, Case{20, "invgreybrown", 20}, Case{21, "", 0},
          Case{255, "", 0}, Case{0, "invgreybrown", 0}, Case{33, "grey", 1}, Case{244, "invgrey2", 20}})
    {
        // Starting map at -1 keeps an output that was never written from passing as map 0.
        int set = 0, map = -1;
        const bool has = VrCompColourMap(static_cast<std::uint8_t>(c.colour), &set, &map);
        EXPECT_STREQ(has ? VrCompColourSetName(set) : "", c.set) << c.colour;
        if (has)
        {
            EXPECT_EQ(map, c.map) << c.colour;
        }
    }
}

TEST(CompositeRules, ATenFrameFileShowsFramesZeroToEight)
{
    std::vector<int> shown;
    // The position has eight fraction bits, so a step of 256 is one whole frame.
    std::int32_t pos = 0;
    for (int i = 0; i < 20; ++i)
    {
        shown.push_back(pos >> 8);
        pos = VrCompAdvanceFrame(pos, 256, 10);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
}

TEST(CompositeRules, TitlesByProgressSexAndEdition)
{
    struct Case
    {
        int cls, progress, hardcore, expansion;
        const char* title;
    };
    // With the expansion the titles here appear at progress 5, 10 and 15, in the classic game at
    // 4, 8 and 12. Progress 4 therefore gives "Sir " in one and nothing in the other.
    for (const Case c :
         {Case{4, 5, 0, 1, "Slayer "}, Case{0, 10, 0, 1, "Champion "}, Case{1, 15, 1, 1, "Guardian "},
          Case{2, 15, 0, 1, "Patriarch "}, Case{6, 15, 0, 1, "Matriarch "}, Case{3, 4, 0, 0, "Sir "},
          Case{0, 8, 0, 0, "Lady "}, Case{9, 12, 1, 0, "Queen "}, Case{3, 3, 0, 0, ""}, Case{3, 4, 1, 1, ""}})
        EXPECT_STREQ(VrCompGetCharacterTitle(c.cls, c.progress, c.hardcore, c.expansion), c.title)
            << c.cls << " " << c.progress;
}

TEST(CompositeRules, TheInfoBoxStaysOnTheScreen)
{
    // Centred on x: 400 - 50 = 350. For 790 the box would end at 840, and for 10 it would start at
    // -40, so both are moved back to the edge.
    EXPECT_EQ(VrCompInfoBoxLeft(400, 100, 800), 350);
    EXPECT_EQ(VrCompInfoBoxLeft(790, 100, 800), 700) << "pushed left to end at 800";
    EXPECT_EQ(VrCompInfoBoxLeft(10, 100, 800), 0);
}

using CompositeNameTest = UiWindowTest;

TEST_F(CompositeNameTest, NamePlatesNameTheRightOneAndAreCutAt120Pixels)
{
    const auto account = U("acct"), hero = U("Aldric"), clan = U("Vale");
    EXPECT_EQ(VrCompNamePlateText(4, 0, account.data(), hero.data(), clan.data(), COMP_PRODUCT_EXPANSION),
              u"Aldric {Vale}");
    EXPECT_EQ(VrCompNamePlateText(4, 0, account.data(), hero.data(), nullptr, 0x43484154), u"acct")
        << "another product shows the account";
    EXPECT_EQ(VrCompNamePlateText(4, 0x40 | 0x1000, account.data(), hero.data(), nullptr, COMP_PRODUCT_EXPANSION),
              u"Slayer Aldric");
    EXPECT_EQ(VrCompNamePlateText(0, 0x80 | 0x20, account.data(), hero.data(), nullptr, COMP_PRODUCT_CLASSIC),
              u"Duchess Aldric")
        << "a hardcore rank takes the title three further";

    // Set before any cutting, since widths are measured in the current font.
    VrWinFontSetCurrent(COMP_NAME_FONT);
    EXPECT_EQ(VrCompCutNamePlate(u"Aldric"), u"Aldric");
    const std::u16string wide(60, u'W');
    const std::u16string cut = VrCompCutNamePlate(wide);
    // Must hold before the next line, where a shorter string would make size() - 3 wrap around.
    ASSERT_GT(cut.size(), 3u);
    ASSERT_EQ(cut.substr(cut.size() - 3), u"...");
    const std::size_t kept = cut.size() - 3;
    std::vector<UChar> t(wide.begin(), wide.end());
    t.push_back(0);
    // Together with the next check this shows that the cut keeps as much as it can: the kept
    // letters are narrower than the limit, and one more would reach it.
    EXPECT_LT(VrWinFontGetWidthN(t.data(), kept), COMP_NAME_PLATE_MAX_WIDTH);
    EXPECT_GE(VrWinFontGetWidthN(t.data(), kept + 1), COMP_NAME_PLATE_MAX_WIDTH);
    VrWinFontSetCurrent(1);
}
