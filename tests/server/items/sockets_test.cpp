// Socket fillers: the filler moves from the cursor into the target's sockets in one step,
// its gem properties count on the target, refusals leave both where they were, and a runes
// word forms only where its server column allows.
#include <gtest/gtest.h>

#include "item_use_fixture.h"
#include "server/items/sockets.h"
#include "tables/item_affixes.h"

namespace
{
constexpr std::int32_t kStrength = 0;

std::int32_t sSocketed(Unit* item) { return item->inventory ? InventoryGetSocketedCount(item->inventory) : 0; }
} // namespace

TEST_F(ItemUseTest, AGemLeavesTheCursorForTheSocketsAndItsPropertiesCount)
{
    Unit* p = MakeUser(20);
    Unit* axe = Socketed(p, "hax", 2);
    ASSERT_NE(axe, nullptr);
    ASSERT_EQ(ItemsGetSocketCount(axe), 2);
    const std::int32_t before = Stat(axe, kStrength);
    Unit* gem = CursorIdentified(p, "gcv");
    ASSERT_NE(gem, nullptr);
    int reason = -1;
    EXPECT_EQ(ItemModeInsertIntoSocket(Game(), p, gem->unitId, axe->unitId, &reason, 1, 1, 1, 1), 1);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    EXPECT_EQ(gem->mode, ITEM_MODE_SOCKETED);
    EXPECT_EQ(ItemsData(gem)->holder, axe->inventory);
    EXPECT_EQ(sSocketed(axe), 1);
    // A chipped amethyst gives weapons two or three strength.
    EXPECT_GE(Stat(axe, kStrength), before + 2);
    EXPECT_LE(Stat(axe, kStrength), before + 3);
    Tally tally;
    EXPECT_TRUE(CheckPlaces({p}, &tally));
}

TEST_F(ItemUseTest, RefusedFillersStayOnTheCursorAndTheTargetUnchanged)
{
    Unit* p = MakeUser(20);
    Unit* other = MakeUser(24);
    Unit* axe = Socketed(p, "hax", 1);
    Unit* unknown = Socketed(p, "hax", 2);
    Unit* helm = Stored(p, "cap");
    Unit* theirs = Socketed(other, "hax", 2);
    Unit* gridGem = Stored(p, "gcv");
    ASSERT_TRUE(axe && unknown && helm && theirs && gridGem);
    ItemsSetFlag(unknown, ITEMFLAG_IDENTIFIED, 0);
    ItemsSetFlag(helm, ITEMFLAG_IDENTIFIED, 1);
    Unit* first = CursorIdentified(p, "gcv");
    ASSERT_EQ(ItemModeInsertIntoSocket(Game(), p, first->unitId, axe->unitId, nullptr, 1, 1, 1, 1), 1);
    struct Case
    {
        const char* what;
        const char* filler;
        bool identified;
        Unit* target;
        int reason;
    };
    const Case cases[] = {
        {"an unidentified target", "gcv", true, unknown, 0}, {"sockets all filled", "gcv", true, axe, 0},
        {"a target without sockets", "gcv", true, helm, 0},  {"another player's item", "gcv", true, theirs, 1},
        {"an unidentified filler", "gcv", false, axe, 0},    {"not a socket filler", "hp1", true, unknown, 0},
    };
    for (const Case& c : cases)
    {
        Unit* filler = c.identified ? CursorIdentified(p, c.filler) : Cursor(p, c.filler);
        ASSERT_NE(filler, nullptr);
        ItemsSetFlag(filler, ITEMFLAG_IDENTIFIED, c.identified ? 1 : 0);
        const std::int32_t count = sSocketed(c.target);
        int reason = -1;
        EXPECT_EQ(ItemModeInsertIntoSocket(Game(), p, filler->unitId, c.target->unitId, &reason, 1, 1, 1, 1), 0)
            << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(InventoryGetCursorItem(p->inventory), filler) << c.what;
        EXPECT_EQ(sSocketed(c.target), count) << c.what;
        ItemModeDestroyCursorItem(Game(), p, filler);
    }
    // A filler that is not on the cursor, and a target lying on the floor.
    int reason = -1;
    EXPECT_EQ(ItemModeInsertIntoSocket(Game(), p, gridGem->unitId, unknown->unitId, &reason, 1, 1, 1, 1), 0);
    EXPECT_EQ(reason, 1);
    Unit* floor = OnFloor(p, "hax", 21, 21);
    ItemsSetFlag(floor, ITEMFLAG_IDENTIFIED, 1);
    ItemsSetSocketCountRaw(floor, 2);
    Unit* gem = CursorIdentified(p, "gcv");
    EXPECT_EQ(Send(p, Cmd(0x28, {gem->unitId, floor->unitId})), CCMD_NOT_FOUND);
    EXPECT_EQ(ItemModeInsertIntoSocket(Game(), nullptr, gem->unitId, floor->unitId, &reason, 1, 1, 1, 1), 0);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), gem);
    Tally tally;
    EXPECT_TRUE(CheckPlaces({p, other}, &tally));
}

TEST_F(ItemUseTest, ARunesWordFormsOnlyWhereItsServerColumnAllows)
{
    const RunesTable* runes = DataTblsGetRunesTable();
    ASSERT_TRUE(runes && runes->count > 0);
    auto* row = const_cast<RunesRecord*>(&runes->rows[0]); // the axe word of two runes
    for (int serverOnly = 0; serverOnly < 2; ++serverOnly)
        for (int ladder = 0; ladder < 2; ++ladder)
        {
            row->nServer = static_cast<std::uint8_t>(serverOnly);
            Game()->ladder = static_cast<std::uint32_t>(ladder);
            Unit* p = MakeUser(20);
            Unit* axe = Socketed(p, "hax", 2);
            ASSERT_NE(axe, nullptr);
            for (const char* code : {"r01", "r04"})
            {
                Unit* rune = CursorIdentified(p, code);
                ASSERT_EQ(Send(p, Cmd(0x28, {rune->unitId, axe->unitId})), CCMD_DONE) << code;
            }
            EXPECT_EQ(sSocketed(axe), 2);
            EXPECT_EQ(ItemsTestFlag(axe, ITEMFLAG_RUNES_WORD) != 0, !serverOnly || ladder)
                << "server " << serverOnly << " ladder " << ladder;
        }
}
