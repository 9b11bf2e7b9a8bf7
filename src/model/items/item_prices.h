// What an NPC asks and pays for an item: buying, selling, gambling and repairing (with
// recharge and refill), from the item's base cost, quality, affixes, stats, sockets,
// durability and quantity, the NPC's factors and the buyer's discount. Working values are
// 64-bit; factors are fixed point with 1024 as 1.0.
#pragma once

#include <cstdint>

#include "tables/quest_record.h"

struct Unit;

enum ItemsPriceTransaction : std::int32_t
{
    ITEMS_PRICE_BUY = 0, // the player buys: the NPC's sell price
    ITEMS_PRICE_SELL = 1,
    ITEMS_PRICE_GAMBLE = 2,
    ITEMS_PRICE_REPAIR = 3,
};

inline constexpr std::int32_t ITEMS_PRICE_NONE = 2147483647;

// 2147483647 for a missing unit or a unit that is no item; 0 for an NPC class without a
// vendor row (logged).
std::int32_t ItemsCalcPrice(Unit* unit, Unit* item, std::int32_t difficulty, const QuestRecord* quests,
                            std::int32_t npcClass, std::int32_t transaction);
std::int32_t ItemsGetPrice(Unit* unit, Unit* item, std::int32_t difficulty, const QuestRecord* quests,
                           std::int32_t npcClass, std::int32_t transaction);
void ItemsAddStatCosts(Unit* item, std::int64_t* buy, std::int64_t* sell, std::int64_t* repair,
                       std::int64_t divisor);
void ItemsAddClassSkillCosts(Unit* item, std::int64_t* buy, std::int64_t* sell, std::int64_t* repair,
                             std::int64_t divisor);
std::int64_t ItemsGetChargesRefillCost(Unit* item, std::int64_t factor);

// Called for every equipped item that needs work, with the caller's context.
using ItemsRepairCallback = void (*)(void* context, Unit* item, Unit* unit);
// The summed repair price of every item at the unit's body locations that needs work.
std::int32_t ItemsGetTotalRepairCost(void* context, Unit* unit, std::int32_t npcClass, std::int32_t difficulty,
                                     const QuestRecord* quests, ItemsRepairCallback callback);
