// The item commands on a table of inventories, and random and hostile sequences of them
// on one player and on two players with the floor between them: after every step each
// item is in exactly one place, gold and stack quantities add up and the players' stats
// are those of the items that act on them.
#include <gtest/gtest.h>

#include <array>

#include "item_ops_fixture.h"
#include "model/items/item_sockets.h"
#include "model/units/unit_static_position.h"
#include "platform/byte_order.h"
#include "server/items/equip.h"
#include "server/players/item_commands.h"
#include "server/items/item_move.h"
#include "server/players/client_commands.h"

namespace
{
std::vector<std::uint8_t> sCmd(std::uint8_t id, std::initializer_list<std::uint32_t> words, int wordSize = 4)
{
    std::vector<std::uint8_t> b{id};
    for (std::uint32_t w : words)
        for (int i = 0; i < wordSize; ++i)
            b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return b;
}

int sRun(SGAMEDATA* game, Unit* player, const std::vector<std::uint8_t>& b)
{
    return PlrMsgCommandTable[b[0]].handler(game, player, b.data(), static_cast<int>(b.size()));
}

// A helm must be worn by the sample class; the helm slot is location 1.
constexpr std::int32_t kHead = 1, kRightHand = 4, kLeftHand = 5;
} // namespace

TEST_F(ItemOpsTest, EquipUnequipAndSwapMoveTheItemBetweenCursorAndBody)
{
    Unit* p = MakeHolder(20);
    Unit* helm = Cursor(p, "hlm");
    ASSERT_NE(helm, nullptr);
    // The cursor item at the head: worn, cursor empty.
    EXPECT_EQ(sRun(Game(), p, sCmd(0x1A, {helm->unitId, kHead})), CCMD_DONE);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kHead), helm);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    EXPECT_EQ(helm->mode, ITEM_MODE_WORN);

    // Equipping onto a taken location refuses; the swap exchanges.
    Unit* cap = Cursor(p, "cap");
    EXPECT_EQ(ItemModeEquipItem(Game(), p, cap->unitId, kHead, 0, nullptr), 0);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kHead), helm);
    EXPECT_EQ(sRun(Game(), p, sCmd(0x1D, {cap->unitId, kHead})), CCMD_DONE);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kHead), cap);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), helm);
    EXPECT_EQ(helm->mode, ITEM_MODE_CURSOR);

    // Unequip needs an empty cursor.
    EXPECT_EQ(sRun(Game(), p, sCmd(0x1C, {kHead}, 2)), CCMD_DONE);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kHead), cap);
    ASSERT_EQ(ItemModeDropCursorItem(Game(), p, helm->unitId), 1);
    EXPECT_EQ(helm->mode, ITEM_MODE_FLOOR);
    EXPECT_EQ(sRun(Game(), p, sCmd(0x1C, {kHead}, 2)), CCMD_DONE);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), cap);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kHead), nullptr);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(ItemOpsTest, CommandsRefuseWhatIsNotThePlayersOrOutOfRange)
{
    Unit* p = MakeHolder(20);
    Unit* other = MakeHolder(24);
    Unit* mine = Cursor(p, "hlm");
    Unit* theirs = Cursor(other, "cap");
    Unit* stored = InGrid(other, "rin", 0, 0);
    struct Case
    {
        std::vector<std::uint8_t> cmd;
        int status;
    };
    const Case cases[] = {
        {sCmd(0x1A, {theirs->unitId, kHead}), CCMD_NOT_FOUND},    // another player's cursor item
        {sCmd(0x1A, {mine->unitId, 11}), CCMD_OUT_OF_RANGE},      // beyond the command's locations
        {sCmd(0x1A, {mine->unitId, 0}), CCMD_OUT_OF_RANGE},       //
        {sCmd(0x17, {theirs->unitId}), CCMD_NOT_FOUND},           // dropping another's cursor
        {sCmd(0x19, {stored->unitId}), CCMD_NOT_FOUND},           // taking from another's grid
        {sCmd(0x18, {mine->unitId, 0, 0, 1}), CCMD_OUT_OF_RANGE}, // page 1 is not the player's to fill
        {sCmd(0x18, {mine->unitId, 0, 0, 4}), CCMD_REFUSED},      // the stash outside a town
        {sCmd(0x18, {mine->unitId, 0, 0, 3}), CCMD_REFUSED},      // a box page without a box
        {sCmd(0x1F, {mine->unitId, stored->unitId, 0, 0}), CCMD_OUT_OF_RANGE},
        {sCmd(0x21, {mine->unitId, mine->unitId}), CCMD_REFUSED},
        {sCmd(0x21, {mine->unitId, stored->unitId}), CCMD_NOT_FOUND},
        {sCmd(0x1C, {0}, 2), CCMD_OUT_OF_RANGE},
        {sCmd(0x1D, {mine->unitId, kHead}), CCMD_NOT_FOUND}, // nothing worn there
        {sCmd(0x22, {0xFFFFFFFFu}), CCMD_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sRun(Game(), p, c.cmd), c.status) << "command 0x" << std::hex << int(c.cmd[0]);
        EXPECT_EQ(InventoryGetCursorItem(p->inventory), mine);
        EXPECT_EQ(InventoryGetCursorItem(other->inventory), theirs);
    }
    // A short or long packet is refused before anything is read.
    const std::uint8_t shortPacket[] = {0x1A, 1, 0};
    EXPECT_EQ(PlrMsgCommandTable[0x1A].handler(Game(), p, shortPacket, 3), CCMD_REFUSED);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p, other}, &t));
}

TEST_F(ItemOpsTest, GridSwapAndPlacementKeepEveryItemWhenTheCellDoesNotFit)
{
    Unit* p = MakeHolder(20);
    Unit* ring = InGrid(p, "rin", 0, 0);
    Unit* helm = Cursor(p, "hlm");
    // The helm (2x2) exchanged with the ring at a cell where it fits.
    EXPECT_EQ(sRun(Game(), p, sCmd(0x1F, {helm->unitId, ring->unitId, 0, 0})), CCMD_DONE);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), ring);
    EXPECT_EQ(helm->mode, ITEM_MODE_STORED);
    // Back at a cell outside the grid: nothing moves.
    EXPECT_EQ(sRun(Game(), p, sCmd(0x1F, {ring->unitId, helm->unitId, 200, 200})), CCMD_REFUSED);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), ring);
    EXPECT_EQ(helm->mode, ITEM_MODE_STORED);
    EXPECT_EQ(UnitsGetStaticX(helm), 0u);
    // Placing the ring into the grid at a free cell, and onto a taken one.
    EXPECT_EQ(sRun(Game(), p, sCmd(0x18, {ring->unitId, 0, 0, 0})), CCMD_REFUSED);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), ring);
    EXPECT_EQ(sRun(Game(), p, sCmd(0x18, {ring->unitId, 5, 0, 0})), CCMD_DONE);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    EXPECT_EQ(sRun(Game(), p, sCmd(0x19, {helm->unitId})), CCMD_DONE);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), helm);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(ItemOpsTest, DroppingTheBoxEmptiesItsPageIntoTheGridAndNeverLosesAnItem)
{
    Unit* p = MakeHolder(20);
    Unit* box = Cursor(p, "box");
    ASSERT_NE(box, nullptr);
    InventorySetCursorItem(p->inventory, nullptr); // the box is held in the grid, not on the cursor
    ASSERT_EQ(InventoryPlaceInFreeSpot(p->inventory, box, UnitsGetInventoryRecordIndex(p, 0, 1), 0), 1);
    box->mode = ITEM_MODE_STORED;
    ItemsSetInvPage(box, 0);
    Unit* inBox[] = {InGrid(p, "rin", 0, 0, 3), InGrid(p, "amu", 1, 0, 3)};
    ASSERT_TRUE(inBox[0] && inBox[1]);
    ASSERT_EQ(sRun(Game(), p, sCmd(0x19, {box->unitId})), CCMD_DONE);
    ASSERT_EQ(InventoryGetCursorItem(p->inventory), box);
    EXPECT_EQ(sRun(Game(), p, sCmd(0x17, {box->unitId})), CCMD_DONE);
    EXPECT_EQ(box->mode, ITEM_MODE_FLOOR);
    for (Unit* u : inBox)
    {
        EXPECT_TRUE(u->mode == ITEM_MODE_FLOOR || (u->mode == ITEM_MODE_STORED && ItemsGetInvPage(u) == 0))
            << "mode " << u->mode << " page " << int(ItemsGetInvPage(u));
    }
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(ItemOpsTest, WeaponSwitchTradesBothSetsAndTogglesTheSwitch)
{
    Game()->expansion = 1;
    Unit* p = MakeHolder(20);
    GameClient* client = SUnitGetPlayerClient(Game(), p);
    Unit* axe = Worn(p, "hax", kRightHand);
    Unit* shield = Worn(p, "buc", kLeftHand);
    Unit* alt = Worn(p, "hax", BODYLOC_ALT_RIGHT);
    ASSERT_TRUE(axe && shield && alt);
    const std::uint8_t before = client ? client->weaponSwitch : 0;
    for (Unit* u : {axe, shield, alt})
        ASSERT_EQ(u->mode, ITEM_MODE_WORN) << ItemsGetBodyLoc(u);
    EXPECT_EQ(sRun(Game(), p, sCmd(0x60, {})), CCMD_DONE);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kRightHand), alt);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kLeftHand), nullptr);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, BODYLOC_ALT_RIGHT), axe);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, BODYLOC_ALT_LEFT), shield);
    if (client)
    {
        EXPECT_NE(client->weaponSwitch, before);
    }
    // Outside the expansion the command is refused and nothing moves.
    Game()->expansion = 0;
    EXPECT_EQ(sRun(Game(), p, sCmd(0x60, {})), CCMD_REFUSED);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, kRightHand), alt);
    Game()->expansion = 1;
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

// A table of stack sizes around the target's maximum (its base plus stat 254): whatever the
// command does, the quantities of the class add up as before and no stack passes its maximum
// unless it started there; a full target takes nothing.
TEST_F(ItemOpsTest, StackingMergesOrFillsAndQuantitiesAddUp)
{
    Unit* p = MakeHolder(20);
    Unit* a = InGrid(p, "key", 0, 0);
    ASSERT_NE(a, nullptr);
    const std::int32_t most = ItemsGetMaxStack(a);
    ASSERT_GT(most, 4);
    struct Case
    {
        const char* held;
        std::int32_t have, add, bonus; // bonus: the target's stat 254
        std::int32_t after, left;      // left -1: the held item is gone
    };
    const Case cases[] = {
        {"key", 1, 2, 0, 3, -1},               // merged
        {"key", most - 1, 3, 0, most, 2},      // filled, the rest stays held
        {"key", 0, most, 0, most, -1},         // an empty target takes a whole stack
        {"key", most - 2, 0, 0, most - 2, -1}, // an empty held stack merges away
        {"key", 2, most + 4, 0, most, 6},      // an overfull held stack gives what fits
        {"key", most, 1, 0, most, 1},          // full: nothing moves
        {"key", most, most, 0, most, most},    // full, both at the maximum
        {"key", most + 3, 2, 0, most + 3, 2},  // above: nothing moves, nothing lands on the held
        {"key", most + 3, 2, 5, most + 5, -1}, // a bonus raises the maximum: merged
        {"key", most + 3, 2, -2, most + 3, 2}, // a lowered maximum: the target is over it
        {"aqv", 1, 2, 0, 1, 2},                // another class never stacks
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.held << " " << c.have << "+" << c.add << " bonus " << c.bonus);
        Unit* b = Cursor(p, c.held);
        ASSERT_NE(b, nullptr);
        StatsSetUnitStat(a, 70, c.have, 0);
        StatsSetUnitStat(a, 254, c.bonus, 0);
        StatsSetUnitStat(b, 70, c.add, 0);
        const std::int32_t cap = ItemsGetMaxStack(a);
        Tally before, after;
        ASSERT_TRUE(CheckPlaces({p}, &before));
        const std::uint32_t bid = b->unitId;
        EXPECT_EQ(sRun(Game(), p, sCmd(0x21, {bid, a->unitId})), CCMD_DONE);
        ASSERT_TRUE(CheckPlaces({p}, &after));
        EXPECT_EQ(after.quantities, before.quantities);
        EXPECT_EQ(Stat(a, 70), c.after);
        EXPECT_TRUE(Stat(a, 70) <= cap || c.have > cap);
        if (c.left < 0)
        {
            EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
            EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, bid), nullptr);
            continue;
        }
        ASSERT_EQ(InventoryGetCursorItem(p->inventory), b);
        EXPECT_EQ(Stat(b, 70), c.left);
        ASSERT_EQ(ItemModeDropCursorItem(Game(), p, bid), 1);
    }
}

TEST_F(ItemOpsTest, PickingUpGoldKeepsTheLimitAndDropsTheRest)
{
    // Level 10 outside a party: 95,000 and 8,000 give 100,000 and a pile of 3,000.
    Unit* p = MakeHolder(20);
    StatsSetUnitStat(p, 14, 95000, 0);
    Unit* gold = OnFloor(p, "gld", 21, 20);
    ASSERT_NE(gold, nullptr);
    StatsSetUnitStat(gold, 14, 8000, 0);
    Tally before, after;
    ASSERT_TRUE(CheckPlaces({p}, &before));
    ItemModePickupItem(Game(), p, gold->unitId, nullptr);
    EXPECT_EQ(Stat(p, 14), 100000);
    ASSERT_TRUE(CheckPlaces({p}, &after));
    EXPECT_EQ(after.gold, before.gold);
}

TEST_F(ItemOpsTest, RandomAndHostileCommandSequencesNeverLoseOrCopyAnItem)
{
    Game()->expansion = 1;
    Unit* a = MakeHolder(20);
    Unit* b = MakeHolder(22);
    std::vector<std::uint32_t> ids;
    for (Unit* p : {a, b})
    {
        for (const char* code : {"cap", "hax", "buc", "2ax", "lax", "rin", "amu", "key", "key", "aqv", "box",
                                 "hp1", "hp1", "mp1", "lbl"})
            EXPECT_NE(Stored(p, code), nullptr) << code;
        StatsSetUnitStat(p, 14, 5000, 0);
    }
    // One player is strong enough for the double axe only while it wears a strength ring,
    // so taking the ring off must switch the axe off and putting it on again back on.
    StatsSetUnitStat(b, 0, 15, 0);
    Unit* strong = Stored(b, "rin");
    ASSERT_NE(strong, nullptr);
    StatsSetUnitStat(strong, 0, 10, 0);
    for (int i = 0; i < 6; ++i)
        if (Unit* f = OnFloor(a, i % 3 == 0 ? "gld" : i % 3 == 1 ? "key" : "rin", 21, 20 + i))
            if (i % 3 == 0)
                StatsSetUnitStat(f, 14, 700, 0);
    for (Unit* head : Game()->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
            ids.push_back(u->unitId);
    Tally start;
    ASSERT_TRUE(CheckPlaces({a, b}, &start));
    Seed seed{};
    SeedInitLow(&seed, 77);
    const std::uint8_t kinds[] = {0x17, 0x18, 0x19, 0x1A, 0x1C, 0x1D, 0x1F, 0x21, 0x22,
                                  0x60, 0x13, 0x23, 0x24, 0x25, 0x63, 0x1B, 0x1E};
    std::map<std::uint32_t, std::pair<std::uint32_t, const void*>> last;
    int moves = 0;
    for (int step = 0; step < 20000; ++step)
    {
        Unit* p = SeedStep(&seed) % 2 ? a : b;
        auto pick = [&]() -> std::uint32_t
        {
            const std::uint32_t r = SeedStep(&seed);
            Unit* cursor = InventoryGetCursorItem(p->inventory);
            if (r % 3 == 0 && cursor)
                return cursor->unitId;
            if (r % 3 == 1)
            {
                std::vector<std::uint32_t> own;
                for (Unit* u = InventoryGetFirstItem(p->inventory); u; u = InventoryGetNextItem(u))
                    own.push_back(u->unitId);
                if (!own.empty())
                    return own[(r >> 8) % own.size()];
            }
            return r % 8 == 1 ? r : ids[r % ids.size()]; // now and then an id that names nothing
        };
        const std::uint8_t kind = kinds[SeedStep(&seed) % std::size(kinds)];
        std::vector<std::uint8_t> cmd;
        switch (kind)
        {
        case 0x17:
        case 0x19:
        case 0x22:
        case 0x24:
        case 0x63:
            cmd = sCmd(kind, {pick()});
            break;
        case 0x18:
            cmd = sCmd(kind, {pick(), SeedStep(&seed) % 12, SeedStep(&seed) % 6, SeedStep(&seed) % 5});
            break;
        case 0x1A:
        case 0x1B:
        case 0x1D:
        case 0x1E:
        {
            // Half the time a location the cursor item could be worn at, so that items
            // do get worn together and take each other's bonuses along.
            std::uint32_t loc = SeedStep(&seed) % 12;
            if (Unit* cursor = InventoryGetCursorItem(p->inventory); cursor && SeedStep(&seed) % 2)
            {
                std::int32_t one = 0, two = 0;
                ItemsGetTypeBodyLocs(cursor, &one, &two);
                loc = static_cast<std::uint32_t>(SeedStep(&seed) % 2 ? one : two);
            }
            cmd = sCmd(kind, {pick(), loc});
            break;
        }
        case 0x1C:
            cmd = sCmd(kind, {SeedStep(&seed) % 12}, 2);
            break;
        case 0x1F:
            cmd = sCmd(kind, {pick(), pick(), SeedStep(&seed) % 12, SeedStep(&seed) % 6});
            break;
        case 0x21:
        case 0x25:
            cmd = sCmd(kind, {pick(), pick()});
            break;
        case 0x23:
            cmd = sCmd(kind, {pick(), SeedStep(&seed) % 3 == 0 ? 0xFFFFFFFFu : SeedStep(&seed) % 20});
            break;
        case 0x60:
            cmd = sCmd(kind, {});
            break;
        default: // interaction with a unit: a pick-up from the floor
            cmd = sCmd(kind, {UNIT_ITEM, pick()});
            break;
        }
        const int status = sRun(Game(), p, cmd);
        if (getenv("MX_ITEMOPS_TRACE"))
            std::printf("%x %d\n", kind, status);
        Tally now;
        ASSERT_TRUE(CheckPlaces({a, b}, &now)) << "step " << step << " command 0x" << std::hex << int(kind);
        ASSERT_EQ(now.gold, start.gold) << "step " << step;
        ASSERT_EQ(now.quantities, start.quantities) << "step " << step;
        for (std::uint32_t id : ids)
            if (Unit* u = SUnitFindUnit(Game(), UNIT_ITEM, id))
            {
                const std::pair<std::uint32_t, const void*> place{u->mode, ItemsData(u)->holder};
                moves += last.count(id) && last[id] != place;
                last[id] = place;
            }
        if (step % 50 == 0)
            for (Unit* q : {a, b})
                InvModeResetChangedItems(Game(), q);
    }
    EXPECT_GT(moves, 300); // the sequence does move items, not only get refused
}
