// Using items: an inventory or belt item by itself, one item on another, tomes and the
// skill quantities their scrolls count, identification, charges and keys. What an item
// does is the item-use table's (item_use_table.h); these operations decide when it is
// asked and what is used up afterwards. An item is removed only after its effect was
// applied, and every operation refuses an id that does not name an item the player holds.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// The skill a tome (book skill) or scroll (scroll skill) counts; -1 for any other item.
std::int32_t ItemModeGetUseSkill(Unit* item);
std::int32_t ItemModeGetQuantitySkill(Unit* item);

// 1 when used. *outReason is 1 when the request named something absent or in another state.
int ItemModeUseInventoryItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t x, std::int32_t y,
                             int* outReason);
int ItemModeUseBeltItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t x, std::int32_t y,
                        int* outReason, int onHireling);
// The first id names the target, the second the item used on it.
int ItemModeApplyItemToItem(SGAMEDATA* game, Unit* player, std::uint32_t targetId, std::uint32_t usedId,
                            int* outReason);
// Tells the client the grid item leaves, then removes it from the game.
void ItemModeConsumeInventoryItem(SGAMEDATA* game, Unit* player, Unit* item);

void ItemModeIdentifyItem(SGAMEDATA* game, Unit* unit, Unit* item);
void ItemModeSetIdentified(SGAMEDATA* game, Unit* item, Unit* unit);
// 1 when a key of the unit's main grid was used (its count lowered, the last one removed).
int ItemModeUseKey(SGAMEDATA* game, Unit* unit);
// 1 when at least one charged skill of the item was refilled.
int ItemModeRefillItemCharges(SGAMEDATA* game, Unit* owner, Unit* item);

// Replaces a grid item whose base record transmogrifies by a new item of its target kind,
// at the old spot, else a free spot, else the floor next to the player. The new item is
// made and placed before the old one goes; 1 when replaced, 0 and nothing changed otherwise.
int ItemModeTransmogrifyItem(SGAMEDATA* game, Unit* player, Unit* item);

// A scroll on the cursor or the floor goes into a tome of its kind in the grid.
int ItemModeAddScrollToTome(SGAMEDATA* game, Unit* player, std::uint32_t scrollId, std::uint32_t tomeId,
                            int* outReason);
void ItemModeAddToTome(SGAMEDATA* game, Unit* player, Unit* tome, std::int32_t amount);

// Skill quantities: the uses a unit's tomes and scrolls hold for their skills.
void ItemModeDecrementSkillQuantity(Unit* unit, std::int32_t skillId);
void ItemModeAddItemSkillQuantity(Unit* unit, Unit* item);
void ItemModeRemoveItemSkillQuantity(Unit* unit, Unit* item);
void ItemModeChangeItemSkillQuantity(Unit* unit, Unit* item, int add);
void ItemModeAddSkillQuantity(Unit* unit, Unit* item, std::int32_t amount);
void ItemModeResetItemSkillQuantity(Unit* unit, Unit* item);
void ItemModeRecountItemSkillQuantities(SGAMEDATA* game, Unit* unit);
