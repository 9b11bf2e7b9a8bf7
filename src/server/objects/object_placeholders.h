// The operations objects need from the monster code, through hooks it installs (without them
// nothing is spawned); the key use goes to the item code and the sound one queues the unit's
// sound through the server units.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

struct ObjMonsterHooks
{
    Unit* (*spawnMonster)(SGAMEDATA* game, DungeonRoom* room, std::uint32_t monsterClass, std::int32_t x,
                          std::int32_t y);
    // The class the base resolves to on the object's level, beside the object.
    Unit* (*spawnLevelClassNear)(SGAMEDATA* game, Unit* object, std::int32_t baseClass, std::int32_t searchRadius);
    // The ambush family of a level's monster region, or the fallback given.
    std::int32_t (*ambushFamily)(SGAMEDATA* game, std::int32_t levelId, int act, std::int32_t fallback);
    // A unique of the first walking class of the room's level region; null when none.
    Unit* (*spawnLevelUnique)(SGAMEDATA* game, DungeonRoom* room);
    // The nearest plain monster hostile to the player made a unique; null when none.
    Unit* (*promoteNearest)(SGAMEDATA* game, Unit* player);
};
void ObjSetMonsterHooks(const ObjMonsterHooks* hooks);

// The skill code's portal partner: the object at the target level's entry linked to the
// near one, or null (the near object then removed).
using ObjPortalPartnerFn = Unit* (*)(SGAMEDATA* game, Unit* nearObject, std::int32_t targetLevel,
                                     std::int32_t sourceLevel);
void ObjSetPortalPartnerHook(ObjPortalPartnerFn fn);
ObjPortalPartnerFn ObjGetPortalPartnerHook();
const ObjMonsterHooks& ObjGetMonsterHooks();

// A key from the operator's main grid: 1 when one was used (its count lowered, the last removed).
int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player);
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA* game, DungeonRoom* room, std::uint32_t monsterClass, std::int32_t x,
                                 std::int32_t y);
void ObjPlaceholderQueueSound(Unit* unit, std::uint32_t sound);
