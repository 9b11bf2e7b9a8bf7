// Socket fillers: the filler moves from the cursor into the target's sockets in one step,
// its gem properties count on the target, refusals leave both where they were, and a runes
// word forms only where its server column allows.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "item_use_fixture.h"
#include "server/items/item_create.h"
#include "server/items/item_move.h"
#include "server/items/sockets.h"
#include "tables/items/item_affixes.h"

namespace
{
// Stat number that the gem tests read through Stat(); the sample gem raises it on a weapon, so a
// change shows that the filler's properties reached the target.
constexpr std::int32_t kStrength = 0;

// An item with no inventory counts as holding no fillers, so a target that was never given one can
// be compared like the others.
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
    // The gem now hangs in the axe's own inventory and no longer in the player's; the mode, the
    // holder and the count must agree.
    EXPECT_EQ(ItemsData(gem)->holder, axe->inventory);
    EXPECT_EQ(sSocketed(axe), 1);
    // A chipped amethyst gives weapons two or three strength.
    EXPECT_GE(Stat(axe, kStrength), before + 2);
    EXPECT_LE(Stat(axe, kStrength), before + 3);
    Tally tally;
    EXPECT_TRUE(CheckPlaces({p}, &tally));
}

// Each table row puts a new filler on the cursor, tries the insert and expects 0 with the row's
// reason, the filler still on the cursor and the target's count as it was.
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
    // This axe keeps both sockets empty, so lack of room cannot be why it refuses a gem.
    ItemsSetFlag(unknown, ITEMFLAG_IDENTIFIED, 0);
    ItemsSetFlag(helm, ITEMFLAG_IDENTIFIED, 1);
    Unit* first = CursorIdentified(p, "gcv");
    // Fills the only socket, which makes this axe the full target of the table. The reason pointer
    // may be null, as here.
    ASSERT_EQ(ItemModeInsertIntoSocket(Game(), p, first->unitId, axe->unitId, nullptr, 1, 1, 1, 1), 1);
    struct Case
    {
        const char* what;
        const char* filler;
        bool identified;
        Unit* target;
        // Expected reason: 1 for another player's item, 0 for the rows whose target is the
        // player's own. A filler that is not on the cursor gives 1 too, as checked after the loop.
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
        // -1 is neither of the expected reasons, so a refusal that leaves the value unwritten
        // fails the check.
        int reason = -1;
        EXPECT_EQ(ItemModeInsertIntoSocket(Game(), p, filler->unitId, c.target->unitId, &reason, 1, 1, 1, 1), 0)
            << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(InventoryGetCursorItem(p->inventory), filler) << c.what;
        EXPECT_EQ(sSocketed(c.target), count) << c.what;
        // The refused filler still holds the cursor and must go before the next row puts its own
        // there.
        ItemModeDestroyCursorItem(Game(), p, filler);
    }
    // A filler that is not on the cursor, and a target lying on the floor.
    int reason = -1;
    EXPECT_EQ(ItemModeInsertIntoSocket(Game(), p, gridGem->unitId, unknown->unitId, &reason, 1, 1, 1, 1), 0);
    EXPECT_EQ(reason, 1);
    Unit* floor = OnFloor(p, "hax", 21, 21);
    ItemsSetFlag(floor, ITEMFLAG_IDENTIFIED, 1);
    // Identified and with two free sockets, the axe differs from a good target by lying on the
    // floor.
    ItemsSetSocketCountRaw(floor, 2);
    Unit* gem = CursorIdentified(p, "gcv");
    // Two ways in: the packet answers that the item was not found, and the direct call without a
    // player returns 0. The gem must outlast both.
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
            // Three of the four passes form the word: with nServer 0 the ladder flag does not
            // matter, with 1 the ladder flag must be 1 as well. In the pass with 1 and 0 both
            // runes are still held, but the item's flag stays clear.
            EXPECT_EQ(ItemsTestFlag(axe, ITEMFLAG_RUNES_WORD) != 0, !serverOnly || ladder)
                << "server " << serverOnly << " ladder " << ladder;
        }
}

// A copy of a socketed item, whole or with its fillers copied in afterwards, holds new fillers
// that act on it as the inserted ones act on the original: the same stats, a runes word kept
// once, and a gem's table row given again (compact fillers carry no stats of their own).
TEST_F(ItemUseTest, CopiedFillersEndAsARealInsertLeavesThem)
{
    const RunesTable* runes = DataTblsGetRunesTable();
    ASSERT_TRUE(runes && runes->count > 0);
    const_cast<RunesRecord*>(&runes->rows[0])->nServer = 0; // the axe word of r01 and r04
    Unit* p = MakeUser(20);
    Unit* word = Socketed(p, "hax", 2);
    Unit* gemmed = Socketed(p, "hax", 2);
    ASSERT_TRUE(word && gemmed);
    const std::int32_t base = Stat(gemmed, kStrength);
    for (const auto& [target, code] : {std::pair{word, "r01"}, {word, "r04"}, {gemmed, "gcv"}})
    {
        Unit* filler = CursorIdentified(p, code);
        ASSERT_EQ(Send(p, Cmd(0x28, {filler->unitId, target->unitId})), CCMD_DONE) << code;
    }
    ASSERT_TRUE(ItemsTestFlag(word, ITEMFLAG_RUNES_WORD));

    // Puts a copy in a free spot of the player's grid, then sets the stored mode and page 0 by
    // hand to match the place.
    auto keep = [&](Unit* copy)
    {
        const std::int32_t layout = UnitsGetInventoryRecordIndex(p, 0, 1);
        EXPECT_EQ(InventoryPlaceInFreeSpot(p->inventory, copy, layout, 0), 1);
        copy->mode = ITEM_MODE_STORED;
        ItemsSetInvPage(copy, 0);
    };
    // Lists the fillers in inventory order, so that entry i of a copy can be compared with entry i
    // of the original.
    auto fillers = [](Unit* item)
    {
        std::vector<Unit*> out;
        for (Unit* f = item->inventory ? InventoryGetFirstItem(item->inventory) : nullptr; f;
             f = InventoryGetNextItem(f))
            out.push_back(f);
        return out;
    };
    for (Unit* original : {word, gemmed})
    {
        Unit* whole = ItemsDuplicateItem(Game(), original, 1);
        Unit* bare = ItemsDuplicateItem(Game(), original, 0);
        ASSERT_TRUE(whole && bare);
        keep(whole);
        keep(bare);
        EXPECT_EQ(sSocketed(bare), 0);
        ASSERT_EQ(ItemModeCopySocketedItems(Game(), p, original, bare, 0), 1);
        for (Unit* copy : {whole, bare})
        {
            const std::vector<Unit*> mine = fillers(original), theirs = fillers(copy);
            ASSERT_EQ(theirs.size(), mine.size());
            for (std::size_t i = 0; i < mine.size(); ++i)
            {
                EXPECT_NE(theirs[i]->unitId, mine[i]->unitId);
                EXPECT_EQ(ItemsGetCode(theirs[i]), ItemsGetCode(mine[i]));
                EXPECT_EQ(theirs[i]->mode, ITEM_MODE_SOCKETED);
                // The filler's stat list must hang on the copy; if it still hung on the original,
                // its bonuses would count there.
                EXPECT_EQ(StatsGetOwnerUnitOfList(theirs[i], nullptr), copy) << i;
            }
            if (original == gemmed)
            {
                // The gem's strength is rolled again for the copy: two or three.
                EXPECT_GE(Stat(copy, kStrength), base + 2);
                EXPECT_LE(Stat(copy, kStrength), base + 3);
                // The new roll may differ from the original's, so the stat by stat comparison is
                // left to the runes word.
                continue;
            }
            EXPECT_TRUE(ItemsTestFlag(copy, ITEMFLAG_RUNES_WORD));
            // Comparing every stat also catches a word given twice: its bonuses would then stand
            // above the original's.
            for (std::int32_t stat = 0; stat < DataTblsGetItemStatCostCount(); ++stat)
                EXPECT_EQ(Stat(copy, stat), Stat(original, stat)) << "stat " << stat;
        }
    }
    Tally tally;
    EXPECT_TRUE(CheckPlaces({p}, &tally));
}
