// What an item does to the unit that holds it: its stat list linked into the owner's while
// it is worn (or, for a charm, carried), the re-check of every worn item's requirements after
// a change, and disabling an exhausted item and enabling it again.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct GameClient;

// A player in this state is a corpse: items do not act on it.
inline constexpr std::int32_t ITEM_EFFECT_CORPSE_STATE = 7;

// Left and right skills (id and owner; 0 and -1 for none) and life, mana and stamina.
struct ItemModeSkillSnapshot
{
    std::int32_t leftSkill;
    std::uint32_t leftOwner;
    std::int32_t rightSkill;
    std::uint32_t rightOwner;
    std::int32_t life, mana, stamina;
};

void ItemModeApplyItemEffects(SGAMEDATA* game, Unit* item, Unit* owner, int force);
void ItemModeApplyItemEffectsB(SGAMEDATA* game, Unit* item, Unit* owner, int force);
void ItemModeApplyItemEffectsC(SGAMEDATA* game, Unit* item, Unit* owner);
void ItemModeRemoveItemEffects(SGAMEDATA* game, Unit* item, Unit* owner, int force, int clamp);

void ItemModeRefreshItems(SGAMEDATA* game, Unit* unit, int notify);
void ItemModeRefreshUnitItems(SGAMEDATA* game, Unit* unit, int notify);
void ItemModeRefreshUnitItemsDone();
void ItemModeNoOp();
void ItemModeUpdateInventory(SGAMEDATA* game, Unit* unit, int mark);
void ItemModeMergeAllItemStats(SGAMEDATA* game, Unit* unit);

void ItemModeAttachItem(SGAMEDATA* game, Unit* unit, Unit* item);
void ItemModeDetachItem(SGAMEDATA* game, Unit* unit, Unit* item);
int ItemModeMeetsRequirements(Unit* unit, Unit* item);
GameClient* ItemModeGetOwnerClient(Unit* unit);

void ItemModeSaveActiveSkills(Unit* unit, ItemModeSkillSnapshot* snapshot);
void ItemModeRestoreActiveSkills(Unit* unit, const ItemModeSkillSnapshot* snapshot);

void ItemModeDisableItem(SGAMEDATA* game, Unit* unit, Unit* item);
void ItemModeEnableItem(SGAMEDATA* game, Unit* unit, Unit* item);

// Takes every item of the unit's inventory (effects off, out of the chain) and the cursor
// item away and removes their units.
void SUnitFreeInventoryItems(SGAMEDATA* game, Unit* unit);
