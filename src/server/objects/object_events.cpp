// Object event table, the news an object sends its clients, and doors a unit stands in.
#include "server/objects/object_events.h"

#include "levels/environment.h"
#include "model/collision_map.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/game_table.h"
#include "server/game_flow_messages.h"
#include "server/move_messages.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_region.h"
#include "server/objects/object_shrines.h"
#include "server/objects/object_traps.h"
#include "server/objects/object_travel.h"
#include "server/objects/objects.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/objects.h"
#include "util/transport/net_log.h"

namespace
{
using EventFn = void (*)(SGAMEDATA* game, Unit* object);

// Ends an opening by moving mode 1 to mode 2. If the object has left mode 1 in the meantime, or
// its row has no mode 2, the event has no effect.
void sOpened(SGAMEDATA*, Unit* object)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    if (object->mode != 1 || !row->nMode[2])
        return;
    // Written straight into the unit: clients play the rest of the opening on their own.
    object->mode = 2;
    // The direct write above leaves collision as it was, so a mode 2 without collision needs it
    // cleared here or the object would go on blocking.
    if (!row->nHasCollision[2])
        UnitsClearCollision(object);
}

// Null until ObjectsSetQuestEventHook installs a function; quest events are ignored until then.
void (*sQuestHook)(SGAMEDATA*, Unit*) = nullptr;

void sQuest(SGAMEDATA* game, Unit* object)
{
    if (sQuestHook)
        sQuestHook(game, object);
}

// Keeps itself going by queueing its own event again. The timed torch relights at random
// intervals, while other classes follow the time of day of the first act.
void sTimeOfDay(SGAMEDATA* game, Unit* object)
{
    if (object->classId == OBJECT_CLASS_TIMED_TORCH)
    {
        // Returning here queues nothing, so a torch found in another mode drops out of the cycle.
        if (object->mode != 0 && object->mode != 2)
            return;
        // A remainder of 0 gives a delay of 25 and 249 gives 274, which spreads the torches out.
        ObjectsQueueEvent(game, object, OBJEVENT_TIME_OF_DAY,
                          25 + static_cast<std::uint32_t>(SeedStep(ObjRgnGetSeed(game)) % 250));
        ObjectsSetMode(object, 1);
        ObjectsQueueOpeningEvent(game, object);
        return;
    }
    // Stays at this value when the first act is absent; it matches neither range below, so the
    // object only tries again after 600.
    std::uint32_t period = 0xFFFFFFFF;
    if (game->acts[0])
    {
        std::uint32_t units = 0;
        period = EnvGetTimeOfDay(game->acts[0], &units);
    }
    // Periods 1 to 3 start the opening of an object in mode 0, and period 0 returns it to mode 0
    // from mode 1 or 2. An object already in the right mode is just checked again after 1000.
    if (period >= 1 && period <= 3)
    {
        if (object->mode == 0)
        {
            ObjectsSetMode(object, 1);
            ObjectsQueueOpeningEvent(game, object);
        }
        ObjectsQueueEvent(game, object, OBJEVENT_TIME_OF_DAY, 1000);
    }
    else if (period == 0)
    {
        if (object->mode == 1 || object->mode == 2)
            ObjectsSetMode(object, 0);
        ObjectsQueueEvent(game, object, OBJEVENT_TIME_OF_DAY, 1000);
    }
    else
        ObjectsQueueEvent(game, object, OBJEVENT_TIME_OF_DAY, 600);
}

// Steps through modes 1 to 4, one event at a time. Mode 1 is polled every 10 until the object
// reaches mode 2, and mode 4 ends the chain because nothing more is queued.
void sBurn(SGAMEDATA* game, Unit* object)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    switch (object->mode)
    {
    case 1:
        ObjectsQueueEvent(game, object, OBJEVENT_BURN, 10);
        break;
    case 2:
    {
        // The state byte counts the passes in mode 2. Starting from 0, the first pass makes it 1,
        // damages nearby players and waits 25; the second makes it 2 and goes on to the drop.
        const std::uint8_t state = static_cast<std::uint8_t>(ObjectsGetState(object) + 1);
        ObjectsSetState(object, state);
        if (state < 2)
        {
            ObjModeDamagePlayersNear(game, object, row->dwParm[0] + 1);
            ObjectsQueueEvent(game, object, OBJEVENT_BURN, 25);
            break;
        }
        ObjectOperateParams p{game, object, nullptr, ObjRgnGetSeed(game), object->classId};
        // On a zero result the object stays in mode 2 and no further event is queued from here.
        if (!ObjModeDropObjectItems(p, 0))
            break;
        ObjectsSetMode(object, 3);
        // The shift drops the low 8 bits of the frame count: 5120 gives 20 and a delay of 21. A
        // count of zero or less gives 1, so the delay is never 0.
        const std::int32_t frames = row->dwFrameCnt[3] >> 8;
        ObjectsQueueEvent(game, object, OBJEVENT_BURN, static_cast<std::uint32_t>(frames > 0 ? frames : 0) + 1);
        break;
    }
    case 3:
        ObjectsSetMode(object, 4);
        break;
    default:
        break;
    }
}

// Indexed by event type, so the order must match the OBJEVENT_ values; sBurn, for one, has to sit
// at OBJEVENT_BURN, the type it queues.
constexpr EventFn kEventTable[OBJEVENT_TYPES] = {ObjEventAreaDamage,  sOpened,
                                                 ObjEventWellRefill,  ObjEventPressurePlate,
                                                 ObjEventTrapTrigger, ObjEventShrineReset,
                                                 ObjEventTextExpire,  sQuest,
                                                 sTimeOfDay,          sBurn,
                                                 ObjEventDelayedDrop, ObjEventOpenPortalPartner};
} // namespace

// Replaces the previous hook; passing null turns quest events off again.
void ObjectsSetQuestEventHook(void (*hook)(SGAMEDATA* game, Unit* object)) { sQuestHook = hook; }

// Checks the object once for all handlers, which use it without testing it. The last two arguments
// are ignored.
void ObjModeRunEvent(SGAMEDATA* game, Unit* object, std::uint32_t type, std::uint32_t, std::uint32_t)
{
    if (!game || !object || object->unitType != UNIT_OBJECT || !object->typeData)
        return;
    // Guards the table index: an unknown type is logged and dropped.
    if (type >= OBJEVENT_TYPES)
    {
        NetLogLine("[OBJECTS] event type %u has no handler for objects", type);
        return;
    }
    kEventTable[type](game, object);
}

void ObjModeSendObjectState(Unit* object, GameClient* client)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    // The unit-target form is reused with other contents: the target type carries 1 or 0 for
    // selectable, and the target id carries the mode.
    SCmdSendUnitModeToUnit(client, UNIT_OBJECT, object->unitId, 3, (object->flags & OBJFLAG_SELECTABLE) ? 1 : 0,
                           object->mode);
    // Objects with this bit send their owner state and stop, so the shrine part below is skipped
    // even if bit 0x1 is also set.
    if (row->nSubClass & 0x4)
    {
        SCmdSendObjectOwnerState(client, UnitsGetObjectFlags(object), ObjectsGetState(object), object->unitId);
        return;
    }
    const std::uint32_t user = ObjectsGetData(object)->userWord;
    if ((row->nSubClass & 0x1) && object->mode == 1 && user != 0)
    {
        const ShrinesRecord* shrine = UnitsGetShrineRecord(object);
        // The cast form carries the shrine's use: the user's id in the skill field and the shrine
        // code as the level. The stored word is the id plus 1, so 43 is sent as 42, and 0 was
        // ruled out above.
        SCmdSendCastAtXY(client, UNIT_OBJECT, object->unitId, 0, 0, user - 1, 0, shrine ? shrine->nCode : 0, 0);
    }
}

// Only the state depends on the changed flag; the queued messages and the sound step run on each
// call. The flag is not cleared here.
void ObjModeSendObjectUpdate(SGAMEDATA* game, Unit* object, GameClient* client)
{
    if (object->flags & OBJFLAG_CHANGED)
        ObjModeSendObjectState(object, client);
    // Overhead texts and an object's items go out through the unit messages of their own
    // code once it is built.
    SUnitMsgSendQueued(game, object, client);
    SUnitMsgSendUnitSound(game, object, client);
}

// True as soon as one bit of the mask is found within the object's size from its row.
bool ObjModeFootprintOccupied(Unit* object, std::uint32_t mask)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    return CollisnGetMaskInRect(UnitsGetRoom(object), UnitsGetX(object), UnitsGetY(object), row->dwSizeX,
                                row->dwSizeY, mask) != 0;
}

// Switches between modes 2 and 5 according to whether the footprint is occupied: 2 becomes 5 when
// it is, and 5 returns to 2 once it is free. Other modes stay as they are.
int ObjModeTargetObject(SGAMEDATA* game, Unit*, std::uint32_t objectId)
{
    Unit* object = SUnitFindUnit(game, UNIT_OBJECT, objectId);
    if (!object || !object->typeData)
        return 0;
    const bool occupied = ObjModeFootprintOccupied(object, 0x8180);
    if (object->mode == 2 && occupied)
        ObjectsSetMode(object, 5);
    else if (object->mode == 5 && !occupied)
        ObjectsSetMode(object, 2);
    // Reports that the object was found, not that its mode changed.
    return 1;
}
