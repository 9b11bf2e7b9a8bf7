// What every quest shares: player lists, marking players, giving and taking quest items, the
// free-spot search and the quest monster spawn.
#include "quests/quest_internal.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_spawn.h"
#include "tables/monsters/monsters.h"
#include "server/game_table.h"
#include "server/item_messages.h"
#include "server/items/equip.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/items/item_use.h"
#include "server/server_units.h"
#include "tables/items/items.h"

// An id already present, or one arriving when the list is full, is dropped without a sign to the
// caller. Ids are therefore unique as long as additions go through here, and removal can stop at
// the first match.
void QuestsPlayerListAdd(QuestPlayerList* list, std::uint32_t id)
{
    if (!list || list->count >= QUEST_PLAYER_LIST_MAX || QuestsPlayerListHas(list, id))
        return;
    list->ids[list->count++] = id;
}

int QuestsPlayerListRemove(QuestPlayerList* list, std::uint32_t id)
{
    for (std::uint16_t i = 0; list && i < list->count; ++i)
        if (list->ids[i] == id)
        {
            // The last id fills the gap, so order is not kept: removing 7 from 7, 9, 4 leaves 4,
            // 9. Code that removes while walking the list by index must look at the same index
            // again.
            list->ids[i] = list->ids[--list->count];
            return 1;
        }
    return 0;
}

int QuestsPlayerListHas(const QuestPlayerList* list, std::uint32_t id)
{
    // The search stops at count and not at the array's end, since ids beyond count are leftovers
    // from earlier removals or clears.
    return list && std::find(list->ids, list->ids + list->count, id) != list->ids + list->count ? 1 : 0;
}

int QuestsRecordHasPlayer(const GameQuestRecord* record, std::uint32_t id)
{
    return record ? QuestsPlayerListHas(&record->players, id) : 0;
}

void QuestsPlayerListClear(QuestPlayerList* list)
{
    if (list)
        list->count = 0;
}

void QuestsRemoveEventPlayer(GameQuestRecord* record, QuestEventArgs* args)
{
    // An event without a player looks for id 0xFFFFFFFF instead of reading a null unit.
    if (record && args && record->players.count)
        QuestsPlayerListRemove(&record->players, args->player ? args->player->unitId : 0xFFFFFFFFu);
}

void QuestsRemoveDonePlayer(GameQuestRecord* record, QuestEventArgs* args)
{
    if (!record || !args || !args->player || !record->players.count)
        return;
    // Both flags are required: a player with just one of them stays listed.
    if (QuestsTestPlayerFlag(args->game, args->player, record->flagIndex, QFLAG_REWARD_WAITING) &&
        QuestsTestPlayerFlag(args->game, args->player, record->flagIndex, QFLAG_DONE))
        QuestsPlayerListRemove(&record->players, args->player->unitId);
}

// Works from ids, so a listed player who can no longer be found in the game is skipped. Marking
// sets QFLAG_REWARD_WAITING, which the test below also reads, so a second call with the same list
// neither marks nor plays the sound again for those players.
void QuestsMarkPlayers(SGAMEDATA* game, QuestPlayerList* list, std::int32_t flagIndex, std::uint16_t sound)
{
    for (std::uint16_t i = 0; list && i < list->count; ++i)
    {
        Unit* p = SUnitFindUnit(game, UNIT_PLAYER, list->ids[i]);
        if (!p || QuestsTestPlayerFlag(game, p, flagIndex, QFLAG_DONE) ||
            QuestsTestPlayerFlag(game, p, flagIndex, QFLAG_REWARD_WAITING))
            continue;
        QuestsSetPlayerFlag(game, p, flagIndex, QFLAG_TOOK_PART);
        QuestsSetPlayerFlag(game, p, flagIndex, QFLAG_REWARD_WAITING);
        if (sound)
            SUnitQueueSound(p, sound, p);
    }
}

namespace
{
constexpr std::uint32_t kItemModeInventory = 0, kItemModeBody = 1, kItemModeCursor = 4;
constexpr std::uint8_t kActionOwnedShown = 5;
constexpr std::uint32_t kFlagUnseen = 0x20;
constexpr std::uint32_t kItemFlagIdentifyNotNeeded = 0x10;
constexpr std::int32_t kStatCharges = 73, kStatChargesNow = 72;
} // namespace

// Handles the first item found with this code, one per call, and the item's mode decides how.
// Modes other than the three listed leave it alone.
void QuestsRemovePlayerItem(SGAMEDATA* game, Unit* player, std::uint32_t itemCode)
{
    Unit* item = game && player ? ItemsFindUnitItemByCode(game, player, itemCode) : nullptr;
    if (!item)
        return;
    switch (item->mode)
    {
    case kItemModeInventory:
        ItemsSetSavedPage(item, ItemsGetInvPage(item));
        // The client is told before the item is destroyed, because the message is built from the
        // item.
        SCmdSendItemActionOwned(QuestsClientOf(player), player, item, kActionOwnedShown, kFlagUnseen);
        ItemModeDestroyInventoryItem(game, player, item, 0);
        break;
    case kItemModeBody:
    {
        int reason = 0;
        ItemModeUnequipToCursor(game, player, static_cast<std::int32_t>(ItemsGetBodyLoc(item)), 1, &reason);
        break;
    }
    case kItemModeCursor:
        ItemModeDestroyCursorItem(game, player, item);
        // The cursor slot is cleared so the inventory doesn't go on pointing at the destroyed
        // item.
        if (player->inventory)
            InventorySetCursorItem(player->inventory, nullptr);
        break;
    default:
        break;
    }
}

// Returns the new item, or null when the code is unknown, creation fails, or there is no space and
// dropWhenFull is 0. With dropWhenFull set, the returned item may lie on the floor instead of in
// the inventory.
Unit* QuestsGivePlayerItem(SGAMEDATA* game, Unit* player, std::uint32_t itemCode, std::int32_t itemLevel,
                           std::int32_t quality, int dropWhenFull)
{
    std::int32_t index = -1;
    if (!game || !player || !DataTblsGetItemRecordByCode(itemCode, &index) || index < 0)
        return nullptr;
    // An item level of 0 means the level is derived from the player.
    const std::int32_t level = itemLevel ? itemLevel : ItemsGetUnitLevel(game, player, 0);
    Unit* item = ItemsCreateItemFromClass(player, index, game, 4, static_cast<std::uint32_t>(quality), 0, 1, level,
                                          0, 0, 0);
    if (!item)
        return nullptr;
    // An item with charges starts full: if stat 73 is 20, stat 72 is set to 20 as well. Items
    // without charges are not touched.
    if (const std::int32_t charges = StatsGetUnitStat(item, kStatCharges, 0); charges > 0)
        StatsSetUnitStat(item, kStatChargesNow, charges, 0);
    ItemsSetInvPage(item, 0);
    if (ItemModePlaceInInventory(__FILE__, __LINE__, game, player, item->unitId, 0, 0, 1, 1, nullptr))
    {
        // Identification happens just for items placed in the inventory; one dropped on the floor
        // below skips this step.
        if (!(ItemsGetFlags(item) & kItemFlagIdentifyNotNeeded))
            ItemModeIdentifyItem(game, player, item);
        return item;
    }
    if (!dropWhenFull)
    {
        // The item already exists at this point, so it has to be removed from the game before null
        // is returned.
        ItemsRemoveItem(game, item);
        return nullptr;
    }
    std::int32_t x = UnitsGetX(player), y = UnitsGetY(player);
    DungeonRoom* room = nullptr;
    // Looks for a spot around the player, and a null room is the sign that none was found.
    QuestsFindFreeSpot(UnitsGetRoom(player), &x, &y, 1, 0x3E01, &room, 100);
    if (!room)
        x = UnitsGetX(player), y = UnitsGetY(player);
    ItemsPlaceItemOnFloor(game, nullptr, item, room, x, y);
    return item;
}

int QuestsRoomHoldsPoint(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room)
        return 0;
    const DrlgRect& r = room->subtileRect;
    // The far edges are excluded, so a point on a shared border belongs to one room: x 100 with
    // width 40 covers 100 to 139, and 140 falls to the next room.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height ? 1 : 0;
}

// Tries the given room first and then its near rooms, one step deep. A point farther away gives
// null even if some room of the level holds it.
DungeonRoom* QuestsRoomHolding(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room)
        return nullptr;
    if (QuestsRoomHoldsPoint(room, x, y))
        return room;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (room->nearRooms[i] && QuestsRoomHoldsPoint(room->nearRooms[i], x, y))
            return room->nearRooms[i];
    return nullptr;
}

// Runs once per quest: state 5 is both the result and the guard. Nobody is told of the change, so
// a caller that wants clients to know has to send the status itself.
void QuestsFinishHere(GameQuestRecord* r)
{
    if (!r || r->state == 5)
        return;
    QuestsSetState(r, 5);
    // Called with state 5 already in place; the detail and status are written afterwards and so
    // override what this function may have set.
    if (r->startUpFn)
        r->startUpFn(r);
    r->statusDetail = 0;
    QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, nullptr, 0);
}

// Tries points around x, y with growing distance and moves x, y to the first whose area has no bit
// of mask set. On failure it returns 0 and leaves them unchanged.
int QuestsFindFreeSpot(DungeonRoom* room, std::int32_t* x, std::int32_t* y, std::int32_t size, std::uint16_t mask,
                       DungeonRoom** outRoom, std::int32_t radius)
{
    if (outRoom)
        *outRoom = nullptr;
    // The loop below starts at 1 and stops before radius, so a radius under 2 would try nothing.
    if (radius < 2 || !room || !x || !y)
        return 0;
    // Size 1 gives half 0 and a 3 by 3 test area; size 2 gives half 1 and 5 by 5.
    const std::int32_t half = size / 2, side = 2 * size + 1;
    // Step r makes r * r tries, two subtiles apart. Step 1 tests just offset (-1, 1); step 2 tests
    // (-2, 2), (0, 2), (-2, 0) and then (0, 0), the starting point itself. A radius of 100 with no
    // free spot costs 328350 tries, so a large radius is expensive in a crowded place.
    for (std::int32_t r = 1; r < radius; ++r)
        for (std::int32_t dy = r; dy > -r; dy -= 2)
            for (std::int32_t dx = -r; dx < r; dx += 2)
            {
                const std::int32_t cx = *x - half + dx, cy = *y - half + dy;
                DungeonRoom* at = QuestsRoomHolding(room, cx, cy);
                // A point outside the room and its near rooms counts as blocked.
                if (!at || (CollisnGetMaskInRect(at, cx, cy, side, side, mask) & mask))
                    continue;
                *x += dx;
                *y += dy;
                // The tested corner lies half away from the final point, so the room is looked up
                // again. This can give null although the function returns 1, when the moved point
                // falls outside the rooms searched; callers therefore test the room.
                if (outRoom)
                    *outRoom = QuestsRoomHolding(room, *x, *y);
                return 1;
            }
    return 0;
}

// The unit just supplies the room to search from; it must be in the point's room or next to it. No
// free spot is looked for, and the point is passed on as given.
Unit* QuestsSpawnRoomMonster(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y, std::int32_t kind,
                             std::int32_t index)
{
    DungeonRoom* room = unit ? QuestsRoomHolding(UnitsGetRoom(unit), x, y) : nullptr;
    if (!game || !room)
        return nullptr;
    Unit* m = MonsterSpawnRoomMonster(game, room, DataTblsGetMonsterIndexByKind(kind, index), x, y, 1);
    if (m)
        QuestsTrace("spawn %u %u level %d", m->unitType, m->classId, QuestsGetUnitLevel(m));
    return m;
}

// Tries hard to place one monster: every further attempt runs just while m is null, so at most one
// is made, after up to 23 spawn calls. The seventh argument goes from -1 to 5, 10 and 15 as the
// attempts go on.
Unit* QuestsSpawnMonsterNear(SGAMEDATA* game, std::int32_t x, std::int32_t y, DungeonRoom* room, int mark,
                             std::int32_t monsterClass)
{
    if (!game || !room)
        return nullptr;
    const DrlgRect& rect = room->subtileRect;
    std::int32_t sx = x, sy = y;
    // Moves a start point outside the room diagonally inward, up to 20 steps, keeping off the last
    // row and column. In a room at 100, 100 of 40 by 40, the point 97, 98 becomes 100, 101 at i =
    // 3. If no step fits, the original point is kept.
    for (std::int32_t i = 0; i <= 20; ++i)
        if (x + i >= rect.x && x + i < rect.x + rect.width - 1 && y + i >= rect.y &&
            y + i < rect.y + rect.height - 1)
        {
            sx = x + i, sy = y + i;
            break;
        }
    DungeonRoom* at = nullptr;
    QuestsFindFreeSpot(room, &sx, &sy, 2, 0x100, &at, 100);
    // The search can move sx, sy and still give no room, so the room and both coordinates are
    // reset together.
    if (!at)
        at = room, sx = x, sy = y;
    Unit* m = MonsterSpawn(game, at, sx, sy, monsterClass, 1, -1, 0);
    if (!m)
        m = MonsterSpawn(game, at, sx, sy, monsterClass, 1, 5, 0);
    for (int tries = 0; !m && tries < 20; ++tries)
    {
        // Each retry starts one subtile further along the diagonal from the last place used. When
        // that point leaves the known rooms, or no free spot is found around it, the retry falls
        // back to the original room and point.
        ++sx, ++sy;
        DungeonRoom* next = QuestsRoomHolding(at, sx, sy);
        if (!next)
            next = room, sx = x, sy = y;
        DungeonRoom* found = nullptr;
        std::int32_t fx = sx, fy = sy;
        QuestsFindFreeSpot(next, &fx, &fy, 2, 0x100, &found, 100);
        if (found)
            at = found, sx = fx, sy = fy;
        else
            at = room, sx = x, sy = y;
        m = MonsterSpawn(game, at, sx, sy, monsterClass, 1, 10, 0);
    }
    // The last attempt uses the caller's own room and point, whatever the retries had moved to.
    if (!m)
        m = MonsterSpawn(game, room, x, y, monsterClass, 1, 15, 0);
    // The marks are added to the flags the spawn gave the unit, not written over them.
    if (m && mark)
        m->flags |= QUEST_MARK_BITS;
    if (m)
        QuestsTrace("spawn %u %d level %d", m->unitType, monsterClass, QuestsGetUnitLevel(m));
    return m;
}
