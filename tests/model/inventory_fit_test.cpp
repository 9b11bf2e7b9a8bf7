// Placement and fit: free-spot searches by owner, snugness scores, swaps, counts under a
// footprint, stacks, the belt, trades between two players, an item lifted from its room,
// the layout rows of units, equipment rules and the component tokens of worn items.
#include <gtest/gtest.h>

#include <thread>

#include "item_rules_tables.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_gfx_codes.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/units/unit_position.h"
#include "room_fixture.h"
#include "tables/composit.h"

// Gives each test a player and a monster with an inventory of their own. The tests place items
// through layout rows taken from layoutOf() and read the result from the grids, from the item's
// static position, or through InventoryCheck, which tests the inventory as a whole after a run of
// changes.
class InventoryFit : public ItemRules
{
  protected:
    void SetUp() override
    {
        ItemRules::SetUp();
        player = holder(UNIT_PLAYER, 7, 0);
        monster = holder(UNIT_MONSTER, 8, 0);
    }
    // Fills page 0 of the unit with 1 x 1 items except the cells listed.
    void fillExcept(Unit* who, std::initializer_list<std::pair<int, int>> holes)
    {
        // Page 0 is 10 cells wide and 4 high, so 40 items less the holes are placed. A failed
        // ASSERT in here ends this helper but not the test that called it.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 10; ++x)
            {
                bool hole = false;
                for (const auto& h : holes)
                    hole = hole || (h.first == x && h.second == y);
                if (!hole)
                {
                    ASSERT_EQ(InventoryPlaceItemAt(who->inventory, plain("hp1"), x, y, layoutOf(who), 0, 0), 1);
                }
            }
    }
    // The layout row tells the placement calls which grid measures to use; it depends on the
    // unit's type and class, so a row is taken from the unit that owns the page.
    static std::int32_t layoutOf(Unit* who) { return UnitsGetInventoryRecordIndex(who, 0, 0); }
    // The pages of an inventory follow one another from INVENTORY_PAGE_GRID, so page n is grid
    // INVENTORY_PAGE_GRID + n.
    InventoryItemGrid* pageGrid(Unit* who) { return &who->inventory->grids[INVENTORY_PAGE_GRID]; }
    Unit* player = nullptr;
    Unit* monster = nullptr;
};

TEST_F(InventoryFit, FreeSpotsByOwnerOnAnEmptyPage)
{
    struct Case
    {
        const char* what;
        Unit** owner;
        const char* code;
        std::int32_t x, y;
    } cases[] = {
        {"a player's 1 x 1 goes to the corner met first", &player, "hp1", 9, 3},
        {"a player's 2 x 3 stays at the first best score", &player, "bow", 0, 0},
        {"a monster's 2 x 3 takes the first free column", &monster, "bow", 0, 0},
        {"a monster's 1 x 1 goes to the top-right cell", &monster, "hp1", 9, 0},
    };
    for (const Case& c : cases)
    {
        std::int32_t x = -1, y = -1;
        // The search reports a cell but places nothing, so the page is still empty for the next
        // case.
        ASSERT_EQ(InventoryFindFreeSpot((*c.owner)->inventory, plain(c.code), layoutOf(*c.owner), &x, &y, 0), 1)
            << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
    Unit* bow = plain("bow");
    ASSERT_EQ(InventoryPlaceInFreeSpot(player->inventory, bow, layoutOf(player), 0), 1);
    // A placed item keeps its cell in its static position, so column 0 is read back from the item
    // itself.
    EXPECT_EQ(UnitsGetStaticX(bow), 0u);
    EXPECT_EQ(ItemsGetInvPage(bow), 0);
    std::int32_t x = 0, y = 0;
    EXPECT_EQ(InventoryFindFreeSpot(player->inventory, plain("hp1"), -1, &x, &y, 0), 0) << "no layout";
    EXPECT_TRUE(InventoryCheck(player->inventory));
}

TEST_F(InventoryFit, AnEnclosedSpotScoresTheMostAndEndsTheSearch)
{
    fillExcept(player, {{4, 1}, {0, 3}});
    const InventoryItemGrid* grid = pageGrid(player);
    EXPECT_EQ(InventoryScoreSpot(grid, 4, 1, 1, 1), INVENTORY_SCORE_ENCLOSED);
    // Cell (0, 3) has taken cells on two sides and the page's edge on the other two. It scores as
    // much as the inner hole, so an edge counts like a neighbour.
    EXPECT_EQ(InventoryScoreSpot(grid, 0, 3, 1, 1), INVENTORY_SCORE_ENCLOSED);
    std::int32_t x = -1, y = -1;
    ASSERT_EQ(InventoryFindFreeSpot(player->inventory, plain("hp1"), layoutOf(player), &x, &y, 0), 1);
    EXPECT_EQ(x, 4) << "the right-hand hole is met first";
    EXPECT_EQ(y, 1);
    // Two single cells remain, and a bow needs 2 x 3 together.
    EXPECT_EQ(InventoryFindFreeSpot(player->inventory, plain("bow"), layoutOf(player), &x, &y, 0), 0);
    EXPECT_FALSE(InventoryIsAreaFree(grid, 9, 3, 2, 1)) << "cells outside count as taken";
    // Four rows from row 1 would end at row 4, one past the last.
    EXPECT_FALSE(InventoryIsAreaInGridFree(grid, 4, 1, 1, 4));
    // With a height of 0 there is no cell to test, so the area counts as free.
    EXPECT_TRUE(InventoryIsAreaFree(grid, 4, 1, 1, 0));
}

TEST_F(InventoryFit, SwapsCountsUnderAndStacks)
{
    Inventory* inv = player->inventory;
    const std::int32_t layout = layoutOf(player);
    Unit* a = plain("swd"); // 1 x 3
    Unit* b = plain("swd");
    ASSERT_EQ(InventoryPlaceItemAt(inv, a, 0, 0, layout, 0, 0), 1);
    ASSERT_EQ(InventoryPlaceItemAt(inv, b, 1, 0, layout, 0, 0), 1);
    Unit* cap = plain("cap"); // 2 x 2
    Unit* under = nullptr;
    // The cap at (0, 0) covers columns 0 and 1 and so meets both swords. With two items a swap is
    // impossible, and under is left as it was.
    EXPECT_EQ(InventoryCanPlaceWithSwap(inv, cap, 0, 0, layout, &under, 0, 0), 0) << "two items under it";
    EXPECT_EQ(under, nullptr);
    // At (1, 1) the cap covers columns 1 and 2, where the second sword alone stands, so that sword
    // is handed back as the one to pick up.
    EXPECT_EQ(InventoryCanPlaceWithSwap(inv, cap, 1, 1, layout, &under, 0, 0), 1) << "one item: a swap";
    EXPECT_EQ(under, b);
    // Reset by hand, so that the null checked after the next call cannot be confused with the
    // sword from the last one.
    under = nullptr;
    EXPECT_EQ(InventoryCanPlaceWithSwap(inv, cap, 4, 0, layout, &under, 0, 0), 1);
    EXPECT_EQ(under, nullptr);
    EXPECT_EQ(InventoryCanPlaceWithSwap(inv, cap, 9, 0, layout, &under, 0, 0), 0) << "past the edge";

    Unit* last = nullptr;
    std::int32_t count = -1;
    // Rows 1 and 2 each show the first sword and then the second. The count goes up whenever the
    // item differs from the one before: a, b, a, b makes 4 for two items. The result is 1 just
    // when nothing lies under the footprint.
    EXPECT_EQ(InventoryCountItemsUnder(inv, cap, 0, 1, layout, &last, &count, 0), 0);
    EXPECT_EQ(count, 4) << "every change of item counts, row by row";
    EXPECT_EQ(last, b);
    Unit* wide = plain("cap");
    ASSERT_EQ(InventoryPlaceItemAt(inv, wide, 7, 2, layout, 0, 0), 1);
    last = nullptr;
    EXPECT_EQ(InventoryCountItemsUnder(inv, cap, 7, 2, layout, &last, &count, 0), 0);
    EXPECT_EQ(count, 1) << "the rest of a row after the last item is skipped";
    last = nullptr;
    EXPECT_EQ(InventoryCountItemsUnder(inv, cap, 5, 0, layout, &last, &count, 0), 1);
    EXPECT_EQ(count, 0);
    // A negative column is refused before there is anything to count.
    EXPECT_EQ(InventoryCountItemsUnder(inv, cap, -1, 0, layout, &last, &count, 255), 0);

    Unit* full = plain("arr");
    Unit* partial = plain("arr");
    // The two stacks differ in quantity alone, and the full one stands first, so a search that
    // ignored the quantity would return it.
    StatsSetUnitStat(full, ITEM_STAT_QUANTITY, 350, 0);
    StatsSetUnitStat(partial, ITEM_STAT_QUANTITY, 20, 0);
    ASSERT_EQ(InventoryPlaceItemAt(inv, full, 5, 0, layout, 0, 0), 1);
    ASSERT_EQ(InventoryPlaceItemAt(inv, partial, 6, 0, layout, 0, 0), 1);
    Unit* more = plain("arr");
    EXPECT_EQ(InventoryFindStackableItem(inv, more, nullptr), partial) << "the full stack is passed over";
    // The third argument is where the search starts, and this item was never placed in the
    // inventory.
    EXPECT_EQ(InventoryFindStackableItem(inv, more, more), nullptr) << "a start outside the page";
    EXPECT_EQ(InventoryFindItemByType(inv, ITEM_TYPE_WEAPON, nullptr), a);
    // Given an item, the search goes on after it, which is how a caller walks through all matches:
    // first a, then b.
    EXPECT_EQ(InventoryFindItemByType(inv, ITEM_TYPE_WEAPON, a), b);
    EXPECT_EQ(InventoryFindItemByType(inv, 57, b), full);
    EXPECT_TRUE(InventoryCheck(inv));
}

TEST_F(InventoryFit, TheBeltTakesPotionsByKindAndAutobelt)
{
    Inventory* inv = player->inventory;
    Unit* first = plain("hp1");
    ASSERT_EQ(InventoryPlaceBeltItem(inv, first, 2), 1);
    EXPECT_EQ(ItemsData(first)->nodeKind, INVNODE_BELT);
    // Kind is wider than the item code: hp2 matches the hp1 in the belt, mp1 does not.
    EXPECT_EQ(InventoryBeltHasSameKind(inv, plain("hp2")), 1);
    EXPECT_EQ(InventoryBeltHasSameKind(inv, plain("mp1")), 0);
    std::int32_t slot = -1;
    // The belt has a single row of 4 here, and the column of the hp1 in slot 2 has no box above
    // it. An hp1 does not open a new column by itself, so there is no slot for it although others
    // are empty.
    EXPECT_EQ(InventoryGetFreeBeltSlot(inv, plain("hp1"), &slot), 0) << "4 boxes, no autobelt";
    EXPECT_FALSE(ItemsCanAutoBelt(inv, plain("hp1")));
    ASSERT_EQ(InventoryGetFreeBeltSlot(inv, plain("hp2"), &slot), 1);
    EXPECT_EQ(slot, 0) << "autobelt: the first free slot of the row";
    EXPECT_TRUE(ItemsCanAutoBelt(inv, plain("mp1")));

    // Wearing this item raises the belt to 8 boxes, two rows of 4. The box above slot 2 is 2 + 4 =
    // 6, so a further hp1 now has a place.
    wear(player, plain("mp1"), INVENTORY_BELT_ITEM_LOC); // its belt column names the 8-box row
    ASSERT_EQ(InventoryGetFreeBeltSlot(inv, plain("hp1"), &slot), 1);
    EXPECT_EQ(slot, 6);
    EXPECT_TRUE(ItemsCanAutoBelt(inv, plain("hp1")));
    Unit* second = plain("hp1");
    // The calls above just asked for a slot, so 6 is still free when this one takes it.
    ASSERT_EQ(InventoryAutoPlaceInBelt(inv, second), 1);
    EXPECT_EQ(UnitsGetStaticX(second), 6u);
    EXPECT_EQ(InventoryPlaceBeltItem(inv, plain("axe"), 3), 0) << "not beltable";
    // Slot 16 lies beyond the 8 boxes of the belt worn here.
    EXPECT_EQ(InventoryPlaceInBeltSlot(inv, plain("hp1"), 16), 0);
    Unit* out = nullptr;
    EXPECT_EQ(InventoryGetBeltSlotItemIfUsable(inv, plain("hp1"), 2, &out), 1);
    EXPECT_EQ(out, first);
    EXPECT_TRUE(InventoryCheck(inv));
}

TEST_F(InventoryFit, TradesFitBothWaysOrNameTheSideThatDoesNot)
{
    Unit* other = holder(UNIT_PLAYER, 11, 1);
    // The other player's page 0 keeps one hole: one 1 x 1 item of ours fits, a bow does not.
    fillExcept(other, {{3, 2}});
    Unit* potion = plain("hp1");
    // Offered items stand on page 2, apart from page 0 where the goods of the other side must fit.
    ASSERT_EQ(InventoryPlaceItem(player->inventory, potion, 0, 0, INVENTORY_PAGE_GRID + 2, 7), 1);
    std::int32_t side = -1;
    EXPECT_EQ(InventoryCanTradeItems(0, player, other, &side), 1);
    // On success the side is not written, so it keeps the -1 it was given. On failure it names the
    // player whose offer does not fit: 0 for the first, 1 for the second.
    EXPECT_EQ(side, -1);
    ASSERT_EQ(InventoryPlaceItem(player->inventory, plain("hp1"), 1, 0, INVENTORY_PAGE_GRID + 2, 7), 1);
    // Each potion alone would fit the single hole. The check has to count the cell as used by the
    // first one when it tries the second.
    EXPECT_EQ(InventoryCanTradeItems(0, player, other, &side), 0) << "the second potion finds no cell";
    EXPECT_EQ(side, 0);
    // With one potion left our offer fits again, so the next failure can come from the other side
    // alone.
    InventoryRemoveItem(player->inventory, potion);
    ASSERT_EQ(InventoryPlaceItem(other->inventory, plain("bow"), 0, 0, INVENTORY_PAGE_GRID + 2, 7), 1);
    // Five cells stay free in the corner, but a 2 x 3 bow also needs (1, 2), which is taken.
    fillExcept(player, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}});
    EXPECT_EQ(InventoryCanTradeItems(0, player, other, &side), 0);
    EXPECT_EQ(side, 1) << "the other's bow does not fit our page";
    // The trial fitting must leave both inventories as they were, whether or not the trade is
    // possible.
    EXPECT_TRUE(InventoryCheck(player->inventory));
    EXPECT_TRUE(InventoryCheck(other->inventory));
}

TEST_F(InventoryFit, AnItemOnTheFloorLeavesItsRoom)
{
    TestRooms rooms;
    TestRooms::install();
    // Static, so the lambda below can reach the list without capturing it. It outlives the test,
    // which is why it is cleared before use.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> refs;
    refs.clear();
    // The hooks that install() set are copied and one is replaced, so the rooms go on working with
    // the rest.
    RoomHooks hooks = RoomGetHooks();
    hooks.addUnitRef = [](DungeonRoom*, std::uint32_t type, std::uint32_t id) { refs.emplace_back(type, id); };
    RoomSetHooks(&hooks);
    DungeonRoom* room = rooms.add(0, 0, 20, 20);
    Unit* dropped = plain("axe");
    UnitsSetStaticPosition(dropped, room, 5, 5);
    ASSERT_EQ(UnitsAddToRoom(dropped, room), 1);
    dropped->mode = ITEM_MODE_ON_FLOOR;
    dropped->flagsEx |= UNITFLAGEX_SERVER;
    // Placing the item also takes it off the floor: its room becomes null, the room's unit list is
    // empty, and the room is told the item's type and id once. Its static x changes from the world
    // position 5 to the cell 2.
    ASSERT_EQ(InventoryPlaceItemAt(player->inventory, dropped, 2, 0, layoutOf(player), 0, 0), 1);
    EXPECT_EQ(UnitsGetRoom(dropped), nullptr);
    EXPECT_EQ(AsTest(room)->units, nullptr);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].second, dropped->unitId);
    EXPECT_EQ(UnitsGetStaticX(dropped), 2u);
    // Puts the hooks back, so that later tests do not write to this test's list.
    RoomSetHooks(nullptr);
}

TEST_F(InventoryFit, LayoutRowsOfUnitsAndPages)
{
    // On page 0 a player's row follows the class, with 0 and 4 giving rows 0 and 4, 5 and 6 giving
    // 14 and 15, and 7 having none. Pages 1 to 4 have rows of their own, and the alternate flag
    // turns page 4 from row 8 to 12. Page 5 falls back to the row of the class. Of the objects
    // tried, 338 and 339 have a row; -1 means no layout.
    struct Case
    {
        std::uint32_t type, classId;
        std::int32_t page;
        int alternate;
        std::int32_t row;
    } cases[] = {{UNIT_PLAYER, 0, 0, 0, 0},    {UNIT_PLAYER, 4, 0, 0, 4},   {UNIT_PLAYER, 5, 0, 0, 14},
                 {UNIT_PLAYER, 6, 5, 0, 15},   {UNIT_PLAYER, 7, 0, 0, -1},  {UNIT_PLAYER, 2, 1, 0, 6},
                 {UNIT_PLAYER, 2, 2, 0, 7},    {UNIT_PLAYER, 2, 3, 0, 9},   {UNIT_PLAYER, 2, 4, 0, 8},
                 {UNIT_PLAYER, 2, 4, 1, 12},   {UNIT_MONSTER, 99, 0, 0, 5}, {UNIT_OBJECT, 338, 0, 0, 10},
                 {UNIT_OBJECT, 339, 0, 0, 11}, {UNIT_OBJECT, 1, 0, 0, -1},  {UNIT_MISSILE, 0, 0, 0, -1}};
    for (const Case& c : cases)
    {
        Unit* u = unit(c.type, 50);
        u->classId = c.classId;
        EXPECT_EQ(UnitsGetInventoryRecordIndex(u, c.page, c.alternate), c.row) << c.type << "/" << c.classId;
    }
}

// Adds nothing to the fixture; it gives the equipment tests a suite name of their own.
class EquipmentRules : public InventoryFit
{
};

TEST_F(EquipmentRules, CodesByLocationAndHands)
{
    Unit* shield = plain("shl");
    wear(player, shield, INVENTORY_LEFT_HAND);
    Unit* axe = plain("axe");
    EXPECT_EQ(InventoryCanEquipAt(player, INVENTORY_RIGHT_HAND, axe, 1), EQUIP_FREE) << "both may be held";
    wear(player, plain("axe"), INVENTORY_RIGHT_HAND);
    // The same axe was free to go here a moment ago; now that the hand holds another axe, the
    // answer is a swap.
    EXPECT_EQ(InventoryCanEquipAt(player, INVENTORY_RIGHT_HAND, axe, 1), EQUIP_SWAP);
    // Without an item the question is about the place itself: a filled hand answers EQUIP_TAKEN,
    // while the empty place 3 below answers EQUIP_NO.
    EXPECT_EQ(InventoryCanEquipAt(player, INVENTORY_RIGHT_HAND, nullptr, 1), EQUIP_TAKEN);
    EXPECT_EQ(InventoryCanEquipAt(player, 3, axe, 1), EQUIP_NO) << "an axe is not body armour";
    EXPECT_EQ(InventoryCanEquipAt(player, 0, nullptr, 1), EQUIP_NO);
    EXPECT_EQ(InventoryCanEquipAt(player, 3, plain("plt"), 1), EQUIP_FREE);
    EXPECT_EQ(InventoryCanEquipAt(player, 3, nullptr, 1), EQUIP_NO);
    // The last argument is 0 here and 1 in the other calls; with 0 the wearer's strength counts.
    EXPECT_EQ(InventoryCanEquipAt(player, 4, plain("swd"), 0), EQUIP_NO) << "strength 50 not met";

    Unit* archer = holder(UNIT_PLAYER, 12, 1);
    wear(archer, plain("bow"), INVENTORY_RIGHT_HAND);
    EXPECT_EQ(InventoryGetTwoHandMode(archer, archer->inventory), 2);
    // The left hand is empty, yet the bow in the right one claims it. What may still go there
    // depends on the item: arrows belong with the bow, a shield does not.
    EXPECT_EQ(InventoryCanEquipAt(archer, INVENTORY_LEFT_HAND, nullptr, 1), EQUIP_OTHER_HAND_TWO_HANDED);
    EXPECT_EQ(InventoryCanEquipAt(archer, INVENTORY_LEFT_HAND, plain("arr"), 1), EQUIP_FREE) << "its arrows";
    EXPECT_EQ(InventoryCanEquipAt(archer, INVENTORY_LEFT_HAND, plain("shl"), 1), EQUIP_OTHER_HAND_BLOCKS);
    EXPECT_EQ(InventoryCanEquipAt(nullptr, 4, axe, 1), EQUIP_NO);
}

TEST_F(EquipmentRules, WhoMayHoldTwoWeapons)
{
    Unit* barbarian = unit(UNIT_PLAYER, 20);
    barbarian->classId = 4;
    Unit* assassin = unit(UNIT_PLAYER, 21);
    assassin->classId = 6;
    Unit* mage = unit(UNIT_PLAYER, 22);
    mage->classId = 1;
    Unit* beast = unit(UNIT_MONSTER, 23);
    beast->classId = 600; // beyond the monster table
    Unit* axe = plain("axe");
    Unit* claw = plain("clw");
    // Class 4 may hold two axes, class 6 two claws but not an axe with a claw, and class 1 no two
    // weapons at all. A weapon with a shield and a bow with arrows do not depend on that right,
    // and a single item with an empty hand passes as well.
    struct Case
    {
        Unit* who;
        Unit* a;
        Unit* b;
        int together;
    } cases[] = {
        {barbarian, axe, plain("axe"), 1},
        {mage, axe, plain("axe"), 0},
        {assassin, axe, claw, 0},
        {assassin, claw, plain("clw"), 1},
        {mage, axe, plain("shl"), 1},
        {mage, plain("bow"), plain("arr"), 1},
        {mage, plain("shl"), plain("plt"), 0},
        {beast, axe, plain("axe"), 0},
        {mage, axe, nullptr, 1},
        {mage, plain("bow"), plain("shl"), 0},
    };
    // The second item may be null, so the message prints -1 for its type instead of asking for it.
    for (const Case& c : cases)
        EXPECT_EQ(InventoryCanWieldTogether(c.who, c.a, c.b), c.together)
            << c.who->classId << ": " << ItemsGetItemType(c.a) << " with " << (c.b ? ItemsGetItemType(c.b) : -1);
}

TEST_F(EquipmentRules, ComponentTokensOfEquippedItemsOnly)
{
    // Dropping the table makes the next lookup build it again, so the tokens do not depend on what
    // ran before.
    ItemGfxResetCodeTable();
    EXPECT_EQ(InventoryGetGraphicToken(CompositCode("lit "), 0), 1);
    // Tokens are handed out in sequence from 1: "lit " and the other two armour tiers take 1 to 3,
    // so the first weapon gets 4. A code that is not in the table gives 0.
    const std::int32_t sword = InventoryGetGraphicToken(ExcelMakeCode("swd"), 0);
    EXPECT_EQ(sword, 4) << "the first weapon code after the three armour tiers";
    EXPECT_EQ(InventoryGetGraphicToken(ExcelMakeCode("plt"), 0), 0) << "body armour has no hand graphic";
    const std::int32_t axeToken = InventoryGetGraphicToken(ExcelMakeCode("axe"), 0);
    EXPECT_GT(axeToken, sword);

    // Every thread reads the same table, however many ask at once.
    ItemGfxResetCodeTable();
    std::int32_t seen[4] = {};
    std::vector<std::thread> threads;
    // The table was dropped again above, so the four threads may all meet it unbuilt. Each writes
    // to its own element of seen, and t is captured by value because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&seen, t] { seen[t] = InventoryGetGraphicToken(ExcelMakeCode("axe"), 0); });
    // All threads must have ended before seen is read, and a std::thread destroyed while joinable
    // would end the program.
    for (std::thread& t : threads)
        t.join();
    for (std::int32_t s : seen)
        EXPECT_EQ(s, axeToken);

    std::uint8_t tokens[COMPONENT_COUNT], colours[COMPONENT_COUNT];
    // Both arrays start as COMPONENT_NONE, so a slot the build does not touch can be told from one
    // it filled.
    std::fill(std::begin(tokens), std::end(tokens), COMPONENT_NONE);
    std::fill(std::begin(colours), std::end(colours), COMPONENT_NONE);
    Unit* axe = plain("axe");
    // In the body grid the column is the body location. The item's own record of its location is
    // set by the next call, and its mode is still not the equipped one.
    ASSERT_EQ(InventoryPlaceItem(player->inventory, axe, INVENTORY_RIGHT_HAND, 0, INVENTORY_BODY_GRID, -1), 1);
    ItemsSetBodyLoc(axe, INVENTORY_RIGHT_HAND);
    InventoryBuildComponentTokens(player, tokens, colours);
    EXPECT_EQ(tokens[5], COMPONENT_NONE) << "an item not in mode 1 gives nothing";
    axe->mode = ITEM_MODE_EQUIPPED;
    InventoryBuildComponentTokens(player, tokens, colours);
    EXPECT_EQ(tokens[COMPONENT_LEFT_HAND], axeToken) << "a one-handed weapon not in use draws in the left slot";
    // Makes the axe the weapon in use. Nothing else changes between the two builds, so the move
    // from the left slot to the right comes from this call.
    InventoryOnWeaponEquipped(player->inventory, axe);
    EXPECT_EQ(InventoryGetItemByComponent(player->inventory, COMPONENT_RIGHT_HAND), axe);
    InventoryBuildComponentTokens(player, tokens, colours);
    EXPECT_EQ(tokens[COMPONENT_RIGHT_HAND], axeToken) << "the weapon in use draws in the right slot";
    EXPECT_EQ(colours[5], COMPONENT_NONE) << "a plain axe has no colour";
}
