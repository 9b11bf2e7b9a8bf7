// Item palettes from their files, the colour transform an item is drawn with, and the
// attack length of a weapon from the animation data.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "anim_writer.h"
#include "item_rules_tables.h"
#include "model/items/inventory.h"
#include "model/items/item_colors.h"
#include "model/items/item_palettes.h"
#include "model/weapon_timing.h"
#include "platform/path.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "model/units/unit_states.h"
#include "util/mem.h"

namespace
{
// Gives each table its own pattern, so reading the wrong slot or variant shows up. The sum wraps
// at 256: slot 2, variant 20, entry 100 is 300 + 220 + 2 = 522, stored as 10. Because 3 is odd,
// the 256 entries of one table all differ.
std::uint8_t sByte(int slot, int variant, int i) { return static_cast<std::uint8_t>(i * 3 + variant * 11 + slot); }
} // namespace

// Writes eight palette files of the full size before each test but does not load them, so a test
// can first check the empty state or damage a file. Each test that needs palettes calls
// ItemPalettesLoadAll itself.
class ItemColors : public ItemRules
{
  protected:
    void SetUp() override
    {
        ItemRules::SetUp();
        folder = excel().parent_path() / "ITEMS" / "PALETTE";
        std::filesystem::create_directories(folder);
        for (int slot = 1; slot <= 8; ++slot)
            writePalette(slot, ITEM_PALETTE_FILE_SIZE);
        // The files were written without the path cache knowing, so it is flushed before anything
        // looks them up.
        PathCacheFlush();
    }
    void TearDown() override
    {
        ItemPalettesFreeAll();
        ItemRules::TearDown();
    }
    // A file is a run of 256-byte tables, one for each variant. Byte 5127 is 20 * 256 + 7, which
    // is entry 7 of variant 20. The size is a parameter so that a test can write a file that is
    // too short.
    void writePalette(int slot, std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t k = 0; k < size; ++k)
            bytes[k] = static_cast<char>(sByte(slot, static_cast<int>(k / 256), static_cast<int>(k % 256)));
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before a load. Binary mode keeps bytes that look like line ends unchanged.
        std::ofstream(folder / (std::string(ItemPalettesGetName(slot)) + ".dat"), std::ios::binary) << bytes;
    }
    std::filesystem::path folder;
};

TEST_F(ItemColors, PalettesByTransformAndVariant)
{
    EXPECT_EQ(ItemPalettesGetTransform(2, 0), nullptr) << "nothing before a load";
    ASSERT_TRUE(ItemPalettesLoadAll());
    const std::uint8_t* last = ItemPalettesGetTransform(2, 20);
    ASSERT_NE(last, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(last[i], sByte(2, 20, i)) << i;
    EXPECT_EQ(ItemPalettesGetTransform(8, 0)[7], sByte(8, 0, 7));
    // Transforms 3 and 4 give null even though a file was written for each number from 1 to 8, so
    // a number inside the range is no promise of a table. 0, 9 and -1 lie outside it.
    for (std::int32_t t : {0, 3, 4, 9, -1})
        for (std::int32_t v : {0, 20})
            EXPECT_EQ(ItemPalettesGetTransform(t, v), nullptr) << t << "/" << v;
    // Variants run from 0 to 20. Index 21 is the first one past the end and gives null instead of
    // the bytes behind the table.
    EXPECT_EQ(ItemPalettesGetTransform(2, 21), nullptr);

    ItemPalettesFreeAll();
    // One byte too few is enough for the file to be refused. The old palettes are freed first, so
    // the null results below cannot come from the earlier load.
    writePalette(5, ITEM_PALETTE_FILE_SIZE - 1);
    std::filesystem::remove(folder / "invgrey.dat");
    PathCacheFlush();
    EXPECT_FALSE(ItemPalettesLoadAll()) << "a short and a missing file are refused";
    EXPECT_EQ(ItemPalettesGetTransform(5, 0), nullptr);
    EXPECT_EQ(ItemPalettesGetTransform(6, 0), nullptr);
    // A false result from the load means that some file failed, not that nothing is available.
    EXPECT_NE(ItemPalettesGetTransform(7, 0), nullptr) << "the others still load";
}

TEST_F(ItemColors, NearestColorTakesTheFirstOfEqualDistances)
{
    // Entries are four bytes apart, with the fourth byte unused here. The target 15 is 5 away from
    // both 10 and 20 in each channel, so entries 0 and 1 tie and the lower index wins.
    const std::uint8_t palette[] = {10, 10, 10, 0, 20, 20, 20, 0, 0, 0, 0, 0, 30, 30, 30, 0};
    EXPECT_EQ(ItemPalettesFindNearestColor(palette, 4, 15, 15, 15), 0) << "0 and 1 tie";
    EXPECT_EQ(ItemPalettesFindNearestColor(palette, 4, 29, 30, 31), 3);
    // An empty palette also gives 0, so the result alone does not show that a colour was found.
    EXPECT_EQ(ItemPalettesFindNearestColor(palette, 0, 29, 30, 31), 0);
    std::vector<std::uint8_t> large(300 * 4, 255);
    // Entry 260 is the only black one among 300 white ones. The result is a byte, and 260 - 256 =
    // 4.
    large[260 * 4] = large[260 * 4 + 1] = large[260 * 4 + 2] = 0;
    EXPECT_EQ(ItemPalettesFindNearestColor(large.data(), 300, 0, 0, 0), 4) << "index 260 as a byte";
}

TEST_F(ItemColors, TransformsByQualityAffixAndRow)
{
    ASSERT_TRUE(ItemPalettesLoadAll());
    // A fill value no case below expects, so a call that did not write the packed code would be
    // noticed.
    std::uint8_t packed = 0xAA;
    // axe: Transform 2, InvTrans 6. Suffix "of C" has colour 5, prefix P2 colour 3, P4 colour 7.
    Unit* magic = plain("axe");
    ItemsSetQuality(magic, ITEM_QUALITY_MAGIC);
    // Prefix ids follow the suffixes in one numbering, hence the kSuffixes offset, while suffix 3
    // is used as it stands.
    ItemsSetPrefix(magic, kSuffixes + 2, 0);
    ItemsSetSuffix(magic, 3, 1);
    EXPECT_EQ(ItemsGetColorTransform(nullptr, magic, &packed, 0), ItemPalettesGetTransform(2, 5))
        << "a suffix colour wins";
    // The code is transform * 32 + colour, here 2 * 32 + 5 = 69.
    EXPECT_EQ(packed, 2 * 32 + 5);
    EXPECT_EQ(ItemsGetColorTransform(nullptr, magic, &packed, 1), ItemPalettesGetTransform(6, 5));
    EXPECT_EQ(packed, 2 * 32 + 5) << "the packed code keeps the character transform";
    ItemsSetSuffix(magic, 0, 1);
    // Only the third prefix slot is filled once the first is cleared, so the search has to go past
    // empty slots to find colour 7.
    ItemsSetPrefix(magic, kSuffixes + 4, 2);
    ItemsSetPrefix(magic, 0, 0);
    EXPECT_EQ(ItemsGetColorTransform(nullptr, magic, &packed, 0), ItemPalettesGetTransform(2, 7));

    Unit* set = plain("plt"); // Piece3: colour 4 on a character, none in the inventory
    ItemsSetQuality(set, ITEM_QUALITY_SET);
    // The index counts from 0, so 2 picks the third piece.
    ItemsSetQualityIndex(set, 2);
    EXPECT_EQ(ItemsGetColorTransform(nullptr, set, &packed, 0), ItemPalettesGetTransform(5, 4));
    EXPECT_EQ(ItemsGetColorTransform(nullptr, set, &packed, 1), nullptr);
    EXPECT_EQ(packed, 5 * 32 + 4);
    Unit* unique = plain("swd"); // Uniq2: colour 8, but the sword has no transform
    ItemsSetQuality(unique, ITEM_QUALITY_UNIQUE);
    ItemsSetQualityIndex(unique, 1);
    EXPECT_EQ(ItemsGetColorTransform(nullptr, unique, &packed, 0), nullptr);
    EXPECT_EQ(packed, 0) << "transform 0 packs to 0 whatever the colour";

    // A socketed item whose first filler is no gem takes its automatic affix's colour.
    Unit* socketed = plain("axe");
    ItemsSetFlag(socketed, ITEMFLAG_SOCKETED, 1);
    ASSERT_NE(InventoryAlloc(0, socketed), nullptr);
    InventoryAddSocketedItem(socketed->inventory, plain("hp1"));
    EXPECT_EQ(ItemsGetColorTransform(nullptr, socketed, &packed, 0), nullptr);
    ItemsSetAutoAffix(socketed, kBeforeAuto + 3); // colour 9
    // The potion in the socket gives no colour of its own, so the same call that returned null now
    // finds colour 9, with the axe's transform 2.
    EXPECT_EQ(ItemsGetColorTransform(nullptr, socketed, &packed, 0), ItemPalettesGetTransform(2, 9));
    EXPECT_EQ(ItemsGetColorTransform(nullptr, nullptr, &packed, 0), nullptr);
}

TEST_F(ItemColors, AStateOfTheWearerOverridesTheQualityColour)
{
    StatesLinks links{};
    links.itemTypes = DataTblsGetItemTypesIndex();
    links.colors = item_tables_text::colorIndex();
    // The links must be set before the states are loaded, as they turn the codes t55 and c11 in
    // the text into numbers.
    DataTblsSetStatesLinks(&links);
    putText("overlay", "overlay\nov0\n");
    putText("states", "state\titemtype\titemtrans\nnone\t\t\nglow\tt55\tc11\n");
    ASSERT_EQ(DataTblsLoadOverlays(nullptr), 1);
    ASSERT_EQ(DataTblsLoadStates(nullptr), 1);
    ASSERT_TRUE(ItemPalettesLoadAll());
    Unit* wearer = unit(UNIT_PLAYER, 40);
    // State 1 is the glow row, since the none row above it is 0. Its item type matches the axe and
    // its colour is 11.
    StatesSetUnitState(wearer, 1, 1);
    ASSERT_TRUE(StatesHasState(wearer, 1));
    Unit* axe = plain("axe"); // of item type 55
    ItemsSetQuality(axe, ITEM_QUALITY_MAGIC);
    ItemsSetSuffix(axe, 3, 0); // colour 5
    std::uint8_t packed = 0xAA;
    EXPECT_EQ(ItemsGetColorTransform(wearer, axe, &packed, 0), ItemPalettesGetTransform(2, 11));
    EXPECT_EQ(packed, 0xAA) << "the state path leaves the packed code";
    EXPECT_EQ(ItemsGetColorTransform(wearer, axe, &packed, 1), ItemPalettesGetTransform(2, 11))
        << "and takes the character transform for the inventory too";
    EXPECT_EQ(ItemsGetColorTransform(nullptr, axe, &packed, 0), ItemPalettesGetTransform(2, 5));
    Unit* armour = plain("plt");
    ItemsSetQuality(armour, ITEM_QUALITY_MAGIC);
    ItemsSetSuffix(armour, 3, 0);
    EXPECT_EQ(ItemsGetColorTransform(wearer, armour, &packed, 0), ItemPalettesGetTransform(5, 5))
        << "a state of another item type changes nothing";
    DataTblsFreeStates();
    DataTblsFreeOverlays();
    // The links live on this function's stack, so the pointer to them is withdrawn before the test
    // returns.
    DataTblsSetStatesLinks(nullptr);
}

TEST_F(ItemColors, AttackLengthFromTheAnimationData)
{
    putText("plrtype", "name\ttoken\nAmazing\tAM\nRanger\tRA\n");
    putText("plrmode", "code\tname\ttoken\nDT\tDeath\tDT\nNU\tNeutral\tNU\nWL\tWalk\tWL\nRN\tRun\tRN\n"
                       "GH\tGetHit\tGH\nTN\tTownNeutral\tTN\nTW\tTownWalk\tTW\nA1\tAttack1\tA1\n");
    ASSERT_EQ(DataTblsLoadPlayerTokens(nullptr), 1);
    std::vector<std::uint8_t> image;
    std::string error;
    // A record name is the class token, the mode token and the weapon class: RA, A1 and 1HS make
    // RAA11HS. The two numbers are the frame count and the speed, where 256 means one frame per
    // step.
    ASSERT_TRUE(AnimBuild("RAA11HS 20 256\nRAA1STF 12 128\n", &image, &error)) << error;
    void* block = MEM_ALLOC(image.size(), 0);
    std::memcpy(block, image.data(), image.size());
    ASSERT_NE(AnimDataLoadImage(block, static_cast<std::uint32_t>(image.size())), nullptr);

    Unit* ranger = unit(UNIT_PLAYER, 30);
    ranger->classId = 1;
    Unit* axe = plain("axe"); // "1hs"
    struct Case
    {
        // Frames are count * 256 / speed, with the speed scaled by 100 + rate percent. At 50 the
        // speed is 256 * 150 / 100 = 384 and 5120 / 384 gives 13. At -100 the speed would be 0, so
        // it is held at 1 and the result is 5120. Lower rates give the same.
        std::int32_t rate, frames;
    } cases[] = {{0, 20}, {50, 13}, {-50, 40}, {-100, 5120}, {-400, 5120}};
    for (const Case& c : cases)
    {
        StatsSetUnitStat(axe, 93, c.rate, 0);
        EXPECT_EQ(ItemsGetAttackFrames(ranger, axe), c.frames) << "rate " << c.rate;
    }
    EXPECT_EQ(ItemsGetAttackFrames(ranger, plain("stf")), 12 * 256 / 128);
    EXPECT_EQ(ItemsGetAttackFrames(ranger, plain("bow")), ITEM_ATTACK_NO_ANIMATION);
    // The class id is left at its default, which picks the first row and token AM. The image holds
    // no record for that token.
    Unit* amazon = unit(UNIT_PLAYER, 31);
    EXPECT_EQ(ItemsGetAttackFrames(amazon, plain("stf")), ITEM_ATTACK_NO_ANIMATION);
    // The animation and token tables are shared by the whole program, so they are released here to
    // keep them out of other tests.
    AnimDataFree(AnimDataGetTable());
    DataTblsFreeTokens();
}
