// Stand-ins for the operations objects need from code that is not built yet (item drops,
// keys, monster spawns). Each does nothing and reports that nothing happened.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct TreasureClass;

// Treasure-class drop of an operated object: the first item made, or null.
Unit* ObjPlaceholderDropTreasureClass(SGAMEDATA* game, Unit* object, Unit* killer, const TreasureClass* tc,
                                      std::int32_t kind, std::uint32_t quality);
Unit* ObjPlaceholderDropByCode(SGAMEDATA* game, Unit* object, std::uint32_t code, std::uint32_t quality);
Unit* ObjPlaceholderDropRandomKind(SGAMEDATA* game, Unit* object, int weapon);
void ObjPlaceholderDropRandomGold(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y);
int ObjPlaceholderIsMagicOrBetter(Unit* item);
// A key from the operator's inventory: 1 when one was used.
int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player);
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA* game, DungeonRoom* room, std::uint32_t monsterClass, std::int32_t x,
                                 std::int32_t y);
void ObjPlaceholderQueueSound(Unit* unit, std::uint32_t sound);
// Hands an object's damage value to the damage code.
void ObjPlaceholderApplyDamage(SGAMEDATA* game, Unit* object, Unit* target, std::uint32_t kind,
                               std::int32_t value);
// Takes the player's cursor item out of the game: 1 when it was destroyed.
int ObjPlaceholderDestroyCursorItem(SGAMEDATA* game, Unit* player, Unit* item);
