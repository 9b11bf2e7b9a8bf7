// Players with full inventories for the item operation tests, and the one invariant they
// all check: every item is in exactly one place (a holder's chain or cursor, or the floor),
// gold and stack quantities add up to what the test started with, and each player's stats
// are its own plus those of exactly the items that should act on it.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "drop_fixture.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_requirements.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "server/items/floor_items.h"
#include "server/items/item_effects.h"
#include "server/items/item_placement.h"
#include "tables/items/item_stats.h"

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

    // The items that act on the player are those worn in the active set whose requirements
    // are met (flag 0x4000 says which are not) and the usable charms of the grid; the second
    // set, the belt, the cursor and other grid items never do. Each stat an acting item or
    // the player carries equals the player's own value plus the acting items' values: the
    // same sum the stat code keeps, recomputed from the lists themselves.
    static ::testing::AssertionResult CheckStats(Unit* p)
    {
        std::vector<std::pair<Unit*, bool>> acting; // item, enabled
        for (Unit* u = InventoryGetFirstItem(p->inventory); u; u = InventoryGetNextItem(u))
        {
            const std::uint8_t kind = InventoryGetItemNodeKind(u);
            const auto loc = static_cast<std::int32_t>(ItemsGetBodyLoc(u));
            bool should = false;
            if (kind == INVNODE_BODY || kind == INVNODE_BODY_ALT)
            {
                if (u->mode != ITEM_MODE_WORN || InventoryGetItemAtBodyLoc(p->inventory, loc) != u ||
                    (kind == INVNODE_BODY_ALT) != (loc == 11 || loc == 12))
                    return ::testing::AssertionFailure()
                           << "worn item " << u->unitId << " mode " << u->mode << " says location " << loc;
                if (kind == INVNODE_BODY && !ItemsTestFlag(u, ITEMFLAG_BROKEN))
                {
                    should = ItemModeMeetsRequirements(p, u) != 0;
                    if ((ItemsTestFlag(u, ITEMFLAG_REQS_UNMET) != 0) == should)
                        return ::testing::AssertionFailure()
                               << "worn item " << u->unitId << " at " << loc
                               << " meets its requirements: " << should << " but its flag says otherwise";
                }
            }
            else if (kind == INVNODE_PAGE)
                should = ItemsIsUsableType13(u, p);
            int enabled = 0;
            Unit* owner = StatsGetOwnerUnitOfList(u, &enabled);
            if ((owner == p) != should)
                return ::testing::AssertionFailure()
                       << "item " << u->unitId << " (node " << int(kind) << ", location " << loc
                       << ") acts on the player: " << (owner == p) << ", should: " << should;
            if (should)
                acting.emplace_back(u, enabled != 0);
        }
        if (Unit* cursor = InventoryGetCursorItem(p->inventory);
            cursor && StatsGetOwnerUnitOfList(cursor, nullptr))
            return ::testing::AssertionFailure() << "the cursor item " << cursor->unitId << " acts on a unit";
        std::set<std::uint32_t> keys;
        auto collect = [&keys](const StatList* list)
        {
            StatEntry entries[256];
            const std::int32_t n = StatsGetListEntries(list, entries, 256);
            for (std::int32_t i = 0; i < n; ++i)
                keys.insert(entries[i].key);
        };
        // Lists of states and modifiers count as they are; the items are recomputed above.
        std::vector<const StatList*> others;
        if (StatsIsExtended(p->stats))
            for (const StatList* l = StatsAsExtended(p->stats)->activeChain; l; l = l->next)
            {
                const bool itemList = StatsIsExtended(l) && static_cast<const StatListEx*>(l)->ownerUnit &&
                                      static_cast<const StatListEx*>(l)->ownerUnit->unitType == UNIT_ITEM;
                if (!itemList && !(l->flags & STATLIST_INACTIVE))
                    others.push_back(l);
            }
        collect(p->stats);
        for (const auto& [item, enabled] : acting)
            collect(item->stats);
        for (std::uint32_t key : keys)
        {
            const std::int32_t stat = StatsKeyStat(key);
            const std::uint16_t layer = StatsKeyLayer(key);
            const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
            // Derived stats and the current life, mana and stamina follow rules of their own.
            if (!row || row->nOp != 0 || stat == 6 || stat == 8 || stat == 10)
                continue;
            std::int64_t expected = StatsGetListBaseStat(p->stats, stat, layer);
            for (const auto& [item, enabled] : acting)
                if (enabled || !(row->dwFlags & ITEM_STAT_FLAG_DAMAGE_RELATED))
                    expected += StatsGetListStat(item->stats, stat, layer);
            for (const StatList* l : others)
                if (!(l->flags & STATLIST_DISABLED) || !(row->dwFlags & ITEM_STAT_FLAG_DAMAGE_RELATED))
                    expected += StatsGetListStat(l, stat, layer);
            const std::int32_t actual = StatsGetListStat(p->stats, stat, layer);
            if (actual != expected)
                return ::testing::AssertionFailure() << "stat " << stat << " layer " << layer << " is " << actual
                                                     << ", its items and base give " << expected;
        }
        return ::testing::AssertionSuccess();
    }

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
            if (::testing::AssertionResult r = CheckStats(p); !r)
                return r;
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
