// The item use commands on a table of inventories with their refusals, and random and
// hostile sequences of them mixed with the moving commands: after every step each item
// is in exactly one place, no item appears that was not there at the start, and no stack,
// tome, charge or socket count leaves its range.
#include <gtest/gtest.h>

#include <set>

#include "item_use_fixture.h"
#include "model/items/item_props.h"
#include "server/items/item_use.h"
#include "tables/items/item_stats.h"

// The refusals run in a row against one setup, and the tally is compared once after the whole
// table. The accepted commands at the end then use the same potion, belt item, scroll and ring,
// which shows that these were usable and that id, place or packet size caused the refusals.
TEST_F(ItemUseTest, UseCommandsRefuseWhatIsNotThePlayersOrOutOfReach)
{
    Unit* p = MakeUser(20);
    Unit* other = MakeUser(24);
    Unit* potion = Stored(p, "hp1");
    Unit* ring = Stored(p, "rin");
    Unit* belt = InBelt(p, "hp1", 0);
    Unit* scroll = Stored(p, "isc");
    Unit* theirs = Stored(other, "rin");
    Unit* theirAxe = Socketed(other, "hax", 2);
    Unit* tome = Stored(p, "tbk");
    // The player stands at x 20, so this scroll lies four units past the item range, while the
    // next one is one step away on each axis.
    Unit* farScroll = OnFloor(p, "tsc", 20 + CCMD_ITEM_RANGE + 4, 20);
    Unit* nearScroll = OnFloor(p, "tsc", 21, 21);
    ASSERT_TRUE(potion && ring && belt && scroll && theirs && theirAxe && tome && farScroll && nearScroll);
    // Left unidentified so that a refused apply which still took effect would show in the flag
    // check after the table.
    ItemsSetFlag(ring, ITEMFLAG_IDENTIFIED, 0);
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> cmd;
        int status;
    };
    // The player's own position, so the point passes the range check in every row but the one that
    // moves it.
    const std::uint32_t x = 20, y = 20;
    const Case cases[] = {
        {"use: another player's item", Cmd(0x20, {theirs->unitId, x, y}), CCMD_NOT_FOUND},
        {"use: a point out of range", Cmd(0x20, {potion->unitId, x + CCMD_TARGET_RANGE + 1, y}), CCMD_NOT_FOUND},
        {"use: a belt item through the grid command", Cmd(0x20, {belt->unitId, x, y}), CCMD_REFUSED},
        {"use: a short packet", Cmd(0x20, {potion->unitId, x}), CCMD_REFUSED},
        {"belt: a grid item", Cmd(0x26, {potion->unitId, 0, 0}), CCMD_NOT_FOUND},
        {"belt: an id naming nothing", Cmd(0x26, {0x7FFFFFF0u, 0, 0}), CCMD_NOT_FOUND},
        {"apply: on another player's item", Cmd(0x27, {scroll->unitId, theirs->unitId}), CCMD_NOT_FOUND},
        {"apply: another player's scroll", Cmd(0x27, {theirs->unitId, ring->unitId}), CCMD_NOT_FOUND},
        {"socket: no cursor item", Cmd(0x28, {potion->unitId, ring->unitId}), CCMD_NOT_FOUND},
        {"socket: another player's target", Cmd(0x28, {potion->unitId, theirAxe->unitId}), CCMD_NOT_FOUND},
        {"tome: a scroll out of reach", Cmd(0x29, {farScroll->unitId, tome->unitId}), CCMD_NOT_FOUND},
        {"tome: a grid scroll", Cmd(0x29, {scroll->unitId, tome->unitId}), CCMD_NOT_FOUND},
        {"tome: not the player's tome", Cmd(0x29, {nearScroll->unitId, theirs->unitId}), CCMD_NOT_FOUND},
    };
    // The tally spans both players and the floor, so an item that changed hands does not alter it
    // but one that vanished does.
    Tally before;
    ASSERT_TRUE(CheckPlaces({p, other}, &before));
    for (const Case& c : cases)
        EXPECT_EQ(Send(p, c.cmd), c.status) << c.what;
    Tally after;
    ASSERT_TRUE(CheckPlaces({p, other}, &after));
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.quantities, before.quantities);
    EXPECT_FALSE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    // The same items through the accepted paths.
    EXPECT_EQ(Send(p, Cmd(0x20, {potion->unitId, x, y})), CCMD_DONE);
    EXPECT_EQ(Send(p, Cmd(0x26, {belt->unitId, 0, 0})), CCMD_DONE);
    // This only arms the scroll. The apply command below needs it armed; sent to an unarmed
    // scroll, it would arm it and leave the ring unidentified.
    EXPECT_EQ(Send(p, Cmd(0x20, {scroll->unitId, x, y})), CCMD_DONE);
    EXPECT_EQ(Send(p, Cmd(0x27, {scroll->unitId, ring->unitId})), CCMD_DONE);
    EXPECT_TRUE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    ASSERT_TRUE(CheckPlaces({p, other}, &after));
    // Two potions and the identify scroll are gone; the ring stays.
    EXPECT_EQ(after.items, before.items - 3);
}

// No single command's result is predicted here. The test checks rules that must hold after any
// command, accepted or refused, and the fixed seed makes a failing step repeatable.
TEST_F(ItemUseTest, RandomAndHostileUseSequencesNeverCopyAnItemOrBreakACount)
{
    // The book rows must name their skills before the recount below, which counts uses under those
    // skills.
    GiveBooksSkills();
    Game()->expansion = 1;
    Unit* a = MakeUser(20);
    Unit* b = MakeUser(22);
    for (Unit* p : {a, b})
    {
        for (const char* code :
             {"hp1", "mp1", "rvs", "isc", "isc", "tsc", "ibk", "tbk", "key", "gcv", "r01", "r04", "rin", "cap"})
            EXPECT_NE(Stored(p, code), nullptr) << code;
        // Even slots get a potion and odd ones a scroll. Slots 0 and 4 share a column, as do 1 and
        // 5, so using the lower item has one above it to move down.
        for (std::int32_t slot : {0, 1, 4, 5})
            InBelt(p, slot % 2 ? "isc" : "hp1", slot);
        // Three sockets for each player, six in all.
        for (std::int32_t sockets : {2, 1})
            Socketed(p, "hax", sockets);
        // The value packs the charges left in its low byte and the maximum in the next: 2 of 6.
        // The layer packs skill 2 above level 1.
        if (Unit* charged = Stored(p, "hax"))
            StatsSetStatInList(ItemModsGetTargetList(nullptr, charged, 0, STATLIST_ITEM_PROPERTIES),
                               ITEM_STAT_CHARGED_SKILL, (6 << 8) | 2,
                               static_cast<std::uint16_t>((2 << DataTblsGetStatParamBits()) | 1));
        // Stored and InBelt only place the items, so the players' skill counts are brought in line
        // here.
        ItemModeRecountItemSkillQuantities(Game(), p);
    }
    for (int i = 0; i < 4; ++i)
        OnFloor(a, i % 2 ? "tsc" : "isc", 21, 20 + i);
    // The ids are taken once, before the first command. Those of items used up later stay in the
    // list, so the commands also get ids that no longer name anything.
    std::vector<std::uint32_t> ids;
    for (Unit* head : Game()->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
        {
            ids.push_back(u->unitId);
            // Ids divisible by 3 become unidentified, so 9 is and 10 is not. That leaves the
            // identify scrolls and tomes something to work on.
            if (u->mode == ITEM_MODE_STORED && !ItemsCheckItemType(u, ITEM_TYPE_BOOK))
                ItemsSetFlag(u, ITEMFLAG_IDENTIFIED, u->unitId % 3 != 0);
        }
    const std::set<std::uint32_t> known(ids.begin(), ids.end());
    Tally start;
    ASSERT_TRUE(CheckPlaces({a, b}, &start));
    Seed seed{};
    SeedInitLow(&seed, 91);
    // The use, apply and socket commands stand in the list twice, so each is drawn about 2 times
    // in 14 and the others once.
    const std::uint8_t kinds[] = {0x20, 0x26, 0x27, 0x28, 0x29, 0x20, 0x27,
                                  0x28, 0x17, 0x19, 0x23, 0x24, 0x18, 0x13};
    int used = 0, done = 0;
    std::size_t live = start.items;
    for (int step = 0; step < 12000; ++step)
    {
        Unit* p = SeedStep(&seed) % 2 ? a : b;
        // Remainders 0 to 2 mod 4 pick from the player's own items, with 0 preferring the cursor.
        // Of the rest, r % 16 == 3 sends the raw number and 7, 11 or 15 take any starting id: 19
        // is sent as it is, 23 gives ids[1]. A player with no items falls through to the starting
        // ids.
        auto pick = [&]() -> std::uint32_t
        {
            const std::uint32_t r = SeedStep(&seed);
            if (r % 4 == 0)
                if (Unit* cursor = InventoryGetCursorItem(p->inventory))
                    return cursor->unitId;
            if (r % 4 != 3)
            {
                std::vector<std::uint32_t> own;
                for (Unit* u = InventoryGetFirstItem(p->inventory); u; u = InventoryGetNextItem(u))
                    own.push_back(u->unitId);
                if (!own.empty())
                    return own[(r >> 8) % own.size()];
            }
            return r % 16 == 3 ? r : ids[(r >> 4) % ids.size()];
        };
        // Items dropped on the floor come back through pick-ups and tomes.
        auto floorPick = [&]() -> std::uint32_t
        {
            std::vector<std::uint32_t> floor;
            for (Unit* head : Game()->unitHash[UNIT_ITEM])
                for (Unit* u = head; u; u = u->nextInHash)
                    if (u->mode == ITEM_MODE_FLOOR)
                        floor.push_back(u->unitId);
            // An empty floor falls back to pick, which also avoids a remainder by zero.
            return floor.empty() ? pick() : floor[SeedStep(&seed) % floor.size()];
        };
        const std::uint8_t kind = kinds[SeedStep(&seed) % std::size(kinds)];
        const std::uint32_t x = 15 + SeedStep(&seed) % 12, y = 15 + SeedStep(&seed) % 12;
        std::vector<std::uint8_t> cmd;
        switch (kind)
        {
        case 0x20:
            cmd = Cmd(kind, {pick(), x, y});
            break;
        case 0x26:
            cmd = Cmd(kind, {pick(), SeedStep(&seed) % 2, 0});
            break;
        case 0x17:
        case 0x19:
        case 0x24:
            cmd = Cmd(kind, {pick()});
            break;
        case 0x23:
            cmd = Cmd(kind, {pick(), 0xFFFFFFFFu});
            break;
        case 0x18:
            // Calls inside braces are evaluated from left to right, so the seed is drawn in the
            // same order with every compiler and a step number means the same sequence.
            cmd = Cmd(kind, {pick(), SeedStep(&seed) % 10, SeedStep(&seed) % 4, 0});
            break;
        case 0x13:
            cmd = Cmd(kind, {UNIT_ITEM, SeedStep(&seed) % 4 ? floorPick() : pick()});
            break;
        case 0x29:
            cmd = Cmd(kind, {SeedStep(&seed) % 2 ? floorPick() : pick(), pick()});
            break;
        case 0x28:
        {
            // Mostly the cursor item into one of the player's own items.
            Unit* cursor = InventoryGetCursorItem(p->inventory);
            // The seed is drawn only when a cursor item exists; then three draws in four use it.
            const std::uint32_t filler = cursor && SeedStep(&seed) % 4 ? cursor->unitId : pick();
            cmd = Cmd(kind, {filler, pick()});
            break;
        }
        default:
            cmd = Cmd(kind, {pick(), pick()});
            break;
        }
        if (SeedStep(&seed) % 40 == 0)
            cmd.push_back(0); // a packet of the wrong size
        const int st = Send(p, cmd);
        // The moving commands below 0x20 are left out, so they cannot make up for uses that were
        // all refused.
        done += st == CCMD_DONE && kind >= 0x20 && kind <= 0x29;
        Tally now;
        ASSERT_TRUE(CheckPlaces({a, b}, &now)) << "step " << step << " command 0x" << std::hex << int(kind);
        ASSERT_LE(now.items, live) << "an item appeared at step " << step;
        used += static_cast<int>(live - now.items);
        // Compared with the previous step and not with the start, so a new item shows even after
        // others were used up.
        live = now.items;
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
            {
                // The count alone would miss a copy made in the same step that used another item
                // up; its unfamiliar id gives it away.
                ASSERT_TRUE(known.count(u->unitId)) << "a new item at step " << step;
                const std::int32_t q = Stat(u, 70);
                ASSERT_GE(q, 0);
                if (ItemsIsStackable(u))
                {
                    ASSERT_LE(q, ItemsGetMaxStack(u)) << "step " << step;
                }
                if (u->inventory && ItemsTestFlag(u, ITEMFLAG_SOCKETED))
                {
                    ASSERT_LE(InventoryGetSocketedCount(u->inventory), ItemsGetSocketCount(u));
                }
                StatEntry charges[8];
                // Charges left may not exceed the maximum packed beside them.
                for (std::int32_t i = 0, n = StatsGetUnitStatLayers(u, ITEM_STAT_CHARGED_SKILL, charges, 8); i < n;
                     ++i)
                    ASSERT_LE(charges[i].value & 0xFF, (charges[i].value >> 8) & 0xFF);
            }
        for (Unit* p2 : {a, b})
            for (std::int32_t skill : {kBookSkill, kScrollSkill})
                ASSERT_GE(Quantity(p2, skill), -1);
        // Clearing only now and then lets commands also run on items still marked as changed by
        // earlier steps.
        if (step % 50 == 0)
            for (Unit* q : {a, b})
                InvModeResetChangedItems(Game(), q);
    }
    // Socketed items are units in the same hash as their hosts, so their mode is enough to count
    // them.
    int socketed = 0;
    for (Unit* head : Game()->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
            socketed += u->mode == ITEM_MODE_SOCKETED;
    // The sequence does use items up and fill sockets, not only get refused.
    EXPECT_GE(used, 10);
    EXPECT_GE(socketed, 2);
    // Ten of the fourteen kinds count here, about 8,570 of the 12,000 steps, so roughly one in
    // nine must be accepted.
    EXPECT_GT(done, 1000);
}
