// Floor items: where a dropped item lands, how long it stays, and the clean-up that removes
// it once that frame has passed; plus removal, look-ups, wear and runes words. Items leave a
// room through a unit reference so that the clients that saw them learn they went.
#include "server/items/floor_items.h"

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/game_table.h"
#include "server/items/item_effects.h"
#include "server/items/item_events.h"
#include "server/items/item_units.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/items/items.h"
#include "tables/seed.h"

namespace
{
constexpr std::uint32_t kFreeSpotFieldMask = 0x801;
// Bits of a just-dropped item's first flag word.
constexpr std::uint32_t kDroppedFlags = UNITFLAG_SELECTABLE | UNITFLAG_ON_FLOOR | UNITFLAG_KEEP_WITH_ROOM;
constexpr std::uint32_t kRunewordState = 171;
constexpr std::uint32_t kFloorMode = 3;
constexpr std::uint32_t kSocketedMode = 6;
constexpr std::uint8_t kStashPage = 1;
// Wear chances in percent per hit.
constexpr std::int32_t kWearArmor = 10;
// Used just in expansion games; elsewhere a throwable weapon gets chance 0 and does not wear.
constexpr std::int32_t kWearThrownExpansion = 10;
constexpr std::int32_t kWearWeapon = 4;
std::int32_t sWearChanceForTests = -1; // a test's chance for every hit; -1 keeps the table's

ItemData* sData(Unit* item) { return ItemsData(item); }

// Takes the item from every player's chain and cursor.
void sTakeFromPlayers(SGAMEDATA* game, Unit* item)
{
    SUnitForEachPlayer(
        game,
        [](SGAMEDATA*, Unit* player, void* argument)
        {
        // The lambda captures nothing, so the item comes in through the untyped argument.
        auto* it = static_cast<Unit*>(argument);
        Inventory* inventory = player->inventory;
        if (!inventory)
            return;
        // Cursor and chain are tested separately, because an item can be held in either. A pointer
        // left in one of them would outlive the unit, which the callers remove next.
        if (InventoryGetCursorItem(inventory) == it)
            InventorySetCursorItem(inventory, nullptr);
        if (InventoryContainsItem(inventory, it))
            InventoryRemoveItem(inventory, it);
        },
        item);
}

bool sIsQuestItem(const Unit* item)
{
    // An item without a base record counts as no quest item.
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    return record && record->nQuest != 0;
}
} // namespace

DungeonRoom* ItemsFindFloorPosition(DungeonRoom* room, const CollisnPoint* point, CollisnPoint* out,
                                    std::int32_t size, std::int32_t withField)
{
    if (!room || !point || !out)
        return nullptr;
    // A point at (100, 200) starts the search at (102, 203). When no room is found for that
    // subtile, the search starts at the point itself.
    CollisnPoint start{point->x + 2, point->y + 3};
    if (!RoomFindForSubtile(room, start.x, start.y))
        start = *point;
    // The search gets out to write to, so the centre is a separate copy. It is the shifted start
    // whenever the shift was accepted, not the caller's point.
    const CollisnPoint centre = start;
    *out = start;
    return CollisnFindFreeSpotNear(room, out, withField ? &centre : nullptr, size, ITEM_FLOOR_SPOT_MASK,
                                   kFreeSpotFieldMask);
}

std::uint32_t ItemsGetFloorExpiryFrame(SGAMEDATA* game, Unit* item)
{
    if (!game || !ItemsData(item))
        return 0;
    const std::uint32_t now = game->frameCount;
    // The clean-up skips an expiry of 0, so a quest item stays on the floor whatever its quality.
    if (sIsQuestItem(item))
        return 0;
    const std::uint32_t quality = ItemsGetQuality(item);
    // This range test relies on the quality values from set to tempered being consecutive. Quality
    // is judged before type, so a socket filler of such a quality gets the long stay.
    if (quality >= ITEM_QUALITY_SET && quality <= ITEM_QUALITY_TEMPERED)
        return now + ITEM_FLOOR_FRAMES_LONG;
    if (quality == ITEM_QUALITY_MAGIC)
        return now + ITEM_FLOOR_FRAMES_MAGIC;
    const bool gold = ItemsCheckItemType(item, ITEM_TYPE_GOLD) != 0;
    // The stat is the size of the pile: 10001 gold stays 45000 frames, or 30 minutes, while 10000
    // gold falls through to 15000 frames, or 10 minutes.
    if (gold && StatsGetUnitStat(item, kStatGold, 0) >= ITEM_FLOOR_BIG_GOLD)
        return now + ITEM_FLOOR_FRAMES_LONG;
    if (!gold && ItemsCheckItemType(item, ITEM_TYPE_SOCKET_FILLER))
        return now + ITEM_FLOOR_FRAMES_MAGIC;
    return now + ITEM_FLOOR_FRAMES_NORMAL;
}

namespace
{
ItemQuestHooks sQuestHooks{};
}

// Null resets both callbacks to null, which ItemsPlaceItemOnFloor tests for before it calls one.
void ItemsSetQuestHooks(const ItemQuestHooks* hooks) { sQuestHooks = hooks ? *hooks : ItemQuestHooks{}; }
const ItemQuestHooks& ItemsGetQuestHooks() { return sQuestHooks; }

std::uint32_t ItemsPlaceItemOnFloor(SGAMEDATA* game, Unit* dropper, Unit* item, DungeonRoom* room, std::int32_t x,
                                    std::int32_t y)
{
    ItemData* data = sData(item);
    if (!game || !room || !data)
        return 0;
    item->mode = kFloorMode;
    SUnitPlaceInRoom(item, x, y, game, room, 1);
    // An item older than this frame reaches its viewers through its mode change.
    item->flags |= kDroppedFlags | UNITFLAG_MODE_CHANGED;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    data->expireFrame = ItemsGetFloorExpiryFrame(game, item);
    // The hook runs last, so it sees the item in its room with flags, page and expiry set. The
    // return below still reads the item's data, so a hook must not free the item.
    if (dropper && dropper->unitType == UNIT_PLAYER && ItemsGetQuestHooks().dropped)
        ItemsGetQuestHooks().dropped(game, dropper, item);
    return data->expireFrame;
}

void ItemsRemoveFloorItem(SGAMEDATA* game, Unit* item)
{
    if (!game || !item)
        return;
    if (DungeonRoom* room = UnitsGetRoom(item))
    {
        // The reference must be added while the item's room is still known. It names the item by
        // type and id, not by pointer, so it can outlast the unit.
        DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
        UnitsClearCollision(item);
        UnitsRemoveFromRoom(item);
    }
    item->flags &= ~static_cast<std::uint32_t>(UNITFLAG_SELECTABLE);
    sTakeFromPlayers(game, item);
    SUnitRemoveUnit(game, item);
}

void ItemsCleanupActRooms(SGAMEDATA* game, int act)
{
    if (!game || act < 0 || act >= GAME_ACTS || !game->acts[act])
        return;
    // Expiry is judged by the signed difference, which survives a wrap. An item dropped at frame
    // 4294967280 for 15000 frames expires at 14984: the difference is -15000 at the drop and
    // reaches 0 at frame 14984. This holds because the stays are far shorter than half the
    // counter's range.
    const std::uint32_t now = game->frameCount;
    for (DungeonRoom* room = game->acts[act]->firstRoom; room; room = room->next)
        for (Unit* unit = room->units; unit;)
        {
            // Read before the removal, which takes the unit out of this chain.
            Unit* next = unit->nextInRoom;
            const ItemData* data = unit->unitType == UNIT_ITEM ? ItemsData(unit) : nullptr;
            // Frames wrap: an expiry is due once the frame has reached it.
            if (data && data->expireFrame != 0 && static_cast<std::int32_t>(now - data->expireFrame) >= 0)
                ItemsRemoveFloorItem(game, unit);
            unit = next;
        }
}

void ItemsRemoveItem(SGAMEDATA* game, Unit* item)
{
    if (!game || !item)
        return;
    // The unit removal leaves an item's footprint; a floor item must not block the spot after it.
    if (UnitsGetRoom(item))
        UnitsClearCollision(item);
    // Players must let go of the item before the unit is removed, or their inventories would point
    // at a unit that is gone. Unlike ItemsRemoveFloorItem, this path adds no unit reference to the
    // room.
    sTakeFromPlayers(game, item);
    SUnitRemoveUnit(game, item);
}

void ItemsFreeItemData(SGAMEDATA* game, Unit* item)
{
    if (!item)
        return;
    if (item->inventory)
    {
        // Each pass takes the first item afresh, since the one before has been unlinked and
        // removed. The loop ends when the inventory is empty.
        while (Unit* inner = InventoryGetFirstItem(item->inventory))
        {
            InventoryRemoveItem(item->inventory, inner);
            SUnitRemoveUnit(game, inner);
        }
        InventoryFree(item->inventory);
        // Cleared so that nothing reaches the freed inventory through the item, and a second call
        // skips this block.
        item->inventory = nullptr;
    }
    EventRemoveAllUnitEvents(game, item);
}

void ItemsFreeAllItems(SGAMEDATA* game)
{
    if (!game)
        return;
    // Socketed items stay: removing their holder removes them, so each pass looks again.
    for (Unit*& head : game->unitHash[UNIT_ITEM])
        for (;;)
        {
            // The head is a reference into the hash table, so this reads the bucket as the last
            // removal left it. A saved next pointer would not do: removing a holder may also
            // remove socketed items from the same bucket.
            Unit* item = head;
            while (item && item->mode == kSocketedMode)
                item = item->nextInHash;
            // Here the bucket is empty or holds just socketed items, which go when their holder's
            // bucket is handled.
            if (!item)
                break;
            ItemsRemoveItem(game, item);
        }
}

int ItemsInventoryHasItem(Unit* unit, Unit* item, Inventory* inventory)
{
    // An inventory passed in takes precedence; the unit is consulted just when there is none.
    if (!inventory)
        inventory = unit ? unit->inventory : nullptr;
    if (!inventory || !item)
        return 0;
    return InventoryGetCursorItem(inventory) == item || InventoryContainsItem(inventory, item);
}

Unit* ItemsFindUnitItemByCode(SGAMEDATA* game, Unit* unit, std::uint32_t code)
{
    if (!game || !unit || !unit->inventory)
        return nullptr;
    const std::int32_t difficulty = game->difficulty;
    // A cursor item is preferred to the chain. One that fails the difficulty test does not end the
    // search, which goes on below.
    if (Unit* cursor = InventoryGetCursorItem(unit->inventory);
        cursor && ItemsGetBaseRecord(cursor) && ItemsGetBaseRecord(cursor)->dwCode == code)
        if (!sIsQuestItem(cursor) || difficulty <= StatsGetUnitStat(cursor, kStatQuestDifficulty, 0))
            return cursor;
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        const ItemsRecord* record = ItemsGetBaseRecord(item);
        // Items on the stash page do not count as being at hand.
        if (!record || record->dwCode != code || ItemsGetInvPage(item) == kStashPage)
            continue;
        // In a game of difficulty 1, such a quest item with a stat of 0 is passed over, while one
        // with 1 or 2 is accepted.
        if (record->nQuest && record->nQuestDiffCheck &&
            StatsGetUnitStat(item, kStatQuestDifficulty, 0) < difficulty)
            continue;
        return item;
    }
    return nullptr;
}

void ItemsWearDurability(SGAMEDATA* game, Unit* owner, Unit* item)
{
    if (!game || !owner || !ItemsData(item) || !ItemsHasDurability(item))
        return;
    // Stays 0 for what is neither armour nor weapon. Armour is tested first, so its chance wins
    // for an item of both types.
    std::int32_t chance = 0;
    if (ItemsCheckItemType(item, ITEM_TYPE_ARMOR))
        chance = kWearArmor;
    else if (ItemsCheckItemType(item, ITEM_TYPE_WEAPON))
        chance = ItemsIsThrowable(item) ? (game->expansion ? kWearThrownExpansion : 0) : kWearWeapon;
    // The test chance replaces just a non-zero chance, so items that cannot wear still do not.
    if (chance != 0 && sWearChanceForTests >= 0)
        chance = sWearChanceForTests;
    // With a chance of 4, rolls 0 to 3 out of 0 to 99 wear the item. A chance of 0 returns before
    // the roll and leaves the owner's seed unstepped.
    if (chance == 0 || static_cast<std::int32_t>(SeedStep(&owner->seed) % 100) >= chance)
        return;
    const std::int32_t worn = StatsGetUnitStat(item, kStatDurability, 0) - 1;
    if (worn >= 1)
    {
        const std::int32_t most = StatsGetUnitStat(item, kStatMaxDurability, 0);
        // Durability above the maximum is pulled down to it: 30 with a maximum of 20 becomes 20,
        // not 29.
        StatsSetUnitStat(item, kStatDurability, worn < most ? worn : most, 0);
        ItemsQueueRegenEvents(game, item);
        ItemModeSendItemStat(game, owner, item, kStatDurability);
        return;
    }
    // Reached when the hit uses up the last point. The flag test keeps armour that is already
    // broken from being disabled again.
    if (ItemsCheckItemType(item, ITEM_TYPE_ARMOR) && !ItemsTestFlag(item, ITEMFLAG_BROKEN))
        ItemModeDisableItem(game, owner, item);
    if (ItemsGetVersion(item) == 0)
    {
        StatsSetUnitStat(item, kStatDurability, 0, 0);
        ItemModeSendItemStat(game, owner, item, kStatDurability);
        return;
    }
    const std::int32_t quantity = StatsGetUnitStat(item, kStatQuantity, 0);
    // With one piece or none left, nothing can replace the worn one, so both stats end at 0.
    if (quantity < 2)
    {
        StatsSetUnitStat(item, kStatDurability, 0, 0);
        StatsSetUnitStat(item, kStatQuantity, 0, 0);
    }
    else
    {
        // The next piece of the stack takes over at full durability: quantity 5 at durability 1
        // becomes quantity 4 at the maximum.
        StatsSetUnitStat(item, kStatQuantity, quantity - 1, 0);
        StatsSetUnitStat(item, kStatDurability, StatsGetUnitStat(item, kStatMaxDurability, 0), 0);
    }
    ItemModeSendItemStat(game, owner, item, kStatDurability);
    ItemModeSendItemStat(game, owner, item, kStatQuantity);
    if (ItemsGetMaxStack(item) >= 1)
        ItemsQueueRegenEvents(game, item);
}

// Any negative value is stored as -1. 0 stops all wear, and 100 or more wears on every hit that
// can wear.
void ItemsSetWearChanceForTests(std::int32_t percent) { sWearChanceForTests = percent < 0 ? -1 : percent; }

void ItemsClearRuneword(SGAMEDATA* game, Unit* item)
{
    (void)game;
    if (!ItemsData(item) || !ItemsTestFlag(item, ITEMFLAG_RUNES_WORD))
        return;
    ItemsSetFlag(item, ITEMFLAG_RUNES_WORD, 0);
    ItemsSetPrefix(item, 0, 0);
    // The word's modifiers sit in a list of their own under this state, so they can go without
    // touching the item's other lists. Unlinking comes first, or the item would still refer to
    // freed memory.
    if (StatList* list = StatsGetModifierList(item, kRunewordState))
    {
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
}
