// Objects on the server (units of type 2): the common set-up every new object passes
// through, creation, freeing and the hooks that put them behind the server's unit, event
// and preset code; their record is the core's (server/object_records.h).
#pragma once

#include <cstdint>

#include "server/object_records.h"

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct Seed;
struct ObjectsRecord;

// Null when the class is outside the objects table (logged) or the unit creator refused.
Unit* ObjectsCreateObject(SGAMEDATA* game, DungeonRoom* room, std::uint32_t classId, std::int32_t x,
                          std::int32_t y, std::uint32_t mode);
void ObjectsInitObject(SGAMEDATA* game, Unit* object, std::uint32_t unitId, DungeonRoom* room, std::int32_t x,
                       std::int32_t y);
void ObjectsFreeObjectData(SGAMEDATA* game, Unit* object);
void ObjectsFreeAllObjects(SGAMEDATA* game);

// Mode change that clients hear of; the object's collision follows the new mode's column.
void ObjectsSetMode(Unit* object, std::uint32_t mode);
void ObjectsClearSelectable(Unit* object);
// The opening event: due when the mode-1 animation has played.
void ObjectsQueueOpeningEvent(SGAMEDATA* game, Unit* object);
void ObjectsQueueEvent(SGAMEDATA* game, Unit* object, std::uint32_t type, std::uint32_t afterFrames);
std::int32_t ObjectsGetLevelId(Unit* object);
Seed* ObjectsRegionSeed(SGAMEDATA* game);

// The unit type hooks, the object event class and the preset hand-over; once at start-up.
void ObjectsInstall();
