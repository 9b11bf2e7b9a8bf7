// Players with full inventories for the item operation tests, and the one invariant they
// all check: every item is in exactly one place (a holder's chain or cursor, or the floor),
// and gold and stack quantities add up to what the test started with.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "drop_fixture.h"
#include "model/inventory_fit.h"
#include "model/stat_list.h"
#include "model/unit_position.h"
#include "server/items/floor_items.h"
#include "server/items/item_placement.h"

class ItemOpsTest : public DropTest
{
  protected:
    // A standing player of level 10 with strength and dexterity for every sample item.
    Unit* MakeHolder(int x)
    {
        Unit* p = MakeOwner(x, 20);
        StatsSetUnitStat(p, 0, 200, 0);
        StatsSetUnitStat(p, 2, 200, 0);
        return p;
    }

    Unit* Cursor(Unit* owner, const char* code)
    {
        Unit* item = MakeItem(code, owner);
        if (item)
        {
            InventorySetCursorItem(owner->inventory, item);
            item->mode = ITEM_MODE_CURSOR;
        }
        return item;
    }

    Unit* InGrid(Unit* owner, const char* code, std::int32_t x, std::int32_t y, std::uint8_t page = 0)
    {
        Unit* item = MakeItem(code, owner);
        if (!item)
            return nullptr;
        const std::int32_t layout = UnitsGetInventoryRecordIndex(owner, page, 1);
        EXPECT_EQ(InventoryPlaceItemAt(owner->inventory, item, x, y, layout, 0, page), 1) << code;
        item->mode = ITEM_MODE_STORED;
        ItemsSetInvPage(item, page);
        return item;
    }

    // Into the first free spot of the main grid.
    Unit* Stored(Unit* owner, const char* code)
    {
        Unit* item = MakeItem(code, owner);
        if (!item)
            return nullptr;
        if (InventoryPlaceInFreeSpot(owner->inventory, item, UnitsGetInventoryRecordIndex(owner, 0, 1), 0) != 1)
        {
            ItemsRemoveItem(Game(), item);
            return nullptr;
        }
        item->mode = ITEM_MODE_STORED;
        ItemsSetInvPage(item, 0);
        return item;
    }

    Unit* Worn(Unit* owner, const char* code, std::int32_t loc)
    {
        Unit* item = MakeItem(code, owner);
        if (item)
            Wear(owner, item, loc);
        return item;
    }

    Unit* OnFloor(Unit* dropper, const char* code, int x, int y)
    {
        Unit* item = MakeItem(code, dropper);
        if (item)
            ItemsPlaceItemOnFloor(Game(), dropper, item, RoomAt(x), x, y);
        return item;
    }

    static std::int32_t Stat(Unit* u, std::int32_t stat) { return StatsGetUnitStat(u, stat, 0); }

    // Every live item unit of the game is in exactly one place; gold is carried or lying.
    struct Tally
    {
        std::int64_t gold = 0;
        std::map<std::int32_t, std::int64_t> quantities; // by item class
        std::size_t items = 0;
    };
    ::testing::AssertionResult CheckPlaces(const std::vector<Unit*>& players, Tally* tally)
    {
        *tally = {};
        std::set<std::uint32_t> seen;
        for (Unit* p : players)
        {
            if (!InventoryCheck(p->inventory))
                return ::testing::AssertionFailure() << "inventory of " << p->unitId << " is inconsistent";
            tally->gold += Stat(p, 14);
        }
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
            {
                if (!seen.insert(u->unitId).second)
                    return ::testing::AssertionFailure() << "item id " << u->unitId << " twice";
                const ItemData* d = ItemsData(u);
                if (!d)
                    continue;
                int places = u->mode == ITEM_MODE_FLOOR && UnitsGetRoom(u) ? 1 : 0;
                if (d->holder)
                {
                    bool known = d->holder->owner && d->holder->owner->unitType == UNIT_ITEM;
                    for (Unit* p : players)
                        if (d->holder == p->inventory)
                        {
                            known = true;
                            const bool cursor = InventoryGetCursorItem(p->inventory) == u;
                            if (cursor != (u->mode == ITEM_MODE_CURSOR))
                                return ::testing::AssertionFailure()
                                       << "item " << u->unitId << " mode " << u->mode << " cursor " << cursor;
                        }
                    if (!known)
                        return ::testing::AssertionFailure() << "item " << u->unitId << " held elsewhere";
                    ++places;
                }
                if (places != 1)
                    return ::testing::AssertionFailure()
                           << "item " << u->unitId << " (mode " << u->mode << ") is in " << places << " places";
                ++tally->items;
                if (ItemsCheckItemType(u, ITEM_TYPE_GOLD))
                    tally->gold += Stat(u, 14);
                else if (ItemsIsStackable(u))
                    tally->quantities[static_cast<std::int32_t>(u->classId)] += Stat(u, 70);
            }
        return ::testing::AssertionSuccess();
    }
};
