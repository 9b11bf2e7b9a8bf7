// Items put into the world: the random drops of objects, an item for a unit, the drops of
// treasure classes (dying monsters, chests), ears of players and the potion codes of an act.
// Every item lands on a free floor spot near its source.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct TreasureClass;
struct CollisnPoint;
struct ItemCreateParams;

Unit* ItemsDropRandomItem(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, ItemCreateParams* out);
Unit* ItemsDropRandomGold(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point);
Unit* ItemsDropRandomArmor(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, std::int32_t itemType,
                           int noRarity, Unit* source);
Unit* ItemsDropRandomWeapon(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, std::int32_t itemType,
                            int noRarity, Unit* source);

// An item for the source unit at its position; *outLevel gets the level used.
Unit* ItemsCreateDropByCode(SGAMEDATA* game, Unit* source, std::uint32_t quality, std::int32_t* outLevel,
                            ItemCreateParams* out, std::int32_t itemType, int noRarity);

// The items of a treasure class near the source: the number made. With outItems they go
// there, at most maximum (which must then be 1 or more); without, at most maximum or 6.
int ItemsDropTreasureClass(SGAMEDATA* game, Unit* source, Unit* killer, const TreasureClass* treasureClass,
                           std::uint32_t quality, std::int32_t itemLevel, int ignoreNoDrop, Unit** outItems,
                           int* outCount, int maximum);
// The same for a treasure class number, chosen for the level of a monster source.
int ItemsDropLevelTreasure(SGAMEDATA* game, Unit* source, Unit* killer, std::uint16_t treasureClass,
                           std::uint32_t quality, std::int32_t itemLevel, int ignoreNoDrop, Unit** outItems,
                           int* outCount, int maximum);

Unit* ItemsDropPlayerEar(SGAMEDATA* game, Unit* player);

// "hp1 " to "hp4 " and "mp1 " to "mp4 " by the act of the unit's room and the difficulty;
// "hp1 " / "mp1 " for a unit in no room.
std::uint32_t ItemsGetHealthPotionCode(Unit* unit);
std::uint32_t ItemsGetManaPotionCode(Unit* unit);
