// Object records, id lists, creation and freeing; the common set-up is in object_init.cpp.
#include "server/objects/objects.h"

#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/objects/object_events.h"
#include "server/objects/object_populate.h"
#include "server/objects/object_region.h"
#include "server/objects/object_travel.h"
#include "server/objects/object_init.h"
#include "server/server_units.h"
#include "server/test_commands.h"
#include "server/timed_events.h"
#include "tables/chat_text.h"
#include "tables/objects.h"
#include "util/mem.h"
#include "util/transport/net_log.h"

#include <cstdlib>

Unit* ObjectsCreateObject(SGAMEDATA* game, DungeonRoom* room, std::uint32_t classId, std::int32_t x,
                          std::int32_t y, std::uint32_t mode)
{
    MX_CHECK(game);
    if (!room)
        return nullptr;
    return SUnitCreateUnit(UNIT_OBJECT, classId, x, y, game, room, SUNIT_CREATE_PLACE, mode, 0);
}

void ObjectsFreeObjectData(SGAMEDATA* game, Unit* object)
{
    if (!object || !object->typeData)
        return;
    if (object->chatText)
    {
        ChatFreeText(0, reinterpret_cast<ChatText*>(object->chatText));
        object->chatText = nullptr;
    }
    ObjectsFreeIdList(game, object->objectList);
    object->objectList = nullptr;
    EventRemoveAllUnitEvents(game, object);
    POOL_FREE(0, object->typeData);
    object->typeData = nullptr;
}

void ObjectsFreeAllObjects(SGAMEDATA* game)
{
    for (Unit*& head : game->unitHash[UNIT_OBJECT])
        for (Unit* u = head; u;)
        {
            Unit* next = u->nextInHash;
            SUnitRemoveUnit(game, u);
            u = next;
        }
}

void ObjectsSetMode(Unit* object, std::uint32_t mode)
{
    if (mode >= OBJECT_MODE_LIMIT)
        return;
    UnitsSetAnimMode(object, mode);
}

void ObjectsClearSelectable(Unit* object) { object->flags &= ~OBJFLAG_SELECTABLE; }

void ObjectsQueueEvent(SGAMEDATA* game, Unit* object, std::uint32_t type, std::uint32_t afterFrames)
{
    EventAddUnitEvent(game, object, type, game->frameCount + afterFrames, 0, 0);
}

void ObjectsQueueOpeningEvent(SGAMEDATA* game, Unit* object)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    const std::int32_t frames = row->dwFrameCnt[1] >> 8;
    ObjectsQueueEvent(game, object, OBJEVENT_OPENED, static_cast<std::uint32_t>(frames > 0 ? frames : 0) + 1);
}

std::int32_t ObjectsGetLevelId(Unit* object)
{
    DungeonRoom* room = UnitsGetRoom(object);
    return room && room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0;
}

Seed* ObjectsRegionSeed(SGAMEDATA* game) { return ObjRgnGetSeed(game); }

namespace
{
// The record exists before the unit has a place; the set-up waits for the first placement,
// which knows the room.
int sInit(SGAMEDATA*, Unit* unit)
{
    const ObjectsRecord* row = unit->classId < OBJECT_CLASS_LIMIT
                                   ? DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId))
                                   : nullptr;
    if (!row)
    {
        NetLogLine("[OBJECTS] class %u is not in the objects table; nothing is created", unit->classId);
        return 0;
    }
    if (unit->mode >= OBJECT_MODE_LIMIT)
    {
        NetLogLine("[OBJECTS] class %u asked for mode %u; nothing is created", unit->classId, unit->mode);
        return 0;
    }
    auto* data = static_cast<ObjectServerData*>(POOL_ALLOC(0, sizeof(ObjectServerData), 0));
    *data = ObjectServerData{};
    data->base.row = row;
    unit->typeData = &data->base;
    return 1;
}

void sPlaced(SGAMEDATA* game, Unit* unit, DungeonRoom* room)
{
    ObjectServerData* data = ObjectsGetData(unit);
    if (data->initialised)
        return;
    data->initialised = 1;
    const std::int32_t x = UnitsGetX(unit), y = UnitsGetY(unit);
    if (room && DungeonGetRoomCollisionMap(room) && data->base.row->nHasCollision[unit->mode])
        UnitsSetCollision(unit, room, x, y);
    ObjectsInitObject(game, unit, unit->unitId, room, x, y);
}

void sSendUpdate(SGAMEDATA* game, Unit* unit, GameClient* client, int)
{
    ObjModeSendObjectUpdate(game, unit, client);
}

void sRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t param1, std::uint32_t param2)
{
    ObjModeRunEvent(game, unit, type, param1, param2);
}

// "#shrine NUMBER": a shrine of that shrines row three subtiles east of the speaker, for tests
// that cannot search a field for the effect they need.
int sPlaceShrine(SGAMEDATA* game, Unit* player, const char* arguments)
{
    constexpr std::uint8_t kShrineOperate = 2, kShrineSubClass = 0x1;
    char* end = nullptr;
    const long number = std::strtol(arguments, &end, 10);
    DungeonRoom* room = player ? UnitsGetRoom(player) : nullptr;
    if (end == arguments || number < 1 || number >= DataTblsGetShrineCount() || !room)
        return 0;
    std::int32_t shrineClass = -1;
    for (std::int32_t c = 0; c < DataTblsGetObjectCount() && shrineClass < 0; ++c)
        if (const ObjectsRecord* row = DataTblsGetObjectRecord(c);
            row && row->nOperateFn == kShrineOperate && (row->nSubClass & kShrineSubClass))
            shrineClass = c;
    const std::int32_t x = UnitsGetX(player) + 3, y = UnitsGetY(player);
    if (DungeonRoom* at = DungeonFindRoomInAct(room->act, x, y))
        room = at;
    Unit* shrine = shrineClass >= 0
                       ? ObjectsCreateObject(game, room, static_cast<std::uint32_t>(shrineClass), x, y, 0)
                       : nullptr;
    if (!shrine)
        return 0;
    ObjectsSetShrine(shrine, static_cast<std::uint32_t>(number));
    return 1;
}

// "#object CLASS [DX DY]": an object of the class at that offset from the speaker (at most 40
// subtiles each way; three east without one), for tests of objects no level of the sample places.
int sPlaceObject(SGAMEDATA* game, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long cls = std::strtol(arguments, &end, 10);
    char* dxEnd = nullptr;
    long dx = std::strtol(end, &dxEnd, 10);
    char* dyEnd = nullptr;
    long dy = std::strtol(dxEnd, &dyEnd, 10);
    if (dxEnd == end) // no offset: three subtiles east
        dx = 3, dy = 0, dyEnd = dxEnd + 1;
    DungeonRoom* room = player ? UnitsGetRoom(player) : nullptr;
    if (end == arguments || dyEnd == dxEnd || cls < 0 || cls >= DataTblsGetObjectCount() || dx < -40 || dx > 40 ||
        dy < -40 || dy > 40 || !room)
        return 0;
    const std::int32_t x = UnitsGetX(player) + static_cast<std::int32_t>(dx),
                       y = UnitsGetY(player) + static_cast<std::int32_t>(dy);
    if (DungeonRoom* at = DungeonFindRoomInAct(room->act, x, y))
        room = at;
    return ObjectsCreateObject(game, room, static_cast<std::uint32_t>(cls), x, y, 0) ? 1 : 0;
}
} // namespace

void ObjectsInstall()
{
    static const SUnitTypeHooks hooks{sInit, sPlaced, ObjectsFreeObjectData, nullptr, sSendUpdate};
    SUnitSetTypeHooks(UNIT_OBJECT, &hooks);
    EventSetClassHandler(EVENT_CLASS_OBJECTS, sRunEvent);
    ObjectsInstallPresetHooks();
    ObjectsInstallWaypointLevels();
    TestCommandsAdd("shrine", sPlaceShrine);
    TestCommandsAdd("object", sPlaceObject);
}
