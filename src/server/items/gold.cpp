// Gold on units and on the floor. What passes a unit's limit is dropped beside it; what
// the floor cannot take (32 piles, no free spot) is handed back to the caller, whose gold
// it still is, rather than being lost.
#include "server/items/gold.h"

#include <algorithm>

#include "model/paths/line_trace.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "util/log_thread.h"

namespace
{
} // namespace

// Splits the amount into piles placed one at a time, each lowering the amount still owed, so
// leaving the loop early returns exactly what was not placed. For 5,000,000,000 the piles are two,
// two and one billion.
std::int64_t ItemsDropGold(SGAMEDATA* game, Unit* unit, std::int64_t amount, Unit** outItems, int* outCount,
                           int maximum)
{
    if (outCount)
        *outCount = 0;
    if (!game || !unit || amount <= 0)
        return amount > 0 ? amount : 0;
    const std::int32_t gold = ItemsClassOfCode("gld ");
    DungeonRoom* room = UnitsGetRoom(unit);
    if (gold < 0 || !room)
        return amount;
    // A maximum of zero or less means the full 32 piles. outItems is filled without a size check,
    // so its array needs room for this many entries.
    const int piles = std::min(maximum > 0 ? maximum : GOLD_DROP_PILES_MAX, GOLD_DROP_PILES_MAX);
    for (int made = 0; amount > 0 && made < piles; ++made)
    {
        const CollisnPoint at{UnitsGetX(unit), UnitsGetY(unit)};
        CollisnPoint spot{};
        // The spot is found before the pile is created, so a full floor leaves no unplaced item
        // behind.
        DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &at, &spot, 1, 0);
        if (!spotRoom)
            break;
        Unit* pile = ItemsCreateItemFromClass(unit, gold, game, ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!pile)
            break;
        // The minimum is taken in 64 bits; only a value of at most two billion is narrowed.
        const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(amount, GOLD_PILE_MAX));
        StatsSetUnitStat(pile, kStatGold, part, 0);
        ItemsPlaceItemOnFloor(game, unit, pile, spotRoom, spot.x, spot.y);
        amount -= part;
        if (outItems)
            outItems[made] = pile;
        if (outCount)
            *outCount = made + 1;
    }
    return amount;
}

std::int64_t ItemsDropGoldAtUnit(SGAMEDATA* game, Unit* unit, std::int64_t amount)
{
    return ItemsDropGold(game, unit, amount, nullptr, nullptr, GOLD_DROP_PILES_MAX);
}

std::int64_t ItemsGiveGold(SGAMEDATA* game, Unit* unit, std::int64_t amount)
{
    if (!unit)
        return amount;
    const std::int64_t limit = std::int64_t{StatsGetUnitStat(unit, kStatLevel, 0)} * GOLD_PER_LEVEL;
    const std::int64_t carried = StatsGetUnitStat(unit, kStatGold, 0);
    std::int64_t rest = 0;
    // When the sum is within the limit, a negative amount takes gold away and stops at zero.
    if (carried + amount <= limit)
        StatsSetUnitStat(unit, kStatGold, static_cast<std::int32_t>(std::max<std::int64_t>(carried + amount, 0)),
                         0);
    else
    {
        // A unit already over its limit has no room and keeps what it carries. At level 10 with
        // 95,000 carried, a gift of 20,000 adds 5,000 and drops 15,000.
        const std::int64_t room = std::max<std::int64_t>(limit - carried, 0);
        StatsSetUnitStat(unit, kStatGold, static_cast<std::int32_t>(carried + room), 0);
        rest = ItemsDropGoldAtUnit(game, unit, amount - room);
    }
    if (rest > 0)
        LogMessage("Gold: %lld could neither be carried nor dropped by unit %u and is kept for it",
                   static_cast<long long>(rest), unit->unitId);
    return rest;
}
